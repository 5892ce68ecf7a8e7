#ifndef OBXTODXF_PLOTINPUT_NUMBER_READER_H_
#define OBXTODXF_PLOTINPUT_NUMBER_READER_H_

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "io/byte_source.h"
#include "plotinput/mnemonic_reader.h"
#include "state/decimal.h"
#include "state/run_state.h"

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

// The readers for any run: the text collected byte by byte, then
// converted. ReadNumber and ReadScaledNumber take them for every run that is
// not plain.
double ReadNumberInGeneral(RunState& run);
double ReadScaledNumberInGeneral(RunState& run);

// A run as drivers write it: an optional sign, at most 7 digits, an
// optional point and at most 7 digits, then a byte that is not a number
// character. Any other run (spaces, a second sign or point, longer digit
// strings) is for the general readers.
struct PlainRun {
  bool Negative = false;
  int WholeDigits = 0;
  int FractionDigits = 0;
  std::uint64_t WholePart = 0;                // the number the digits before the point make
  std::uint64_t Fraction = 0;                 // and the number the digits after it make
  const unsigned char* Terminator = nullptr;  // in the plot buffer
};

// ReadDigits looks at this many bytes at most: one more digit than a plain
// run's part may have shows that the part is too long.
inline constexpr std::size_t DigitsLookedAt = 8;

// The bytes a plain run may need to be found, read or not: a sign, the
// whole part's digits, a point, the decimals and the terminator.
inline constexpr std::size_t PlainRunRoom = 24;
static_assert(PlainRunRoom >= 1 + DigitsLookedAt + 1 + DigitsLookedAt + 1);

// Reads the digits from p on, at most DigitsLookedAt, into `number`;
// returns where they end.
inline const unsigned char* ReadDigits(const unsigned char* p, std::uint64_t& number) {
  // A count known ahead, so that the loop is unrolled: a digit costs no test
  // of the limit.
  number = 0;
  for (std::size_t i = 0; i < DigitsLookedAt; ++i) {
    unsigned digit = unsigned(p[i]) - '0';
    if (digit > 9) return p + i;
    number = number * 10 + digit;
  }
  return p + DigitsLookedAt;
}

// Finds a plain run at p, which has PlainRunRoom bytes from there on;
// false when the run there is not plain. Byte by byte, which measured faster
// than a word at a time: the coordinates of a drawing have much the same
// length, so the processor foresees where each loop ends.
inline bool ScanPlainRunAt(const unsigned char* p, PlainRun& found) {
  found.Negative = *p == '-';
  p += *p == '-' || *p == '+';
  const unsigned char* whole = p;
  p = ReadDigits(p, found.WholePart);
  found.WholeDigits = int(p - whole);
  found.FractionDigits = 0;
  found.Fraction = 0;
  if (*p == '.') {
    const unsigned char* first = p + 1;
    p = ReadDigits(first, found.Fraction);
    found.FractionDigits = int(p - first);
  }
  found.Terminator = p;
  return found.WholeDigits < 8 && found.FractionDigits < 8 && !NumberCharSet[*p];
}

// Finds a plain run at the read position, when the buffer holds it with room
// to spare; reads nothing when it does not (false).
inline bool ScanPlainRun(const ByteSource& source, PlainRun& found) {
  std::span<const unsigned char> ahead = BufferedBytes(source);
  return ahead.size() >= PlainRunRoom && ScanPlainRunAt(ahead.data(), found);
}

// Finds a pair of parameters at the read position as two plain runs, the
// second after the first's terminator, whatever that is; reads nothing.
inline bool ScanPlainPair(const ByteSource& source, PlainRun& x, PlainRun& y) {
  std::span<const unsigned char> ahead = BufferedBytes(source);
  return ahead.size() >= 2 * PlainRunRoom && ScanPlainRunAt(ahead.data(), x) &&
         ScanPlainRunAt(x.Terminator + 1, y);
}

// A plain run's value: ReadNumber's for it.
inline double PlainRunValue(const PlainRun& found) {
  // All its digits, at most 14, as one number are exact in a double, and one
  // division by an exact power of ten rounds.
  int fractionDigits = found.FractionDigits;
  std::uint64_t digits = found.WholePart * PowersOfTen[fractionDigits] + found.Fraction;
  double magnitude = double(digits);
  if (fractionDigits != 0) magnitude /= ExactPowersOfTen[fractionDigits];
  return found.Negative && digits != 0 ? -magnitude : magnitude;  // never -0
}

// A plain run's value truncated toward zero and doubled: ReadScaledNumber's
// for it. Truncated, a plain run is the number its digits before the point
// make.
inline double PlainRunDoubled(const PlainRun& found) {
  double doubled = 2 * double(found.WholePart);
  return found.Negative && found.WholePart != 0 ? -doubled : doubled;  // never -0
}

// Consumes the bytes up to a run's terminator, which it records in
// LastTerminator.
inline void ConsumePlainRun(RunState& run, const PlainRun& found) {
  run.LastTerminator = *found.Terminator == '\r' ? ';' : *found.Terminator;
  ConsumeTo(run.PlotFile, found.Terminator + 1);
}

// Reads one parameter: a run of number characters and the byte that ends it.
// Leaves the position after that byte and records it in LastTerminator (a
// carriage return as ';'; ';' too when the data end before any byte is read).
// Spaces inside the run are ignored. A run that is not a number reads as 0.
inline double ReadNumber(RunState& run) {
  PlainRun found;
  if (!ScanPlainRun(run.PlotFile, found)) return ReadNumberInGeneral(run);
  ConsumePlainRun(run, found);
  return PlainRunValue(found);
}

// A plain run as a Coordinate: counted when it has at most 4 decimals.
inline Coordinate CoordinateOf(const PlainRun& found) {
  if (found.FractionDigits > 4) return Uncounted(PlainRunValue(found));
  auto count = std::int64_t(found.WholePart * 10000 +
                            found.Fraction * PowersOfTen[4 - found.FractionDigits]);
  return CountedCoordinate(found.Negative ? -count : count);
}

// ReadNumber as a Coordinate.
inline Coordinate ReadCoordinate(RunState& run) {
  PlainRun found;
  if (!ScanPlainRun(run.PlotFile, found)) return Uncounted(ReadNumberInGeneral(run));
  ConsumePlainRun(run, found);
  return CoordinateOf(found);
}

// Two parameters, X and Y, as ReadCoordinate reads them one after the other.
inline CoordinatePair ReadCoordinatePair(RunState& run) {
  PlainRun x, y;
  if (ScanPlainPair(run.PlotFile, x, y)) {
    ConsumePlainRun(run, y);
    return {CoordinateOf(x), CoordinateOf(y)};
  }
  Coordinate first = ReadCoordinate(run);
  return {first, ReadCoordinate(run)};
}

// ReadNumber's value truncated toward zero and doubled, exactly, whatever
// its size: pass 1 keeps its coordinates in doubled units.
inline double ReadScaledNumber(RunState& run) {
  PlainRun found;
  if (!ScanPlainRun(run.PlotFile, found)) return ReadScaledNumberInGeneral(run);
  ConsumePlainRun(run, found);
  return PlainRunDoubled(found);
}

}  // namespace obxtodxf

#endif  // OBXTODXF_PLOTINPUT_NUMBER_READER_H_
