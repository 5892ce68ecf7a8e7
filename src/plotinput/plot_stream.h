#ifndef OBXTODXF_PLOTINPUT_PLOT_STREAM_H_
#define OBXTODXF_PLOTINPUT_PLOT_STREAM_H_

#include "driver/run_state.h"

namespace obxtodxf {

// Refills the plot buffer; false at the end of the data. Gathered console
// dots go out first, so none waits longer than one buffer's work.
bool FillPlotBuffer(RunState& run);

// True when the read position has reached the end of the data.
inline bool AtPlotEnd(RunState& run) {
  return run.PlotFile.Next == run.PlotFile.End && !FillPlotBuffer(run);
}

// The byte at the read position; only while AtPlotEnd is false.
inline unsigned char ReadPlotByte(RunState& run) { return *run.PlotFile.Next++; }

}  // namespace obxtodxf

#endif  // OBXTODXF_PLOTINPUT_PLOT_STREAM_H_
