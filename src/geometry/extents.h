#ifndef OBXTODXF_GEOMETRY_EXTENTS_H_
#define OBXTODXF_GEOMETRY_EXTENTS_H_

#include "state/run_state.h"

namespace obxtodxf {

// Pass 1 follows the pen in doubled units (twice the drawing units, each
// coordinate truncated to a whole number first) and gathers the box of
// every point it reaches, the pen up or down.

// The box starts at 32000 for the minima and 0 for the maxima, not at the
// largest reals, and the pass-1 pen at (0, 0).
void ResetExtents(RunState& run);

// Widens the box to hold the pass-1 pen: four independent strict tests.
inline void WidenBox(Extents& box, const Point& pen) {
  if (pen.X < box.MinX) box.MinX = pen.X;
  if (pen.X > box.MaxX) box.MaxX = pen.X;
  if (pen.Y < box.MinY) box.MinY = pen.Y;
  if (pen.Y > box.MaxY) box.MaxY = pen.Y;
}
void UpdateExtents(RunState& run);

// Halves the box into drawing units and sets the margins to a tenth of its
// width and height (negative when a minimum lies above its maximum).
void FinishExtents(RunState& run);

}  // namespace obxtodxf

#endif  // OBXTODXF_GEOMETRY_EXTENTS_H_
