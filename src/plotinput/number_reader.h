#ifndef OBXTODXF_PLOTINPUT_NUMBER_READER_H_
#define OBXTODXF_PLOTINPUT_NUMBER_READER_H_

#include <bit>
#include <cstdint>
#include <cstring>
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

inline constexpr std::uint64_t PowersOfTenUpTo7[] = {1,     10,     100,     1000,
                                                     10000, 100000, 1000000, 10000000};

// The readers for every run: the text collected byte by byte, then converted.
double ReadNumberSlowly(RunState& run);
double ReadScaledNumberSlowly(RunState& run);

// A run as drivers write it: an optional sign, at most 7 digits, an
// optional point and at most 7 digits, then a byte that is not a number
// character. Any other run (spaces, a second sign or point, longer digit
// strings) is for the slow readers. Found by its shape; its numbers are
// worked out only by those who need them.
struct PlainRun {
  bool Negative = false;
  int WholeDigits = 0;
  int FractionDigits = 0;
  std::uint64_t WholeBytes = 0;          // the 8 bytes from the first digit, the first lowest
  std::uint64_t FractionBytes = 0;       // the 8 bytes after the point, if any
  const unsigned char* Whole = nullptr;  // the first digit before the point
  const unsigned char* Terminator = nullptr;
};

// Eight plot bytes as one word, the first in the lowest byte.
inline std::uint64_t LoadWord(const unsigned char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// How many of a word's bytes, from the first, are digits (0 to 8). With
// the digits' codes taken off, a digit is a byte of 0 to 9: its high half
// is clear, also after adding 6. A carry out of a byte goes only to the
// ones after it, so it never hides the first byte that is not a digit.
inline int LeadingDigits(std::uint64_t word) {
  constexpr std::uint64_t Each = 0x0101010101010101ULL;
  std::uint64_t x = word ^ (0x30 * Each);
  std::uint64_t other = (x | (x + 0x06 * Each)) & (0xF0 * Each);
  return other == 0 ? 8 : std::countr_zero(other) >> 3;
}

// The number the first `count` digits of a word make, 1 <= count <= 8: the
// digits are moved to the top of the word, zeros before them, and combined
// in pairs, fours and eights by three multiplications.
inline std::uint64_t DigitsValue(std::uint64_t word, int count) {
  constexpr std::uint64_t Each = 0x0101010101010101ULL;
  std::uint64_t v = (word << (8 * (8 - count))) & (0x0F * Each);
  v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFULL;
  v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFULL;
  return (v * 10000 + (v >> 32)) & 0xFFFFFFFFULL;
}

// The bytes a plain run may need to be found: a sign, 7 digits, a point, 7
// digits, a terminator, and the words read past them.
inline constexpr std::ptrdiff_t PlainRunRoom = 24;

// Finds a plain run at p, which has PlainRunRoom bytes after it; false when
// the run there is not plain.
inline bool ScanPlainRunAt(const unsigned char* p, PlainRun& found) {
  found.Negative = *p == '-';
  p += *p == '-' || *p == '+';
  found.Whole = p;
  found.WholeBytes = LoadWord(p);
  found.WholeDigits = LeadingDigits(found.WholeBytes);
  const unsigned char* after = p + found.WholeDigits;
  found.FractionDigits = 0;
  found.FractionBytes = 0;
  if (*after == '.') {
    found.FractionBytes = LoadWord(after + 1);
    found.FractionDigits = LeadingDigits(found.FractionBytes);
    after += 1 + found.FractionDigits;
  }
  found.Terminator = after;
  return found.WholeDigits < 8 && found.FractionDigits < 8 && !NumberCharSet[*after];
}

// Finds a plain run at the read position, when the buffer holds it with room
// to spare; reads nothing when it does not (false).
inline bool ScanPlainRun(const ByteSource& source, PlainRun& found) {
  return source.End - source.Next >= PlainRunRoom && ScanPlainRunAt(source.Next, found);
}

// The number the digits before the point make: the value truncated.
inline std::uint64_t PlainRunWhole(const PlainRun& found) {
  return found.WholeDigits != 0 ? DigitsValue(found.WholeBytes, found.WholeDigits) : 0;
}

// True when every digit is a zero, and so the value is 0 whatever the sign.
inline bool PlainRunIsZero(const PlainRun& found) {
  auto digitsOf = [](std::uint64_t bytes, int count) {
    return bytes & ((std::uint64_t(1) << (8 * count)) - 1) & 0x0F0F0F0F0F0F0F0FULL;
  };
  return (digitsOf(found.WholeBytes, found.WholeDigits) |
          digitsOf(found.FractionBytes, found.FractionDigits)) == 0;
}

// A plain run's value: ReadNumber's for it.
inline double PlainRunValue(const PlainRun& found) {
  // All its digits, at most 14, as one number are exact in a double, and one
  // division by an exact power of ten rounds.
  std::uint64_t digits = PlainRunWhole(found);
  int fractionDigits = found.FractionDigits;
  if (fractionDigits != 0) {
    digits = digits * PowersOfTenUpTo7[fractionDigits] +
             DigitsValue(found.FractionBytes, fractionDigits);
  }
  double magnitude = double(digits);
  if (fractionDigits != 0) magnitude /= ExactPowersOfTen[fractionDigits];
  return found.Negative && digits != 0 ? -magnitude : magnitude;  // never -0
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
  PlainRun found;
  if (!ScanPlainRun(run.PlotFile, found)) return ReadNumberSlowly(run);
  ConsumePlainRun(run, found);
  return PlainRunValue(found);
}

// ReadNumber's value truncated toward zero and doubled, exactly, whatever
// its size: pass 1 keeps its coordinates in doubled units.
inline double ReadScaledNumber(RunState& run) {
  // Truncated, a plain run is the number its digits before the point make.
  PlainRun found;
  if (!ScanPlainRun(run.PlotFile, found)) return ReadScaledNumberSlowly(run);
  ConsumePlainRun(run, found);
  std::uint64_t whole = PlainRunWhole(found);
  double doubled = 2 * double(whole);
  return found.Negative && whole != 0 ? -doubled : doubled;  // never -0
}

}  // namespace obxtodxf

#endif  // OBXTODXF_PLOTINPUT_NUMBER_READER_H_
