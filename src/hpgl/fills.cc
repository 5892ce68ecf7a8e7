#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "hpgl/commands.h"
#include "hpgl/drawing.h"
#include "dxf/hpgl_dxf.h"
#include "geometry/hpgl_geometry.h"

// Fills: FT's fill types, AC's anchor corner and RF's patterns, and the fill
// of a shape (RA, RR, WG, FP) as the drawing's SOLIDs and hatching lines.

namespace obxtodxf::hpgl {
namespace {

// The edges a fill may have after its curves are flattened: a full buffer of
// straight edges, and room for the arcs.
constexpr std::size_t MostFillEdges = MostPolygonPoints + (std::size_t(1) << 16);

double DiagonalOf(const HpglInterpreter& plot) {
  double dx = plot.P2.X - plot.P1.X, dy = plot.P2.Y - plot.P1.Y;
  return std::sqrt(dx * dx + dy * dy);
}

// The segments that an arc of `sweep` degrees and `radius` needs to stay
// within `tolerance` of it, at least 1.
double SegmentsFor(double radius, double sweep, double tolerance) {
  if (!(radius > tolerance)) return 1;
  // The angle whose chord stays within the tolerance, 2 acos(1 - u), by the
  // mode's own arc tangent, so that every C library gives the same count.
  const double u = tolerance / radius;
  double step = 2 * AtanDegrees(std::sqrt(u * (2 - u)), 1 - u);
  return std::max(1.0, std::ceil(std::fabs(sweep) / step));
}

// The arc of a bulged edge from p to q: its centre, radius, start and sweep.
void BulgeArc(Point p, Point q, double bulge, Point& centre, double& radius, double& start,
              double& sweep) {
  double dx = q.X - p.X, dy = q.Y - p.Y;
  double chord = std::sqrt(dx * dx + dy * dy);
  sweep = 4 * AtanDegrees(bulge, 1);
  double offset = (1 - bulge * bulge) / (4 * bulge);
  centre = {(p.X + q.X) / 2 - dy * offset, (p.Y + q.Y) / 2 + dx * offset};
  double sine, cosine;
  SinCosDegrees(sweep / 2, sine, cosine);
  radius = chord / (2 * std::fabs(sine));
  start = AtanDegrees(p.Y - centre.Y, p.X - centre.X);
}

}  // namespace

// The closed outlines of `vertices` (drawing units, each with the bulge of
// its edge to the next; each outline `count` of them from `first`) as the
// straight edges of a fill, the arcs within the drawing's tolerance.
void AddFillOutline(const HpglInterpreter& plot, const OutlineVertex* vertices, std::size_t count,
                    std::vector<FillEdge>& edges) {
  if (count < 2) return;
  const double tolerance = plot.Drawing.Tolerance;
  for (std::size_t k = 0; k < count; ++k) {
    Point p = vertices[k].At, q = vertices[(k + 1) % count].At;
    double bulge = vertices[k].Bulge;
    if (bulge == 0 || !std::isfinite(bulge)) {
      if (edges.size() < MostFillEdges) edges.push_back({p, q});
      continue;
    }
    Point centre;
    double radius, start, sweep;
    BulgeArc(p, q, bulge, centre, radius, start, sweep);
    // Past the room for arcs, each arc is its chord.
    double segments = edges.size() + 64 < MostFillEdges ? SegmentsFor(radius, sweep, tolerance) : 1;
    segments = std::min({segments, 4096.0, double(MostFillEdges - std::min(edges.size(), MostFillEdges))});
    if (segments < 1) return;
    int n = int(segments);
    Point from = p;
    for (int s = 1; s <= n; ++s) {
      Point to = s == n ? q : PointOnCircle(centre, radius, start + sweep * s / n);
      edges.push_back({from, to});
      from = to;
    }
  }
}

// The fill of the settings now, in the drawing's units.
FillStyle FillStyleNow(const HpglInterpreter& plot, FillRule rule) {
  const FillSetting& fill = plot.Fill;
  const HpglDrawing& drawing = plot.Drawing;
  FillStyle style;
  style.Rule = rule;
  style.Anchor = Apply(FrameToDrawing(plot), fill.Anchor);
  switch (fill.Type) {
    case 3:
    case 4: {
      style.Kind = fill.Type == 3 ? FillKind::Hatched : FillKind::CrossHatched;
      // The spacing is along the x axis of the current units. (A square
      // root, not hypot: it is rounded alike by every C library.)
      double spacing = fill.Spacing == 0
                           ? DiagonalOf(plot) / 100
                           : std::sqrt(plot.UserToFrame.A * plot.UserToFrame.A +
                                       plot.UserToFrame.D * plot.UserToFrame.D) *
                                 fill.Spacing;
      style.Spacing = std::max(spacing * drawing.UnitScale, drawing.Tolerance);
      if (!std::isfinite(style.Spacing)) style.Spacing = drawing.Tolerance;
      double sine, cosine;
      SinCosDegrees(fill.Angle, sine, cosine);
      Point along = ApplyToVector(FrameToDrawing(plot), {cosine, sine});
      style.AngleDegrees = AtanDegrees(along.Y, along.X);
      break;
    }
    case 10: {
      if (drawing.Pen < 0) break;  // no pen: nothing is drawn
      const PenSetting& pen = drawing.Pens[std::size_t(drawing.Pen)];
      double mix[3];
      for (int k = 0; k < 3; ++k) mix[k] = 1 - (1 - pen.Rgb[k]) * fill.Shading / 100;
      style.Colour = NearestShadeColour(mix[0], mix[1], mix[2]);
      break;
    }
    case 11: {
      const FillPattern& pattern = plot.FillPatterns[std::size_t(fill.Pattern - 1)];
      if (pattern.Width == 0) break;  // RF n; is solid
      style.Kind = FillKind::Cells;
      style.Pattern = &pattern;
      style.CellSize = PatternCellUnits * drawing.UnitScale;
      style.RowsAlongY = plot.Rotation % 180 != 0;
      break;
    }
    default:
      break;
  }
  return style;
}

void FillType(HpglInterpreter& plot) {
  double a[3];
  int count = Numbers(plot, a, 3);
  FillSetting& fill = plot.Fill;
  if (count == 0) {
    fill.Type = 1;
    return;
  }
  int type = int(a[0]);
  if (type != a[0]) return;
  switch (type) {
    case 1:
    case 2:
      break;
    case 3:
    case 4:
      // A spacing of 0 is the default; a negative one is out of range.
      if (count >= 2 && !(a[1] >= 0)) return;
      if (count >= 2) fill.Spacing = a[1];
      if (count >= 3 && std::isfinite(a[2])) fill.Angle = std::fmod(a[2], 360.0);
      break;
    case 10:
      if (count >= 2 && std::isfinite(a[1])) fill.Shading = std::clamp(a[1], 0.0, 100.0);
      break;
    case 11:
      if (count >= 2) {
        if (!(a[1] >= 1 && a[1] <= MostFillPatterns)) return;
        fill.Pattern = int(a[1]);
      }
      break;
    default:
      // PCL's cross-hatch and user patterns (21, 22) are a printer's:
      // reported, and the fill stays as it was.
      ++plot.Unknown[plot.Reader.Mnemonic];
      return;
  }
  fill.Type = type;
}

void AnchorCorner(HpglInterpreter& plot) {
  double a[2];
  if (Numbers(plot, a, 2) < 2) {
    plot.Fill.Anchor = {0, 0};
    return;
  }
  Point at = Apply(plot.UserToFrame, {a[0], a[1]});
  if (std::isfinite(at.X) && std::isfinite(at.Y)) plot.Fill.Anchor = at;
}

void RasterFill(HpglInterpreter& plot) {
  double a[3];
  int count = Numbers(plot, a, 3);
  ++plot.FillPatternsChanged;
  if (count == 0) {
    for (FillPattern& pattern : plot.FillPatterns) pattern = FillPattern{};
    return;
  }
  if (!(a[0] >= 1 && a[0] <= MostFillPatterns)) return;
  FillPattern& pattern = plot.FillPatterns[std::size_t(a[0]) - 1];
  pattern = FillPattern{};
  if (count < 3) return;
  if (!(a[1] >= 1) || !(a[2] >= 1)) return;
  pattern.Width = int(std::min(a[1], 255.0));
  pattern.Height = int(std::min(a[2], 255.0));
  pattern.Ink.assign(std::size_t(pattern.Width) * std::size_t(pattern.Height), 0);
  // Pixels left to right, top to bottom; those missing are white.
  double pen;
  for (std::uint8_t& ink : pattern.Ink) {
    if (!Number(plot, pen)) break;
    ink = pen > 0 ? 1 : 0;
  }
  while (Number(plot, pen)) {
  }
}

void DefaultFill(HpglInterpreter& plot) {
  plot.Fill = FillSetting{};
  for (FillPattern& pattern : plot.FillPatterns) pattern = FillPattern{};
}

}  // namespace obxtodxf::hpgl
