#ifndef OBXTODXF_DRIVER_MODES_H_
#define OBXTODXF_DRIVER_MODES_H_

// The program's forms, one row each: the flag that starts the command line,
// the lines the help shows for it, and the procedure that takes the rest of
// the arguments. The help text and the parsing come from this one table.

#include <span>
#include <string_view>

#include "state/run_state.h"

namespace obxtodxf {

using ModeRunner = int (*)(RunState& run, std::span<const std::string_view> arguments);
struct ModeEntry {
  std::string_view Flag;   // "--hpgl"; "" for the plain form, `obxtodxf NAME`
  std::string_view Usage;  // its lines under "Forms:", each ended by CR LF
  ModeRunner Run;
};
std::span<const ModeEntry> Modes();

// The row whose flag is `argument`; the plain form's for any other.
const ModeEntry& ModeOf(std::string_view argument);

// The usage text, and the help: the usage text, the forms and the options.
void WriteUsage(TextSink& console);
void WriteHelp(TextSink& console);

}  // namespace obxtodxf

#endif  // OBXTODXF_DRIVER_MODES_H_
