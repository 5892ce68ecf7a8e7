// obxtodxf: converts an Ombrix plot file (NAME.obx) into a DXF drawing
// (NAME.dxf), or every plot file below folders (--tree). What only a process
// has stays here: the arguments, the signals and the exit status; the forms
// of the command line are the table of modes.

#include <memory>
#include <string_view>
#include <vector>

#include "driver/modes.h"
#include "io/platform.h"
#include "run/two_pass_run.h"

int main(int argc, char** argv) {
  using namespace obxtodxf;
  PrepareProcess(ExitInterrupted, ExitFileFailure);
  // Not zeroed: the buffers are written before they are read.
  auto run = std::make_unique_for_overwrite<RunState>();
  run->Console.Fd = 1;
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const ModeEntry& mode = ModeOf(arguments.empty() ? std::string_view() : arguments[0]);
  return mode.Run(*run, arguments);
}
