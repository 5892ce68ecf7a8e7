#ifndef OBXTODXF_GEOMETRY_ARC_GEOMETRY_H_
#define OBXTODXF_GEOMETRY_ARC_GEOMETRY_H_

#include <cmath>
#include <utility>

#include "state/run_state.h"

namespace obxtodxf {

// A rounded value, not 180/pi: its rounding shows in the fourth decimal of
// the end points of large arcs, and drawings made with it rely on that.
inline constexpr double DegreesPerRadian = 57.2958;

struct ArcSolution {
  double CentreX = 0;
  double CentreY = 0;
  double Radius = 0;
  double StartAngle = 0;  // degrees; never above EndAngle
  double EndAngle = 0;
  double EndX = 0;  // where the pen stops
  double EndY = 0;
};

// The arc "AR dx,dy,sweep" from the pen at (px, py): the centre lies at
// (px + dx, py + dy), the pen on the circle, and the sweep (degrees, counter-
// clockwise when positive) runs from the pen. A clockwise arc has its angles
// exchanged. Angles are never brought into 0 to 360 and the sweep is used as
// read, whatever its size.
// Inline: both passes' AR handlers take it on their way.
inline ArcSolution SolveArc(double px, double py, double dx, double dy, double sweep) {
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

}  // namespace obxtodxf

#endif  // OBXTODXF_GEOMETRY_ARC_GEOMETRY_H_
