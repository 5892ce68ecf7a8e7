#ifndef OBXTODXF_OBX_PAPER_COMMANDS_H_
#define OBXTODXF_OBX_PAPER_COMMANDS_H_

#include "state/drawing_output.h"
#include "state/run_state.h"

namespace obxtodxf {

// Pass 2's drawing commands for the formats of paper (SVG, PDF): the same
// parameters read the same way as for the DXF, and the same entities (a
// LINE for each pen-down move, an ARC, a TEXT of height 6 at the pen),
// handed to run.Output and counted alike. PU, PD and SP are the DXF pass's.
void DrawAbsolute(RunState& run);
void DrawRelative(RunState& run);
void DrawArc(RunState& run);
void DrawLabel(RunState& run);

// A label's bytes beyond this many are read and dropped: a TEXT of the
// formats of paper is held whole, and memory stays bounded.
inline constexpr std::size_t MostPaperLabelBytes = 1 << 16;

// The head of the drawing for those formats, after pass 1: the layers PEN1
// to PEN9 (and "0", drawn as PEN0) in their colours, on a page of the DXF's
// limits (the extents and a tenth of them around, but at least 7 units: a
// label's height and a pen), a drawing unit a millimetre.
DrawingHead PaperHeadOf(const RunState& run);
// The layers it lists: pen 0 for layer "0", then PEN1 to PEN9.
inline constexpr int PaperLayerCount = 10;
void FillPaperLayers(PenLayer (&layers)[PaperLayerCount]);

}  // namespace obxtodxf

#endif  // OBXTODXF_OBX_PAPER_COMMANDS_H_
