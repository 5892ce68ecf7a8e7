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

// The ACI colour (1 to 255) nearest to an RGB colour with components from 0
// to 1; black and white both give 7, which readers show in the contrast of
// their background.
int NearestAciColour(double red, double green, double blue);
// The colour an ACI colour (1 to 255) stands for, components from 0 to 1.
void AciColourRgb(int colour, double (&rgb)[3]);
// A shade of a fill on paper: the nearest ACI colour, but a light one that
// would come out as 7 (which readers show black on a white background) is
// 255, white, as the paper shows it.
int NearestShadeColour(double red, double green, double blue);

}  // namespace obxtodxf

#endif  // OBXTODXF_DXF_HPGL_DXF_H_
