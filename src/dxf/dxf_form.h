#ifndef OBXTODXF_DXF_DXF_FORM_H_
#define OBXTODXF_DXF_DXF_FORM_H_

// The DXF form of a number: width 9 and 4 decimals, as every real of an
// entity record is written, made from an exact count of ten-thousandths.

#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>

#include "state/coordinate.h"

namespace obxtodxf {

// The width of every real in an entity record.
inline constexpr int DxfFormWidth = 9;

// The four digits of every number below 10^4, zeros in front, each as the
// bytes of one word, the first digit in the lowest byte.
inline constexpr std::array<std::uint32_t, 10000> FourDigits = [] {
  std::array<std::uint32_t, 10000> table{};
  for (std::uint32_t v = 0; v < 10000; ++v) {
    table[v] = (0x30 + v / 1000) | (0x30 + v / 100 % 10) << 8 | (0x30 + v / 10 % 10) << 16 |
               (0x30 + v % 10) << 24;
  }
  return table;
}();

// The text as the two words it is stored in, each the first byte lowest:
// the text's first 8 bytes (spaces, the sign, the whole part's digits and
// what of the point and the decimals follows), and the point and the 4
// decimals, with the text's length in the last byte.
struct DxfFormText {
  std::uint64_t Start = 0;
  std::uint64_t Tail = 0;
};

// How the text of a whole part with `zeros` zeros in front of its 8 digits
// (1 to 7: one digit stays), with a sign or none, is laid out:
struct DxfFormLayout {
  // Added to the 8 digits' values, one a byte: the zeros in front become
  // spaces, the last of them the sign when there is one, the rest digits.
  std::uint64_t Fill = 0;
  // The text's length in the last byte, as the second word carries it.
  std::uint64_t LengthByte = 0;
  // The bits of the 8 bytes dropped at the front, where more than 4 spaces
  // would stand before the point, and how far the point then moves.
  unsigned char DropBits = 0;
  unsigned char PointShift = 0;
};
inline constexpr std::array<DxfFormLayout, 16> DxfFormLayouts = [] {
  std::array<DxfFormLayout, 16> layouts{};
  for (unsigned zeros = 1; zeros <= 7; ++zeros) {
    for (unsigned sign = 0; sign <= 1; ++sign) {
      std::uint64_t inFront = (std::uint64_t(1) << (8 * zeros)) - 1;
      DxfFormLayout& layout = layouts[2 * zeros + sign];
      layout.Fill = 0x3030303030303030ULL - (inFront & 0x1010101010101010ULL) +
                    (std::uint64_t(sign * ('-' - ' ')) << (8 * (zeros - 1)));
      unsigned headBytes = 8 - zeros + sign;
      unsigned before = headBytes > DxfFormWidth - 5 ? headBytes : DxfFormWidth - 5;
      layout.DropBits = static_cast<unsigned char>(8 * (8 - before));
      layout.PointShift = static_cast<unsigned char>(56 - layout.DropBits);
      layout.LengthByte = std::uint64_t(before + 5) << 56;
    }
  }
  return layouts;
}();

// The text of m ten-thousandths, m < 10^11, with a "-" in front when
// `negative`: the digits are m's, so nothing is rounded.
inline DxfFormText DxfFormOf(std::uint64_t m, bool negative) {
  assert(m < 100000000000ULL);
  std::uint64_t whole = m / 10000;                   // below 10^7
  std::uint64_t high = (whole * 3518437209) >> 45;  // whole / 10^4, exact below 3 x 10^10
  // The whole part's 8 digits, zeros in front, worked out in the lanes of a
  // word: two halves of four digits, each split into two pairs, each pair
  // into two digits. Each step puts the quotient q and the remainder
  // x - q d side by side as x << lane - q (d << lane - 1), one product.
  std::uint64_t halves = (whole << 32) - high * ((std::uint64_t(10000) << 32) - 1);
  std::uint64_t hundreds = ((halves * 5243) >> 19) & 0x0000007F0000007FULL;  // each half / 100
  std::uint64_t pairs = (halves << 16) - hundreds * ((100 << 16) - 1);
  std::uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000FULL;  // each pair / 10
  std::uint64_t digits = (pairs << 8) - tens * ((10 << 8) - 1);        // a digit's value a byte
  unsigned zeros = unsigned(std::countr_zero(digits | (std::uint64_t(1) << 56))) / 8;
  const DxfFormLayout& layout = DxfFormLayouts[2 * zeros + unsigned(negative)];
  std::uint64_t field = digits + layout.Fill;
  std::uint64_t point = '.' | std::uint64_t(FourDigits[m - whole * 10000]) << 8;
  return {(field >> layout.DropBits) | ((point << 8) << layout.PointShift),
          point | layout.LengthByte};
}

// The text of count / 10^4, |count| < 10^11.
inline DxfFormText DxfFormOf(std::int64_t count) {
  bool negative = count < 0;
  return DxfFormOf(negative ? 0 - std::uint64_t(count) : std::uint64_t(count), negative);
}

// The text of a spelled coordinate's count, from its spelling: the plot's
// bytes moved up behind the spaces, the point and the decimals after them.
inline DxfFormText DxfFormOf(const SpelledCoordinate& c) {
  constexpr unsigned Before = DxfFormWidth - 5;  // the least bytes before the point
  static_assert(Before == 4);
  unsigned length = c.WholeLength;  // the sign and the digits
  unsigned spaces = length < Before ? Before - length : 0;
  std::uint64_t start = (c.Whole << (8 * spaces)) | (0x202020ULL >> (8 * (3 - spaces)));
  std::uint64_t point = '.' | std::uint64_t(c.Decimals) << 8;
  return {start, point | std::uint64_t(spaces + length + 5) << 56};
}

// Stores the text at `at`, which has 16 bytes of room (the longest text has
// 13); returns its end. The two stores overlap; the second runs 3 bytes
// past the text, for whatever follows to write over. Nothing is read back.
inline char* StoreDxfForm(char* at, const DxfFormText& text) {
  std::size_t length = std::size_t(text.Tail >> 56);
  std::uint64_t start = text.Start;
  std::uint64_t tail = text.Tail;
  if constexpr (std::endian::native == std::endian::big) {
    start = __builtin_bswap64(start);
    tail = __builtin_bswap64(tail);
  }
  std::memcpy(at, &start, 8);
  std::memcpy(at + length - 5, &tail, 8);
  return at + length;
}

}  // namespace obxtodxf

#endif  // OBXTODXF_DXF_DXF_FORM_H_
