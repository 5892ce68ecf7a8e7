#ifndef OBXTODXF_PLOTINPUT_PLAIN_PAIRS_H_
#define OBXTODXF_PLOTINPUT_PLAIN_PAIRS_H_

// The quick way through a PA command's pairs as drivers write them,
// "123,456,789,12;": the 16 bytes from a pair's start classified at once
// (SSE2 on x86-64, a loop elsewhere), both runs and their terminators found
// from one mask, and their digits converted eight at a time. Any pair it
// does not take is left to the number reader, at the pair's start, so the
// values, terminators and positions are the number reader's by
// construction; plain_pairs_test.cc compares the two.

#include <bit>
#include <cstdint>
#include <cstring>

#include "io/byte_source.h"
#include "plotinput/number_reader.h"
#include "state/coordinate.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace obxtodxf {

// The bytes a quick pair needs from its start: the 16 it classifies and 8
// more, for the digits of a run that starts near the 16th.
inline constexpr std::size_t QuickPairRoom = 32;

// The 16 bytes from p as two masks, bit i for byte i: the digits, and the
// number characters (NumberCharSet: digits, " ", "+", "-", ".").
struct ByteClasses {
  unsigned Digits = 0;
  unsigned NumberChars = 0;
};

inline ByteClasses ClassifyBytesPortably(const unsigned char* p) {
  ByteClasses classes;
  for (unsigned i = 0; i < 16; ++i) {
    classes.Digits |= unsigned(IsDigit(p[i])) << i;
    classes.NumberChars |= unsigned(NumberCharSet[p[i]]) << i;
  }
  return classes;
}

inline ByteClasses ClassifyBytes(const unsigned char* p) {
#if defined(__SSE2__)
  __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // A digit is a byte whose distance above "0" is at most 9, unsigned.
  __m128i above = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  __m128i digits = _mm_cmpeq_epi8(_mm_min_epu8(above, _mm_set1_epi8(9)), above);
  __m128i others = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')),
                                             _mm_cmpeq_epi8(bytes, _mm_set1_epi8('+'))),
                                _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('-')),
                                             _mm_cmpeq_epi8(bytes, _mm_set1_epi8('.'))));
  return {unsigned(_mm_movemask_epi8(digits)),
          unsigned(_mm_movemask_epi8(_mm_or_si128(digits, others)))};
#else
  return ClassifyBytesPortably(p);
#endif
}

// The 8 bytes from p as a word, the first byte lowest, on every platform.
inline std::uint64_t LoadLittle64(const unsigned char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// The number that `count` digits (1 to 8) from the lowest byte of `bytes`
// make: moved up so that zeros stand in front, then paired, as fast_float
// does. Subtracting "0" first borrows only above the digits, which the
// shift drops.
inline std::uint32_t DigitsValue(std::uint64_t bytes, unsigned count) {
  std::uint64_t v = (bytes - 0x3030303030303030ULL) << (64 - 8 * count);
  v = v * 10 + (v >> 8);
  v = ((v & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32)) +
       ((v >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32))) >>
      32;
  return std::uint32_t(v);
}

// A run the quick way takes: an optional "-", 1 to 7 digits without a zero
// in front of another, and an optional point with at most 4 decimals,
// ended by a byte that is not a number character; never "-" with a value
// of zero. So its value is counted, and its text is the DXF form's spelling
// of its count.
struct QuickRun {
  bool Negative = false;
  unsigned WholeDigits = 0;
  unsigned Decimals = 0;
  const unsigned char* Whole = nullptr;  // the first digit
  const unsigned char* Point = nullptr;  // the point, or nullptr
};

// Finds a quick run in the classified window from bit `start` to the
// terminator at bit `end`; false when the run there is not one. Unless
// `Spelled`, for a reader of the value alone, zeros in front and "-0" are
// taken too.
template <bool Spelled>
inline bool FindQuickRun(const unsigned char* window, unsigned digits, unsigned start, unsigned end,
                         QuickRun& run) {
  const unsigned char* p = window + start;
  run.Negative = *p == '-';
  unsigned first = start + unsigned(run.Negative);
  unsigned others = ~digits & ((1u << end) - 1) & ~((1u << first) - 1);
  unsigned wholeEnd = end;
  run.Point = nullptr;
  run.Decimals = 0;
  if (others != 0) {
    // One byte other than a digit: the point.
    wholeEnd = unsigned(std::countr_zero(others));
    if ((others & (others - 1)) != 0 || window[wholeEnd] != '.') return false;
    run.Point = window + wholeEnd;
    run.Decimals = end - wholeEnd - 1;
  }
  run.Whole = window + first;
  run.WholeDigits = wholeEnd - first;
  return run.WholeDigits - 1 < 7 && run.Decimals <= 4 &&
         (!Spelled || *run.Whole != '0' || (run.WholeDigits == 1 && !run.Negative));
}

// Two quick runs from p, each with its terminator, as ReadCoordinate reads
// them one after the other; p has QuickPairRoom bytes.
struct QuickPair {
  QuickRun X;
  QuickRun Y;
  const unsigned char* Terminator = nullptr;  // the Y's
};
template <bool Spelled = true>
inline bool FindQuickPairAt(const unsigned char* p, QuickPair& pair) {
  ByteClasses classes = ClassifyBytes(p);
  unsigned ends = ~classes.NumberChars & 0xFFFF;
  unsigned afterX = ends & (ends - 1);
  if (afterX == 0) return false;  // no second terminator in the window
  unsigned endX = unsigned(std::countr_zero(ends));
  unsigned endY = unsigned(std::countr_zero(afterX));
  pair.Terminator = p + endY;
  unsigned others = ~classes.Digits & ((1u << endY) - 1);
  if (others == 1u << endX) {
    // The usual pair, two runs of digits alone: one test for both.
    unsigned yDigits = endY - endX - 1;
    pair.X = {false, endX, 0, p, nullptr};
    pair.Y = {false, yDigits, 0, p + endX + 1, nullptr};
    return endX - 1 < 7 && yDigits - 1 < 7 &&
           (!Spelled || ((*p != '0' || endX == 1) && (*pair.Y.Whole != '0' || yDigits == 1)));
  }
  return FindQuickRun<Spelled>(p, classes.Digits, 0, endX, pair.X) &&
         FindQuickRun<Spelled>(p, classes.Digits, endX + 1, endY, pair.Y);
}

// The usual pair at p, two runs of 1 to 7 digits alone without a zero in
// front of another, found from the classes of its 16 bytes: its
// terminators' offsets, the X's and the Y's; false for any other pair. p
// has QuickPairRoom bytes.
struct DigitsPair {
  unsigned EndX = 0;
  unsigned EndY = 0;
};
inline bool FindDigitsPairAt(const unsigned char* p, DigitsPair& pair) {
  ByteClasses classes = ClassifyBytes(p);
  unsigned ends = ~classes.NumberChars & 0xFFFF;
  unsigned endX = unsigned(std::countr_zero(ends | 0x10000));
  unsigned endY = unsigned(std::countr_zero((ends & (ends - 1)) | 0x10000));
  unsigned yDigits = endY - endX - 1;
  unsigned others = ~classes.Digits & ((1u << endY) - 1);
  pair = {endX, endY};
  return endY != 16 && others == 1u << endX && endX - 1 < 7 && yDigits - 1 < 7 &&
         (*p != '0' || endX == 1) && (p[endX + 1] != '0' || yDigits == 1);
}

// A usual pair's spelling, for a LINE drawn from the pen's texts, whose
// count is not needed (Values left as no count).
inline void SpellDigitsPair(const unsigned char* p, const DigitsPair& pair, SpelledCoordinate& x,
                            SpelledCoordinate& y) {
  unsigned yDigits = pair.EndY - pair.EndX - 1;
  x.Whole = LoadLittle64(p) & (~0ULL >> (64 - 8 * pair.EndX));
  x.WholeLength = static_cast<unsigned char>(pair.EndX);
  x.Decimals = 0x30303030u;
  y.Whole = LoadLittle64(p + pair.EndX + 1) & (~0ULL >> (64 - 8 * yDigits));
  y.WholeLength = static_cast<unsigned char>(yDigits);
  y.Decimals = 0x30303030u;
}

// The `count` digits from p (1 to 7, no zero in front of another) as a
// number whose order is their value's: the bytes, the last digit lowest.
inline std::uint64_t DigitsKey(const unsigned char* p, unsigned count) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  return word >> (64 - 8 * count);
}

// The same key of a number below 10^8.
inline std::uint64_t WholeNumberKey(std::uint32_t number) {
  std::uint64_t key = 0;
  unsigned shift = 0;
  do {
    key |= std::uint64_t('0' + number % 10) << shift;
    shift += 8;
    number /= 10;
  } while (number != 0);
  return key;
}

// A usual pair's values, as ReadScaledNumber reads them but not doubled.
inline std::uint32_t DigitsPairX(const unsigned char* p, const DigitsPair& pair) {
  return DigitsValue(LoadLittle64(p), pair.EndX);
}
inline std::uint32_t DigitsPairY(const unsigned char* p, const DigitsPair& pair) {
  return DigitsValue(LoadLittle64(p + pair.EndX + 1), pair.EndY - pair.EndX - 1);
}

// The same at the read position, when the buffer holds the room for it.
inline bool FindQuickPair(const ByteSource& source, QuickPair& pair) {
  return std::size_t(source.End - source.Next) >= QuickPairRoom &&
         FindQuickPairAt(source.Next, pair);
}

// The number a quick run's digits before the point make.
inline std::uint32_t QuickWholePart(const QuickRun& run) {
  return DigitsValue(LoadLittle64(run.Whole), run.WholeDigits);
}

// ReadScaledNumber's value of a quick run, spelled or not: its whole part, doubled, with
// its sign (never -0).
inline double QuickRunDoubled(const QuickRun& run) {
  // Negated as a whole number, which has no -0.
  std::int64_t whole = QuickWholePart(run);
  std::int64_t sign = -std::int64_t(run.Negative);
  return double(2 * ((whole ^ sign) - sign));
}

// The four decimals of a quick run in ten-thousandths, as digit bytes, the
// first lowest: the run's own, with zeros after them.
inline std::uint32_t QuickDecimalBytes(const QuickRun& run) {
  if (run.Point == nullptr) return 0x30303030u;
  std::uint32_t bytes = std::uint32_t(LoadLittle64(run.Point + 1));
  std::uint32_t kept = run.Decimals == 0 ? 0 : ~0u >> (32 - 8 * run.Decimals);
  return (bytes & kept) | (0x30303030u & ~kept);
}

// The spelling of a quick run's text alone, its Value left as no count: for
// a LINE whose end is not kept as the pen's.
inline SpelledCoordinate SpellQuickRunText(const QuickRun& run) {
  SpelledCoordinate spelled;
  std::uint64_t wholeBytes = LoadLittle64(run.Whole);
  // The sign stands in the byte before the digits.
  unsigned length = run.WholeDigits + unsigned(run.Negative);
  std::uint64_t textBytes = run.Negative ? (wholeBytes << 8) | '-' : wholeBytes;
  spelled.Whole = textBytes & (~0ULL >> (64 - 8 * length));
  spelled.WholeLength = static_cast<unsigned char>(length);
  spelled.Decimals = QuickDecimalBytes(run);
  return spelled;
}

// A quick run's count, as ReadCoordinate reads it.
inline Coordinate QuickRunCoordinate(const QuickRun& run) {
  std::int64_t count = std::int64_t(QuickWholePart(run)) * 10000;
  if (run.Point != nullptr) count += DigitsValue(QuickDecimalBytes(run), 4);
  return CountedCoordinate(run.Negative ? -count : count);
}

// A quick run as ReadCoordinate reads it, with the spelling of its text.
inline SpelledCoordinate SpellQuickRun(const QuickRun& run) {
  SpelledCoordinate spelled = SpellQuickRunText(run);
  spelled.Value = QuickRunCoordinate(run);
  return spelled;
}

// Consumes the bytes up to the pair's terminator, which it records in
// LastTerminator, as ConsumePlainRun does.
inline void ConsumeQuickPair(RunState& run, const QuickPair& pair) {
  run.LastTerminator = *pair.Terminator == '\r' ? ';' : *pair.Terminator;
  ConsumeTo(run.PlotFile, pair.Terminator + 1);
}

}  // namespace obxtodxf

#endif  // OBXTODXF_PLOTINPUT_PLAIN_PAIRS_H_
