#include "dxf/entity_writer.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "dxf/number_format.h"
#include "io/byte_source.h"
#include "io/text_sink.h"

namespace obxtodxf {
namespace {

// Records are built straight in the DXF buffer: room for the longest one
// (five reals at their longest, with their group codes) is made once.
constexpr std::size_t RecordRoom = 64 + 5 * (MaxRealText + 8);

// The first lines of a record, up to its first group code " 10", for each
// layer; stored as a whole block of 32 bytes and then cut to length.
struct RecordHead {
  std::array<char, 32> Text{};
  std::size_t Length = 0;
};
constexpr std::array<RecordHead, 10> HeadsOf(std::string_view type) {
  std::array<RecordHead, 10> heads{};
  for (std::size_t pen = 0; pen < heads.size(); ++pen) {
    for (std::string_view part :
         {std::string_view("  0\r\n"), type, std::string_view("\r\n  8\r\n"), LayerNameTable[pen],
          std::string_view("\r\n 10\r\n")}) {
      for (char c : part) heads[pen].Text[heads[pen].Length++] = c;
    }
  }
  return heads;
}
constexpr auto LineHeads = HeadsOf("LINE");

// The room a record takes at most: its head, stored whole, each real at its
// longest (a real also writes no more than that, spaces stored ahead
// included) and the fixed text around them.
constexpr std::size_t RoomFor(std::size_t reals, std::size_t fixedText) {
  return sizeof(RecordHead::Text) + reals * MaxRealText + fixedText;
}
constexpr std::size_t GroupCodeBetween = sizeof("\r\n 20\r\n") - 1;
constexpr std::size_t TextTail = sizeof("\r\n 40\r\n6\r\n  1\r\n") - 1;
static_assert(RecordRoom >= RoomFor(4, 3 * GroupCodeBetween + 2), "a LINE");
static_assert(RecordRoom >= RoomFor(5, 4 * GroupCodeBetween + 2), "an ARC");
static_assert(RecordRoom >= RoomFor(2, GroupCodeBetween + TextTail), "a TEXT up to its label");
static_assert(RecordRoom <= TextSink::Capacity);
constexpr auto ArcHeads = HeadsOf("ARC");
constexpr auto TextHeads = HeadsOf("TEXT");

// The entry of LayerNameTable a pen draws on: a pen outside 0 to 9 draws on
// layer "0", and the table is never read outside its entries.
std::size_t LayerIndex(std::int16_t penNumber) {
  return penNumber >= 0 && penNumber < std::int16_t(LayerNameTable.size()) ? std::size_t(penNumber)
                                                                           : 0;
}

char* PutHead(char* at, const std::array<RecordHead, 10>& heads, std::int16_t penNumber) {
  const RecordHead& head = heads[LayerIndex(penNumber)];
  std::memcpy(at, head.Text.data(), head.Text.size());
  return at + head.Length;
}

template <std::size_t N>
char* PutText(char* at, const char (&text)[N]) {
  std::memcpy(at, text, N - 1);
  return at + N - 1;
}

// Every real of a record: width 9 and 4 decimals.
char* PutValue(char* at, double value) { return PutReal(at, value, 9, 4); }

// The text of a LINE coordinate, kept so that the same coordinate is copied
// rather than made again. Length 0 holds nothing.
struct RememberedText {
  bool Counted = false;  // and KeyOf, of the coordinate whose text this is
  std::uint64_t Key = 0;
  std::size_t Length = 0;
  std::array<char, 16> Text{};
};

// Copies the text remembered for `c` to `at`; nullptr when `text` holds
// another coordinate's.
char* PutIfRemembered(char* at, const RememberedText& text, const Coordinate& c) {
  if (text.Length == 0 || text.Key != c.Key || text.Counted != c.Counted) return nullptr;
  std::memcpy(at, text.Text.data(), text.Text.size());  // within the record's room
  return at + text.Length;
}

// Remembers the text from `at` to `end` as that of `c`.
void Remember(RememberedText& text, const Coordinate& c, const char* at, const char* end) {
  std::size_t length = std::size_t(end - at);
  text.Counted = c.Counted;
  text.Key = c.Key;
  text.Length = length <= text.Text.size() ? length : 0;
  std::memcpy(text.Text.data(), at, text.Text.size());  // within the record's room
}

// What one thread's runs remember of LINE coordinates; the same coordinate
// has the same text in every run.
struct LineMemory {
  // Each LINE of a polyline starts where the last one ended: its end's texts.
  RememberedText EndX, EndY;
  // Uncounted values come back too, from relative moves above all: their
  // texts in slots chosen by the value's bits, 128 KiB, so that the table
  // stays in the processor's cache.
  static constexpr int SlotBits = 12;
  std::array<RememberedText, std::size_t(1) << SlotBits> Slots;
};
thread_local LineMemory Lines;

// PROTOTYPE: the DXF form of a count, measured against PutTenThousandths.
// The four digits of every number below 10^4, zeros in front, as words.
constexpr std::array<std::uint32_t, 10000> FourDigits = [] {
  std::array<std::uint32_t, 10000> table{};
  for (std::uint32_t v = 0; v < 10000; ++v) {
    table[v] = (0x30 + v / 1000) | (0x30 + v / 100 % 10) << 8 | (0x30 + v / 10 % 10) << 16 |
               (0x30 + v % 10) << 24;
  }
  return table;
}();
// The DXF form of a count as the words that make it: the whole part's
// digits and the point with the decimals.
struct CountText {
  std::uint64_t Whole;  // Digits bytes, the first in the lowest
  std::uint64_t Tail;   // the point and 4 decimals
  int Digits;
  int Length;
  bool Negative;
};
[[gnu::always_inline]] inline CountText CountTextOf(std::int64_t count) {
  CountText text;
  text.Negative = count < 0;
  std::uint64_t m = text.Negative ? 0 - std::uint64_t(count) : std::uint64_t(count);
  std::uint64_t wholePart = m / 10000;
  std::uint64_t fraction = m - wholePart * 10000;
  std::uint64_t high = wholePart / 10000;
  std::uint64_t digits =
      std::uint64_t(FourDigits[wholePart - high * 10000]) << 32 | std::uint64_t(FourDigits[high]);
  int zeros = std::countr_zero((digits ^ 0x3030303030303030ULL) | (std::uint64_t(1) << 56)) >> 3;
  text.Digits = 8 - zeros;
  int length = int(text.Negative) + text.Digits + 5;
  text.Length = length > 9 ? length : 9;
  text.Whole = digits >> (8 * zeros);
  text.Tail = '.' | std::uint64_t(FourDigits[fraction]) << 8;
  return text;
}
// Stores the text at `at`, with up to 16 bytes of room: stored words
// overlap, each written over by the next where they meet.
[[gnu::always_inline]] inline char* StoreCountText(char* at, const CountText& text) {
  static constexpr char Blank[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                     ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  std::memcpy(at, Blank, 16);
  char* point = at + text.Length - 5;
  std::memcpy(point - text.Digits, &text.Whole, 8);
  if (text.Negative) point[-text.Digits - 1] = '-';
  std::memcpy(point, &text.Tail, 8);
  return at + text.Length;
}

// A LINE coordinate. A counted one is made from its count, exactly, which
// is quicker than looking it up; any other is looked up by its value first.
[[gnu::noinline]] char* PutUncounted(char* at, const Coordinate& c) {
  RememberedText& slot =
      Lines.Slots[(c.Key * 0x9E3779B97F4A7C15ULL) >> (64 - LineMemory::SlotBits)];
  if (char* end = PutIfRemembered(at, slot, c)) return end;
  char* end = PutValue(at, ValueOf(c));
  Remember(slot, c, at, end);
  return end;
}
[[gnu::noinline]] char* PutUncountedEnd(char* at, const Coordinate& c, RememberedText& end) {
  char* last = PutUncounted(at, c);
  Remember(end, c, at, last);
  return last;
}

// A LINE's start: the last LINE's end, as a rule.
[[gnu::always_inline]] inline char* PutStart(char* at, const Coordinate& c,
                                             const RememberedText& lastEnd) {
  if (char* end = PutIfRemembered(at, lastEnd, c)) return end;
  return c.Counted ? StoreCountText(at, CountTextOf(TenThousandthsOf(c))) : PutUncounted(at, c);
}

// A LINE's end, remembered for the next LINE's start. A counted one's text
// is stored twice rather than copied from the record, where the processor
// would wait for the stores just made.
[[gnu::always_inline]] inline char* PutEnd(char* at, const Coordinate& c, RememberedText& end) {
  if (!c.Counted) return PutUncountedEnd(at, c, end);
  CountText text = CountTextOf(TenThousandthsOf(c));
  end.Counted = true;
  end.Key = c.Key;
  end.Length = std::size_t(text.Length);
  StoreCountText(end.Text.data(), text);
  return StoreCountText(at, text);
}

// What a label byte becomes in the TEXT record's value line.
enum class LabelByte : unsigned char { Copied, Space, ShiftOut, ShiftIn, End };
constexpr std::array<LabelByte, 256> LabelBytes = [] {
  std::array<LabelByte, 256> table{};
  table[3] = LabelByte::End;
  table[0] = table['\n'] = table['\r'] = LabelByte::Space;
  table[14] = LabelByte::ShiftOut;
  table[15] = LabelByte::ShiftIn;
  return table;
}();

}  // namespace

void EmitLine(RunState& run, const CoordinatePair& from, const CoordinatePair& to) {
  char* at = Reserve(run.DxfFile, RecordRoom);
  at = PutHead(at, LineHeads, run.PenNumber);
  at = PutStart(at, from.X, Lines.EndX);
  at = PutText(at, "\r\n 20\r\n");
  at = PutStart(at, from.Y, Lines.EndY);
  at = PutText(at, "\r\n 11\r\n");
  at = PutEnd(at, to.X, Lines.EndX);
  at = PutText(at, "\r\n 21\r\n");
  at = PutEnd(at, to.Y, Lines.EndY);
  Commit(run.DxfFile, PutText(at, "\r\n"));
  ++run.LineCount;
}

void EmitArc(RunState& run, double centreX, double centreY, double radius, double startAngle,
             double endAngle) {
  char* at = Reserve(run.DxfFile, RecordRoom);
  at = PutHead(at, ArcHeads, run.PenNumber);
  at = PutValue(at, centreX);
  at = PutText(at, "\r\n 20\r\n");
  at = PutValue(at, centreY);
  at = PutText(at, "\r\n 40\r\n");
  at = PutValue(at, radius);
  at = PutText(at, "\r\n 50\r\n");
  at = PutValue(at, startAngle);
  at = PutText(at, "\r\n 51\r\n");
  at = PutValue(at, endAngle);
  Commit(run.DxfFile, PutText(at, "\r\n"));
  ++run.ArcCount;
}

void EmitText(RunState& run) {
  TextSink& dxf = run.DxfFile;
  char* at = Reserve(dxf, RecordRoom);
  at = PutHead(at, TextHeads, run.PenNumber);
  at = PutValue(at, ValueOf(run.CurrentPoint.X));
  at = PutText(at, "\r\n 20\r\n");
  at = PutValue(at, ValueOf(run.CurrentPoint.Y));
  Commit(dxf, PutText(at, "\r\n 40\r\n6\r\n  1\r\n"));
  bool shifted = false;
  ByteSource& plot = run.PlotFile;
  while (!AtSourceEnd(plot)) {
    unsigned char b = ReadSourceByte(plot);
    LabelByte kind = LabelBytes[b];
    if (kind == LabelByte::End) break;
    if (kind == LabelByte::ShiftOut || kind == LabelByte::ShiftIn) {
      shifted = kind == LabelByte::ShiftOut;
    } else {
      AppendByte(dxf, shifted || kind == LabelByte::Space ? ' ' : char(b));
    }
  }
  Append(dxf, LineEnd);
  ++run.TextCount;
}

std::int16_t PenNumberOf(double number) {
  // round() and fmod() are exact on doubles, so the pen is the rounded value
  // modulo 65536 for any magnitude the reader can produce.
  double rounded = std::round(number);
  auto low = std::int32_t(std::fmod(rounded, 65536.0));
  return std::int16_t(std::uint16_t(low & 0xFFFF));
}

}  // namespace obxtodxf
