#ifndef OBXTODXF_HPGL_MODE_H_
#define OBXTODXF_HPGL_MODE_H_

// The HP-GL mode: `obxtodxf --hpgl [--units mm|plu] PLOTFILE [DXFFILE]`
// converts a plot file of any HP-GL or HP-GL/2 program, plain or inside a
// PCL job, in two passes like the .obx mode: pass 1 learns the extents, the
// pens, the line types and the pages, pass 2 writes the DXF.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "run/two_pass_run.h"
#include "state/drawing_output.h"
#include "state/run_state.h"

namespace obxtodxf {

struct HpglOptions {
  bool PlotterUnits = false;  // --units plu: the DXF in plotter units, not millimetres
  // A plot file that draws nothing (no line, arc, circle or text) writes no
  // DXF and fails: for --tree, which finds plot files by their endings, so
  // that a printer's job named NAME.prn does not replace the NAME.dxf of a
  // drawing beside it with an empty one.
  bool OnlyDrawings = false;
  // --max-vertices N: a drawing that would write more than N vertices
  // (every POLYLINE vertex, and each ARC, CIRCLE and TEXT as one) stops
  // after pass 1 and writes no DXF. Negative: 2^20 and 64 for each byte of
  // the plot file, far above what real plots write and far below what a few
  // bytes of repeated polygons or flattened curves could.
  std::int64_t MostVertices = -1;
  // The output's format: by --to, else by the output name's ending, else DXF.
  OutputFormat Format = OutputFormat::Dxf;
};

// The output's name for a plot file: its ending (from the last dot of its
// last name) replaced by the format's (".dxf"), or that ending added.
std::string DefaultOutputName(std::string_view plotName, OutputFormat format = OutputFormat::Dxf);

// "--units mm|plu" (or "--units=..."), at arguments[k]: IsUnitsOption tells
// it; ReadUnitsOption sets the units and moves k onto the option's last
// word, or says in `problem` what is wrong and returns false.
bool IsUnitsOption(std::string_view argument);
bool ReadUnitsOption(std::span<const std::string_view> arguments, std::size_t& k,
                     HpglOptions& options, std::string& problem);

// "--max-vertices N" (or "--max-vertices=N") the same way: N is a whole
// number, one beyond 64 bits taken as the largest.
bool IsMaxVerticesOption(std::string_view argument);
bool ReadMaxVerticesOption(std::span<const std::string_view> arguments, std::size_t& k,
                           HpglOptions& options, std::string& problem);

// The arguments after "--hpgl"; returns the exit status.
int HpglCommandLine(RunState& run, std::span<const std::string_view> arguments);

// Converts one file, reporting on the console; returns the exit status.
int HpglConversionRun(RunState& run, std::string_view plotName, std::string_view dxfName,
                      const HpglOptions& options);

// The same on bytes in memory, the DXF going to run.DxfFile.Memory.
int ConvertHpglBytes(RunState& run, std::string_view plotName, std::string_view plotBytes,
                     const HpglOptions& options);
// The same with pass 2's drawing handed to `output` in place of the DXF.
int DrawHpglBytes(RunState& run, std::string_view plotName, std::string_view plotBytes,
                  const HpglOptions& options, DrawingOutput& output);

}  // namespace obxtodxf

#endif  // OBXTODXF_HPGL_MODE_H_
