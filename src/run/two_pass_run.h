#ifndef OBXTODXF_RUN_TWO_PASS_RUN_H_
#define OBXTODXF_RUN_TWO_PASS_RUN_H_

// The one run of both modes: the plot file read twice, pass 1 learning what
// pass 2 needs, pass 2 writing a new output file beside the earlier one,
// which takes the earlier one's name as the run's last act once it is
// complete, closed and the summary shown; a run that fails or is
// interrupted before that removes it and leaves the earlier file as it was.
// A mode gives its passes and summary (TwoPassMode) and the names its
// messages use (RunNames); the run keeps the order, the messages of the
// files and the exit status.

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "io/platform.h"
#include "state/drawing_output.h"
#include "state/run_state.h"

namespace obxtodxf {

// The exit statuses of a run.
inline constexpr int ExitConverted = 0;
inline constexpr int ExitFileFailure = 1;
inline constexpr int ExitUsage = 2;
inline constexpr int ExitInterrupted = 255;

class TwoPassMode {
 public:
  virtual ~TwoPassMode() = default;
  // Pass 1 from the plot's first byte, its banner first.
  virtual void PassOne(RunState& run) = 0;
  // What follows a pass 1 that read the plot through (the extents line);
  // false when the run stops there, having said why.
  virtual bool AfterPassOne(RunState& run) = 0;
  // Pass 2 over the plot opened again, writing the output into
  // run.DxfFile; false when the plot no longer gives what pass 1 read.
  virtual bool PassTwo(RunState& run) = 0;
  virtual void WriteSummary(RunState& run) = 0;
};

// What the messages call the files: the plot and the output as the console
// shows them ("NAME.OBX", or a name as given), and as the system names them
// (for standard error's reasons).
struct RunNames {
  std::string PlotShown, OutputShown;
  std::string PlotFile, OutputFile;
  std::string_view PassTwoBanner;  // said before the plot is opened again
  std::string_view ReopenMessage;  // "Error reopening ", as the mode words it
  bool SummaryEndsLine = false;    // else a failed rename starts a line of its own
};

// Both passes over the open plot file (run.PlotFile), the new output file
// created beside names.OutputFile; for bytes in memory (no descriptor) the
// output goes to run.DxfFile.Memory. Returns the exit status, the plot file
// closed.
int RunTwoPasses(RunState& run, TwoPassMode& mode, const RunNames& names);

// Console text other than the dots goes out at once.
void Say(RunState& run, std::string_view text);
// A message of a failed run on the console, with its line end, kept in
// run.Problem (without a leading space); the file as the system names it
// and why the system refused it (`code`; 0 where it did not say) go with it.
void SayProblem(RunState& run, std::string_view message, std::string_view shown,
                std::string_view file = "", int code = 0);

// Before each refill of the plot buffer: the dots gathered in the console go
// out, so that none waits longer than one buffer's work and none costs a
// system call of its own; a run among many counts what it has read for the
// progress line, and stops reading once an ending signal has been noted,
// which fails it.
void BeforePlotRefill(void* context);

// The console's line of the extents, after pass 1, in both modes.
void WriteExtentsLine(TextSink& console, const Extents& box);

// Opens the plot file again from its first byte for pass 2: the file by its
// name (run.PlotName), or the same bytes in memory; false when it is gone.
bool ReopenPlotFile(RunState& run);

// The formats a drawing can be written in, by the ending of a name.
enum class OutputFormat { Dxf, Svg, Pdf };
std::string_view EndingOf(OutputFormat format);  // ".dxf", ".svg", ".pdf"
// The format a name's ending asks for, in any case; false for any other.
bool FormatOfName(std::string_view name, OutputFormat& format);
// "dxf", "svg" or "pdf" (as --to takes them); false for any other.
bool FormatOfWord(std::string_view word, OutputFormat& format);
// "--to dxf|svg|pdf" (or "--to=..."), at arguments[k]: IsFormatOption
// tells it; ReadFormatOption sets the format and moves k onto the option's
// last word, or says in `problem` what is wrong and returns false.
bool IsFormatOption(std::string_view argument);
bool ReadFormatOption(std::span<const std::string_view> arguments, std::size_t& k,
                      OutputFormat& format, std::string& problem);
// An SVG or PDF output over `out` (the formats of paper); nullptr for DXF,
// which each mode writes its own way.
std::unique_ptr<DrawingOutput> MakePaperOutput(OutputFormat format, TextSink& out);

// Standard error, written at once: one line in the GNU form "obxtodxf:
// WHAT", with the platform's line end; and the line that points a wrong
// command line to --help.
void SayError(std::string_view what);
void SayTryHelp();
// A wrong option or argument on the command line: `problem` and the line
// that points to --help; returns the usage status.
int WrongCommandLine(std::string_view problem);
// "unrecognized option '--x'".
std::string UnrecognizedOption(std::string_view option);

}  // namespace obxtodxf

#endif  // OBXTODXF_RUN_TWO_PASS_RUN_H_
