#include "plotinput/number_reader.h"

#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>

#include "plotinput/plot_stream.h"

namespace obxtodxf {
namespace {

__extension__ typedef unsigned __int128 Wide;

// 10^k as a Wide, for k up to 20.
constexpr Wide WidePowerOfTen(int k) {
  Wide power = 1;
  for (int i = 0; i < k; ++i) power *= 10;
  return power;
}

int BitLength(Wide value) {
  std::uint64_t high = std::uint64_t(value >> 64);
  return high != 0 ? 128 - std::countl_zero(high) : 64 - std::countl_zero(std::uint64_t(value));
}

// The double nearest to digits / 10^fractionDigits (ties to even), for
// 0 < digits < 10^20 and fractionDigits <= 20: what a correctly rounded
// decimal reader gives, worked out in integers so that every platform's build
// agrees whatever its standard library holds. The digits are shifted up to
// fill 128 bits and divided; the quotient then has at least 61 bits (the
// divisor has at most 67), of which 53 are kept, and the remainder decides,
// with the bits dropped, which way to round.
double ExactQuotient(Wide digits, int fractionDigits) {
  const int shift = 128 - BitLength(digits);
  const Wide divisor = WidePowerOfTen(fractionDigits);
  const Wide shifted = digits << shift;
  Wide quotient = shifted / divisor;
  const bool inexact = shifted % divisor != 0;
  const int dropped = BitLength(quotient) - 53;
  const Wide droppedBits = quotient & ((Wide(1) << dropped) - 1);
  const Wide half = Wide(1) << (dropped - 1);
  quotient >>= dropped;
  if (droppedBits > half || (droppedBits == half && (inexact || (quotient & 1) != 0))) {
    ++quotient;  // at most 2^53, which a double holds exactly
  }
  return std::ldexp(double(std::uint64_t(quotient)), dropped - shift);
}

}  // namespace

double NumberTextValue(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return 0;  // empty, or a lone sign
  std::uint64_t whole = 0;
  Wide allDigits = 0;
  int digits = 0;
  int fractionDigits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (IsDigit(c)) {
      if (digits < 19) whole = whole * 10 + std::uint64_t(c - '0');
      allDigits = allDigits * 10 + Wide(c - '0');
      ++digits;
      if (point) ++fractionDigits;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return 0;  // a second sign or a second point
    }
  }
  // A run's text as the readers collect it (NumberTextLimit characters), so
  // at most 20 digits, which ExactQuotient needs.
  assert(digits <= int(NumberTextLimit));
  if (whole == 0 && digits <= 19) return 0;  // "-0", "." and "-." included
  double magnitude;
  if (digits <= 19 && whole < (std::uint64_t(1) << 53)) {
    // Both operands are exact, so the one IEEE division rounds correctly.
    magnitude = double(whole) / ExactPowersOfTen[fractionDigits];
  } else {
    if (allDigits == 0) return 0;
    magnitude = ExactQuotient(allDigits, fractionDigits);
  }
  return negative ? -magnitude : magnitude;
}

double ReadNumberInGeneral(RunState& run) {
  char text[NumberTextLimit];
  std::size_t length = 0;
  unsigned char last = ';';
  while (!AtPlotEnd(run)) {
    last = ReadPlotByte(run);
    if (!NumberCharSet[last]) break;
    if (last != ' ' && length < NumberTextLimit) text[length++] = char(last);
  }
  run.LastTerminator = last == '\r' ? ';' : last;
  return NumberTextValue(std::string_view(text, length));
}

double ReadScaledNumberInGeneral(RunState& run) {
  // Doubling is exact in binary; adding 0 turns trunc(-0.5) = -0 into 0.
  return 2 * std::trunc(ReadNumberInGeneral(run)) + 0.0;
}

}  // namespace obxtodxf
