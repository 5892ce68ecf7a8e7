#ifndef OBXTODXF_DXF_DXF_FRAME_H_
#define OBXTODXF_DXF_DXF_FRAME_H_

#include <string_view>

#include "state/run_state.h"

namespace obxtodxf {

// From the end of the LAYER table to the head of the ENTITIES section: one
// text style, no views, an empty BLOCKS section. The HP-GL mode's frame has
// it too.
inline constexpr std::string_view DxfTablesTail =
    "  0\r\nENDTAB\r\n"
    "  0\r\nTABLE\r\n  2\r\nSTYLE\r\n 70\r\n1\r\n"
    "  0\r\nSTYLE\r\n  2\r\nSTANDARD\r\n 70\r\n0\r\n 40\r\n0.0\r\n 41\r\n1.0\r\n"
    " 50\r\n0.0\r\n 71\r\n0\r\n 42\r\n0.2\r\n  3\r\nTXT\r\n"
    "  0\r\nENDTAB\r\n"
    "  0\r\nTABLE\r\n  2\r\nVIEW\r\n 70\r\n0\r\n"
    "  0\r\nENDTAB\r\n"
    "  0\r\nENDSEC\r\n"
    "  0\r\nSECTION\r\n  2\r\nBLOCKS\r\n"
    "  0\r\nENDSEC\r\n"
    "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";

// A point of the HEADER: the variable's name and its groups 10 and 20, as
// both modes' frames have their extents and limits.
void AppendCorner(TextSink& out, std::string_view name, double x, double y);

// The 200 lines in front of the first entity: the HEADER with the extents
// and the limits (the extents widened by the margins), the tables (one line
// type, the layers PEN1 to PEN9, one text style, no views), an empty BLOCKS
// section and the head of the ENTITIES section.
void WriteDxfPrologue(RunState& run);

// The 4 lines after the last entity; nothing follows the last line end.
void WriteDxfEpilogue(RunState& run);

}  // namespace obxtodxf

#endif  // OBXTODXF_DXF_DXF_FRAME_H_
