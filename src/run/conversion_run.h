#ifndef OBXTODXF_RUN_CONVERSION_RUN_H_
#define OBXTODXF_RUN_CONVERSION_RUN_H_

#include <string_view>

#include "state/run_state.h"

namespace obxtodxf {

// The exit statuses of a run.
inline constexpr int ExitConverted = 0;
inline constexpr int ExitFileFailure = 1;
inline constexpr int ExitUsage = 2;
inline constexpr int ExitInterrupted = 255;

// The two passes over the plot file from its current position. Pass 1 gathers
// the extents; pass 2 writes the entities and reports unknown commands. Each
// ends at the end of the data or at two bytes 26 where a command would start.
void RunPassOne(RunState& run);
void RunPassTwo(RunState& run);

// Before each refill of the plot buffer: the dots gathered in the console go
// out, so that none waits longer than one buffer's work and none costs a
// system call of its own; a run among many counts what it has read for the
// progress line, and stops reading once an ending signal has been noted,
// which fails it.
// Both modes hand it to their plot file (its context the RunState).
void BeforePlotRefill(void* context);

// The console's line of the extents, after pass 1, in both modes.
void WriteExtentsLine(TextSink& console, const Extents& box);

// Opens the plot file again from its first byte for pass 2: the file by its
// name (run.PlotName), or the same bytes in memory; false when it is gone.
bool ReopenPlotFile(RunState& run);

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

// Writes the usage text to the console.
void WriteUsage(TextSink& console);
// Writes the usage text followed by the program's forms and options.
void WriteHelp(TextSink& console);

// Converts baseName + ".obx" into baseName + ".dxf", reporting on the console
// as it goes; returns the exit status.
int ConversionRun(RunState& run, std::string_view baseName);

// The same run on plot bytes in memory, the DXF text going to
// run.DxfFile.Memory: what the tests and the fuzzer call.
int ConvertBytes(RunState& run, std::string_view baseName, std::string_view plotBytes);

}  // namespace obxtodxf

#endif  // OBXTODXF_RUN_CONVERSION_RUN_H_
