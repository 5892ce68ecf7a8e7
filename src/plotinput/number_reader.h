#ifndef OBXTODXF_PLOTINPUT_NUMBER_READER_H_
#define OBXTODXF_PLOTINPUT_NUMBER_READER_H_

#include <cstdint>
#include <string_view>

#include "driver/run_state.h"
#include "plotinput/mnemonic_reader.h"

namespace obxtodxf {

// The bytes a parameter is made of. The comma, letters (so no exponent) and
// control bytes are not among them and end the parameter.
inline constexpr std::array<bool, 256> NumberCharSet = ByteSet(" +-.0123456789");

// At most this many characters of a run count; the rest are read and dropped.
inline constexpr std::size_t NumberTextLimit = 20;

// The value of a number text of "+", "-", "." and digits: an optional sign,
// digits, an optional point and digits, with at least one digit or the point
// after the sign. Anything else is 0. The value is the double nearest to the
// exact decimal, and a zero is never negative.
double NumberTextValue(std::string_view text);

// The powers of ten that a double holds exactly.
inline constexpr double ExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                              1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                              1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20};

// The readers for every run: the text collected byte by byte, then converted.
double ReadNumberSlowly(RunState& run);
double ReadScaledNumberSlowly(RunState& run);

// A run as drivers write it: an optional sign, digits, an optional point and
// digits, then a byte that is not a number character. Any other run (spaces,
// a second sign or point, more than 15 digits) is for the slow readers.
struct PlainRun {
  bool Negative = false;
  std::uint64_t Digits = 0;  // all of them as one number, exactly
  int FractionDigits = 0;
  std::uint64_t WholePart = 0;  // the number the digits before the point make
  const unsigned char* Terminator = nullptr;
};

// Finds a plain run at the read position, when the buffer holds it with room
// to spare; reads nothing when it does not (false).
inline bool ScanPlainRun(const ByteSource& source, PlainRun& found) {
  constexpr std::ptrdiff_t room = 24;  // a sign, 16 digits, a point and the byte after
  if (source.End - source.Next < room) return false;
  const unsigned char* p = source.Next;
  found.Negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  const unsigned char* limit = p + 16;
  const unsigned char* first = p;
  std::uint64_t digits = 0;
  unsigned digit;
  while (p < limit && (digit = unsigned(*p) - '0') <= 9) {
    digits = digits * 10 + digit;
    ++p;
  }
  found.WholePart = digits;
  const unsigned char* point = p;
  int fractionDigits = 0;
  if (*p == '.') {
    ++p;
    while (p < limit && (digit = unsigned(*p) - '0') <= 9) {
      digits = digits * 10 + digit;
      ++p;
    }
    fractionDigits = int(p - point - 1);
  }
  found.Digits = digits;
  found.FractionDigits = fractionDigits;
  found.Terminator = p;
  return int(point - first) + fractionDigits <= 15 && !NumberCharSet[*p];
}

// Consumes the run and its terminator, which it records in LastTerminator.
inline void ConsumePlainRun(RunState& run, const PlainRun& found) {
  run.LastTerminator = *found.Terminator == '\r' ? ';' : *found.Terminator;
  run.PlotFile.Next = found.Terminator + 1;
}

// Reads one parameter: a run of number characters and the byte that ends it.
// Leaves the position after that byte and records it in LastTerminator (a
// carriage return as ';'; ';' too when the data end before any byte is read).
// Spaces inside the run are ignored. A run that is not a number reads as 0.
inline double ReadNumber(RunState& run) {
  // A plain run has NumberTextValue's value: its digits, at most 15, are
  // exact in a double, and one division by an exact power of ten rounds.
  PlainRun found;
  if (!ScanPlainRun(run.PlotFile, found)) return ReadNumberSlowly(run);
  ConsumePlainRun(run, found);
  double magnitude = double(found.Digits);
  if (found.FractionDigits != 0) magnitude /= ExactPowersOfTen[found.FractionDigits];
  return found.Negative && found.Digits != 0 ? -magnitude : magnitude;  // never -0
}

// ReadNumber's value truncated toward zero and doubled, exactly, whatever
// its size: pass 1 keeps its coordinates in doubled units.
inline double ReadScaledNumber(RunState& run) {
  // Truncated, a plain run is the number its digits before the point make.
  PlainRun found;
  if (!ScanPlainRun(run.PlotFile, found)) return ReadScaledNumberSlowly(run);
  ConsumePlainRun(run, found);
  double doubled = 2 * double(found.WholePart);
  return found.Negative && found.WholePart != 0 ? -doubled : doubled;  // never -0
}

}  // namespace obxtodxf

#endif  // OBXTODXF_PLOTINPUT_NUMBER_READER_H_
