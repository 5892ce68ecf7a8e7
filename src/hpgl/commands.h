#ifndef OBXTODXF_HPGL_COMMANDS_H_
#define OBXTODXF_HPGL_COMMANDS_H_

// The HP-GL interpreter's commands, in three files: hpgl_interpreter.cc (the
// coordinate systems, the pen's moves, pens and line types, the command
// table), hpgl_shapes.cc (arcs, circles, rectangles, wedges, polygons and
// Bezier curves) and hpgl_labels.cc (labels and their settings). What they
// share is declared here; nothing outside the three includes it.

#include <optional>
#include <vector>

#include "hpgl/interpreter.h"

namespace obxtodxf::hpgl {

// Plotter units in a centimetre and in a millimetre.
inline constexpr double UnitsPerCentimetre = 400;
inline constexpr double UnitsPerMillimetre = 40;

inline Point Plus(Point a, Point b) { return {a.X + b.X, a.Y + b.Y}; }
inline Point Minus(Point a, Point b) { return {a.X - b.X, a.Y - b.Y}; }
inline Point Times(Point a, double k) { return {a.X * k, a.Y * k}; }

inline bool Number(HpglInterpreter& plot, double& value) {
  return NextHpglNumber(plot.Reader, value);
}
// Reads up to `most` numbers into `values`; returns how many were there.
inline int Numbers(HpglInterpreter& plot, double* values, int most) {
  int count = 0;
  while (count < most && Number(plot, values[count])) ++count;
  return count;
}

// The frame (plotter units, turned by RO) to the page's drawing units.
inline const Affine& FrameToDrawing(const HpglInterpreter& plot) { return plot.FrameToDrawing; }
inline Point PenInDrawing(const HpglInterpreter& plot) {
  return Apply(FrameToDrawing(plot), plot.Pen);
}
// The pen in user units, for the commands that work in them; nothing when
// the scaling cannot be undone (P1 and P2 on one line).
inline std::optional<Point> PenInUser(const HpglInterpreter& plot) {
  if (!plot.FrameToUser) return std::nullopt;
  return Apply(*plot.FrameToUser, plot.Pen);
}

// The label settings as IN gives them: SI; and SR; set the size, DI; and
// DR; the direction.
void DefaultLabelSize(HpglInterpreter& plot);
void DefaultLabelDirection(HpglInterpreter& plot);

// 0.01 mm in the frame's plotter units, for curves flattened there.
inline double FrameTolerance(const HpglInterpreter& plot) {
  return plot.Drawing.Tolerance / plot.Drawing.UnitScale;
}

// Where a coordinate pair (user units) takes the pen, in frame units: to
// the point, or by the step from where it is.
inline Point TargetOf(const HpglInterpreter& plot, bool relative, Point pair) {
  return relative ? Plus(plot.Pen, ApplyToVector(plot.UserToFrame, pair))
                  : Apply(plot.UserToFrame, pair);
}

// The pen moves to `target` (frame units) up or down, drawing or adding to
// the polygon.
void MovePen(HpglInterpreter& plot, Point target, bool down);
// Polygon mode: a sub-polygon starts at `at`, or goes on to it.
void StartPart(HpglInterpreter& plot, Point at);
void AddPolygonPoint(HpglInterpreter& plot, Point at);

// The points of a flattened curve: strokes of the pen from Last (drawing
// units), or polygon points (frame units).
struct FlattenContext {
  HpglInterpreter* Plot;
  Point Last;
};
void TakeDrawingPoint(void* context, Point p);
void TakeFramePoint(void* context, Point p);

// hpgl_shapes.cc
void ArcAbsolute(HpglInterpreter& plot);
void ArcRelative(HpglInterpreter& plot);
void ArcThreePointAbsolute(HpglInterpreter& plot);
void ArcThreePointRelative(HpglInterpreter& plot);
void Circle(HpglInterpreter& plot);
void EdgeRectangleAbsolute(HpglInterpreter& plot);
void EdgeRectangleRelative(HpglInterpreter& plot);
void FillRectangleAbsolute(HpglInterpreter& plot);
void FillRectangleRelative(HpglInterpreter& plot);
void EdgeWedge(HpglInterpreter& plot);
void FillWedge(HpglInterpreter& plot);
void PolygonModeCommand(HpglInterpreter& plot);
void EdgePolygon(HpglInterpreter& plot);
void FillPolygon(HpglInterpreter& plot);
void BezierAbsolute(HpglInterpreter& plot);
void BezierRelative(HpglInterpreter& plot);

// hpgl_fills.cc
// The closed outline of `count` vertices (drawing units, bulged) as the
// straight edges of a fill, its arcs within the drawing's tolerance.
void AddFillOutline(const HpglInterpreter& plot, const OutlineVertex* vertices, std::size_t count,
                    std::vector<FillEdge>& edges);
// The fill that FT, AC and RF set, for a shape filled by `rule`.
FillStyle FillStyleNow(const HpglInterpreter& plot, FillRule rule);
void FillType(HpglInterpreter& plot);
void AnchorCorner(HpglInterpreter& plot);
void RasterFill(HpglInterpreter& plot);
// FT, AC and RF as IN and DF set them.
void DefaultFill(HpglInterpreter& plot);

// hpgl_labels.cc
void AbsoluteSize(HpglInterpreter& plot);
void RelativeSize(HpglInterpreter& plot);
void AbsoluteDirection(HpglInterpreter& plot);
void RelativeDirection(HpglInterpreter& plot);
void LabelOriginCommand(HpglInterpreter& plot);
void ExtraSpace(HpglInterpreter& plot);
void DefineTerminator(HpglInterpreter& plot);
void TextPath(HpglInterpreter& plot);
void StandardSetCommand(HpglInterpreter& plot);
void AlternateSetCommand(HpglInterpreter& plot);
void SelectStandard(HpglInterpreter& plot);
void SelectAlternate(HpglInterpreter& plot);
void CharacterSlant(HpglInterpreter& plot);
void Label(HpglInterpreter& plot);
void BufferLabel(HpglInterpreter& plot);
void PrintBufferedLabel(HpglInterpreter& plot);
void CharacterPlot(HpglInterpreter& plot);
void SymbolModeCommand(HpglInterpreter& plot);
// SM's symbol at the pen, centred on it; not in polygon mode.
void DrawSymbol(HpglInterpreter& plot);

}  // namespace obxtodxf::hpgl

#endif  // OBXTODXF_HPGL_COMMANDS_H_
