// The web page's front end: the worker's JavaScript calls ConvertPlot once,
// with the plot's base name, and the run is the program's own ConversionRun
// on the files of platform_web.cc.

#include <emscripten.h>

#include <memory>

#include "driver/conversion_run.h"
#include "io/platform.h"

// Converts baseName.obx into baseName.dxf as `obxtodxf baseName` does, the
// console on descriptor 1; returns the exit status.
extern "C" EMSCRIPTEN_KEEPALIVE int ConvertPlot(const char* baseName) {
  using namespace obxtodxf;
  PrepareProcess(ExitInterrupted, ExitFileFailure);
  auto run = std::make_unique<RunState>();
  run->Console.Fd = 1;
  int status = ConversionRun(*run, baseName);
  FlushSink(run->Console);
  return status;
}
