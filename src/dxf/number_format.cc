#include "dxf/number_format.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string_view>

// A double is m x 2^e with a whole m below 2^53. Written with d decimals it
// is R = round(|value| x 10^d) units of 10^-d, as long as R has at most 11
// digits. The fast path finds R in 128-bit integers: m x 10^d is below 2^90,
// and dividing by 2^-e with half of the divisor added first rounds halves
// away from zero, exactly. Everything else (large values, 11 decimals, the
// 11-digit limit) takes the exact path: the full decimal expansion of the
// double from a small big-number, rounded once at the place that is kept.

namespace obxtodxf {
namespace {

__extension__ typedef unsigned __int128 Wide;

constexpr int MaxDecimals = 11;
constexpr int MaxSignificant = 11;
constexpr std::uint64_t PowersOfTen[] = {1ULL,
                                         10ULL,
                                         100ULL,
                                         1000ULL,
                                         10000ULL,
                                         100000ULL,
                                         1000000ULL,
                                         10000000ULL,
                                         100000000ULL,
                                         1000000000ULL,
                                         10000000000ULL,
                                         100000000000ULL,
                                         1000000000000ULL,
                                         10000000000000ULL,
                                         100000000000000ULL,
                                         1000000000000000ULL,
                                         10000000000000000ULL,
                                         100000000000000000ULL,
                                         1000000000000000000ULL,
                                         10000000000000000000ULL};

// Longest text: a sign, 309 integer digits, the point and 11 decimals.
constexpr std::size_t MaxRealText = 330;

constexpr char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes exactly `count` digits of v (v < 10^count), zeros in front.
char* WriteFixedDigits(char* at, std::uint64_t v, int count) {
  char* end = at + count;
  char* p = end;
  while (p - at >= 2) {
    p -= 2;
    std::memcpy(p, DigitPairs + 2 * (v % 100), 2);
    v /= 100;
  }
  if (p != at) *--p = char('0' + v % 10);
  return end;
}

int DigitCount(std::uint64_t v) {
  int count = 1;
  while (count < 20 && v >= PowersOfTen[count]) ++count;
  return count;
}

// The text of R units of 10^-d, R below 10^11.
char* WriteScaled(char* at, std::uint64_t r, int decimals) {
  std::uint64_t whole = r / PowersOfTen[decimals];
  at = WriteFixedDigits(at, whole, DigitCount(whole));
  if (decimals > 0) {
    *at++ = '.';
    at = WriteFixedDigits(at, r % PowersOfTen[decimals], decimals);
  }
  return at;
}

// The exact decimal digits of m x 2^e (m > 0), without leading zeros, and
// how many of them stand behind the decimal point.
struct ExactExpansion {
  char Digits[800];
  int Length = 0;
  int Scale = 0;
};

void Expand(std::uint64_t m, int e, ExactExpansion& x) {
  constexpr std::uint32_t LimbBase = 1000000000;
  std::uint32_t limbs[96];  // base 10^9, least significant first
  int used = 0;
  for (std::uint64_t rest = m; rest != 0; rest /= LimbBase)
    limbs[used++] = std::uint32_t(rest % LimbBase);
  auto multiply = [&](std::uint64_t factor) {
    std::uint64_t carry = 0;
    for (int i = 0; i < used; ++i) {
      std::uint64_t product = limbs[i] * factor + carry;
      limbs[i] = std::uint32_t(product % LimbBase);
      carry = product / LimbBase;
    }
    for (; carry != 0; carry /= LimbBase) limbs[used++] = std::uint32_t(carry % LimbBase);
  };
  // m x 2^e for e >= 0; m x 5^-e, read with -e decimals, for e < 0.
  for (int left = e; left > 0; left -= 31) multiply(std::uint64_t(1) << std::min(left, 31));
  for (int left = -e; left > 0; left -= 13) {
    std::uint64_t factor = 1;
    for (int i = 0; i < std::min(left, 13); ++i) factor *= 5;
    multiply(factor);
  }
  x.Scale = std::max(-e, 0);
  char* at = x.Digits;
  char top[10];
  char* topEnd = WriteFixedDigits(top, limbs[used - 1], DigitCount(limbs[used - 1]));
  at = std::copy(top, topEnd, at);
  for (int i = used - 2; i >= 0; --i) at = WriteFixedDigits(at, limbs[i], 9);
  x.Length = int(at - x.Digits);
}

// The exact path: |value| = m x 2^e rounded at its 10^-p place, where p is
// `decimals` or fewer to keep 11 significant digits.
char* WriteExact(char* at, std::uint64_t m, int e, int decimals) {
  ExactExpansion x;
  Expand(m, e, x);
  int leading = x.Length - 1 - x.Scale;  // the power of ten of the first digit
  int place = std::min(decimals, MaxSignificant - 1 - leading);
  int keep = x.Length - x.Scale + place;  // digits at the places >= 10^-place
  char kept[800];
  int length;
  if (keep < 0) {
    kept[0] = '0';
    length = 1;
  } else if (keep == 0) {
    kept[0] = x.Digits[0] >= '5' ? '1' : '0';
    length = 1;
  } else if (keep >= x.Length) {
    std::memcpy(kept, x.Digits, std::size_t(x.Length));
    std::memset(kept + x.Length, '0', std::size_t(keep - x.Length));
    length = keep;
  } else {
    std::memcpy(kept + 1, x.Digits, std::size_t(keep));
    length = keep;
    if (x.Digits[keep] >= '5') {
      int i = keep;
      while (i > 0 && kept[i] == '9') kept[i--] = '0';
      if (i > 0) {
        ++kept[i];
      } else {
        kept[0] = '1';
        ++length;
      }
    }
    if (length == keep) std::memmove(kept, kept + 1, std::size_t(keep));
  }
  // kept holds R, in units of 10^-place, and place <= decimals.
  if (place <= 0) {
    at = std::copy(kept, kept + length, at);
    if (!(length == 1 && kept[0] == '0')) at = std::fill_n(at, -place, '0');
    if (decimals > 0) {
      *at++ = '.';
      at = std::fill_n(at, decimals, '0');
    }
    return at;
  }
  if (length > place) {
    at = std::copy(kept, kept + length - place, at);
    *at++ = '.';
    at = std::copy(kept + length - place, kept + length, at);
  } else {
    *at++ = '0';
    *at++ = '.';
    at = std::fill_n(at, place - length, '0');
    at = std::copy(kept, kept + length, at);
  }
  return std::fill_n(at, decimals - place, '0');
}

// The unpadded text of value; returns its end.
char* WriteReal(char* at, double value, int decimals) {
  decimals = std::clamp(decimals, 0, MaxDecimals);
  if (!std::isfinite(value)) value = 0;  // no arithmetic of the program makes one
  if (value < 0) *at++ = '-';
  std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  std::uint64_t m = bits & ((std::uint64_t(1) << 52) - 1);
  int biased = int((bits >> 52) & 0x7FF);
  if (m == 0 && biased == 0) return WriteScaled(at, 0, decimals);
  int e = biased == 0 ? -1074 : biased - 1075;
  if (biased != 0) m |= std::uint64_t(1) << 52;
  if (e < 0) {
    int shift = -e;
    Wide r = 0;
    if (shift < 128) {
      Wide scaled = Wide(m) * PowersOfTen[decimals];
      r = (scaled + (Wide(1) << (shift - 1))) >> shift;
    }
    if (r < PowersOfTen[MaxSignificant]) return WriteScaled(at, std::uint64_t(r), decimals);
  }
  return WriteExact(at, m, e, decimals);
}

}  // namespace

void FormatReal(TextSink& out, double value, int width, int decimals) {
  char text[MaxRealText];
  char* end = WriteReal(text, value, decimals);
  std::size_t length = std::size_t(end - text);
  if (int(length) < width) AppendSpaces(out, width - int(length));
  Append(out, std::string_view(text, length));
}

void FormatInteger(TextSink& out, std::int64_t value, int width) {
  char digits[24];
  char* first = std::end(digits);
  std::uint64_t rest = value < 0 ? 0 - std::uint64_t(value) : std::uint64_t(value);
  do *--first = char('0' + rest % 10);
  while ((rest /= 10) != 0);
  if (value < 0) *--first = '-';
  std::string_view text(first, std::size_t(std::end(digits) - first));
  if (int(text.size()) < width) AppendSpaces(out, width - int(text.size()));
  Append(out, text);
}

std::string RealText(double value, int width, int decimals) {
  TextSink sink;
  FormatReal(sink, value, width, decimals);
  return std::string(sink.Buffer.data(), sink.Used);
}

}  // namespace obxtodxf
