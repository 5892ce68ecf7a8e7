#ifndef OBXTODXF_DRIVER_TREE_RUN_H_
#define OBXTODXF_DRIVER_TREE_RUN_H_

#include <span>
#include <string_view>

#include "io/text_sink.h"

namespace obxtodxf {

// The most files converted at a time.
inline constexpr int MostJobs = 256;

// `obxtodxf --tree [-j N] FOLDER...`, given what follows "--tree": converts
// every plot file below the folders into the DXF beside it, byte for byte as
// a run on its base name does, N at a time (by default one for each
// processor this process may use), each worker with a run state of its own.
// The console shows a progress line while it works (on a terminal only),
// then each file that failed and each with unknown commands, in the order
// of the walk, and a summary. Returns the exit status: 0 when every file
// converted, 1 when any failed or a folder could not be read, 2 for wrong
// arguments; an interruption stops the workers, leaves each DXF either as
// it was or complete, and ends the process after the summary.
int TreeRun(TextSink& console, std::span<const std::string_view> arguments);

}  // namespace obxtodxf

#endif  // OBXTODXF_DRIVER_TREE_RUN_H_
