#include "dxf/hpgl_dxf.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <string_view>

#include "dxf/dxf_frame.h"
#include "dxf/number_format.h"

// Each record is built in the sink's buffer: a writer reserves room for its
// longest text (every real at MaxRealText), puts the pieces there and
// commits what it wrote. A line type's name has no bound, so it goes in
// with Append between two such pieces.

namespace obxtodxf {
namespace {

// Line types are named in upper case, as the layers name them.
constexpr std::string_view ContinuousEntry =
    "  0\r\nLTYPE\r\n  2\r\nCONTINUOUS\r\n 70\r\n0\r\n  3\r\nSolid line\r\n"
    " 72\r\n65\r\n 73\r\n0\r\n 40\r\n0.0\r\n";

template <std::size_t N>
constexpr std::size_t LengthOf(const char (&)[N]) {
  return N - 1;
}

template <std::size_t N>
char* PutLiteral(char* at, const char (&text)[N]) {
  std::memcpy(at, text, N - 1);
  return at + N - 1;
}

// An int's digits, with a "-" in front of a negative one.
constexpr std::size_t MaxIntText = 1 + std::numeric_limits<int>::digits10 + 1;

char* PutInt(char* at, int value) {
  char digits[MaxIntText];
  char* first = std::end(digits);
  unsigned rest = value < 0 ? 0u - unsigned(value) : unsigned(value);
  do *--first = char('0' + rest % 10);
  while ((rest /= 10) != 0);
  if (value < 0) *--first = '-';
  std::size_t length = std::size_t(std::end(digits) - first);
  std::memcpy(at, first, length);
  return at + length;
}

// The layer's group: "  8", then "PEN" and the pen number, any int.
constexpr std::size_t LayerLineRoom = LengthOf("  8\r\nPEN\r\n") + MaxIntText;

char* PutLayerLine(char* at, int pen) {
  return PutLiteral(PutInt(PutLiteral(at, "  8\r\nPEN"), pen), "\r\n");
}

// Room for `reals` reals at their longest and `fixed` bytes of group codes
// and line ends around them, besides the layer's group.
constexpr std::size_t RoomFor(std::size_t reals, std::size_t fixed) {
  return LayerLineRoom + reals * MaxRealText + fixed;
}

// "  0", the entity's type and its layer, as one piece; then its line type,
// if it has one.
constexpr std::size_t MostEntityType = LengthOf("POLYLINE");

void AppendEntityHead(TextSink& out, std::string_view type, const EntityStyle& style,
                      bool withLineType) {
  assert(type.size() <= MostEntityType);
  constexpr std::size_t Room = LengthOf("  0\r\n\r\n") + MostEntityType + LayerLineRoom;
  char* at = PutLiteral(Reserve(out, Room), "  0\r\n");
  std::memcpy(at, type.data(), type.size());
  at = PutLiteral(at + type.size(), "\r\n");
  Commit(out, PutLayerLine(at, style.Pen));
  if (withLineType && !style.LineType.empty()) {
    Append(out, "  6\r\n");
    Append(out, style.LineType);
    Append(out, LineEnd);
  }
}

void AppendCorner(TextSink& out, std::string_view name, double x, double y) {
  Append(out, "  9\r\n");
  Append(out, name);
  Append(out, "\r\n 10\r\n");
  FormatReal(out, x, HpglRealWidth, HpglDecimals);
  Append(out, "\r\n 20\r\n");
  FormatReal(out, y, HpglRealWidth, HpglDecimals);
  Append(out, LineEnd);
}

void AppendGroup(TextSink& out, std::string_view code, std::string_view value) {
  Append(out, code);
  Append(out, LineEnd);
  Append(out, value);
  Append(out, LineEnd);
}

void AppendIntegerGroup(TextSink& out, std::string_view code, std::int64_t value) {
  Append(out, code);
  Append(out, LineEnd);
  FormatInteger(out, value, 0);
  Append(out, LineEnd);
}

void AppendRealGroup(TextSink& out, std::string_view code, double value) {
  Append(out, code);
  Append(out, LineEnd);
  FormatReal(out, value, HpglRealWidth, HpglDecimals);
  Append(out, LineEnd);
}

// Group 40 is the length of the whole pattern: its dashes' and gaps'
// lengths added up, a gap's taken without its sign.
void AppendLineType(TextSink& out, const LineTypeEntry& type) {
  double total = 0;
  for (double element : type.Elements) total += std::fabs(element);
  Append(out, "  0\r\nLTYPE\r\n");
  AppendGroup(out, "  2", type.Name);
  Append(out, " 70\r\n0\r\n");
  AppendGroup(out, "  3", type.Description);
  Append(out, " 72\r\n65\r\n");
  AppendIntegerGroup(out, " 73", std::int64_t(type.Elements.size()));
  AppendRealGroup(out, " 40", total);
  for (double element : type.Elements) AppendRealGroup(out, " 49", element);
}

void AppendLayer(TextSink& out, const PenLayer& layer) {
  Append(out, "  0\r\nLAYER\r\n  2\r\nPEN");
  FormatInteger(out, layer.Pen, 0);
  Append(out, "\r\n 70\r\n0\r\n");
  AppendIntegerGroup(out, " 62", layer.Colour);
  Append(out, "  6\r\nCONTINUOUS\r\n");
}

// A label's bytes, a control byte as a space, through the buffer in parts.
constexpr std::size_t LabelPart = 4096;
static_assert(LabelPart <= TextSink::Capacity);

void AppendLabel(TextSink& out, std::string_view bytes) {
  while (!bytes.empty()) {
    std::size_t part = std::min(bytes.size(), LabelPart);
    char* at = Reserve(out, part);
    for (std::size_t i = 0; i < part; ++i) {
      auto byte = static_cast<unsigned char>(bytes[i]);
      at[i] = byte < 32 || byte == 127 ? ' ' : char(byte);
    }
    Commit(out, at + part);
    bytes.remove_prefix(part);
  }
}

}  // namespace

void WriteHpglPrologue(TextSink& out, const DrawingHead& head) {
  const Extents& box = head.DrawingExtents;
  const Extents& limits = head.Limits;
  Append(out, "  0\r\nSECTION\r\n  2\r\nHEADER\r\n");
  Append(out, "  9\r\n$ACADVER\r\n  1\r\nAC1009\r\n");
  Append(out, "  9\r\n$DWGCODEPAGE\r\n  3\r\nANSI_1252\r\n");
  AppendCorner(out, "$EXTMAX", box.MaxX, box.MaxY);
  AppendCorner(out, "$EXTMIN", box.MinX, box.MinY);
  AppendCorner(out, "$LIMMAX", limits.MaxX, limits.MaxY);
  AppendCorner(out, "$LIMMIN", limits.MinX, limits.MinY);
  Append(out, "  0\r\nENDSEC\r\n");
  Append(out, "  0\r\nSECTION\r\n  2\r\nTABLES\r\n");
  Append(out, "  0\r\nTABLE\r\n  2\r\nLTYPE\r\n");
  AppendIntegerGroup(out, " 70", 1 + std::int64_t(head.LineTypes.size()));
  Append(out, ContinuousEntry);
  for (const LineTypeEntry& type : head.LineTypes) AppendLineType(out, type);
  Append(out, "  0\r\nENDTAB\r\n");
  Append(out, "  0\r\nTABLE\r\n  2\r\nLAYER\r\n");
  AppendIntegerGroup(out, " 70", std::int64_t(head.Layers.size()));
  for (const PenLayer& layer : head.Layers) AppendLayer(out, layer);
  Append(out, DxfTablesTail);
}

void WriteHpglEpilogue(TextSink& out) { Append(out, "  0\r\nENDSEC\r\n  0\r\nEOF\r\n"); }

// Flag 1 closes the polyline; flag 128 runs the dash pattern on across the
// vertices, as a plotter's pattern runs on along a polyline.
void BeginPolyline(TextSink& out, const EntityStyle& style, bool closed) {
  AppendEntityHead(out, "POLYLINE", style, true);
  int flags = int(closed) + (style.LineType.empty() ? 0 : 128);
  bool wide = style.Width >= 0;
  constexpr std::size_t Room =
      RoomFor(2, LengthOf(" 66\r\n1\r\n 10\r\n0.0\r\n 20\r\n0.0\r\n 70\r\n\r\n") + MaxIntText +
                     LengthOf(" 40\r\n\r\n 41\r\n\r\n"));
  char* start = Reserve(out, Room);
  char* at = PutLiteral(start, " 66\r\n1\r\n 10\r\n0.0\r\n 20\r\n0.0\r\n 70\r\n");
  at = PutLiteral(PutInt(at, flags), "\r\n");
  if (wide) {
    at = PutLiteral(at, " 40\r\n");
    at = PutHpglReal(at, style.Width);
    at = PutLiteral(at, "\r\n 41\r\n");
    at = PutHpglReal(at, style.Width);
    at = PutLiteral(at, "\r\n");
  }
  assert(std::size_t(at - start) <= Room);
  Commit(out, at);
}

void PutVertex(TextSink& out, const EntityStyle& style, Point at, double bulge) {
  constexpr std::size_t Room =
      RoomFor(3, LengthOf("  0\r\nVERTEX\r\n 10\r\n\r\n 20\r\n\r\n 42\r\n\r\n"));
  char* start = Reserve(out, Room);
  char* p = PutLiteral(start, "  0\r\nVERTEX\r\n");
  p = PutLayerLine(p, style.Pen);
  p = PutLiteral(p, " 10\r\n");
  p = PutHpglReal(p, at.X);
  p = PutLiteral(p, "\r\n 20\r\n");
  p = PutHpglReal(p, at.Y);
  if (bulge != 0) {
    p = PutLiteral(p, "\r\n 42\r\n");
    p = PutHpglReal(p, bulge);
  }
  p = PutLiteral(p, "\r\n");
  assert(std::size_t(p - start) <= Room);
  Commit(out, p);
}

VertexHead VertexHeadOf(int pen) {
  VertexHead head;
  char* p = PutLiteral(head.Text.data(), "  0\r\nVERTEX\r\n");
  p = PutLiteral(PutLayerLine(p, pen), " 10\r\n");
  head.Length = std::size_t(p - head.Text.data());
  return head;
}
static_assert(LengthOf("  0\r\nVERTEX\r\n") + LayerLineRoom + LengthOf(" 10\r\n") <=
              sizeof(VertexHead::Text));

void EndPolyline(TextSink& out, const EntityStyle& style) {
  constexpr std::size_t Room = RoomFor(0, LengthOf("  0\r\nSEQEND\r\n"));
  char* start = Reserve(out, Room);
  char* at = PutLayerLine(PutLiteral(start, "  0\r\nSEQEND\r\n"), style.Pen);
  assert(std::size_t(at - start) <= Room);
  Commit(out, at);
}

void PutArc(TextSink& out, const EntityStyle& style, Point centre, double radius, double startDegrees,
            double endDegrees) {
  AppendEntityHead(out, "ARC", style, true);
  constexpr std::size_t Room =
      RoomFor(5, LengthOf(" 10\r\n\r\n 20\r\n\r\n 40\r\n\r\n 50\r\n\r\n 51\r\n\r\n"));
  char* start = Reserve(out, Room);
  char* at = PutLiteral(start, " 10\r\n");
  at = PutHpglReal(at, centre.X);
  at = PutLiteral(at, "\r\n 20\r\n");
  at = PutHpglReal(at, centre.Y);
  at = PutLiteral(at, "\r\n 40\r\n");
  at = PutHpglReal(at, radius);
  at = PutLiteral(at, "\r\n 50\r\n");
  at = PutHpglReal(at, startDegrees);
  at = PutLiteral(at, "\r\n 51\r\n");
  at = PutHpglReal(at, endDegrees);
  at = PutLiteral(at, "\r\n");
  assert(std::size_t(at - start) <= Room);
  Commit(out, at);
}

void PutCircle(TextSink& out, const EntityStyle& style, Point centre, double radius) {
  AppendEntityHead(out, "CIRCLE", style, true);
  constexpr std::size_t Room = RoomFor(3, LengthOf(" 10\r\n\r\n 20\r\n\r\n 40\r\n\r\n"));
  char* start = Reserve(out, Room);
  char* at = PutLiteral(start, " 10\r\n");
  at = PutHpglReal(at, centre.X);
  at = PutLiteral(at, "\r\n 20\r\n");
  at = PutHpglReal(at, centre.Y);
  at = PutLiteral(at, "\r\n 40\r\n");
  at = PutHpglReal(at, radius);
  at = PutLiteral(at, "\r\n");
  assert(std::size_t(at - start) <= Room);
  Commit(out, at);
}

void PutSolid(TextSink& out, const EntityStyle& style, const Point (&corners)[4], int colour) {
  AppendEntityHead(out, "SOLID", style, false);
  constexpr std::size_t Room =
      RoomFor(8, LengthOf(" 62\r\n\r\n") + MaxIntText + 8 * LengthOf(" 10\r\n\r\n"));
  char* start = Reserve(out, Room);
  char* at = start;
  if (colour != 0) at = PutLiteral(PutInt(PutLiteral(at, " 62\r\n"), colour), "\r\n");
  constexpr const char* Codes[4][2] = {
      {" 10\r\n", " 20\r\n"}, {" 11\r\n", " 21\r\n"}, {" 12\r\n", " 22\r\n"}, {" 13\r\n", " 23\r\n"}};
  for (int k = 0; k < 4; ++k) {
    std::memcpy(at, Codes[k][0], 5);
    at = PutHpglReal(at + 5, corners[k].X);
    at = PutLiteral(at, "\r\n");
    std::memcpy(at, Codes[k][1], 5);
    at = PutHpglReal(at + 5, corners[k].Y);
    at = PutLiteral(at, "\r\n");
  }
  assert(std::size_t(at - start) <= Room);
  Commit(out, at);
}

void PutLine(TextSink& out, const EntityStyle& style, Point from, Point to) {
  AppendEntityHead(out, "LINE", style, true);
  constexpr std::size_t Room =
      RoomFor(4, LengthOf(" 10\r\n\r\n 20\r\n\r\n 11\r\n\r\n 21\r\n\r\n"));
  char* start = Reserve(out, Room);
  char* at = PutLiteral(start, " 10\r\n");
  at = PutHpglReal(at, from.X);
  at = PutLiteral(at, "\r\n 20\r\n");
  at = PutHpglReal(at, from.Y);
  at = PutLiteral(at, "\r\n 11\r\n");
  at = PutHpglReal(at, to.X);
  at = PutLiteral(at, "\r\n 21\r\n");
  at = PutHpglReal(at, to.Y);
  at = PutLiteral(at, "\r\n");
  assert(std::size_t(at - start) <= Room);
  Commit(out, at);
}

void PutPoint(TextSink& out, const EntityStyle& style, Point at) {
  AppendEntityHead(out, "POINT", style, false);
  constexpr std::size_t Room = RoomFor(2, LengthOf(" 10\r\n\r\n 20\r\n\r\n"));
  char* start = Reserve(out, Room);
  char* p = PutLiteral(start, " 10\r\n");
  p = PutHpglReal(p, at.X);
  p = PutLiteral(p, "\r\n 20\r\n");
  p = PutHpglReal(p, at.Y);
  p = PutLiteral(p, "\r\n");
  assert(std::size_t(p - start) <= Room);
  Commit(out, p);
}

void PutText(TextSink& out, const EntityStyle& style, const TextEntity& text) {
  assert(text.Horizontal >= 0 && text.Horizontal <= 2);
  assert(text.Vertical >= 0 && text.Vertical <= 3);
  assert(text.Generation >= 0 && text.Generation <= 6);
  AppendEntityHead(out, "TEXT", style, false);
  constexpr std::size_t HeadRoom = RoomFor(3, LengthOf(" 10\r\n\r\n 20\r\n\r\n 40\r\n\r\n  1\r\n"));
  char* start = Reserve(out, HeadRoom);
  char* at = PutLiteral(start, " 10\r\n");
  at = PutHpglReal(at, text.At.X);
  at = PutLiteral(at, "\r\n 20\r\n");
  at = PutHpglReal(at, text.At.Y);
  at = PutLiteral(at, "\r\n 40\r\n");
  at = PutHpglReal(at, text.Height);
  at = PutLiteral(at, "\r\n  1\r\n");
  assert(std::size_t(at - start) <= HeadRoom);
  Commit(out, at);
  AppendLabel(out, text.Bytes);
  constexpr std::size_t TailRoom =
      RoomFor(5, LengthOf("\r\n 50\r\n\r\n 41\r\n\r\n 51\r\n\r\n 71\r\n\r\n") +
                     LengthOf(" 72\r\n\r\n 11\r\n\r\n 21\r\n\r\n 73\r\n\r\n") + 3 * MaxIntText);
  start = Reserve(out, TailRoom);
  at = PutLiteral(start, "\r\n 50\r\n");
  at = PutHpglReal(at, text.RotationDegrees);
  at = PutLiteral(at, "\r\n 41\r\n");
  at = PutHpglReal(at, text.WidthFactor);
  at = PutLiteral(at, "\r\n");
  if (text.ObliqueDegrees != 0) {
    at = PutLiteral(at, " 51\r\n");
    at = PutLiteral(PutHpglReal(at, text.ObliqueDegrees), "\r\n");
  }
  if (text.Generation != 0) {
    at = PutLiteral(at, " 71\r\n");
    at = PutLiteral(PutInt(at, text.Generation), "\r\n");
  }
  if (text.Horizontal != 0 || text.Vertical != 0) {
    at = PutLiteral(at, " 72\r\n");
    at = PutLiteral(PutInt(at, text.Horizontal), "\r\n 11\r\n");
    at = PutHpglReal(at, text.AlignAt.X);
    at = PutLiteral(at, "\r\n 21\r\n");
    at = PutHpglReal(at, text.AlignAt.Y);
    at = PutLiteral(at, "\r\n 73\r\n");
    at = PutLiteral(PutInt(at, text.Vertical), "\r\n");
  }
  assert(std::size_t(at - start) <= TailRoom);
  Commit(out, at);
}

}  // namespace obxtodxf
