/*
 * Writes the HP-GL mode's DXF: a prologue made from the drawing's head, the entity records, and an
 * epilogue that closes the section the prologue leaves open. An entity writer puts its text
 * straight into room reserved in the sink, moving a pointer along, and commits up to where the
 * pointer ends. A polyline is spread over several calls, a head, its vertices and an end, which
 * have to follow each other with the same style and no other entity between them. For polylines
 * that share a style, MakePolylineRecords makes the fixed parts once, to be copied afterwards.
 */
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
#include "dxf/record_parts.h"
#include "io/bit_cast.h"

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

// The array's size counts the closing NUL, which never goes into the DXF, so "\r\n" has a length
// of 2.
template <std::size_t N>
constexpr std::size_t LengthOf(const char (&)[N]) {
  return N - 1;
}

// Copies the literal without its NUL and returns the place behind it, so calls can be chained. It
// checks no bounds: the caller's reservation has to cover the text.
template <std::size_t N>
char* PutLiteral(char* at, const char (&text)[N]) {
  std::memcpy(at, text, N - 1);
  return at + N - 1;
}

// An int's digits, with a "-" in front of a negative one.
constexpr std::size_t MaxIntText = 1 + std::numeric_limits<int>::digits10 + 1;

// Makes the digits from the last to the first at the end of a local array, then copies them to the
// front of the room. The loop runs at least once, so 0 gives "0".
char* PutInt(char* at, int value) {
  char digits[MaxIntText];
  char* first = std::end(digits);
  // Negating as unsigned also works for the lowest int, whose positive value no int holds:
  // -2147483648 becomes 2147483648, and its text of 11 characters just fills MaxIntText.
  unsigned rest = value < 0 ? 0u - unsigned(value) : unsigned(value);
  do *--first = char('0' + rest % 10);
  while ((rest /= 10) != 0);
  if (value < 0) *--first = '-';
  std::size_t length = std::size_t(std::end(digits) - first);
  std::memcpy(at, first, length);
  return at + length;
}

// A record's head (PutEntityHead) of an entity type at most this long, on a
// pen's layer, takes at most HeadRoom bytes.
constexpr std::size_t MostEntityType = LengthOf("POLYLINE");
// The head is measured with an empty type, then the longest type and the longest pen number are
// added, so this bounds the head of each record written here.
constexpr std::size_t HeadRoom = EntityHeadLength("", "PEN") + MostEntityType + MaxIntText;

// Room for the head, `reals` reals at their longest and `fixed` bytes of
// group codes and line ends around them.
constexpr std::size_t RecordRoomFor(std::size_t reals, std::size_t fixed) {
  // HeadRoom is counted even where the head has been committed separately before; the room is then
  // merely larger than needed.
  return HeadRoom + reals * MaxRealText + fixed;
}

// A pen's layer is "PEN" and the pen number, any int: the head is made for
// the layer "PEN", and the number goes in before its line end.
char* PutPenHead(char* at, std::string_view type, int pen) {
  assert(type.size() <= MostEntityType);
  // Stepping back over the head's line end lets the number overwrite it: for pen 12, "PEN" and its
  // line end become "PEN12" and a new line end.
  at = PutEntityHead(at, type, "PEN") - LengthOf("\r\n");
  return PutLiteral(PutInt(at, pen), "\r\n");
}

// The record's head; then its line type, if it has one.

void AppendEntityHead(TextSink& out, std::string_view type, const EntityStyle& style,
                      bool withLineType) {
  // The head is committed first because Append continues from the sink's committed end. A caller
  // likewise has to reserve room for its own lines only after this function returns.
  Commit(out, PutPenHead(Reserve(out, HeadRoom), type, style.Pen));
  if (withLineType && !style.LineType.empty()) {
    Append(out, "  6\r\n");
    Append(out, style.LineType);
    Append(out, LineEnd);
  }
}

// The code is written as given, so the caller passes it already padded to 3 columns, as in "  2"
// or " 70".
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
  // Elements of 6, -2, 0 and -2 give a total of 10, while their group 49 values keep their signs.
  double total = 0;
  for (double element : type.Elements) total += std::fabs(element);
  Append(out, "  0\r\nLTYPE\r\n");
  AppendGroup(out, "  2", type.Name);
  Append(out, " 70\r\n0\r\n");
  AppendGroup(out, "  3", type.Description);
  Append(out, " 72\r\n65\r\n");
  // A reader takes this count as the number of group 49 values that follow, so both come from the
  // same list.
  AppendIntegerGroup(out, " 73", std::int64_t(type.Elements.size()));
  AppendRealGroup(out, " 40", total);
  for (double element : type.Elements) AppendRealGroup(out, " 49", element);
}

// The layer itself is always continuous; a dash pattern reaches an entity only through the
// entity's own group 6.
void AppendLayer(TextSink& out, const PenLayer& layer) {
  Append(out, "  0\r\nLAYER\r\n  2\r\nPEN");
  FormatInteger(out, layer.Pen, 0);
  Append(out, "\r\n 70\r\n0\r\n");
  AppendIntegerGroup(out, " 62", layer.Colour);
  Append(out, "  6\r\nCONTINUOUS\r\n");
}

// A label's bytes, a control byte as a space, through the buffer in parts.
constexpr std::size_t LabelPart = 4096;
// A part is reserved in one piece, so it has to fit into the sink's buffer.
static_assert(LabelPart <= TextSink::Capacity);

// A label of 10000 bytes goes out in parts of 4096, 4096 and 1808. An empty one writes nothing,
// which leaves the value line empty. Each byte gives exactly one byte, so a line end within the
// label cannot break the record's pairs of lines.
void AppendLabel(TextSink& out, std::string_view bytes) {
  while (!bytes.empty()) {
    std::size_t part = std::min(bytes.size(), LabelPart);
    char* at = Reserve(out, part);
    for (std::size_t i = 0; i < part; ++i) {
      // The byte is compared as unsigned: where char is signed, a character from 128 up would be
      // negative, pass the test for less than 32 and turn into a space.
      auto byte = static_cast<unsigned char>(bytes[i]);
      at[i] = byte < 32 || byte == 127 ? ' ' : char(byte);
    }
    Commit(out, at + part);
    bytes.remove_prefix(part);
  }
}

// A polyline's lines after its head and line type. Flag 1 closes the
// polyline; flag 128 runs the dash pattern on across the vertices, as a
// plotter's pattern runs on along a polyline.
constexpr std::size_t PolylineFieldsRoom =
    2 * MaxRealText + LengthOf(" 66\r\n1\r\n 10\r\n0.0\r\n 20\r\n0.0\r\n 70\r\n\r\n") + MaxIntText +
    LengthOf(" 40\r\n\r\n 41\r\n\r\n");

char* PutPolylineFields(char* at, const EntityStyle& style, bool closed) {
  // A closed polyline with a line type gets 129, an open one 128; without a line type the values
  // are 1 and 0.
  int flags = int(closed) + (style.LineType.empty() ? 0 : 128);
  at = PutLiteral(at, " 66\r\n1\r\n 10\r\n0.0\r\n 20\r\n0.0\r\n 70\r\n");
  at = PutLiteral(PutInt(at, flags), "\r\n");
  // A negative width means that none is given, and the groups are left out. A width of 0 is a real
  // value and is written. Groups 40 and 41 are the start and end widths, equal here since the
  // width is constant along the polyline.
  if (style.Width >= 0) {
    at = PutLiteral(at, " 40\r\n");
    at = PutValue(at, style.Width);
    at = PutLiteral(at, "\r\n 41\r\n");
    at = PutValue(at, style.Width);
    at = PutLiteral(at, "\r\n");
  }
  return at;
}

}  // namespace

// The limits come ready made in the head, with no margin added here. The tables' counts are
// written in front of their entries, so the lists of line types and layers have to be complete
// before the first entity is written.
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
  // The 1 stands for ContinuousEntry, which is written in front of the drawing's own line types: 3
  // dash patterns give a count of 4.
  AppendIntegerGroup(out, " 70", 1 + std::int64_t(head.LineTypes.size()));
  Append(out, ContinuousEntry);
  for (const LineTypeEntry& type : head.LineTypes) AppendLineType(out, type);
  Append(out, "  0\r\nENDTAB\r\n");
  Append(out, "  0\r\nTABLE\r\n  2\r\nLAYER\r\n");
  AppendIntegerGroup(out, " 70", std::int64_t(head.Layers.size()));
  for (const PenLayer& layer : head.Layers) AppendLayer(out, layer);
  // This text begins with the ENDTAB of the LAYER table and ends with the head of the ENTITIES
  // section, so entities can follow directly.
  Append(out, DxfTablesTail);
}

void WriteHpglEpilogue(TextSink& out) { Append(out, "  0\r\nENDSEC\r\n  0\r\nEOF\r\n"); }

// The closed flag goes into the head, so it has to be known before the first vertex is written.
void BeginPolyline(TextSink& out, const EntityStyle& style, bool closed) {
  AppendEntityHead(out, "POLYLINE", style, true);
  char* start = Reserve(out, PolylineFieldsRoom);
  char* at = PutPolylineFields(start, style, closed);
  assert(std::size_t(at - start) <= PolylineFieldsRoom);
  Commit(out, at);
}

// The same lines as BeginPolyline, PutVertex and EndPolyline write, made
// in place.
void MakePolylineRecords(PolylineRecords& records, const EntityStyle& style) {
  // Cleared before the length test, so that an early return cannot leave records of a former style
  // marked as usable. It is set again only when all parts are complete.
  records.Made = false;
  if (style.LineType.size() > MostQuickLineType) return;
  records.Pen = style.Pen;
  // The width is kept as its bits because RecordsOfStyle compares bits: 0.0 and -0.0 count as
  // different styles, which costs only a remake.
  records.WidthBits = BitCast<std::uint64_t>(style.Width);
  records.LineTypeLength = style.LineType.size();
  std::copy(style.LineType.begin(), style.LineType.end(), records.LineType.begin());
  // Both heads are made, as a style says nothing of closing; the caller picks one with its closed
  // flag as the index.
  for (int closed = 0; closed <= 1; ++closed) {
    char* start = records.Head[closed].data();
    char* at = PutPenHead(start, "POLYLINE", style.Pen);
    if (!style.LineType.empty()) {
      at = PutLiteral(at, "  6\r\n");
      std::memcpy(at, style.LineType.data(), style.LineType.size());
      at = PutLiteral(at + style.LineType.size(), "\r\n");
    }
    at = PutPolylineFields(at, style, closed != 0);
    assert(std::size_t(at - start) <= PolylineRecords::HeadRoom);
    records.HeadLength[closed] = std::size_t(at - start);
  }
  records.Vertex = VertexHeadOf(style.Pen);
  records.End.Length = std::size_t(PutPenHead(records.End.Text.data(), "SEQEND", style.Pen) -
                                   records.End.Text.data());
  records.Made = true;
}
// The longest possible head, with a line type's name of MostQuickLineType bytes, has to fit into
// the array, since the writes above go in unchecked and the assert comes after them.
static_assert(HeadRoom + LengthOf("  6\r\n\r\n") + MostQuickLineType + PolylineFieldsRoom <=
              PolylineRecords::HeadRoom);
// Checked for SEQEND's lines, which are kept in a VertexHead too.
static_assert(HeadRoom <= sizeof(VertexHead::Text));

// A bulge of 0 leaves group 42 out, which gives the same bytes as PutStraightVertex. Any other
// bulge shapes the segment from this vertex to the next one.
void PutVertex(TextSink& out, const EntityStyle& style, Point at, double bulge) {
  constexpr std::size_t Room = RecordRoomFor(3, LengthOf(" 10\r\n\r\n 20\r\n\r\n 42\r\n\r\n"));
  char* start = Reserve(out, Room);
  char* p = PutLiteral(PutPenHead(start, "VERTEX", style.Pen), " 10\r\n");
  p = PutValue(p, at.X);
  p = PutLiteral(p, "\r\n 20\r\n");
  p = PutValue(p, at.Y);
  if (bulge != 0) {
    p = PutLiteral(p, "\r\n 42\r\n");
    p = PutValue(p, bulge);
  }
  p = PutLiteral(p, "\r\n");
  assert(std::size_t(p - start) <= Room);
  Commit(out, p);
}

// The text stops right behind the line of group code 10, so the X value can be put at Length. The
// bytes after Length are padding: PutStraightVertex copies the whole array and then writes over
// them.
VertexHead VertexHeadOf(int pen) {
  VertexHead head;
  char* p = PutLiteral(PutPenHead(head.Text.data(), "VERTEX", pen), " 10\r\n");
  head.Length = std::size_t(p - head.Text.data());
  return head;
}
static_assert(HeadRoom + LengthOf(" 10\r\n") <= sizeof(VertexHead::Text));

// SEQEND ends the run of vertices that group 66 in the polyline's head announces, so it is needed
// even after a polyline without vertices.
void EndPolyline(TextSink& out, const EntityStyle& style) {
  constexpr std::size_t Room = RecordRoomFor(0, 0);
  char* start = Reserve(out, Room);
  char* at = PutPenHead(start, "SEQEND", style.Pen);
  assert(std::size_t(at - start) <= Room);
  Commit(out, at);
}

void PutArc(TextSink& out, const EntityStyle& style, Point centre, double radius, double startDegrees,
            double endDegrees) {
  AppendEntityHead(out, "ARC", style, true);
  // The literal lists the body's group codes and line ends with the five reals left out. A group
  // added below has to be added here as well, or the reservation may be too short.
  constexpr std::size_t Room =
      RecordRoomFor(5, LengthOf(" 10\r\n\r\n 20\r\n\r\n 40\r\n\r\n 50\r\n\r\n 51\r\n\r\n"));
  char* start = Reserve(out, Room);
  char* at = PutLiteral(start, " 10\r\n");
  at = PutValue(at, centre.X);
  at = PutLiteral(at, "\r\n 20\r\n");
  at = PutValue(at, centre.Y);
  at = PutLiteral(at, "\r\n 40\r\n");
  at = PutValue(at, radius);
  at = PutLiteral(at, "\r\n 50\r\n");
  at = PutValue(at, startDegrees);
  at = PutLiteral(at, "\r\n 51\r\n");
  at = PutValue(at, endDegrees);
  at = PutLiteral(at, "\r\n");
  assert(std::size_t(at - start) <= Room);
  Commit(out, at);
}

void PutCircle(TextSink& out, const EntityStyle& style, Point centre, double radius) {
  AppendEntityHead(out, "CIRCLE", style, true);
  constexpr std::size_t Room = RecordRoomFor(3, LengthOf(" 10\r\n\r\n 20\r\n\r\n 40\r\n\r\n"));
  char* start = Reserve(out, Room);
  char* at = PutLiteral(start, " 10\r\n");
  at = PutValue(at, centre.X);
  at = PutLiteral(at, "\r\n 20\r\n");
  at = PutValue(at, centre.Y);
  at = PutLiteral(at, "\r\n 40\r\n");
  at = PutValue(at, radius);
  at = PutLiteral(at, "\r\n");
  assert(std::size_t(at - start) <= Room);
  Commit(out, at);
}

// The corners go out in the order given, into groups 10 to 13 and 20 to 23. A unit square is
// passed as (0,0), (1,0), (0,1), (1,1); going round its outline instead would draw a bow tie.
void PutSolid(TextSink& out, const EntityStyle& style, const Point (&corners)[4], int colour) {
  AppendEntityHead(out, "SOLID", style, false);
  constexpr std::size_t Room =
      RecordRoomFor(8, LengthOf(" 62\r\n\r\n") + MaxIntText + 8 * LengthOf(" 10\r\n\r\n"));
  char* start = Reserve(out, Room);
  char* at = start;
  // With colour 0 there is no group 62, and the entity takes its layer's colour.
  if (colour != 0) at = PutLiteral(PutInt(PutLiteral(at, " 62\r\n"), colour), "\r\n");
  constexpr const char* Codes[4][2] = {
      {" 10\r\n", " 20\r\n"}, {" 11\r\n", " 21\r\n"}, {" 12\r\n", " 22\r\n"}, {" 13\r\n", " 23\r\n"}};
  for (int k = 0; k < 4; ++k) {
    // The codes are reached through pointers, so their length is not known from a type as
    // PutLiteral needs it; each has 3 columns and a line end, 5 bytes.
    std::memcpy(at, Codes[k][0], 5);
    at = PutValue(at + 5, corners[k].X);
    at = PutLiteral(at, "\r\n");
    std::memcpy(at, Codes[k][1], 5);
    at = PutValue(at + 5, corners[k].Y);
    at = PutLiteral(at, "\r\n");
  }
  assert(std::size_t(at - start) <= Room);
  Commit(out, at);
}

// The style's width is not used; only its pen and line type reach the record.
void PutLine(TextSink& out, const EntityStyle& style, Point from, Point to) {
  AppendEntityHead(out, "LINE", style, true);
  constexpr std::size_t Room =
      RecordRoomFor(4, LengthOf(" 10\r\n\r\n 20\r\n\r\n 11\r\n\r\n 21\r\n\r\n"));
  char* start = Reserve(out, Room);
  char* at = PutLiteral(start, " 10\r\n");
  at = PutValue(at, from.X);
  at = PutLiteral(at, "\r\n 20\r\n");
  at = PutValue(at, from.Y);
  at = PutLiteral(at, "\r\n 11\r\n");
  at = PutValue(at, to.X);
  at = PutLiteral(at, "\r\n 21\r\n");
  at = PutValue(at, to.Y);
  at = PutLiteral(at, "\r\n");
  assert(std::size_t(at - start) <= Room);
  Commit(out, at);
}

void PutPoint(TextSink& out, const EntityStyle& style, Point at) {
  AppendEntityHead(out, "POINT", style, false);
  constexpr std::size_t Room = RecordRoomFor(2, LengthOf(" 10\r\n\r\n 20\r\n\r\n"));
  char* start = Reserve(out, Room);
  char* p = PutLiteral(start, " 10\r\n");
  p = PutValue(p, at.X);
  p = PutLiteral(p, "\r\n 20\r\n");
  p = PutValue(p, at.Y);
  p = PutLiteral(p, "\r\n");
  assert(std::size_t(p - start) <= Room);
  Commit(out, p);
}

// The record is written in three steps, since the label's length has no bound: the front up to
// group code 1, the label in parts, then the remaining groups in a second reservation.
void PutText(TextSink& out, const EntityStyle& style, const TextEntity& text) {
  assert(text.Horizontal >= 0 && text.Horizontal <= 2);
  assert(text.Vertical >= 0 && text.Vertical <= 3);
  assert(text.Generation >= 0 && text.Generation <= 6);
  AppendEntityHead(out, "TEXT", style, false);
  constexpr std::size_t FrontRoom =
      RecordRoomFor(3, LengthOf(" 10\r\n\r\n 20\r\n\r\n 40\r\n\r\n  1\r\n"));
  char* start = Reserve(out, FrontRoom);
  char* at = PutLiteral(start, " 10\r\n");
  at = PutValue(at, text.At.X);
  at = PutLiteral(at, "\r\n 20\r\n");
  at = PutValue(at, text.At.Y);
  at = PutLiteral(at, "\r\n 40\r\n");
  at = PutValue(at, text.Height);
  at = PutLiteral(at, "\r\n  1\r\n");
  assert(std::size_t(at - start) <= FrontRoom);
  Commit(out, at);
  AppendLabel(out, text.Bytes);
  constexpr std::size_t TailRoom = RecordRoomFor(
      5, LengthOf("\r\n 50\r\n\r\n 41\r\n\r\n 51\r\n\r\n 71\r\n\r\n") +
             LengthOf(" 72\r\n\r\n 11\r\n\r\n 21\r\n\r\n 73\r\n\r\n") + 3 * MaxIntText);
  start = Reserve(out, TailRoom);
  // The leading line end closes the label's value line, which AppendLabel leaves open.
  at = PutLiteral(start, "\r\n 50\r\n");
  at = PutValue(at, text.RotationDegrees);
  at = PutLiteral(at, "\r\n 41\r\n");
  at = PutValue(at, text.WidthFactor);
  at = PutLiteral(at, "\r\n");
  if (text.ObliqueDegrees != 0) {
    at = PutLiteral(at, " 51\r\n");
    at = PutLiteral(PutValue(at, text.ObliqueDegrees), "\r\n");
  }
  if (text.Generation != 0) {
    at = PutLiteral(at, " 71\r\n");
    at = PutLiteral(PutInt(at, text.Generation), "\r\n");
  }
  // A text with both alignments 0 is placed by groups 10 and 20 alone. Otherwise all four groups
  // are written, even if one alignment is 0: Horizontal 1 with Vertical 0 gives a group 72 of 1
  // and a group 73 of 0, with AlignAt as the point the text is aligned to.
  if (text.Horizontal != 0 || text.Vertical != 0) {
    at = PutLiteral(at, " 72\r\n");
    at = PutLiteral(PutInt(at, text.Horizontal), "\r\n 11\r\n");
    at = PutValue(at, text.AlignAt.X);
    at = PutLiteral(at, "\r\n 21\r\n");
    at = PutValue(at, text.AlignAt.Y);
    at = PutLiteral(at, "\r\n 73\r\n");
    at = PutLiteral(PutInt(at, text.Vertical), "\r\n");
  }
  assert(std::size_t(at - start) <= TailRoom);
  Commit(out, at);
}

}  // namespace obxtodxf
