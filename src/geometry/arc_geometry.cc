#include "geometry/arc_geometry.h"

#include <cmath>
#include <utility>

#include "geometry/extents.h"
#include "plotinput/number_reader.h"

namespace obxtodxf {
namespace {

void IncludePoint(RunState& run, double x, double y) {
  run.PassOnePoint = {x, y};
  UpdateExtents(run);
}

}  // namespace

ArcSolution SolveArc(double px, double py, double dx, double dy, double sweep) {
  ArcSolution arc;
  arc.CentreX = px + dx;
  arc.CentreY = py + dy;
  arc.Radius = std::sqrt(dx * dx + dy * dy);
  // The direction of (dx, dy). The principal arctangent times the rounded
  // factor can exceed 90 in size by a little; dy = 0 gives a plain zero.
  double a;
  if (dx == 0) {
    a = dy < 0 ? -90 : 90;
  } else if (dy == 0) {
    a = 0;
  } else {
    a = std::atan(dy / dx) * DegreesPerRadian;
  }
  double t = (a + sweep) / DegreesPerRadian;
  double ex = std::cos(t) * arc.Radius;
  double ey = std::sin(t) * arc.Radius;
  if (dx >= 0) {
    arc.EndX = arc.CentreX - ex;
    arc.EndY = arc.CentreY - ey;
    arc.StartAngle = a + 180;
    arc.EndAngle = (a + 180) + sweep;
  } else {
    arc.EndX = arc.CentreX + ex;
    arc.EndY = arc.CentreY + ey;
    arc.StartAngle = a;
    arc.EndAngle = a + sweep;
  }
  if (sweep < 0) std::swap(arc.StartAngle, arc.EndAngle);
  return arc;
}

void TrackArc(RunState& run) {
  double dx = ReadScaledNumber(run);
  double dy = ReadScaledNumber(run);
  double sweep = ReadNumber(run);
  ArcSolution arc = SolveArc(run.PassOnePoint.X, run.PassOnePoint.Y, dx, dy, sweep);
  double s = arc.StartAngle;
  double e = arc.EndAngle;
  if (s < 90 && 90 < e) IncludePoint(run, arc.CentreX, arc.CentreY + arc.Radius);
  if (s < 180 && 180 < e) IncludePoint(run, arc.CentreX - arc.Radius, arc.CentreY);
  if (s < 270 && 270 < e) IncludePoint(run, arc.CentreX, arc.CentreY - arc.Radius);
  if ((s < 0 && 0 < e) || (s < 360 && 360 < e)) {
    IncludePoint(run, arc.CentreX + arc.Radius, arc.CentreY);
  }
  IncludePoint(run, arc.EndX, arc.EndY);
}

}  // namespace obxtodxf
