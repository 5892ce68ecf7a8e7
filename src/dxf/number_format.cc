#include "dxf/number_format.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string_view>
#include <utility>

#include "dxf/dxf_form.h"
#include "io/bit_cast.h"
#include "state/decimal.h"

// A double is m x 2^e with a whole m below 2^53. Written with d decimals it
// is R = round(|value| x 10^d) units of 10^-d, as long as R has at most 11
// digits. The fast path finds R as a whole number and PutScaled writes it:
// for the DXF form (4 decimals) below a million, PutReal's quick way finds
// it in doubles, wherever the product lies clear of a half; PutRealBy128Bits
// finds it for any value in 128-bit integers: m x 10^d is below 2^90, and
// dividing by 2^-e with half of the divisor added first rounds halves away
// from zero, exactly. R's digits are written by PutDigits from the right,
// with the divisions by constants that a template per count of decimals
// gives. Everything else (large values, 11 decimals, the 11-digit limit)
// takes the exact path, PutRealByExpansion: the full decimal expansion of
// the double from a small big-number, rounded once at the place that is
// kept.
//
// Every Put function here writes into a char buffer and returns the end of
// what it wrote.

namespace obxtodxf {
namespace {

__extension__ typedef unsigned __int128 Wide;

constexpr int MaxDecimals = 11;
constexpr int MaxSignificant = 11;
constexpr int MaxDigitCount = int(std::size(PowersOfTen)) - 1;  // a count v < 10^count can have

// The exponent of the last place of the subnormals and of the least normal
// doubles; and the most digits of a double's integer part, 309.
constexpr int LeastExponent =
    std::numeric_limits<double>::min_exponent - 1 - (std::numeric_limits<double>::digits - 1);
static_assert(LeastExponent == -1074);
constexpr int MaxWholeDigits = std::numeric_limits<double>::max_exponent10 + 1;

// The widest text of a real: a sign, the integer digits of the largest
// double, the point and all decimals (-DBL_MAX with 11 decimals). PutReal's
// room holds it, and a sink can reserve that room.
constexpr std::size_t WidestRealText = 1 + MaxWholeDigits + 1 + MaxDecimals;
static_assert(MaxRealText >= WidestRealText);
static_assert(MaxRealText <= TextSink::Capacity);

constexpr char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Puts exactly `count` digits of v (v < 10^count), zeros in front, written
// from the right two at a time. Inlined with a constant count, the loop is
// unrolled and every division is by a constant.
inline char* PutDigits(char* at, std::uint64_t v, int count) {
  assert(count >= 0 && count <= MaxDigitCount && v < PowersOfTen[count]);
  int left = count;
  for (; left >= 2; left -= 2) {
    std::memcpy(at + left - 2, DigitPairs + 2 * (v % 100), 2);
    v /= 100;
  }
  if (left != 0) *at = char('0' + v);
  return at + count;
}

// The count of digits of v, at least one, without a loop: the bit length
// gives it to within one.
int DigitCount(std::uint64_t v) {
  v |= 1;                                        // the same count, and 0 has one digit
  int guess = (std::bit_width(v) * 1233) >> 12;  // 1233 / 4096 is about log10(2)
  return guess + int(v >= PowersOfTen[guess]);
}

constexpr char Spaces[MaxPutWidth + 1] = "                ";
static_assert(std::string_view(Spaces).size() == MaxPutWidth);

// The fast path's text, padded: R units of 10^-Decimals, R below 10^11, so
// at most 14 characters. The padding is stored whole, without a branch on
// its length, and the text is written over it: MaxPutWidth bytes in all.
template <int Decimals>
char* PutScaled(char* at, std::uint64_t r, bool negative, int width) {
  assert(r < PowersOfTen[MaxSignificant] && width <= MaxPutWidth);
  constexpr std::uint64_t Unit = PowersOfTen[Decimals];
  constexpr int Tail = Decimals > 0 ? Decimals + 1 : 0;  // the point and the decimals
  std::uint64_t whole = r / Unit;
  int digits = DigitCount(whole);
  int length = int(negative) + digits + Tail;
  std::memcpy(at, Spaces, MaxPutWidth);
  char* end = at + std::max(width, length);
  char* point = end - Tail;
  if (negative) point[-digits - 1] = '-';
  PutDigits(point - digits, whole, digits);
  if constexpr (Decimals > 0) {
    *point = '.';
    PutDigits(point + 1, r % Unit, Decimals);
  }
  return end;
}

// The widest text of PutScaled<decimals>: a sign, the whole digits (at least
// one, and 11 in all with the decimals), the point and the decimals. Each
// fits the spaces, so PutScaled writes no more than MaxPutWidth bytes, and
// that is less than PutReal's room.
constexpr int WidestScaledText(int decimals) {
  return 1 + std::max(MaxSignificant - decimals, 1) + (decimals > 0 ? decimals + 1 : 0);
}
constexpr bool ScaledTextsFitTheSpaces() {
  for (int decimals = 0; decimals <= MaxDecimals; ++decimals) {
    if (WidestScaledText(decimals) > MaxPutWidth) return false;
  }
  return true;
}
static_assert(ScaledTextsFitTheSpaces());
static_assert(std::size_t(MaxPutWidth) <= MaxRealText);

using ScaledPutter = char* (*)(char* at, std::uint64_t r, bool negative, int width);
template <std::size_t... D>
constexpr std::array<ScaledPutter, sizeof...(D)> ScaledPuttersFor(std::index_sequence<D...>) {
  return {PutScaled<int(D)>...};
}
constexpr auto ScaledPutters = ScaledPuttersFor(std::make_index_sequence<MaxDecimals + 1>());

// The most digits of an exact expansion of m x 2^e, m < 2^53: 309 for
// e >= 0 (the value is below 2^1024); for e < 0 those of m x 5^-e, below
// 2^53 x 5^1074 = 10^1074 / 2^1021, which has 1074 - floor(1021 log10(2))
// digits at most, and 0.30102 is below log10(2).
constexpr int MaxExpansionDigits = std::max(
    MaxWholeDigits,
    -LeastExponent - (-LeastExponent - std::numeric_limits<double>::digits) * 30102 / 100000);
static_assert(MaxExpansionDigits == 767);

// The exact decimal digits of m x 2^e (m > 0), without leading zeros, and
// how many of them stand behind the decimal point.
struct ExactExpansion {
  char Digits[MaxExpansionDigits];
  int Length = 0;
  int Scale = 0;
};

void Expand(std::uint64_t m, int e, ExactExpansion& x) {
  constexpr std::uint32_t LimbBase = 1000000000;
  constexpr int LimbDigits = 9;
  // base 10^9, least significant first; the number only grows on the way
  std::uint32_t limbs[(MaxExpansionDigits + LimbDigits - 1) / LimbDigits];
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
  char* at = PutDigits(x.Digits, limbs[used - 1], DigitCount(limbs[used - 1]));
  for (int i = used - 2; i >= 0; --i) at = PutDigits(at, limbs[i], LimbDigits);
  x.Length = int(at - x.Digits);
}

// The exact path: the text of |value| = m x 2^e (m > 0), with the sign,
// rounded once at its 10^-p place, where p is `decimals` or fewer to keep 11
// significant digits, and padded to `width`.
char* PutRealByExpansion(char* at, bool negative, std::uint64_t m, int e, int width, int decimals) {
  assert(m != 0 && decimals >= 0 && decimals <= MaxDecimals);
  ExactExpansion x;
  Expand(m, e, x);
  int leading = x.Length - 1 - x.Scale;  // the power of ten of the first digit
  int place = std::min(decimals, MaxSignificant - 1 - leading);
  int keep = x.Length - x.Scale + place;  // digits at the places >= 10^-place
  // keep = leading + 1 + place: at most the significant digits, and one more
  // for a carry.
  assert(keep <= MaxSignificant);
  char kept[MaxSignificant + 1];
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
  char text[WidestRealText];
  char* t = text;
  if (negative) *t++ = '-';
  if (place <= 0) {
    t = std::copy(kept, kept + length, t);
    if (!(length == 1 && kept[0] == '0')) t = std::fill_n(t, -place, '0');
    if (decimals > 0) {
      *t++ = '.';
      t = std::fill_n(t, decimals, '0');
    }
  } else {
    if (length > place) {
      t = std::copy(kept, kept + length - place, t);
      *t++ = '.';
      t = std::copy(kept + length - place, kept + length, t);
    } else {
      *t++ = '0';
      *t++ = '.';
      t = std::fill_n(t, place - length, '0');
      t = std::copy(kept, kept + length, t);
    }
    t = std::fill_n(t, decimals - place, '0');
  }
  std::size_t textLength = std::size_t(t - text);
  std::size_t padding = std::size_t(width) > textLength ? std::size_t(width) - textLength : 0;
  std::memset(at, ' ', padding);
  std::memcpy(at + padding, text, textLength);
  return at + padding + textLength;
}

// PutReal for every value its quick DXF way leaves: R in 128-bit integers
// where it has at most 11 digits (the fast path), else the exact path. Kept
// out of PutReal, so that the quick way saves no registers and sets up no
// frame for the exact path's buffers.
[[gnu::noinline]] char* PutRealBy128Bits(char* at, double value, int width, int decimals) {
  decimals = std::clamp(decimals, 0, MaxDecimals);
  if (!std::isfinite(value)) value = 0;  // no arithmetic of the program makes one
  bool negative = value < 0;
  std::uint64_t bits = BitCast<std::uint64_t>(value);
  std::uint64_t m = bits & ((std::uint64_t(1) << 52) - 1);
  int biased = int((bits >> 52) & 0x7FF);
  int e = biased == 0 ? LeastExponent : biased - 1075;
  if (biased != 0) m |= std::uint64_t(1) << 52;
  if (m == 0) return ScaledPutters[std::size_t(decimals)](at, 0, false, width);
  if (e < 0) {
    int shift = -e;
    Wide r = 0;
    if (shift < 128) {
      Wide scaled = Wide(m) * PowersOfTen[decimals];
      r = (scaled + (Wide(1) << (shift - 1))) >> shift;
    }
    if (r < PowersOfTen[MaxSignificant]) {
      return ScaledPutters[std::size_t(decimals)](at, std::uint64_t(r), negative, width);
    }
  }
  return PutRealByExpansion(at, negative, m, e, width, decimals);
}

}  // namespace

char* PutReal(char* at, double value, int width, int decimals) {
  // More than MaxDecimals decimals count as MaxDecimals; fewer than none is
  // a fault of the caller (a build without assertions writes none).
  assert(width <= MaxPutWidth && decimals >= 0);
  if (decimals == 4) {
    if (std::optional<std::uint64_t> r = QuickTenThousandths(value)) {
      if (width == DxfFormWidth) return StoreDxfForm(at, DxfFormOf(*r, value < 0));
      return PutScaled<4>(at, *r, value < 0, width);
    }
  }
  return PutRealBy128Bits(at, value, width, decimals);
}

namespace {

// FormatReal when the sink's buffer has less than MaxRealText bytes of room
// or the width is past what PutReal pads.
[[gnu::noinline]] void FormatRealShortOfRoomOrWide(TextSink& out, double value, int width,
                                                   int decimals) {
  if (width <= MaxPutWidth) {
    Commit(out, PutReal(Reserve(out, MaxRealText), value, width, decimals));
    return;
  }
  char text[MaxRealText];
  char* end = PutReal(text, value, 0, decimals);
  AppendSpaces(out, width - int(end - text));
  Append(out, std::string_view(text, std::size_t(end - text)));
}

}  // namespace

void FormatReal(TextSink& out, double value, int width, int decimals) {
  if (width > MaxPutWidth || out.Capacity - out.Used < MaxRealText) {
    return FormatRealShortOfRoomOrWide(out, value, width, decimals);
  }
  Commit(out, PutReal(out.Buffer.data() + out.Used, value, width, decimals));
}

void FormatInteger(TextSink& out, std::int64_t value, int width) {
  char text[1 + MaxDigitCount];  // a sign and the 19 digits of 2^63
  static_assert(MaxDigitCount == std::numeric_limits<std::int64_t>::digits10 + 1);
  std::uint64_t magnitude = value < 0 ? 0 - std::uint64_t(value) : std::uint64_t(value);
  char* end = text;
  if (value < 0) *end++ = '-';
  end = PutDigits(end, magnitude, DigitCount(magnitude));
  std::string_view written(text, std::size_t(end - text));
  if (int(written.size()) < width) AppendSpaces(out, width - int(written.size()));
  Append(out, written);
}

std::string RealText(double value, int width, int decimals) {
  char text[MaxRealText];
  char* end = PutReal(text, value, 0, decimals);
  std::string padded(std::size_t(std::max(width - int(end - text), 0)), ' ');
  return padded.append(text, end);
}

}  // namespace obxtodxf
