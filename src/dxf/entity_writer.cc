#include "dxf/entity_writer.h"

#include <cmath>
#include <cstdint>

#include "dxf/number_format.h"
#include "plotinput/mnemonic_reader.h"
#include "plotinput/number_reader.h"
#include "plotinput/plot_stream.h"

namespace obxtodxf {
namespace {

void AppendLine(TextSink& out, std::string_view text) {
  Append(out, text);
  Append(out, LineEnd);
}

void AppendValue(TextSink& out, std::string_view groupCode, double value) {
  AppendLine(out, groupCode);
  FormatReal(out, value, 9, 4);
  Append(out, LineEnd);
}

void AppendHead(RunState& run, std::string_view type) {
  AppendLine(run.DxfFile, "  0");
  AppendLine(run.DxfFile, type);
  AppendLine(run.DxfFile, "  8");
  AppendLine(run.DxfFile, LayerOf(run.PenNumber));
}

// What a label byte becomes in the TEXT record's value line.
enum class LabelByte : unsigned char { Copied, Space, ShiftOut, ShiftIn, End };
constexpr std::array<LabelByte, 256> LabelBytes = [] {
  std::array<LabelByte, 256> table{};
  table[3] = LabelByte::End;
  table['\n'] = table['\r'] = LabelByte::Space;
  table[14] = LabelByte::ShiftOut;
  table[15] = LabelByte::ShiftIn;
  return table;
}();

}  // namespace

std::string_view LayerOf(std::int16_t penNumber) {
  return penNumber >= 0 && penNumber < std::int16_t(LayerNameTable.size())
             ? LayerNameTable[std::size_t(penNumber)]
             : LayerNameTable[0];
}

void EmitLine(RunState& run, double x1, double y1, double x2, double y2) {
  AppendHead(run, "LINE");
  AppendValue(run.DxfFile, " 10", x1);
  AppendValue(run.DxfFile, " 20", y1);
  AppendValue(run.DxfFile, " 11", x2);
  AppendValue(run.DxfFile, " 21", y2);
  ++run.LineCount;
}

void EmitArc(RunState& run, double centreX, double centreY, double radius, double startAngle,
             double endAngle) {
  AppendHead(run, "ARC");
  AppendValue(run.DxfFile, " 10", centreX);
  AppendValue(run.DxfFile, " 20", centreY);
  AppendValue(run.DxfFile, " 40", radius);
  AppendValue(run.DxfFile, " 50", startAngle);
  AppendValue(run.DxfFile, " 51", endAngle);
  ++run.ArcCount;
}

void EmitText(RunState& run) {
  TextSink& dxf = run.DxfFile;
  AppendHead(run, "TEXT");
  AppendValue(dxf, " 10", run.CurrentPoint.X);
  AppendValue(dxf, " 20", run.CurrentPoint.Y);
  AppendLine(dxf, " 40");
  AppendLine(dxf, "6");
  AppendLine(dxf, "  1");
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
  do {
    double x = ReadNumber(run);
    double y = ReadNumber(run);
    if (run.PenDown) EmitLine(run, run.CurrentPoint.X, run.CurrentPoint.Y, x, y);
    run.CurrentPoint = {x, y};
  } while (run.LastTerminator != ';');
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
