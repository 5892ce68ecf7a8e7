#ifndef OBXTODXF_OBX_DRAWING_COMMANDS_H_
#define OBXTODXF_OBX_DRAWING_COMMANDS_H_

#include "state/run_state.h"

namespace obxtodxf {

// The handlers of pass 2's drawing commands: each reads its own parameters
// from the plot file, works out what they mean and hands the values to the
// DXF writer.

// PA and PR: pairs until the terminator of a pair's second number is ';', a
// LINE for each while the pen is down; the pen moves either way.
void PlotAbsolute(RunState& run);
void PlotRelative(RunState& run);

// AR: an ARC record while the pen is down; the pen moves to the end either
// way. A fourth parameter is left to the mnemonic reader.
void PlotArc(RunState& run);

// PU and PD discard their parameters; SP reads one number and selects the
// pen it gives, and consumes nothing after the number's terminator.
void RaisePen(RunState& run);
void LowerPen(RunState& run);
void SelectPen(RunState& run);

}  // namespace obxtodxf

#endif  // OBXTODXF_OBX_DRAWING_COMMANDS_H_
