#include "dxf/dxf_frame.h"

#include <string_view>

#include "dxf/entity_writer.h"
#include "dxf/number_format.h"

namespace obxtodxf {
namespace {

// The line type is "Continuous" in its own entry and "CONTINUOUS" in every
// layer; readers match names without regard to case.
constexpr std::string_view TablesHead =
    "  0\r\nENDSEC\r\n"
    "  0\r\nSECTION\r\n  2\r\nTABLES\r\n"
    "  0\r\nTABLE\r\n  2\r\nLTYPE\r\n 70\r\n1\r\n"
    "  0\r\nLTYPE\r\n  2\r\nContinuous\r\n 70\r\n64\r\n  3\r\nSolid Line\r\n"
    " 72\r\n65\r\n 73\r\n0\r\n 40\r\n0.0\r\n"
    "  0\r\nENDTAB\r\n"
    "  0\r\nTABLE\r\n  2\r\nLAYER\r\n 70\r\n9\r\n";

}  // namespace

void AppendCorner(TextSink& out, std::string_view name, double x, double y) {
  Append(out, "  9\r\n");
  Append(out, name);
  Append(out, "\r\n 10\r\n");
  FormatReal(out, x, DxfFormWidth, 4);
  Append(out, "\r\n 20\r\n");
  FormatReal(out, y, DxfFormWidth, 4);
  Append(out, LineEnd);
}

void WriteDxfPrologue(RunState& run) {
  TextSink& out = run.DxfFile;
  const Extents& box = run.DrawingExtents;
  const Margins& margin = run.LimitMargin;
  Append(out, "  0\r\nSECTION\r\n  2\r\nHEADER\r\n");
  AppendCorner(out, "$EXTMAX", box.MaxX, box.MaxY);
  AppendCorner(out, "$EXTMIN", box.MinX, box.MinY);
  AppendCorner(out, "$LIMMAX", box.MaxX + margin.MarginX, box.MaxY + margin.MarginY);
  AppendCorner(out, "$LIMMIN", box.MinX - margin.MarginX, box.MinY - margin.MarginY);
  Append(out, TablesHead);
  for (int pen = 1; pen <= 9; ++pen) {
    Append(out, "  0\r\nLAYER\r\n  2\r\n");
    Append(out, LayerNameTable[std::size_t(pen)]);
    Append(out, "\r\n 70\r\n0\r\n 62\r\n");
    FormatInteger(out, pen, 0);
    Append(out, "\r\n  6\r\nCONTINUOUS\r\n");
  }
  Append(out, DxfTablesTail);
}

void WriteDxfEpilogue(RunState& run) { Append(run.DxfFile, "  0\r\nENDSEC\r\n  0\r\nEOF\r\n"); }

}  // namespace obxtodxf
