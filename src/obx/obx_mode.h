#ifndef OBXTODXF_OBX_OBX_MODE_H_
#define OBXTODXF_OBX_OBX_MODE_H_

// The .obx mode: `obxtodxf NAME` converts NAME.obx into NAME.dxf, reporting
// on the console as it goes.

#include <string_view>

#include "run/two_pass_run.h"
#include "state/run_state.h"

namespace obxtodxf {

// The two passes over the plot file from its current position. Pass 1 gathers
// the extents; pass 2 writes the entities and reports unknown commands. Each
// ends at the end of the data or at two bytes 26 where a command would start.
void RunPassOne(RunState& run);
void RunPassTwo(RunState& run);

// Pass 2 for the formats of paper: the same commands, handed to run.Output.
void RunPaperPassTwo(RunState& run);

// Converts baseName + ".obx" into baseName + ".dxf" (or ".svg", ".pdf" in
// those formats); returns the exit status.
int ConversionRun(RunState& run, std::string_view baseName,
                  OutputFormat format = OutputFormat::Dxf);

// The same run on plot bytes in memory, the output going to
// run.DxfFile.Memory: what the tests and the fuzzer call.
int ConvertBytes(RunState& run, std::string_view baseName, std::string_view plotBytes,
                 OutputFormat format = OutputFormat::Dxf);

}  // namespace obxtodxf

#endif  // OBXTODXF_OBX_OBX_MODE_H_
