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

// Converts baseName + ".obx" into baseName + ".dxf"; returns the exit status.
int ConversionRun(RunState& run, std::string_view baseName);

// The same run on plot bytes in memory, the DXF text going to
// run.DxfFile.Memory: what the tests and the fuzzer call.
int ConvertBytes(RunState& run, std::string_view baseName, std::string_view plotBytes);

}  // namespace obxtodxf

#endif  // OBXTODXF_OBX_OBX_MODE_H_
