#include "dxf/entity_writer.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "dxf/number_format.h"
#include "plotinput/mnemonic_reader.h"
#include "plotinput/number_reader.h"
#include "plotinput/plot_stream.h"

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

// A drawing's coordinates repeat: plotter units are whole numbers, and each
// LINE of a polyline starts where the last one ended. So the text of a LINE
// coordinate is kept in a slot chosen by the value's bits, and a value found
// there, the same bit for bit, is copied: its text is the same.
char* PutCoordinate(char* at, double value, RunState& run) {
  auto bits = std::bit_cast<std::uint64_t>(value);
  RememberedText& slot = run.LineTexts[(bits * 0x9E3779B97F4A7C15ULL) >> (64 - RememberedTextBits)];
  if (slot.Length != 0 && slot.Bits == bits) {
    std::memcpy(at, slot.Text.data(), slot.Text.size());
    return at + slot.Length;
  }
  char* end = PutValue(at, value);
  std::size_t length = std::size_t(end - at);
  slot.Bits = bits;
  slot.Length = length <= slot.Text.size() ? length : 0;
  std::memcpy(slot.Text.data(), at, slot.Text.size());  // within the record's room
  return end;
}

// A plain run whose DXF text is made from its own bytes: a whole part with
// no zero in front and at most 4 decimals. Its value is an exact count of
// 10^-4 units, so the text needs no rounding: the digits, the point and the
// decimals filled up with zeros.
bool IsTextRun(const PlainRun& found) {
  return found.FractionDigits <= 4 && found.WholeDigits != 0 &&
         (found.Whole[0] != '0' || found.WholeDigits == 1);
}

// A text run's text, right-aligned in 9: 16 bytes of spaces, the sign, the
// whole part's bytes as a word from the plot buffer and a word for the point
// and decimals, each store written over by the next where they meet. Nothing
// is read back from bytes just written, which would make the processor wait
// for those stores.
[[gnu::always_inline]] inline char* PutRunText(char* at, const PlainRun& found) {
  bool negative = found.Negative && !PlainRunIsZero(found);  // never -0
  int length = int(negative) + found.WholeDigits + 5;
  std::memset(at, ' ', 16);
  char* digits = at + (length < 9 ? 9 - length : 0);
  *digits = '-';
  digits += negative;
  std::memcpy(digits, found.Whole, 8);  // the plot's own bytes
  std::uint64_t kept = (std::uint64_t(1) << (8 * found.FractionDigits)) - 1;
  std::uint64_t fractionBytes = LoadWord(found.Whole + found.WholeDigits + 1);
  std::uint64_t decimals = (fractionBytes & kept) | (0x30303030 & ~kept);
  std::uint64_t tail = '.' | (decimals << 8);
  if constexpr (std::endian::native == std::endian::big) tail = __builtin_bswap64(tail);
  std::memcpy(digits + found.WholeDigits, &tail, 8);
  return digits + found.WholeDigits + 5;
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

void EmitLine(RunState& run, double x1, double y1, double x2, double y2) {
  char* at = Reserve(run.DxfFile, RecordRoom);
  at = PutHead(at, LineHeads, run.PenNumber);
  at = PutCoordinate(at, x1, run);
  at = PutText(at, "\r\n 20\r\n");
  at = PutCoordinate(at, y1, run);
  at = PutText(at, "\r\n 11\r\n");
  at = PutCoordinate(at, x2, run);
  at = PutText(at, "\r\n 21\r\n");
  at = PutCoordinate(at, y2, run);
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
  at = PutValue(at, run.CurrentPoint.X);
  at = PutText(at, "\r\n 20\r\n");
  at = PutValue(at, run.CurrentPoint.Y);
  Commit(dxf, PutText(at, "\r\n 40\r\n6\r\n  1\r\n"));
  bool shifted = false;
  while (!AtPlotEnd(run)) {
    unsigned char b = ReadPlotByte(run);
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

void PlotAbsolute(RunState& run) {
  run.LastTerminator = ' ';
  if (!run.PenDown) {
    do {
      double x = ReadNumber(run);
      double y = ReadNumber(run);
      run.CurrentPoint = {x, y};
    } while (run.LastTerminator != ';');
    return;
  }
  // While the pairs are text runs, each LINE is made from the bytes of the
  // plot: its start from the pair before, which stays in the plot buffer
  // (nothing is refilled while pairs are found in it).
  TextSink& dxf = run.DxfFile;
  PlainRun lastX, lastY;
  bool startIsText = false;
  do {
    PlainRun xRun, yRun;
    if (ScanPlainPair(run.PlotFile, xRun, yRun) && IsTextRun(xRun) && IsTextRun(yRun)) {
      ConsumePlainRun(run, yRun);
      char* at = PutHead(Reserve(dxf, RecordRoom), LineHeads, run.PenNumber);
      at = startIsText ? PutRunText(at, lastX) : PutCoordinate(at, run.CurrentPoint.X, run);
      at = PutText(at, "\r\n 20\r\n");
      at = startIsText ? PutRunText(at, lastY) : PutCoordinate(at, run.CurrentPoint.Y, run);
      at = PutText(at, "\r\n 11\r\n");
      at = PutRunText(at, xRun);
      at = PutText(at, "\r\n 21\r\n");
      at = PutRunText(at, yRun);
      Commit(dxf, PutText(at, "\r\n"));
      ++run.LineCount;
      lastX = xRun;
      lastY = yRun;
      startIsText = true;
      continue;
    }
    if (startIsText) run.CurrentPoint = {PlainRunValue(lastX), PlainRunValue(lastY)};
    startIsText = false;
    double x = ReadNumber(run);
    double y = ReadNumber(run);
    EmitLine(run, run.CurrentPoint.X, run.CurrentPoint.Y, x, y);
    run.CurrentPoint = {x, y};
  } while (run.LastTerminator != ';');
  if (startIsText) run.CurrentPoint = {PlainRunValue(lastX), PlainRunValue(lastY)};
}

void PlotRelative(RunState& run) {
  run.LastTerminator = ' ';
  do {
    double x = ReadNumber(run);
    double y = ReadNumber(run);
    Point to{run.CurrentPoint.X + x, run.CurrentPoint.Y + y};
    if (run.PenDown) EmitLine(run, run.CurrentPoint.X, run.CurrentPoint.Y, to.X, to.Y);
    run.CurrentPoint = to;
  } while (run.LastTerminator != ';');
}

void RaisePen(RunState& run) {
  run.PenDown = false;
  SkipCommand(run);
}

void LowerPen(RunState& run) {
  run.PenDown = true;
  SkipCommand(run);
}

void SelectPen(RunState& run) {
  // round() and fmod() are exact on doubles, so the pen is the rounded value
  // modulo 65536 for any magnitude the reader can produce.
  double rounded = std::round(ReadNumber(run));
  auto low = std::int32_t(std::fmod(rounded, 65536.0));
  run.PenNumber = std::int16_t(std::uint16_t(low & 0xFFFF));
}

}  // namespace obxtodxf
