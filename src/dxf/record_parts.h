#ifndef OBXTODXF_DXF_RECORD_PARTS_H_
#define OBXTODXF_DXF_RECORD_PARTS_H_

// The pieces the entity records are built of, straight in the DXF buffer.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <type_traits>

#include "dxf/number_format.h"
#include "io/text_sink.h"

namespace obxtodxf {

// The layer of each pen; the frame lists entries 1 to 9 in its LAYER table.
inline constexpr std::array<std::string_view, 10> LayerNameTable = {
    "0", "PEN1", "PEN2", "PEN3", "PEN4", "PEN5", "PEN6", "PEN7", "PEN8", "PEN9"};

// The lines every entity record starts with, its type and its layer:
// "  0", TYPE, "  8", LAYER, each with its line end. Both modes' records
// start so; constexpr, so that the .obx mode's heads are tables.
constexpr std::size_t EntityHeadLength(std::string_view type, std::string_view layer) {
  return type.size() + layer.size() + 14;
}
constexpr char* PutEntityHead(char* at, std::string_view type, std::string_view layer) {
  if (std::is_constant_evaluated()) {
    for (std::string_view part :
         {std::string_view("  0\r\n"), type, std::string_view("\r\n  8\r\n"), layer,
          std::string_view("\r\n")}) {
      for (char c : part) *at++ = c;
    }
    return at;
  }
  // The fixed parts of constant size, which the compiler copies in place.
  std::memcpy(at, "  0\r\n", 5);
  std::memcpy(at + 5, type.data(), type.size());
  at += 5 + type.size();
  std::memcpy(at, "\r\n  8\r\n", 7);
  std::memcpy(at + 7, layer.data(), layer.size());
  at += 7 + layer.size();
  std::memcpy(at, "\r\n", 2);
  return at + 2;
}

// The first lines of a record, up to its first group code " 10", for each
// layer; stored as a whole block of 32 bytes and then cut to length. The
// length is the block's last byte, which the record's first real covers.
struct RecordHead {
  std::array<char, 32> Text{};
};
constexpr std::array<RecordHead, 10> HeadsOf(std::string_view type) {
  std::array<RecordHead, 10> heads{};
  for (std::size_t pen = 0; pen < heads.size(); ++pen) {
    char* at = PutEntityHead(heads[pen].Text.data(), type, LayerNameTable[pen]);
    for (char c : std::string_view(" 10\r\n")) *at++ = c;
    heads[pen].Text.back() = char(at - heads[pen].Text.data());
  }
  return heads;
}
constexpr bool HeadsFit(const std::array<RecordHead, 10>& heads) {
  for (const RecordHead& head : heads) {
    if (std::size_t(head.Text.back()) >= head.Text.size() - 1) return false;
  }
  return true;
}
inline constexpr auto LineHeads = HeadsOf("LINE");
inline constexpr auto ArcHeads = HeadsOf("ARC");
inline constexpr auto TextHeads = HeadsOf("TEXT");
static_assert(HeadsFit(LineHeads) && HeadsFit(ArcHeads) && HeadsFit(TextHeads));

// Room for the longest record (five reals at their longest, with their
// group codes) is made once, before it is built.
inline constexpr std::size_t RecordRoom = 64 + 5 * (MaxRealText + 8);

// The room a record takes at most: its head, stored whole, each real at its
// longest (a real also stores no more than that, spaces stored ahead
// included) and the fixed text around them.
constexpr std::size_t RoomFor(std::size_t reals, std::size_t fixedText) {
  return sizeof(RecordHead::Text) + reals * MaxRealText + fixedText;
}
inline constexpr std::size_t GroupCodeBetween = sizeof("\r\n 20\r\n") - 1;
inline constexpr std::size_t TextTail = sizeof("\r\n 40\r\n6\r\n  1\r\n") - 1;
static_assert(RecordRoom >= RoomFor(4, 3 * GroupCodeBetween + 2), "a LINE");
static_assert(RecordRoom >= RoomFor(5, 4 * GroupCodeBetween + 2), "an ARC");
static_assert(RecordRoom >= RoomFor(2, GroupCodeBetween + TextTail), "a TEXT up to its label");
static_assert(RecordRoom <= TextSink::Capacity);

// The entry of LayerNameTable a pen draws on: a pen outside 0 to 9 draws on
// layer "0", and the table is never read outside its entries.
inline std::size_t LayerIndex(std::int16_t penNumber) {
  return penNumber >= 0 && penNumber < std::int16_t(LayerNameTable.size()) ? std::size_t(penNumber)
                                                                           : 0;
}

inline char* PutHead(char* at, const std::array<RecordHead, 10>& heads, std::int16_t penNumber) {
  const RecordHead& head = heads[LayerIndex(penNumber)];
  std::memcpy(at, head.Text.data(), head.Text.size());
  return at + std::size_t(head.Text.back());
}

template <std::size_t N>
char* PutText(char* at, const char (&text)[N]) {
  std::memcpy(at, text, N - 1);
  return at + N - 1;
}

// Every real of a record in both modes: width 9 and 4 decimals, by the
// quick way of the DXF form where it finds the digits, else by PutReal's
// exact ways, with the same text.
inline char* PutValue(char* at, double value) {
  if (std::optional<DxfFormText> form = QuickDxfForm(value)) return StoreDxfForm(at, *form);
  return PutReal(at, value, DxfFormWidth, 4);
}

}  // namespace obxtodxf

#endif  // OBXTODXF_DXF_RECORD_PARTS_H_
