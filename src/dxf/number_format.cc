#include "dxf/number_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>

// A double is m x 2^e with a whole m below 2^53. Written with d decimals it
// is R = round(|value| x 10^d) units of 10^-d, as long as R has at most 11
// digits. The fast path finds R in 128-bit integers: m x 10^d is below 2^90,
// and dividing by 2^-e with half of the divisor added first rounds halves
// away from zero, exactly. The DXF form (4 decimals) below a million finds R
// in doubles first, wherever the product lies clear of a half. R's digits
// are then written from the right, with the divisions by constants that a
// template per count of decimals gives. Everything else (large values, 11
// decimals, the 11-digit limit) takes the exact path: the full decimal
// expansion of the double from a small big-number, rounded once at the place
// that is kept.

namespace obxtodxf {
namespace {

// The quick way rounds in doubles and relies on each operation rounding to
// a double, as SSE2 and every 64-bit target do.
static_assert(FLT_EVAL_METHOD == 0, "doubles must be computed as doubles");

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

// The digits of v, at least one, written leftwards from `end`; returns where
// they start.
char* WriteDigitsBackward(char* end, std::uint64_t v) {
  while (v >= 100) {
    end -= 2;
    std::memcpy(end, DigitPairs + 2 * (v % 100), 2);
    v /= 100;
  }
  if (v >= 10) {
    end -= 2;
    std::memcpy(end, DigitPairs + 2 * v, 2);
  } else {
    *--end = char('0' + v);
  }
  return end;
}

// Exactly Count digits of v (v < 10^Count), zeros in front, leftwards.
template <int Count>
char* WriteFixedBackward(char* end, std::uint64_t v) {
  for (int i = 0; i + 2 <= Count; i += 2) {
    end -= 2;
    std::memcpy(end, DigitPairs + 2 * (v % 100), 2);
    v /= 100;
  }
  if constexpr (Count % 2 != 0) *--end = char('0' + v);
  return end;
}

// The count of digits of v, at least one, without a loop: the bit length
// gives it to within one.
int DigitCount(std::uint64_t v) {
  v |= 1;                                        // the same count, and 0 has one digit
  int guess = (std::bit_width(v) * 1233) >> 12;  // 1233 / 4096 is about log10(2)
  return guess + int(v >= PowersOfTen[guess]);
}

// The eight digits of v < 10^8 as the bytes of one word, the first digit in
// the lowest byte: the halves, quarters and eighths of the number are split
// in lanes of the word at once, each division a multiplication and a shift.
std::uint64_t EightDigits(std::uint64_t v) {
  std::uint64_t x = (v / 10000) | ((v % 10000) << 32);                   // 4 + 4 digits
  std::uint64_t hundreds = ((x * 10486) >> 20) & 0x0000007F0000007FULL;  // lane / 100
  x = hundreds | ((x - 100 * hundreds) << 16);                           // 2 + 2 + 2 + 2
  std::uint64_t tens = ((x * 103) >> 10) & 0x000F000F000F000FULL;        // lane / 10
  x = tens | ((x - 10 * tens) << 8);
  return x | 0x3030303030303030ULL;
}

// The `count` digits of v (v < 10^8, count its digit count) at `first`,
// stored at once; the store runs up to 8 - count bytes past them, for the
// caller to write over.
void StoreWholeDigits(char* first, std::uint64_t v, int count) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t word = EightDigits(v) >> (8 * (8 - count));
    std::memcpy(first, &word, 8);
  } else {
    WriteDigitsBackward(first + count, v);
  }
}

constexpr char Spaces[MaxPutWidth + 1] = "                ";
static_assert(std::string_view(Spaces).size() == MaxPutWidth);

// The fast path's text, padded: R units of 10^-Decimals, R below 10^11, so
// at most 14 characters. The padding and, with 3 decimals or more, the whole
// part are stored whole, without a branch on their lengths; each store is
// written over by the next where they meet.
template <int Decimals>
char* PutScaled(char* at, std::uint64_t r, bool negative, int width) {
  constexpr std::uint64_t Unit = PowersOfTen[Decimals];
  constexpr int Tail = Decimals > 0 ? Decimals + 1 : 0;  // the point and the decimals
  std::uint64_t whole = r / Unit;
  int digits = DigitCount(whole);
  int length = int(negative) + digits + Tail;
  std::memcpy(at, Spaces, MaxPutWidth);
  char* end = at + std::max(width, length);
  char* point = end - Tail;
  if (negative) point[-digits - 1] = '-';
  if constexpr (Decimals >= 3) {
    StoreWholeDigits(point - digits, whole, digits);
  } else {
    WriteDigitsBackward(point, whole);  // up to 11 digits
  }
  if constexpr (Decimals > 0) {
    *point = '.';
    WriteFixedBackward<Decimals>(end, r % Unit);
  }
  return end;
}

using ScaledWriter = char* (*)(char* at, std::uint64_t r, bool negative, int width);
template <std::size_t... D>
constexpr std::array<ScaledWriter, sizeof...(D)> ScaledWritersFor(std::index_sequence<D...>) {
  return {PutScaled<int(D)>...};
}
constexpr auto ScaledWriters = ScaledWritersFor(std::make_index_sequence<MaxDecimals + 1>());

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

// The exact path's text, unpadded, for m x 2^e and the sign; returns its end.
char* WriteExactReal(char* at, bool negative, std::uint64_t m, int e, int decimals) {
  if (negative) *at++ = '-';
  return WriteExact(at, m, e, decimals);
}

// Every value the quick DXF way below leaves: the 128-bit way, and the
// exact one. Kept out of PutReal, so that the quick way saves no registers
// and sets up no frame for the exact way's buffers.
[[gnu::noinline]] char* PutRealExactly(char* at, double value, int width, int decimals) {
  decimals = std::clamp(decimals, 0, MaxDecimals);
  if (!std::isfinite(value)) value = 0;  // no arithmetic of the program makes one
  bool negative = value < 0;
  std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  std::uint64_t m = bits & ((std::uint64_t(1) << 52) - 1);
  int biased = int((bits >> 52) & 0x7FF);
  int e = biased == 0 ? -1074 : biased - 1075;
  if (biased != 0) m |= std::uint64_t(1) << 52;
  if (m == 0) return ScaledWriters[std::size_t(decimals)](at, 0, false, width);
  if (e < 0) {
    int shift = -e;
    Wide r = 0;
    if (shift < 128) {
      Wide scaled = Wide(m) * PowersOfTen[decimals];
      r = (scaled + (Wide(1) << (shift - 1))) >> shift;
    }
    if (r < PowersOfTen[MaxSignificant]) {
      return ScaledWriters[std::size_t(decimals)](at, std::uint64_t(r), negative, width);
    }
  }
  char text[MaxRealText];
  std::size_t length = std::size_t(WriteExactReal(text, negative, m, e, decimals) - text);
  std::size_t padding = std::size_t(width) > length ? std::size_t(width) - length : 0;
  std::memset(at, ' ', padding);
  std::memcpy(at + padding, text, length);
  return at + padding + length;
}

}  // namespace

char* PutReal(char* at, double value, int width, int decimals) {
  assert(width <= MaxPutWidth);
  if (decimals == 4) {
    // The DXF form, below a million: |value| x 10^4 in doubles is within
    // 2^-20 of the exact product, so unless it lies near a half, R is that
    // product rounded, and no 128-bit arithmetic is needed. Adding and
    // taking off 2^52 rounds it to a whole number, and the gap to that is
    // exact. Near a half (and for NaN) the ways that follow decide.
    double scaled = std::fabs(value) * 10000.0;
    if (scaled < 1e10) {
      double nearest = (scaled + 0x1p52) - 0x1p52;
      if (std::fabs(scaled - nearest) < 0.4999) {
        return PutScaled<4>(at, std::uint64_t(std::int64_t(nearest)), value < 0, width);
      }
    }
  }
  return PutRealExactly(at, value, width, decimals);
}

char* PutTenThousandths(char* at, std::int64_t count) {
  std::uint64_t magnitude = count < 0 ? 0 - std::uint64_t(count) : std::uint64_t(count);
  return PutScaled<4>(at, magnitude, count < 0, 9);
}

// FormatReal when the buffer is short of room or the width is past what
// PutReal pads.
[[gnu::noinline]] void FormatRealSlowly(TextSink& out, double value, int width, int decimals) {
  if (width <= MaxPutWidth) {
    Commit(out, PutReal(Reserve(out, MaxRealText), value, width, decimals));
    return;
  }
  char text[MaxRealText];
  char* end = PutReal(text, value, 0, decimals);
  AppendSpaces(out, width - int(end - text));
  Append(out, std::string_view(text, std::size_t(end - text)));
}

void FormatReal(TextSink& out, double value, int width, int decimals) {
  if (width > MaxPutWidth || out.Capacity - out.Used < MaxRealText) {
    return FormatRealSlowly(out, value, width, decimals);
  }
  Commit(out, PutReal(out.Buffer.data() + out.Used, value, width, decimals));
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
  char text[MaxRealText];
  char* end = PutReal(text, value, 0, decimals);
  std::string padded(std::size_t(std::max(width - int(end - text), 0)), ' ');
  return padded.append(text, end);
}

}  // namespace obxtodxf
