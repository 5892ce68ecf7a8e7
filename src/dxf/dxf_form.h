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

// The text as the words it is stored in: the sign and the whole part's
// digits, then the point and the 4 decimals, each the first byte lowest.
struct DxfFormText {
  std::uint64_t Head = 0;
  std::uint64_t Tail = 0;
  std::uint8_t HeadAt = 0;  // where the head starts, after the spaces in front
  std::uint8_t Length = 0;  // of the whole text, spaces in front included
};

// The text of count / 10^4, |count| < 10^11: the digits are the count's,
// so nothing is rounded.
inline DxfFormText DxfFormOf(std::int64_t count) {
  bool negative = count < 0;
  std::uint64_t m = negative ? 0 - std::uint64_t(count) : std::uint64_t(count);
  assert(m < 100000000000ULL);
  std::uint64_t whole = m / 10000;
  std::uint64_t high = whole / 10000;  // below 10^3
  std::uint64_t digits =
      std::uint64_t(FourDigits[whole - high * 10000]) << 32 | std::uint64_t(FourDigits[high]);
  // The zeros in front, at most 7: one digit stays. With the sign the head
  // has 8 bytes at most.
  int zeros = std::countr_zero((digits ^ 0x3030303030303030ULL) | (std::uint64_t(1) << 56)) >> 3;
  std::uint64_t head = digits >> (8 * zeros);
  if (negative) head = head << 8 | '-';
  int headBytes = 8 - zeros + int(negative);
  int length = headBytes + 5 > 9 ? headBytes + 5 : 9;
  return {head, '.' | std::uint64_t(FourDigits[m - whole * 10000]) << 8,
          std::uint8_t(length - 5 - headBytes), std::uint8_t(length)};
}

// Stores the text at `at`, which has 16 bytes of room (the longest text has
// 13); returns its end. The stores overlap, each written over by the next
// where they meet, and none is read back.
inline char* StoreDxfForm(char* at, const DxfFormText& text) {
  static constexpr char Blanks[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                      ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  std::uint64_t head = text.Head;
  std::uint64_t tail = text.Tail;
  if constexpr (std::endian::native == std::endian::big) {
    head = __builtin_bswap64(head);
    tail = __builtin_bswap64(tail);
  }
  std::memcpy(at, Blanks, sizeof Blanks);
  std::memcpy(at + text.HeadAt, &head, 8);
  std::memcpy(at + text.Length - 5, &tail, 8);
  return at + text.Length;
}

}  // namespace obxtodxf

#endif  // OBXTODXF_DXF_DXF_FORM_H_
