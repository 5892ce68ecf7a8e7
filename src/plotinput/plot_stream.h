#ifndef OBXTODXF_PLOTINPUT_PLOT_STREAM_H_
#define OBXTODXF_PLOTINPUT_PLOT_STREAM_H_

#include "io/byte_source.h"
#include "state/run_state.h"

namespace obxtodxf {

// The plot file as every reader sees it: one read position, shared.

// True when the read position has reached the end of the data.
inline bool AtPlotEnd(RunState& run) { return AtSourceEnd(run.PlotFile); }

// The byte at the read position; only while AtPlotEnd is false.
inline unsigned char ReadPlotByte(RunState& run) { return ReadSourceByte(run.PlotFile); }

}  // namespace obxtodxf

#endif  // OBXTODXF_PLOTINPUT_PLOT_STREAM_H_
