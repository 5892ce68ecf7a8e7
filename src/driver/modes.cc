#include "driver/modes.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "driver/tree_run.h"
#include "hpgl/mode.h"
#include "io/platform.h"
#include "obx/obx_mode.h"

namespace obxtodxf {
namespace {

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

// For the tests: OBXTODXF_PIECE_BYTES=N runs pass 2 in pieces of about N
// bytes on two threads or more whatever the plot's size, so that a small
// plot has its pieces' edges where a test wants them.
void TakePieceSize(RunState& run) {
  const char* size = std::getenv("OBXTODXF_PIECE_BYTES");
  if (size == nullptr || *size == 0) return;
  run.PieceBytes = std::strtoull(size, nullptr, 10);
  run.ThreadedFrom = 1;
  run.Jobs = std::max(run.Jobs, 2);
}

// `obxtodxf NAME` in `format`, the plot's name the one argument.
int ConvertNamed(RunState& run, std::string_view argument, OutputFormat format) {
  if (IsUnknownOption(argument)) return WrongCommandLine(UnrecognizedOption(argument));
  TakePieceSize(run);
  const int status = ConversionRun(run, argument, format);
  if (status == ExitFileFailure) {
    SayReason(run);
    if (run.Problem.starts_with("Error opening") && !NameExists(std::string(argument) + ".obx")) {
      SayHints(argument);
    }
  }
  HoldOwnConsoleWindow();  // for a plot dropped onto the program on Windows
  return status;
}

// `obxtodxf NAME`: the arguments are the whole command line's. A big plot's
// second pass runs on every processor the program may use.
int RunPlain(RunState& run, std::span<const std::string_view> arguments) {
  if (arguments.size() != 1) {
    WriteUsage(run.Console);
    SayTryHelp();
    HoldOwnConsoleWindow();
    return ExitUsage;
  }
  run.Jobs = UsableProcessors();
  return ConvertNamed(run, arguments[0], OutputFormat::Dxf);
}

// `obxtodxf -j N NAME`: the plain form on N threads. `obxtodxf -j` alone is
// the plain form, for a plot named "-j.obx".
int RunJobs(RunState& run, std::span<const std::string_view> arguments) {
  if (arguments.size() == 1) return RunPlain(run, arguments);
  constexpr int MostJobs = 256;
  int jobs = 0;
  for (char digit : arguments[1]) {
    jobs =
        digit >= '0' && digit <= '9' && jobs <= MostJobs ? jobs * 10 + (digit - '0') : MostJobs + 1;
  }
  if (jobs < 1 || jobs > MostJobs) {
    return WrongCommandLine("-j takes a number of threads from 1 to " + std::to_string(MostJobs));
  }
  if (arguments.size() != 3) return WrongCommandLine("-j N takes the name of one .obx plot");
  run.Jobs = jobs;
  return ConvertNamed(run, arguments[2], OutputFormat::Dxf);
}

// `obxtodxf --svg NAME` and `--pdf NAME`: NAME.obx drawn in that format.
int RunPaper(RunState& run, std::span<const std::string_view> arguments) {
  if (arguments.size() != 2) {
    return WrongCommandLine(std::string(arguments[0]) + " takes the name of one .obx plot");
  }
  OutputFormat format = OutputFormat::Dxf;
  FormatOfWord(arguments[0].substr(2), format);
  return ConvertNamed(run, arguments[1], format);
}

int RunHpgl(RunState& run, std::span<const std::string_view> arguments) {
  const int status = HpglCommandLine(run, arguments.subspan(1));
  if (status == ExitFileFailure) SayReason(run);
  HoldOwnConsoleWindow();
  return status;
}

int RunTree(RunState& run, std::span<const std::string_view> arguments) {
  return TreeRun(run.Console, arguments.subspan(1));
}

int RunHelp(RunState& run, std::span<const std::string_view> arguments) {
  if (arguments.size() != 1) return RunPlain(run, arguments);
  WriteHelp(run.Console);
  return ExitConverted;
}

int RunVersion(RunState& run, std::span<const std::string_view> arguments) {
  if (arguments.size() != 1) return RunPlain(run, arguments);
  Append(run.Console, "obxtodxf " OBXTODXF_VERSION "\r\n");
  FlushSink(run.Console);
  return ExitConverted;
}

constexpr ModeEntry ModeTable[] = {
    {"", "  obxtodxf NAME                     converts NAME.obx into NAME.dxf\r\n", RunPlain},
    {"-j",
     "  obxtodxf -j N NAME                the same on N threads (by default, for a big\r\n"
     "                                    plot, one for each processor the program\r\n"
     "                                    may use)\r\n",
     RunJobs},
    {"--tree",
     "  obxtodxf --tree [-j N] FOLDER...  converts every .obx file below the folders,\r\n"
     "                                    each into the .dxf file beside it\r\n",
     RunTree},
    {"--svg",
     "  obxtodxf --svg NAME               draws NAME.obx into NAME.svg\r\n"
     "  obxtodxf --pdf NAME               draws NAME.obx into NAME.pdf\r\n",
     RunPaper},
    {"--pdf", "", RunPaper},
    {"--hpgl",
     "  obxtodxf --hpgl [--units U] [--max-vertices N] [--to F] PLOTFILE [OUTFILE]\r\n"
     "                                    converts an HP-GL or HP-GL/2 plot file of any\r\n"
     "                                    program (plain, or in a PCL job) into OUTFILE,\r\n"
     "                                    by default PLOTFILE with the ending .dxf;\r\n"
     "                                    OUTFILE's ending .svg or .pdf, or --to,\r\n"
     "                                    chooses SVG or PDF\r\n"
     "  obxtodxf --tree --hpgl [--units U] [--max-vertices N] [-j N] FOLDER...\r\n"
     "                                    --hpgl for every .plt, .hpgl, .hpg, .hgl,\r\n"
     "                                    .hp2 and .prn file below the\r\n"
     "                                    folders (in any case)\r\n",
     RunHpgl},
    {"--help", "  obxtodxf --help                   shows this text\r\n", RunHelp},
    {"--version", "  obxtodxf --version                shows the version\r\n", RunVersion},
};

}  // namespace

std::span<const ModeEntry> Modes() { return ModeTable; }

const ModeEntry& ModeOf(std::string_view argument) {
  for (const ModeEntry& entry : ModeTable) {
    if (!entry.Flag.empty() && entry.Flag == argument) return entry;
  }
  return ModeTable[0];
}

void WriteUsage(TextSink& console) {
  Append(console, "Syntax:  OBXTODXF <file>\r\n\r\n");
  Append(console, "<file> is an Ombrix .OBX file produced using Ombrix AUTOCAD configuration\r\n");
  FlushSink(console);
}

void WriteHelp(TextSink& console) {
  WriteUsage(console);
  Append(console, "\r\nForms:\r\n");
  for (const ModeEntry& entry : ModeTable) Append(console, entry.Usage);
  Append(console,
         "\r\n"
         "Options of --tree:\r\n"
         "  -j N     converts N files at a time, 1 to 256 (by default one for each\r\n"
         "           processor the program may use)\r\n"
         "  --to F   writes each drawing as F: dxf (the default), svg or pdf\r\n"
         "\r\n"
         "Options of --hpgl:\r\n"
         "  --units mm    the DXF in millimetres of the paper (the default)\r\n"
         "  --units plu   the DXF in plotter units (40 to the millimetre)\r\n"
         "  --max-vertices N\r\n"
         "                a drawing that would write more than N vertices (each ARC,\r\n"
         "                CIRCLE and TEXT as one) stops, writing no DXF; by default\r\n"
         "                2^20 and 64 for each byte of the plot file\r\n"
         "  --to F        writes the drawing as F: dxf, svg or pdf\r\n"
         "\r\n"
         "The manual page (man obxtodxf) and the README tell the rest.\r\n");
  FlushSink(console);
}

}  // namespace obxtodxf
