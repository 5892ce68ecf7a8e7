/*
 * Takes a conversion from an open plot to its exit status, and holds the helpers for console
 * messages, format names and command-line errors. RunTwoPasses creates the output and hands over
 * to RunPasses, which calls the mode's steps between the file steps; back in RunTwoPasses, what is
 * still open is closed and the output discarded unless the status is ExitConverted. A negative
 * PlotFile.Fd at the start means a plot in memory and skips the output file. Failures in the run's
 * own file steps go through SayProblem, which also leaves them in the RunState for the caller.
 */
#include "run/two_pass_run.h"

#include <cctype>
#include <string>

#include "dxf/number_format.h"
#include "io/byte_source.h"
#include "io/platform.h"

namespace obxtodxf {
namespace {

// Setting Fd to -1 makes a second call harmless: after a good run both RunPasses and RunTwoPasses
// come here, and the number must not be closed twice.
void ClosePlotFile(RunState& run) {
  if (run.PlotFile.Fd >= 0) CloseFile(run.PlotFile.Fd);
  run.PlotFile.Fd = -1;
}

// Both passes, from the open files to the summary. A new file (`output`)
// takes its name as the run's last act, after the summary: an interruption
// while the summary waits on a full console pipe ends the run with the
// earlier file still in place, and from the rename on nothing can end it
// with any status but 0.
int RunPasses(RunState& run, TwoPassMode& mode, const RunNames& names, OutputFile* output) {
  run.PlotFile.BeforeRead = BeforePlotRefill;
  run.PlotFile.BeforeReadContext = &run;
  run.Problem.clear();
  mode.PassOne(run);
  // PassOne returns nothing, so a failed read shows only in the source's flag; it is checked
  // before AfterPassOne uses what the pass gathered.
  if (run.PlotFile.Failed) {
    SayProblem(run, "Error reading ", names.PlotShown, names.PlotFile, run.PlotFile.Error);
    return ExitFileFailure;
  }
  if (!mode.AfterPassOne(run)) return ExitFileFailure;
  Say(run, names.PassTwoBanner);
  if (!ReopenPlotFile(run)) {
    SayProblem(run, names.ReopenMessage, names.PlotShown, names.PlotFile, LastFailure());
    return ExitFileFailure;
  }
  if (!mode.PassTwo(run) || run.PlotFile.Failed) {
    SayProblem(run, "Error reading ", names.PlotShown, names.PlotFile, run.PlotFile.Error);
    return ExitFileFailure;
  }
  ClosePlotFile(run);
  if (!CloseSink(run.DxfFile)) {
    SayProblem(run, "Error writing ", names.OutputShown, names.OutputFile, run.DxfFile.Error);
    return ExitFileFailure;
  }
  mode.WriteSummary(run);
  if (output && !ReplaceWithOutput(*output)) {
    if (!names.SummaryEndsLine) Append(run.Console, LineEnd);
    SayProblem(run, "Error writing ", names.OutputShown, names.OutputFile, LastFailure());
    return ExitFileFailure;
  }
  return ExitConverted;
}

}  // namespace

int RunTwoPasses(RunState& run, TwoPassMode& mode, const RunNames& names) {
  run.DxfFile.Failed = false;
  run.DxfFile.Used = 0;
  if (run.PlotFile.Fd < 0) {
    run.DxfFile.Fd = -1;
    return RunPasses(run, mode, names, nullptr);
  }
  OutputFile output;
  const int outputFd = CreateOutputFile(output, names.OutputFile, run.PlotFile.Fd);
  if (outputFd < 0) {
    // The reason is fetched before ClosePlotFile, whose own system call could replace it.
    SayProblem(run, "Error creating ", names.OutputShown, names.OutputFile, LastFailure());
    ClosePlotFile(run);
    return ExitFileFailure;
  }
  run.DxfFile.Fd = outputFd;
  const int status = RunPasses(run, mode, names, &output);
  ClosePlotFile(run);
  // An early return from RunPasses skips its CloseSink, so the output can still be open; it is
  // closed before being discarded.
  if (run.DxfFile.Fd >= 0) CloseSink(run.DxfFile);
  // A run that failed leaves the earlier file as it was.
  if (status != ExitConverted) DiscardOutput(output);
  return status;
}

void Say(RunState& run, std::string_view text) {
  Append(run.Console, text);
  FlushSink(run.Console);
}

void SayProblem(RunState& run, std::string_view message, std::string_view shown,
                std::string_view file, int code) {
  run.Problem.assign(message).append(shown);
  Append(run.Console, run.Problem);
  Say(run, LineEnd);
  // The console has had the message with its leading spaces; only the kept copy loses them.
  run.Problem.erase(0, run.Problem.find_first_not_of(' '));
  run.ProblemFile = code != 0 ? file : "";
  run.ProblemCode = code;
}

void BeforePlotRefill(void* context) {
  RunState& run = *static_cast<RunState*>(context);
  if (run.Console.Used != 0) FlushSink(run.Console);
  if (run.BytesRead != nullptr) {
    // Relaxed order is enough for a running total that publishes no other data.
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
  // If the open below fails, ClosePlotFile must not find the descriptor just closed.
  source.Fd = -1;
  int fd = OpenPlotFile(run.PlotName);
  if (fd < 0) return false;
  StartFileBytes(source, fd);
  return true;
}

std::string_view EndingOf(OutputFormat format) {
  switch (format) {
    case OutputFormat::Svg:
      return ".svg";
    case OutputFormat::Pdf:
      return ".pdf";
    case OutputFormat::Dxf:
      break;
  }
  return ".dxf";
}

bool FormatOfWord(std::string_view word, OutputFormat& format) {
  for (OutputFormat f : {OutputFormat::Dxf, OutputFormat::Svg, OutputFormat::Pdf}) {
    // The dot is cut off, so ".svg" is compared as "svg". Case counts here, and a word that
    // matches nothing leaves format untouched.
    if (word == EndingOf(f).substr(1)) {
      format = f;
      return true;
    }
  }
  return false;
}

bool FormatOfName(std::string_view name, OutputFormat& format) {
  // For "A.SVG" the dot is at 5 - 4 = 1 and the word becomes "svg"; "a.jpeg" has "j" in that place
  // and is refused.
  if (name.size() < 4 || name[name.size() - 4] != '.') return false;
  std::string word;
  // The cast keeps bytes above 127 from reaching tolower as negative values, which it does not
  // allow.
  for (char c : name.substr(name.size() - 3)) word += char(std::tolower((unsigned char)c));
  return FormatOfWord(word, format);
}

bool IsFormatOption(std::string_view argument) {
  return argument == "--to" || argument.substr(0, 5) == "--to=";
}

// Expects an argument that IsFormatOption accepted, as the first five characters are not checked
// again. "--to=svg" gives "svg" and leaves k alone; "--to" followed by "svg" moves k onto "svg". A
// bare "--to=" or a final "--to" gives an empty word, which FormatOfWord refuses.
bool ReadFormatOption(std::span<const std::string_view> arguments, std::size_t& k,
                      OutputFormat& format, std::string& problem) {
  std::string_view argument = arguments[k];
  std::string_view word = argument.size() > 5 ? argument.substr(5) : std::string_view();
  if (argument == "--to") word = k + 1 < arguments.size() ? arguments[++k] : "";
  if (!FormatOfWord(word, format)) {
    problem = "--to takes dxf, svg or pdf";
    return false;
  }
  return true;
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

}  // namespace obxtodxf
