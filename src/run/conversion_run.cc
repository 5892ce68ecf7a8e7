#include "run/conversion_run.h"

#include <string>

#include "obx/drawing_commands.h"
#include "dxf/dxf_frame.h"
#include "dxf/entity_writer.h"
#include "dxf/number_format.h"
#include "geometry/arc_geometry.h"
#include "obx/pass_one_commands.h"
#include "geometry/extents.h"
#include "io/byte_source.h"
#include "io/platform.h"
#include "plotinput/mnemonic_reader.h"
#include "plotinput/plot_stream.h"

namespace obxtodxf {
namespace {

using Handler = void (*)(RunState& run);
struct DispatchEntry {
  std::uint16_t Mnemonic;
  Handler Action;
};

// Pass 1 follows the pen for the extents; every other command is skipped.
constexpr DispatchEntry PassOneTable[] = {
    {MnemonicOf('P', 'A'), TrackAbsolute},
    {MnemonicOf('P', 'R'), TrackRelative},
    {MnemonicOf('A', 'R'), TrackArc},
    {MnemonicOf('L', 'B'), TrackLabel},
};

// Pass 2 draws; the commands it ignores are skipped without a word, and any
// other pair is reported.
constexpr DispatchEntry PassTwoTable[] = {
    {MnemonicOf('P', 'A'), PlotAbsolute}, {MnemonicOf('P', 'R'), PlotRelative},
    {MnemonicOf('P', 'U'), RaisePen},     {MnemonicOf('P', 'D'), LowerPen},
    {MnemonicOf('S', 'P'), SelectPen},    {MnemonicOf('L', 'B'), EmitText},
    {MnemonicOf('A', 'R'), PlotArc},      {MnemonicOf('C', 'A'), SkipCommand},
    {MnemonicOf('S', 'C'), SkipCommand},  {MnemonicOf('S', 'R'), SkipCommand},
    {MnemonicOf('V', 'S'), SkipCommand},  {MnemonicOf('I', 'N'), SkipCommand},
    {MnemonicOf('I', 'P'), SkipCommand},  {MnemonicOf('D', 'I'), SkipCommand},
    {MnemonicOf('S', 'I'), SkipCommand},
};

template <std::size_t N>
Handler Lookup(const DispatchEntry (&table)[N], std::uint16_t mnemonic) {
  for (const DispatchEntry& entry : table) {
    if (entry.Mnemonic == mnemonic) return entry.Action;
  }
  return nullptr;
}

// Console text other than the dots goes out at once.
void Say(RunState& run, std::string_view text) {
  Append(run.Console, text);
  FlushSink(run.Console);
}

// The message as the console shows it, and in Problem without the space
// that one of them has in front; the file as the system names it and why
// the system refused it go with it (`code` 0 where it did not say).
void SayAboutFile(RunState& run, std::string_view message, std::string_view type,
                  std::string_view file, int code) {
  run.Problem.assign(message).append(run.BaseName).append(type);
  Append(run.Console, run.Problem);
  Say(run, LineEnd);
  run.Problem.erase(0, run.Problem.find_first_not_of(' '));
  run.ProblemFile = file;
  run.ProblemCode = code;
}

std::string DxfNameOf(const RunState& run) { return run.BaseName + ".dxf"; }

void ReportUnknown(RunState& run) {
  ++run.UnknownCount;
  Append(run.Console, "Unknown Command ");
  AppendByte(run.Console, FirstByteOf(run.Mnemonic));
  AppendByte(run.Console, SecondByteOf(run.Mnemonic));
  Say(run, LineEnd);
  SkipCommand(run);
}

void WriteSummary(RunState& run) {
  TextSink& console = run.Console;
  Append(console, "\r\nLines       :");
  FormatInteger(console, run.LineCount, 5);
  Append(console, "\r\nArcs        :");
  FormatInteger(console, run.ArcCount, 5);
  Append(console, "\r\nText Strings:");
  FormatInteger(console, run.TextCount, 5);
  FlushSink(console);
}

void ClosePlotFile(RunState& run) {
  if (run.PlotFile.Fd >= 0) CloseFile(run.PlotFile.Fd);
  run.PlotFile.Fd = -1;
}

// Both passes, from the open files to the summary. A DXF written as a new
// file (`output`) takes its name as the run's last act, after the summary:
// an interruption while the summary waits on a full console pipe ends the
// run with the earlier DXF still in place, and from the rename on nothing
// can end it with any status but 0.
int RunPasses(RunState& run, OutputFile* output) {
  run.PlotFile.BeforeRead = BeforePlotRefill;
  run.PlotFile.BeforeReadContext = &run;
  run.Problem.clear();
  ResetExtents(run);
  Say(run, "Pass 1 ");
  RunPassOne(run);
  if (run.PlotFile.Failed) {
    SayAboutFile(run, "Error reading ", ".OBX", run.PlotName, run.PlotFile.Error);
    return ExitFileFailure;
  }
  Say(run, LineEnd);
  FinishExtents(run);
  WriteExtentsLine(run.Console, run.DrawingExtents);
  Say(run, "Pass 2 ");
  if (!ReopenPlotFile(run)) {
    SayAboutFile(run, " Error reopening ", ".OBX", run.PlotName, LastFailure());
    return ExitFileFailure;
  }
  run.PenDown = false;
  run.PassOnePoint = {};
  run.CurrentPoint = {};
  run.LineCount = run.ArcCount = run.TextCount = run.UnknownCount = 0;
  WriteDxfPrologue(run);
  RunPassTwo(run);
  if (run.PlotFile.Failed) {
    SayAboutFile(run, "Error reading ", ".OBX", run.PlotName, run.PlotFile.Error);
    return ExitFileFailure;
  }
  WriteDxfEpilogue(run);
  ClosePlotFile(run);
  if (!CloseSink(run.DxfFile)) {
    SayAboutFile(run, "Error writing ", ".DXF", DxfNameOf(run), run.DxfFile.Error);
    return ExitFileFailure;
  }
  WriteSummary(run);
  if (output && !ReplaceWithOutput(*output)) {
    Append(run.Console, LineEnd);
    SayAboutFile(run, "Error writing ", ".DXF", DxfNameOf(run), LastFailure());
    return ExitFileFailure;
  }
  return ExitConverted;
}

}  // namespace

void BeforePlotRefill(void* context) {
  RunState& run = *static_cast<RunState*>(context);
  if (run.Console.Used != 0) FlushSink(run.Console);
  if (run.BytesRead != nullptr) {
    run.BytesRead->fetch_add(TakeReceived(run.PlotFile), std::memory_order_relaxed);
  }
  if (NotedEndingSignal() != 0) StopReading(run.PlotFile);
}

void WriteExtentsLine(TextSink& console, const Extents& box) {
  Append(console, "Drawing Extents   (");
  FormatReal(console, box.MinX, 9, 1);
  Append(console, ",");
  FormatReal(console, box.MinY, 9, 1);
  Append(console, ")  ->  (");
  FormatReal(console, box.MaxX, 9, 1);
  Append(console, ",");
  FormatReal(console, box.MaxY, 9, 1);
  Append(console, ")");
  Append(console, LineEnd);
  FlushSink(console);
}

bool ReopenPlotFile(RunState& run) {
  ByteSource& source = run.PlotFile;
  if (source.Fd < 0) {
    StartMemoryBytes(source, source.Memory);
    return true;
  }
  CloseFile(source.Fd);
  source.Fd = -1;
  int fd = OpenPlotFile(run.PlotName);
  if (fd < 0) return false;
  StartFileBytes(source, fd);
  return true;
}

void RunPassOne(RunState& run) {
  run.CommandCount = 0;
  while (!AtPlotEnd(run)) {
    ReadMnemonic(run, PassOneMnemonic);
    if (run.Mnemonic == EndMnemonic) break;
    Handler action = Lookup(PassOneTable, run.Mnemonic);
    (action ? action : SkipCommand)(run);
  }
}

void RunPassTwo(RunState& run) {
  run.CommandCount = 0;
  while (!AtPlotEnd(run) && !run.DxfFile.Failed) {
    ReadMnemonic(run, PassTwoMnemonic);
    if (run.Mnemonic == EndMnemonic) break;
    Handler action = Lookup(PassTwoTable, run.Mnemonic);
    (action ? action : ReportUnknown)(run);
  }
}

void SayError(std::string_view what) {
  std::string line = "obxtodxf: ";
  line.append(what).append(SystemLineEnd);
  WriteAll(2, line);
}

void SayTryHelp() {
  WriteAll(2, std::string("Try 'obxtodxf --help' for more information.").append(SystemLineEnd));
}

int WrongCommandLine(std::string_view problem) {
  SayError(problem);
  SayTryHelp();
  return ExitUsage;
}

std::string UnrecognizedOption(std::string_view option) {
  return "unrecognized option '" + std::string(option) + "'";
}

void WriteUsage(TextSink& console) {
  Append(console, "Syntax:  OBXTODXF <file>\r\n\r\n");
  Append(console, "<file> is an Ombrix .OBX file produced using Ombrix AUTOCAD configuration\r\n");
  FlushSink(console);
}

void WriteHelp(TextSink& console) {
  WriteUsage(console);
  Append(console,
         "\r\n"
         "Forms:\r\n"
         "  obxtodxf NAME                     converts NAME.obx into NAME.dxf\r\n"
         "  obxtodxf --tree [-j N] FOLDER...  converts every .obx file below the folders,\r\n"
         "                                    each into the .dxf file beside it\r\n"
         "  obxtodxf --hpgl [--units U] [--max-vertices N] PLOTFILE [DXFFILE]\r\n"
         "                                    converts an HP-GL or HP-GL/2 plot file of any\r\n"
         "                                    program (plain, or in a PCL job) into DXFFILE,\r\n"
         "                                    by default PLOTFILE with the ending .dxf\r\n"
         "  obxtodxf --tree --hpgl [--units U] [--max-vertices N] [-j N] FOLDER...\r\n"
         "                                    --hpgl for every .plt, .hpgl, .hpg, .hgl,\r\n"
         "                                    .hp2 and .prn file below the\r\n"
         "                                    folders (in any case)\r\n"
         "  obxtodxf --help                   shows this text\r\n"
         "  obxtodxf --version                shows the version\r\n"
         "\r\n"
         "Options of --tree:\r\n"
         "  -j N   converts N files at a time, 1 to 256 (by default one for each\r\n"
         "         processor the program may use)\r\n"
         "\r\n"
         "Options of --hpgl:\r\n"
         "  --units mm    the DXF in millimetres of the paper (the default)\r\n"
         "  --units plu   the DXF in plotter units (40 to the millimetre)\r\n"
         "  --max-vertices N\r\n"
         "                a drawing that would write more than N vertices (each ARC,\r\n"
         "                CIRCLE and TEXT as one) stops, writing no DXF; by default\r\n"
         "                2^20 and 64 for each byte of the plot file\r\n"
         "\r\n"
         "The manual page (man obxtodxf) and the README tell the rest.\r\n");
  FlushSink(console);
}

int ConversionRun(RunState& run, std::string_view baseName) {
  run.BaseName = baseName;
  run.PlotName = run.BaseName + ".obx";
  int plotFd = OpenPlotFile(run.PlotName);
  const int openFailure = LastFailure();
  // A name that is a plot file itself, as Windows hands over a plot dropped
  // onto the program and a shell completes it: where NAME.obx is not there,
  // NAME ending in ".obx" in any case is read, and the DXF and the messages
  // take the name without that ending.
  if (plotFd < 0 && !NameExists(run.PlotName) && HasPlotEnding(baseName)) {
    plotFd = OpenPlotFile(std::string(baseName));
    if (plotFd >= 0) {
      run.PlotName = baseName;
      run.BaseName = baseName.substr(0, baseName.size() - 4);
    }
  }
  if (plotFd < 0) {
    SayAboutFile(run, "Error opening ", ".OBX", run.BaseName + ".obx", openFailure);
    return ExitFileFailure;
  }
  StartFileBytes(run.PlotFile, plotFd);
  OutputFile output;
  int dxfFd = CreateOutputFile(output, DxfNameOf(run), plotFd);
  if (dxfFd < 0) {
    SayAboutFile(run, "Error creating ", ".DXF", DxfNameOf(run), LastFailure());
    ClosePlotFile(run);
    return ExitFileFailure;
  }
  run.DxfFile.Fd = dxfFd;
  int status = RunPasses(run, &output);
  ClosePlotFile(run);
  if (run.DxfFile.Fd >= 0) CloseSink(run.DxfFile);
  // A run that failed leaves the earlier DXF as it was.
  if (status != ExitConverted) DiscardOutput(output);
  return status;
}

int ConvertBytes(RunState& run, std::string_view baseName, std::string_view plotBytes) {
  run.BaseName = baseName;
  StartMemoryBytes(run.PlotFile, plotBytes);
  run.DxfFile.Fd = -1;
  return RunPasses(run, nullptr);
}

}  // namespace obxtodxf
