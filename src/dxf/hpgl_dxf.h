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
#include "io/text_sink.h"
#include "state/run_state.h"

namespace obxtodxf {

inline constexpr int HpglDecimals = 4;
inline constexpr int HpglRealWidth = 9;

struct HpglLayer {
  int Pen = 1;     // the layer is "PEN<n>"
  int Colour = 7;  // its ACI colour, 1 to 255
};

// A dash pattern: each entry a dash (> 0), a gap (< 0) or a dot (0), in
// drawing units; its name as the entities give it.
struct HpglLineType {
  std::string Name;
  std::string Description;
  std::vector<double> Elements;
};

struct HpglHead {
  Extents DrawingExtents;                   // $EXTMIN, $EXTMAX
  Extents Limits;                           // $LIMMIN, $LIMMAX
  std::span<const HpglLayer> Layers;        // ascending pen numbers
  std::span<const HpglLineType> LineTypes;  // after CONTINUOUS, in this order
};

// Everything in front of the first entity, and what follows the last.
void WriteHpglPrologue(TextSink& out, const HpglHead& head);
void WriteHpglEpilogue(TextSink& out);

// How an entity is drawn: its pen's layer, its line type (empty: the
// layer's CONTINUOUS, nothing written) and, for a polyline, its constant
// width (negative: none written).
struct HpglStyle {
  int Pen = 1;
  std::string_view LineType;
  double Width = -1;
};

// A polyline as its vertices come: the head, then each vertex with the
// bulge of the segment that leaves it (0 for a straight one), then the end.
void BeginPolyline(TextSink& out, const HpglStyle& style, bool closed);
void PutVertex(TextSink& out, const HpglStyle& style, Point at, double bulge);
void EndPolyline(TextSink& out, const HpglStyle& style);

// A real as every HP-GL record has it: the quick way of the DXF form where
// it finds the digits, else PutReal's exact ways, with the same text.
inline char* PutHpglReal(char* at, double value) {
  if (std::optional<DxfFormText> form = QuickDxfForm(value)) return StoreDxfForm(at, *form);
  return PutReal(at, value, HpglRealWidth, HpglDecimals);
}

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
  char* p = PutHpglReal(start + head.Length, at.X);
  std::memcpy(p, "\r\n 20\r\n", 7);
  p = PutHpglReal(p + 7, at.Y);
  std::memcpy(p, "\r\n", 2);
  Commit(out, p + 2);
}

// An arc counter-clockwise from startDegrees to endDegrees.
void PutArc(TextSink& out, const HpglStyle& style, Point centre, double radius, double startDegrees,
            double endDegrees);
void PutCircle(TextSink& out, const HpglStyle& style, Point centre, double radius);

// A filled quadrilateral of a fill: the corners in the SOLID's order (the
// first two along one side, the last two along the opposite side, in the
// same direction), its colour the layer's (0) or an ACI colour of its own.
void PutSolid(TextSink& out, const HpglStyle& style, const Point (&corners)[4], int colour);
// A line of a hatching, with the style's line type.
void PutLine(TextSink& out, const HpglStyle& style, Point from, Point to);
// A POINT: a dot of the pen. It takes no line type or width from its style.
void PutPoint(TextSink& out, const HpglStyle& style, Point at);

// A TEXT: its bytes as the label gave them (a byte below 32, and 127, is
// written as a space, so that no record is broken), its height, width
// factor, rotation and alignment: Horizontal 0 left, 1 centre, 2 right;
// Vertical 0 baseline, 1 bottom, 2 middle, 3 top. Any alignment but (0, 0)
// places the text by AlignAt (group 11/21) and writes At as well. A TEXT
// takes no line type from its style. An oblique angle of 0 and generation
// flags of 0 are not written.
struct HpglText {
  std::string_view Bytes;
  Point At;
  Point AlignAt;
  double Height = 1;
  double WidthFactor = 1;
  double RotationDegrees = 0;
  double ObliqueDegrees = 0;  // the characters' slant; written when not 0
  int Generation = 0;         // 2 backward, 4 upside down; written when not 0
  int Horizontal = 0;
  int Vertical = 0;
};
void PutText(TextSink& out, const HpglStyle& style, const HpglText& text);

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
