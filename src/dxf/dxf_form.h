#ifndef OBXTODXF_DXF_DXF_FORM_H_
#define OBXTODXF_DXF_DXF_FORM_H_

// The DXF form of a number: width 9 and 4 decimals, as every real of an
// entity record is written, made from an exact count of ten-thousandths.

#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>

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

// The text of m ten-thousandths, m < 10^11, with a "-" in front when
// `negative`: the digits are m's, so nothing is rounded.
inline DxfFormText DxfFormOf(std::uint64_t m, bool negative) {
  assert(m < 100000000000ULL);
  std::uint64_t whole = m / 10000;
  std::uint64_t high = whole / 10000;  // below 10^3
  // The last four digits of the whole part take every value, so they are
  // worked out in the lanes of a word; the rest, and the decimals, of which
  // a drawing has few, come from the table.
  std::uint64_t low = whole - high * 10000;
  std::uint64_t hundreds = (low * 5243) >> 19;  // low / 100
  std::uint64_t pairs = hundreds | (low - 100 * hundreds) << 16;
  std::uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000FULL;  // each pair / 10
  std::uint64_t lowDigits = (tens | (pairs - 10 * tens) << 8) | 0x30303030;
  std::uint64_t digits = lowDigits << 32 | std::uint64_t(FourDigits[high]);
  // The zeros in front, at most 7: one digit stays. With the sign the head
  // has 8 bytes at most.
  int zeros = std::countr_zero((digits ^ 0x3030303030303030ULL) | (std::uint64_t(1) << 56)) >> 3;
  std::uint64_t head = digits >> (8 * zeros);
  if (negative) head = head << 8 | '-';
  int headBytes = 8 - zeros + int(negative);
  // Before the point: the head, with spaces in front up to the width.
  int before = headBytes > DxfFormWidth - 5 ? headBytes : DxfFormWidth - 5;
  int spaces = before - headBytes;  // at most 3
  std::uint64_t prefix = (0x20202020ULL >> (8 * (4 - spaces))) | head << (8 * spaces);
  std::uint64_t point = '.' | std::uint64_t(FourDigits[m - whole * 10000]) << 8;
  return {prefix | ((point << (8 * (before - 1))) << 8), point | std::uint64_t(before + 5) << 56};
}

// The text of count / 10^4, |count| < 10^11.
inline DxfFormText DxfFormOf(std::int64_t count) {
  bool negative = count < 0;
  return DxfFormOf(negative ? 0 - std::uint64_t(count) : std::uint64_t(count), negative);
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
