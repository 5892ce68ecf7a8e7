#ifndef OBXTODXF_DXF_HPGL_DXF_H_
#define OBXTODXF_DXF_HPGL_DXF_H_

// The DXF of the HP-GL mode: the same R12 family as the .obx frame (CR LF
// line ends, group codes right-aligned in 3 columns), with a layer for each
// pen used, a line type for each dash pattern used, and the entities
// POLYLINE (with VERTEX and SEQEND), ARC, CIRCLE, POINT and TEXT, its header
// naming code page 1252 for the texts' characters. Every real goes
// through FormatReal as the .obx mode's entities have them: 4 decimals,
// padded to 9 columns.

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/number_format.h"
#include "dxf/record_parts.h"
#include "io/bit_cast.h"
#include "io/text_sink.h"
#include "state/aci_colour.h"
#include "state/drawing_output.h"
#include "state/run_state.h"

namespace obxtodxf {

inline constexpr int HpglDecimals = 4;
inline constexpr int HpglRealWidth = 9;

// Everything in front of the first entity, and what follows the last.
void WriteHpglPrologue(TextSink& out, const DrawingHead& head);
void WriteHpglEpilogue(TextSink& out);

// A polyline as its vertices come: the head, then each vertex with the
// bulge of the segment that leaves it (0 for a straight one), then the end.
void BeginPolyline(TextSink& out, const EntityStyle& style, bool closed);
void PutVertex(TextSink& out, const EntityStyle& style, Point at, double bulge);
void EndPolyline(TextSink& out, const EntityStyle& style);

// The lines in front of a straight vertex's first real, for its pen: made
// once a polyline, copied as a whole block and cut to length.
struct VertexHead {
  std::array<char, 48> Text{};
  std::size_t Length = 0;
};
VertexHead VertexHeadOf(int pen);

// PutVertex with no bulge, the most frequent record of all.
inline void PutStraightVertex(TextSink& out, const VertexHead& head, Point at) {
  char* start = Reserve(out, sizeof head.Text + 2 * MaxRealText + 16);
  std::memcpy(start, head.Text.data(), sizeof head.Text);
  char* p = PutValue(start + head.Length, at.X);
  std::memcpy(p, "\r\n 20\r\n", 7);
  p = PutValue(p + 7, at.Y);
  std::memcpy(p, "\r\n", 2);
  Commit(out, p + 2);
}

// An arc counter-clockwise from startDegrees to endDegrees.
void PutArc(TextSink& out, const EntityStyle& style, Point centre, double radius, double startDegrees,
            double endDegrees);
void PutCircle(TextSink& out, const EntityStyle& style, Point centre, double radius);

// A filled quadrilateral of a fill: the corners in the SOLID's order (the
// first two along one side, the last two along the opposite side, in the
// same direction), its colour the layer's (0) or an ACI colour of its own.
void PutSolid(TextSink& out, const EntityStyle& style, const Point (&corners)[4], int colour);
// A line of a hatching, with the style's line type.
void PutLine(TextSink& out, const EntityStyle& style, Point from, Point to);
// A POINT: a dot of the pen. It takes no line type or width from its style.
void PutPoint(TextSink& out, const EntityStyle& style, Point at);

void PutText(TextSink& out, const EntityStyle& style, const TextEntity& text);

// The records of a polyline in one style, made once for the polylines
// drawn in it one after another: its head, open and closed, the head of its
// straight vertices and its end, as BeginPolyline, PutVertex and
// EndPolyline write them. Only for a line type's name of at most
// MostQuickLineType bytes (every name the drawing makes).
inline constexpr std::size_t MostQuickLineType = 64;
struct PolylineRecords {
  static constexpr std::size_t HeadRoom = 128 + MostQuickLineType + 2 * MaxRealText;
  bool Made = false;
  int Pen = 0;
  std::uint64_t WidthBits = 0;
  std::size_t LineTypeLength = 0;
  std::array<char, MostQuickLineType> LineType{};
  std::array<char, HeadRoom> Head[2]{};  // open, closed
  std::size_t HeadLength[2] = {0, 0};
  VertexHead Vertex;
  VertexHead End;  // SEQEND's lines
};
// Whether `records` were made for `style`.
inline bool RecordsOfStyle(const PolylineRecords& records, const EntityStyle& style) {
  return records.Made && records.Pen == style.Pen &&
         records.WidthBits == BitCast<std::uint64_t>(style.Width) &&
         std::string_view(records.LineType.data(), records.LineTypeLength) == style.LineType;
}
// Makes them for `style`; Made stays false for a longer line type's name.
void MakePolylineRecords(PolylineRecords& records, const EntityStyle& style);

// The DXF as an output of the HP-GL mode's drawing: the records above, a
// polyline's by the records made for its style.
class DxfDrawingOutput final : public DrawingOutput {
 public:
  explicit DxfDrawingOutput(TextSink& out) : Out(out) {}
  void Begin(const DrawingHead& head) override { WriteHpglPrologue(Out, head); }
  void End() override { WriteHpglEpilogue(Out); }
  void StartPage(std::int64_t) override {}  // the places say the page
  void BeginPolyline(const EntityStyle& style, bool closed) override {
    Polyline = style;
    if (!RecordsOfStyle(Records, style)) MakePolylineRecords(Records, style);
    if (!Records.Made) {
      Head = VertexHeadOf(style.Pen);
      return obxtodxf::BeginPolyline(Out, style, closed);
    }
    // Nearly every head is copied as one block of fixed size.
    constexpr std::size_t Block = 128;
    const std::size_t length = Records.HeadLength[closed];
    char* at = Reserve(Out, PolylineRecords::HeadRoom);
    std::memcpy(at, Records.Head[closed].data(), length <= Block ? Block : length);
    Commit(Out, at + length);
  }
  void PutVertex(Point at, double bulge) override {
    if (bulge == 0) return PutStraightVertex(Out, Records.Made ? Records.Vertex : Head, at);
    obxtodxf::PutVertex(Out, Polyline, at, bulge);
  }
  void EndPolyline() override {
    if (!Records.Made) return obxtodxf::EndPolyline(Out, Polyline);
    char* at = Reserve(Out, sizeof Records.End.Text);
    std::memcpy(at, Records.End.Text.data(), sizeof Records.End.Text);
    Commit(Out, at + Records.End.Length);
  }
  void PutArc(const EntityStyle& style, Point centre, double radius, double startDegrees,
              double endDegrees) override {
    obxtodxf::PutArc(Out, style, centre, radius, startDegrees, endDegrees);
  }
  void PutCircle(const EntityStyle& style, Point centre, double radius) override {
    obxtodxf::PutCircle(Out, style, centre, radius);
  }
  void PutSolid(const EntityStyle& style, const Point (&corners)[4], int colour) override {
    obxtodxf::PutSolid(Out, style, corners, colour);
  }
  void PutLine(const EntityStyle& style, Point from, Point to) override {
    obxtodxf::PutLine(Out, style, from, to);
  }
  void PutPoint(const EntityStyle& style, Point at) override { obxtodxf::PutPoint(Out, style, at); }
  void PutText(const EntityStyle& style, const TextEntity& text) override {
    obxtodxf::PutText(Out, style, text);
  }
  bool Failed() const override { return Out.Failed; }

 private:
  TextSink& Out;
  EntityStyle Polyline;  // of the polyline being written
  VertexHead Head;       // of its straight vertices, where Records were not made
  PolylineRecords Records;
};
}  // namespace obxtodxf

#endif  // OBXTODXF_DXF_HPGL_DXF_H_
