#ifndef OBXTODXF_DXF_DXF_FRAME_H_
#define OBXTODXF_DXF_DXF_FRAME_H_

#include "state/run_state.h"

namespace obxtodxf {

// The 200 lines in front of the first entity: the HEADER with the extents
// and the limits (the extents widened by the margins), the tables (one line
// type, the layers PEN1 to PEN9, one text style, no views), an empty BLOCKS
// section and the head of the ENTITIES section.
void WriteDxfPrologue(RunState& run);

// The 4 lines after the last entity; nothing follows the last line end.
void WriteDxfEpilogue(RunState& run);

}  // namespace obxtodxf

#endif  // OBXTODXF_DXF_DXF_FRAME_H_
