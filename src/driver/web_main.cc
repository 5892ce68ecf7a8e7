// The web page's front end: the worker's JavaScript calls ConvertPlot or
// ConvertHpglPlot once, with the name the page gives the plot file, and the
// run is the program's own ConversionRun or HpglConversionRun on the files
// of platform_web.cc.

#include <emscripten.h>

#include <cstdint>
#include <memory>
#include <string>

#include "obx/obx_mode.h"
#include "hpgl/mode.h"
#include "io/platform.h"

namespace {

using obxtodxf::RunState;

// What the last run ended with, as `obxtodxf --tree` reports a file: the
// message of a failed run, and the unknown commands of one that converted.
std::string LastProblem;
std::int64_t LastUnknownCount = 0;

// A run of its own, its console on descriptor 1; returns the exit status.
template <typename Conversion>
int RunOnce(Conversion convert) {
  using namespace obxtodxf;
  PrepareProcess(ExitInterrupted, ExitFileFailure);
  auto run = std::make_unique<RunState>();
  run->Console.Fd = 1;
  int status = convert(*run);
  FlushSink(run->Console);
  LastProblem = run->Problem;
  LastUnknownCount = run->UnknownCount;
  return status;
}

}  // namespace

// Converts baseName.obx into baseName.dxf as `obxtodxf baseName` does.
extern "C" EMSCRIPTEN_KEEPALIVE int ConvertPlot(const char* baseName) {
  return RunOnce([baseName](RunState& run) { return obxtodxf::ConversionRun(run, baseName); });
}

// Converts the HP-GL file plotName as `obxtodxf --hpgl plotName` does: in
// millimetres, into plotName with its ending replaced by ".dxf".
extern "C" EMSCRIPTEN_KEEPALIVE int ConvertHpglPlot(const char* plotName) {
  return RunOnce([plotName](RunState& run) {
    return obxtodxf::HpglConversionRun(run, plotName, obxtodxf::DefaultOutputName(plotName), {});
  });
}

// The message the last run failed with ("Error reading NAME.OBX"), empty
// for one that converted.
extern "C" EMSCRIPTEN_KEEPALIVE const char* RunProblem() { return LastProblem.c_str(); }

// The commands the last run reported as unknown.
extern "C" EMSCRIPTEN_KEEPALIVE double RunUnknownCount() { return double(LastUnknownCount); }
