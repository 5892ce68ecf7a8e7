#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "hpgl/commands.h"
#include "hpgl/drawing.h"
#include "geometry/hpgl_geometry.h"
#include "io/bit_cast.h"

// The commands that draw curves and closed shapes: arcs (AA, AR, AT, RT),
// circles (CI), rectangles (EA, ER, RA, RR), wedges (EW, WG), polygon mode
// (PM, EP, FP) and Bezier curves (BZ, BR).

namespace obxtodxf::hpgl {
namespace {

// An arc about `centre` (user units) from the pen through `sweep` degrees,
// drawn as the pen is (or taken into the polygon), the pen at its end.
void ArcFromPen(HpglInterpreter& plot, Point centre, double sweep, bool down) {
  std::optional<Point> pen = PenInUser(plot);
  if (!pen || !std::isfinite(sweep)) return;
  Point offset = Minus(*pen, centre);
  double radius = std::sqrt(offset.X * offset.X + offset.Y * offset.Y);
  double start = AtanDegrees(offset.Y, offset.X);
  // More than a turn is drawn as one turn and the rest of the way to the
  // end: further turns would only draw it again (and a sweep of millions of
  // degrees, flattened, as many times).
  if (std::fabs(sweep) > 360) sweep = std::fmod(sweep, 360.0) + std::copysign(360.0, sweep);
  Point endUser = PointOnCircle(centre, radius, start + sweep);
  Point end = Apply(plot.UserToFrame, endUser);
  // No arc: the pen stays, since its end computed anew would differ from the
  // pen by rounding and a pen-down move would draw a stroke of nothing.
  if (radius == 0 || sweep == 0) return;
  if (plot.PolygonMode && down) {
    if (plot.RoundMap) {
      // Pieces of at most 90 degrees, each a bulged edge.
      int pieces = int(std::min(std::ceil(std::fabs(sweep) / 90), 8.0));
      double piece = sweep / pieces;
      double bulge = BulgeOf(plot.RoundMap->Mirrors ? -piece : piece);
      for (int k = 1; k <= pieces; ++k) {
        if (!plot.PartOpen) StartPart(plot, plot.Pen);
        if (!plot.Polygon.empty()) {
          plot.Polygon.back().Bulge = bulge;
          plot.PolygonDrawnWith.reset();
          plot.PolygonFilledWith.reset();
        }
        Point at = k == pieces ? end
                               : Apply(plot.UserToFrame, PointOnCircle(centre, radius, start + piece * k));
        AddPolygonPoint(plot, at);
        plot.Pen = at;
      }
    } else {
      FlattenContext context{&plot, {}};
      FlattenArc(plot.UserToFrame, centre, radius, start, sweep,
                 FrameTolerance(plot), {TakeFramePoint, &context});
    }
    plot.Pen = end;
    return;
  }
  if (down && !plot.PolygonMode) {
    CoverDot(plot.Drawing);  // the arc starts at the pen
    if (plot.RoundMap) {
      const Similarity& round = *plot.RoundMap;
      Point c = Apply(plot.UserToDrawing, centre);
      Point s = Apply(plot.UserToDrawing, *pen);
      DrawArc(plot.Drawing, c, radius * round.Scale, AtanDegrees(s.Y - c.Y, s.X - c.X),
              round.Mirrors ? -sweep : sweep);
    } else {
      FlattenContext context{&plot, PenInDrawing(plot)};
      FlattenArc(plot.UserToDrawing, centre, radius, start, sweep, plot.Drawing.Tolerance,
                 {TakeDrawingPoint, &context});
    }
  }
  if (plot.PolygonMode) {
    plot.PartOpen = false;
    StartPart(plot, end);
  }
  plot.Pen = end;
}

// A closed outline of user-unit vertices (bulges as the user's), drawn
// whatever the pen's state, or filled with the fill in effect: rectangles,
// wedges, circles.
void DrawUserOutline(HpglInterpreter& plot, const Point* corners, const double* bulges,
                     std::size_t count, bool filled) {
  // Rectangles and wedges fit on the stack; a flattened curve takes more.
  OutlineVertex few[16];
  std::vector<OutlineVertex> many;
  OutlineVertex* vertices = few;
  if (count > std::size(few)) {
    many.resize(count);
    vertices = many.data();
  }
  double sign = plot.RoundMap && plot.RoundMap->Mirrors ? -1 : 1;
  for (std::size_t k = 0; k < count; ++k) {
    vertices[k].At = Apply(plot.UserToDrawing, corners[k]);
    vertices[k].Bulge = bulges ? bulges[k] * sign : 0;
  }
  if (!filled) return DrawOutline(plot.Drawing, vertices, count);
  std::vector<FillEdge> edges;
  AddFillOutline(plot, vertices, count, edges);
  DrawFill(plot.Drawing, edges, FillStyleNow(plot, FillRule::EvenOdd));
}

// The outline of a circle or a wedge about `centre` (user units): the
// points of the arc as bulged vertices where circles stay round, else
// flattened; a wedge starts and ends at the centre.
void CircularOutline(HpglInterpreter& plot, Point centre, double radius, double start,
                     double sweep, bool wedge, bool filled) {
  if (plot.RoundMap) {
    // At most a turn (the callers see to it), so at most 4 pieces and 6
    // corners.
    Point corners[6];
    double bulges[6];
    std::size_t count = 0;
    if (wedge) {
      corners[count] = centre;
      bulges[count++] = 0;
    }
    int pieces = int(std::min(std::max(std::ceil(std::fabs(sweep) / 90), 1.0), 4.0));
    double piece = sweep / pieces;
    for (int k = 0; k < pieces; ++k) {
      corners[count] = PointOnCircle(centre, radius, start + piece * k);
      bulges[count++] = BulgeOf(piece);
    }
    if (wedge) {
      corners[count] = PointOnCircle(centre, radius, start + sweep);
      bulges[count++] = 0;
    }
    return DrawUserOutline(plot, corners, bulges, count, filled);
  }
  std::vector<Point> corners;
  if (wedge) corners.push_back(centre);
  // Flattened in user units through the map, each point taken back.
  struct Collect {
    std::vector<Point>* Corners;
    std::optional<Affine> Back;
  };
  std::optional<Affine> back = Inverse(plot.UserToDrawing);
  if (!back) return;
  corners.push_back(PointOnCircle(centre, radius, start));
  Collect collect{&corners, back};
  FlattenArc(plot.UserToDrawing, centre, radius, start, sweep, plot.Drawing.Tolerance,
             {[](void* context, Point p) {
                auto& c = *static_cast<Collect*>(context);
                if (c.Corners->size() < MostPolygonPoints) c.Corners->push_back(Apply(*c.Back, p));
              },
              &collect});
  if (!wedge && corners.size() > 1) corners.pop_back();  // the circle closes on its start
  DrawUserOutline(plot, corners.data(), nullptr, corners.size(), filled);
}

}  // namespace

void ArcAbsolute(HpglInterpreter& plot) {
  double a[4];
  if (Numbers(plot, a, 4) < 3) return;
  ArcFromPen(plot, {a[0], a[1]}, a[2], plot.PenDown);
}

void ArcRelative(HpglInterpreter& plot) {
  double a[4];
  if (Numbers(plot, a, 4) < 3) return;
  std::optional<Point> pen = PenInUser(plot);
  if (!pen) return;
  ArcFromPen(plot, Plus(*pen, {a[0], a[1]}), a[2], plot.PenDown);
}

// AT and RT: the arc from the pen through one point to another.
void ThreePointArc(HpglInterpreter& plot, bool relative) {
  double a[5];
  if (Numbers(plot, a, 5) < 4) return;
  std::optional<Point> pen = PenInUser(plot);
  if (!pen) return;
  Point through{a[0], a[1]}, end{a[2], a[3]};
  if (relative) {
    through = Plus(*pen, through);
    end = Plus(*pen, end);
  }
  std::optional<Point> centre = CircleThrough(*pen, through, end);
  if (!centre) return MovePen(plot, Apply(plot.UserToFrame, end), plot.PenDown);
  double a0 = AtanDegrees(pen->Y - centre->Y, pen->X - centre->X);
  double a2 = AtanDegrees(end.Y - centre->Y, end.X - centre->X);
  Point u = Minus(through, *pen), v = Minus(end, *pen);
  bool counterClockwise = u.X * v.Y - u.Y * v.X > 0;
  double sweep = a2 - a0;
  if (counterClockwise && sweep <= 0) sweep += 360;
  if (!counterClockwise && sweep >= 0) sweep -= 360;
  ArcFromPen(plot, *centre, sweep, plot.PenDown);
  if (!plot.PolygonMode || !plot.PenDown) plot.Pen = Apply(plot.UserToFrame, end);
}
void ArcThreePointAbsolute(HpglInterpreter& plot) { ThreePointArc(plot, false); }
void ArcThreePointRelative(HpglInterpreter& plot) { ThreePointArc(plot, true); }

void Circle(HpglInterpreter& plot) {
  double a[2];
  if (Numbers(plot, a, 2) < 1 || a[0] == 0) return;
  std::optional<Point> pen = PenInUser(plot);
  if (!pen) return;
  double radius = std::fabs(a[0]);
  double start = a[0] < 0 ? 180 : 0;
  if (plot.PolygonMode) {
    // A sub-polygon of its own; the pen stays at the centre.
    Point keep = plot.Pen;
    plot.PartOpen = false;
    plot.Pen = Apply(plot.UserToFrame, PointOnCircle(*pen, radius, start));
    StartPart(plot, plot.Pen);
    ArcFromPen(plot, *pen, 360, true);
    if (plot.Polygon.size() >= 2 && !plot.Polygon.back().StartsPart) {
      plot.Polygon.pop_back();  // the end is the start again
      plot.PolygonDrawnWith.reset();
      plot.PolygonFilledWith.reset();
    }
    plot.PartOpen = false;
    plot.Pen = keep;
    return;
  }
  if (plot.RoundMap) {
    DrawCircle(plot.Drawing, PenInDrawing(plot), radius * plot.RoundMap->Scale);
  } else {
    CircularOutline(plot, *pen, radius, start, 360, false, false);
  }
}

// EA, ER, RA, RR: a rectangle from the pen to a corner; the pen stays.
void Rectangle(HpglInterpreter& plot, bool relative, bool filled) {
  double a[2];
  if (Numbers(plot, a, 2) < 2 || plot.PolygonMode) return;
  std::optional<Point> pen = PenInUser(plot);
  if (!pen) return;
  Point corner = relative ? Plus(*pen, {a[0], a[1]}) : Point{a[0], a[1]};
  bool noArea = corner.X == pen->X || corner.Y == pen->Y;
  if (noArea && filled) return;  // a fill of no area covers nothing
  CoverDot(plot.Drawing);  // a corner is at the pen
  if (noArea) {
    // The edge is the pen's way to the far corner and back: a line, or a
    // dot where both corners are one.
    HpglDrawing& drawing = plot.Drawing;
    Point from = Apply(plot.UserToDrawing, *pen), to = Apply(plot.UserToDrawing, corner);
    if (!std::isfinite(to.X) || !std::isfinite(to.Y)) return;
    EndRun(drawing);
    if (from.X == to.X && from.Y == to.Y) return DrawDot(drawing, from);
    StrokeTo(drawing, from, to);
    return EndRun(drawing);
  }
  Point corners[4] = {*pen, {corner.X, pen->Y}, corner, {pen->X, corner.Y}};
  DrawUserOutline(plot, corners, nullptr, 4, filled);
}
void EdgeRectangleAbsolute(HpglInterpreter& plot) { Rectangle(plot, false, false); }
void EdgeRectangleRelative(HpglInterpreter& plot) { Rectangle(plot, true, false); }
void FillRectangleAbsolute(HpglInterpreter& plot) { Rectangle(plot, false, true); }
void FillRectangleRelative(HpglInterpreter& plot) { Rectangle(plot, true, true); }

// EW, WG: a wedge about the pen.
void Wedge(HpglInterpreter& plot, bool filled) {
  double a[4];
  if (Numbers(plot, a, 4) < 3 || plot.PolygonMode || a[0] == 0 || a[2] == 0) return;
  std::optional<Point> pen = PenInUser(plot);
  if (!pen) return;
  CoverDot(plot.Drawing);  // the wedge's point is the pen
  double radius = std::fabs(a[0]);
  double start = a[0] < 0 ? a[1] + 180 : a[1];
  double sweep = std::clamp(a[2], -360.0, 360.0);
  bool whole = std::fabs(sweep) >= 360;
  if (whole && plot.RoundMap && !filled) {
    return DrawCircle(plot.Drawing, PenInDrawing(plot), radius * plot.RoundMap->Scale);
  }
  CircularOutline(plot, *pen, radius, start, sweep, !whole, filled);
}
void EdgeWedge(HpglInterpreter& plot) { Wedge(plot, false); }
void FillWedge(HpglInterpreter& plot) { Wedge(plot, true); }

void PolygonModeCommand(HpglInterpreter& plot) {
  double mode = 0;
  Number(plot, mode);
  if (mode == 0) {
    RaisePen(plot.Drawing);
    EndRun(plot.Drawing);
    plot.PolygonMode = true;
    plot.Polygon.clear();
    plot.PolygonDrawnWith.reset();
    plot.PolygonFilledWith.reset();
    plot.PartOpen = false;
    StartPart(plot, plot.Pen);
  } else if (mode == 1 || mode == 2) {
    plot.PartOpen = false;
    plot.PartStartsNext = mode == 1;
    if (mode == 2) plot.PolygonMode = false;
  }
}

namespace {
// The bits of every setting the buffer's outlines depend on; for a fill,
// those of the fill as well (the rest zero).
PolygonKey PolygonSettings(const HpglInterpreter& plot, std::optional<FillRule> fillRule) {
  const HpglDrawing& drawing = plot.Drawing;
  const Affine& map = FrameToDrawing(plot);
  const Extents window = drawing.Clipping ? drawing.Window : Extents{};
  auto bits = [](double value) { return BitCast<std::uint64_t>(value); };
  PolygonKey key{std::uint64_t(drawing.Pen),
                 bits(drawing.Pens[std::size_t(drawing.Pen)].Width),
                 std::uint64_t(drawing.Dash.Solid),
                 std::uint64_t(drawing.Dash.Type),
                 bits(drawing.Dash.Length),
                 std::uint64_t(drawing.Clipping),
                 bits(window.MinX), bits(window.MinY), bits(window.MaxX), bits(window.MaxY),
                 std::uint64_t(drawing.Page),
                 bits(map.A), bits(map.B), bits(map.C), bits(map.D), bits(map.E), bits(map.F)};
  if (fillRule) {
    const FillSetting& fill = plot.Fill;
    const PenSetting& pen = drawing.Pens[std::size_t(drawing.Pen)];
    const std::uint64_t more[] = {
        1 + std::uint64_t(*fillRule), std::uint64_t(fill.Type), bits(fill.Spacing),
        bits(fill.Angle), bits(fill.Shading), std::uint64_t(fill.Pattern),
        plot.FillPatternsChanged, bits(fill.Anchor.X), bits(fill.Anchor.Y),
        bits(pen.Rgb[0]), bits(pen.Rgb[1]), bits(pen.Rgb[2])};
    static_assert(17 + std::size(more) == PolygonKeySize);
    std::copy(std::begin(more), std::end(more), key.begin() + 17);
  }
  return key;
}

// Every sub-polygon of the buffer, in drawing units, to `take`.
template <typename Take>
void ForEachPart(const HpglInterpreter& plot, Take take) {
  Affine toDrawing = FrameToDrawing(plot);
  std::vector<OutlineVertex> part;
  auto flush = [&] {
    if (part.size() >= 2 && part.back().At.X == part.front().At.X &&
        part.back().At.Y == part.front().At.Y) {
      part.pop_back();
    }
    take(part);
    part.clear();
  };
  for (const PolygonPoint& point : plot.Polygon) {
    if (point.StartsPart) flush();
    part.push_back({Apply(toDrawing, point.At), point.Bulge});
  }
  flush();
}
}  // namespace

// EP: every sub-polygon of the buffer as a closed outline, unless the last
// EP drew the same buffer with the same settings (a file that repeats EP):
// that would only write the same outlines again.
void EdgePolygon(HpglInterpreter& plot) {
  if (plot.Drawing.Pen == NoPen) return EndRun(plot.Drawing);  // and no pen's settings to note
  PolygonKey settings = PolygonSettings(plot, std::nullopt);
  if (plot.PolygonDrawnWith == settings) return EndRun(plot.Drawing);
  ForEachPart(plot, [&](const std::vector<OutlineVertex>& part) {
    DrawOutline(plot.Drawing, part.data(), part.size());
  });
  plot.PolygonDrawnWith = settings;
}

// FP: the buffer's sub-polygons filled together by the rule, even-odd (0,
// the default) or non-zero winding (1), so that one inside another is a
// hole or not; an FP of the buffer the last FP filled, with the same
// settings, draws nothing.
void FillPolygon(HpglInterpreter& plot) {
  double a[2];
  int count = Numbers(plot, a, 2);
  FillRule rule = count >= 1 && a[0] == 1 ? FillRule::NonZero : FillRule::EvenOdd;
  if (plot.Drawing.Pen == NoPen) return EndRun(plot.Drawing);
  PolygonKey settings = PolygonSettings(plot, rule);
  if (plot.PolygonFilledWith == settings) return EndRun(plot.Drawing);
  std::vector<FillEdge> edges;
  ForEachPart(plot, [&](const std::vector<OutlineVertex>& part) {
    AddFillOutline(plot, part.data(), part.size(), edges);
  });
  DrawFill(plot.Drawing, edges, FillStyleNow(plot, rule));
  plot.PolygonFilledWith = settings;
}

void BezierCurves(HpglInterpreter& plot, bool relative) {
  double a[6];
  while (Numbers(plot, a, 6) == 6) {
    Point points[3];
    Point start = plot.Pen;
    // Relative control points are steps from the curve's start, the pen.
    for (int k = 0; k < 3; ++k) points[k] = TargetOf(plot, relative, {a[2 * k], a[2 * k + 1]});
    if (plot.PolygonMode) {
      FlattenContext context{&plot, {}};
      FlattenBezier(start, points[0], points[1], points[2],
                    FrameTolerance(plot), {TakeFramePoint, &context});
    } else if (plot.PenDown) {
      const Affine& toDrawing = FrameToDrawing(plot);
      Point q[4] = {Apply(toDrawing, start), Apply(toDrawing, points[0]),
                    Apply(toDrawing, points[1]), Apply(toDrawing, points[2])};
      HpglDrawing& drawing = plot.Drawing;
      bool finite = true;
      for (const Point& p : q) finite = finite && std::isfinite(p.X) && std::isfinite(p.Y);
      // Both passes draw the curve's points, so that pass 1 counts the
      // vertices pass 2 writes; an output that takes boxes is also handed
      // the box of the whole curve, which its points may fall short of.
      FlattenContext context{&plot, q[0]};
      FlattenBezier(q[0], q[1], q[2], q[3], drawing.Tolerance, {TakeDrawingPoint, &context});
      if (drawing.Output->TakesBoxes() && !drawing.Clipping && finite &&
          !(q[0].X == q[3].X && q[0].Y == q[3].Y)) {
        Extents box{q[0].X, q[0].Y, q[0].X, q[0].Y};
        WidenByBezier(box, q[0], q[1], q[2], q[3]);
        WidenPageBy(drawing, box);
      }
    }
    plot.Pen = points[2];
  }
}
void BezierAbsolute(HpglInterpreter& plot) { BezierCurves(plot, false); }
void BezierRelative(HpglInterpreter& plot) { BezierCurves(plot, true); }

}  // namespace obxtodxf::hpgl
