#ifndef OBXTODXF_TESTS_HOSTILE_RUN_INVARIANTS_H_
#define OBXTODXF_TESTS_HOSTILE_RUN_INVARIANTS_H_

// What every conversion leaves behind, whatever the plot bytes. The fuzzer
// and the hostile-input tests check each run against it. Nothing here uses
// the test framework, so the fuzz target links it as it stands.

#include <array>
#include <string>
#include <string_view>

namespace obxtodxf {

// The 200 lines in front of the first entity. `headerNumbers` are the eight
// HEADER values as written: $EXTMAX x, y; $EXTMIN x, y; $LIMMAX x, y;
// $LIMMIN x, y.
std::string DxfPrologueText(const std::array<std::string_view, 8>& headerNumbers);

// The 4 lines after the last entity; nothing follows them.
inline constexpr std::string_view DxfEpilogueText = "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";

// Checks a run that converted plot bytes in memory:
// - the status is 0, and the console holds "Pass 1 " and dots, the extents
//   line, "Pass 2 " with dots and "Unknown Command " messages, and the summary;
// - every DXF line ends with CR LF; the DXF begins with the 200-line frame and
//   ends with the epilogue, and between them lie only whole LINE, ARC and TEXT
//   records, on the layers "0" and "PEN1" to "PEN9", as many of each kind as
//   the summary counts;
// - every number line holds a real with 4 decimals right-aligned in 9
//   characters, and nothing but spaces, "-", "." and digits; no ARC has a
//   negative radius or an end angle below its start angle.
// Returns "" when all of this holds, otherwise what broke, and where.
std::string CheckRunInvariants(int status, std::string_view console, std::string_view dxf);

// A whole conversion of `plotBytes` in memory, under the base name "PLOT".
struct MemoryRunOutput {
  int Status = -1;
  std::string Console;
  std::string Dxf;
};
MemoryRunOutput ConvertInMemory(std::string_view plotBytes);

}  // namespace obxtodxf

#endif  // OBXTODXF_TESTS_HOSTILE_RUN_INVARIANTS_H_
