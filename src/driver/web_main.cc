// The web page's front end: the worker's JavaScript calls ConvertPlot or
// ConvertHpglPlot once, with the name the page gives the plot file and the
// format the page asks for, and the run is the program's own ConversionRun
// or HpglConversionRun in that format on the files of platform_web.cc.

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

// The page's number of a format: 0 DXF, 1 SVG, 2 PDF; any other is DXF.
obxtodxf::OutputFormat FormatOf(int format) {
  using obxtodxf::OutputFormat;
  return format == 1 ? OutputFormat::Svg : format == 2 ? OutputFormat::Pdf : OutputFormat::Dxf;
}

}  // namespace

// Converts baseName.obx into baseName.dxf as `obxtodxf baseName` does, or
// into baseName.svg or .pdf as `obxtodxf --svg baseName` or `--pdf` does.
extern "C" EMSCRIPTEN_KEEPALIVE int ConvertPlot(const char* baseName, int format) {
  return RunOnce([baseName, format](RunState& run) {
    return obxtodxf::ConversionRun(run, baseName, FormatOf(format));
  });
}

// Converts the HP-GL file plotName as `obxtodxf --hpgl --to FORMAT plotName`
// does: in millimetres, into plotName with its ending replaced by the
// format's (".dxf", ".svg", ".pdf").
extern "C" EMSCRIPTEN_KEEPALIVE int ConvertHpglPlot(const char* plotName, int format) {
  return RunOnce([plotName, format](RunState& run) {
    obxtodxf::HpglOptions options;
    options.Format = FormatOf(format);
    return obxtodxf::HpglConversionRun(
        run, plotName, obxtodxf::DefaultOutputName(plotName, options.Format), options);
  });
}

// The message the last run failed with ("Error reading NAME.OBX"), empty
// for one that converted.
extern "C" EMSCRIPTEN_KEEPALIVE const char* RunProblem() { return LastProblem.c_str(); }

// The commands the last run reported as unknown.
extern "C" EMSCRIPTEN_KEEPALIVE double RunUnknownCount() { return double(LastUnknownCount); }
