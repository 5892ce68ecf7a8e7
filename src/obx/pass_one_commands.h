#ifndef OBXTODXF_OBX_PASS_ONE_COMMANDS_H_
#define OBXTODXF_OBX_PASS_ONE_COMMANDS_H_

#include "state/run_state.h"

namespace obxtodxf {

// The handlers of pass 1's drawing commands: each reads its own parameters
// and widens the drawing's extents (geometry/extents.h) by what it reaches.

// PA, PR and LB in pass 1. The pair loops stop only when the terminator of
// a pair's second number is ';'.
void TrackAbsolute(RunState& run);
void TrackRelative(RunState& run);
// A label moves the pen 12 doubled units a byte up to its ETX, exactly.
void TrackLabel(RunState& run);

// AR in pass 1: widens the box by the end point and by those of the points
// at 0, 90, 180, 270 and 360 degrees that the arc passes strictly through.
void TrackArc(RunState& run);

}  // namespace obxtodxf

#endif  // OBXTODXF_OBX_PASS_ONE_COMMANDS_H_
