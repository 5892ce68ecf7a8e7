#include "dxf/entity_writer.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>

#include "dxf/number_format.h"
#include "dxf/record_parts.h"
#include "io/byte_source.h"
#include "io/text_sink.h"

namespace obxtodxf {
namespace {

// The text of an uncounted LINE coordinate, kept so that the same value is
// stored again rather than made again: the words StoreDxfForm stores, which
// go to the record from registers and are never read back from it (a copy
// of the bytes just written would wait for their stores). A Tail of 0 holds
// nothing.
struct RememberedText {
  std::uint64_t Bits = 0;  // of the double whose text this is
  DxfFormText Text;
};

// Uncounted coordinates come back, from relative moves above all, where
// each LINE starts at the last one's end: their texts in slots chosen by the
// value's bits. 256 slots, 6 KiB, stay in the processor's nearest cache and
// keep nearly every text that comes back. One table a thread: a value's
// text is the same in every run.
constexpr int RememberedTextBits = 8;
thread_local std::array<RememberedText, std::size_t(1) << RememberedTextBits> LineTexts;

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

// An uncounted coordinate's text, looked up by its value first. A text of
// an exact way (a value of a million or more, or near a half) is rare and
// not kept.
[[gnu::always_inline]] inline char* PutUncounted(char* at, const Coordinate& c) {
  std::uint64_t bits = c.Key;
  RememberedText& slot = LineTexts[(bits * 0x9E3779B97F4A7C15ULL) >> (64 - RememberedTextBits)];
  if (slot.Text.Tail != 0 && slot.Bits == bits) return StoreDxfForm(at, slot.Text);
  std::optional<DxfFormText> text = QuickDxfForm(ValueOf(c));
  if (!text) return PutValue(at, ValueOf(c));
  slot = {bits, *text};
  return StoreDxfForm(at, *text);
}

}  // namespace

void EmitLineInGeneral(RunState& run, const CoordinatePair& from, const CoordinatePair& to) {
  auto put = [](const Coordinate& c) {
    return [&c](char* at) {
      return c.Counted ? StoreDxfForm(at, DxfFormOf(TenThousandthsOf(c))) : PutUncounted(at, c);
    };
  };
  PutLineRecord(run, put(from.X), put(from.Y), put(to.X), put(to.Y));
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
