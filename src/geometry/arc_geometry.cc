/*
 * Widens the extents by an arc that starts at PassOnePoint, passing its end and each axis extreme
 * tested as crossed through that same point.
 */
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
  // The rightmost point can be met as 0 or 360: -30 to 40 and 330 to 400 both include it.
  if ((s < 0 && 0 < e) || (s < 360 && 360 < e)) {
    IncludePoint(run, arc.CentreX + arc.Radius, arc.CentreY);
  }
  // Must come last: the extremes overwrote PassOnePoint, and a following arc starts from it.
  IncludePoint(run, arc.EndX, arc.EndY);
}

}  // namespace obxtodxf
