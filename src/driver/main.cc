// obxtodxf: converts an Ombrix plot file (NAME.obx) into a DXF drawing
// (NAME.dxf), or every plot file below folders (--tree). What only a process
// has stays here: the arguments, the signals, standard error's reasons and
// hints, and the exit status.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "run/conversion_run.h"
#include "hpgl/mode.h"
#include "driver/tree_run.h"
#include "io/platform.h"

namespace {

using namespace obxtodxf;

// Why the system refused the file a failed run names, on standard error.
void SayReason(const RunState& run) {
  if (!run.ProblemFile.empty()) SayError(run.ProblemFile + ": " + FailureText(run.ProblemCode));
}

// Where NAME.obx could not be opened, what the person may have meant: a
// folder of plot files, or an HP-GL file of the same name.
void SayHints(std::string_view argument) {
  const std::string name(argument);
  if (IsFolder(name)) {
    SayError(name + " is a folder: obxtodxf --tree " + name + " converts the plot files below it");
    return;
  }
  for (std::string_view ending : {".plt", ".hpgl", ".hpg", ".hgl", ".hp2", ".prn", ".PLT", ".HPGL",
                                  ".HPG", ".HGL", ".HP2", ".PRN"}) {
    const std::string hpgl = name + std::string(ending);
    if (!IsFolder(hpgl) && NameExists(hpgl)) {
      SayError("obxtodxf --hpgl " + hpgl + " reads HP-GL of other programs");
      return;
    }
  }
}

// An argument that looks like an option and names no plot file: a plot
// really named "-x.obx" still converts.
bool IsUnknownOption(std::string_view argument) {
  if (argument.size() < 2 || argument.front() != '-') return false;
  const std::string name(argument);
  return !NameExists(name + ".obx") && !(HasPlotEnding(argument) && NameExists(name));
}

}  // namespace

int main(int argc, char** argv) {
  PrepareProcess(ExitInterrupted, ExitFileFailure);
  // Not zeroed: the buffers are written before they are read.
  auto run = std::make_unique_for_overwrite<RunState>();
  run->Console.Fd = 1;
  if (argc >= 2 && std::string_view(argv[1]) == "--tree") {
    std::vector<std::string_view> arguments(argv + 2, argv + argc);
    return TreeRun(run->Console, arguments);
  }
  if (argc >= 2 && std::string_view(argv[1]) == "--hpgl") {
    std::vector<std::string_view> arguments(argv + 2, argv + argc);
    const int status = HpglCommandLine(*run, arguments);
    if (status == ExitFileFailure) SayReason(*run);
    HoldOwnConsoleWindow();
    return status;
  }
  if (argc != 2) {
    WriteUsage(run->Console);
    SayTryHelp();
    HoldOwnConsoleWindow();
    return ExitUsage;
  }
  std::string_view argument = argv[1];
  if (argument == "--help") {
    WriteHelp(run->Console);
    return ExitConverted;
  }
  if (argument == "--version") {
    Append(run->Console, "obxtodxf " OBXTODXF_VERSION "\r\n");
    FlushSink(run->Console);
    return ExitConverted;
  }
  if (IsUnknownOption(argument)) return WrongCommandLine(UnrecognizedOption(argument));
  const int status = ConversionRun(*run, argument);
  if (status == ExitFileFailure) {
    SayReason(*run);
    if (run->Problem.starts_with("Error opening") && !NameExists(std::string(argument) + ".obx")) {
      SayHints(argument);
    }
  }
  HoldOwnConsoleWindow();  // for a plot dropped onto the program on Windows
  return status;
}
