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

// The DXF as an output of the HP-GL mode's drawing: the records above, the
// straight vertices of a polyline by the quick way with the head of its pen.
class DxfDrawingOutput final : public DrawingOutput {
 public:
  explicit DxfDrawingOutput(TextSink& out) : Out(out) {}
  void Begin(const DrawingHead& head) override { WriteHpglPrologue(Out, head); }
  void End() override { WriteHpglEpilogue(Out); }
  void StartPage(std::int64_t) override {}  // the places say the page
  void BeginPolyline(const EntityStyle& style, bool closed) override {
    Polyline = style;
    Head = VertexHeadOf(style.Pen);
    obxtodxf::BeginPolyline(Out, style, closed);
  }
  void PutVertex(Point at, double bulge) override {
    if (bulge == 0) return PutStraightVertex(Out, Head, at);
    obxtodxf::PutVertex(Out, Polyline, at, bulge);
  }
  void EndPolyline() override { obxtodxf::EndPolyline(Out, Polyline); }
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
  VertexHead Head;       // of its straight vertices
};
}  // namespace obxtodxf

#endif  // OBXTODXF_DXF_HPGL_DXF_H_
