/*
 * Keeps pass 1's box in the run state: reset first, widened per point, then halved by
 * FinishExtents, once only, as each call halves again.
 */
#include "geometry/extents.h"

namespace obxtodxf {

void ResetExtents(RunState& run) {
  run.DrawingExtents = {.MinX = 32000, .MinY = 32000, .MaxX = 0, .MaxY = 0};
  run.PassOnePoint = {};
}

void UpdateExtents(RunState& run) { WidenBox(run.DrawingExtents, run.PassOnePoint); }

void FinishExtents(RunState& run) {
  Extents& box = run.DrawingExtents;
  box.MaxX /= 2;
  box.MaxY /= 2;
  box.MinX /= 2;
  box.MinY /= 2;
  // Taken after the halving: doubled X from 0 to 200 becomes 0 to 100, margin 10.
  run.LimitMargin = {.MarginX = (box.MaxX - box.MinX) * 0.1,
                     .MarginY = (box.MaxY - box.MinY) * 0.1};
}

}  // namespace obxtodxf
