#ifndef OBXTODXF_GEOMETRY_ARC_GEOMETRY_H_
#define OBXTODXF_GEOMETRY_ARC_GEOMETRY_H_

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
ArcSolution SolveArc(double px, double py, double dx, double dy, double sweep);

// AR in pass 1: widens the box by the end point and by those of the points
// at 0, 90, 180, 270 and 360 degrees that the arc passes strictly through.
void TrackArc(RunState& run);

}  // namespace obxtodxf

#endif  // OBXTODXF_GEOMETRY_ARC_GEOMETRY_H_
