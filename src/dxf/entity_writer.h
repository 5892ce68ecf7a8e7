#ifndef OBXTODXF_DXF_ENTITY_WRITER_H_
#define OBXTODXF_DXF_ENTITY_WRITER_H_

#include <array>
#include <string_view>

#include "state/run_state.h"

namespace obxtodxf {

// The layer of each pen; the frame lists entries 1 to 9 in its LAYER table.
inline constexpr std::array<std::string_view, 10> LayerNameTable = {
    "0", "PEN1", "PEN2", "PEN3", "PEN4", "PEN5", "PEN6", "PEN7", "PEN8", "PEN9"};

// One entity record each, on the layer of the current pen, counted. The
// caller has tested PenDown where it matters. Angles are written as they
// come, never brought into 0 to 360.
void EmitLine(RunState& run, double x1, double y1, double x2, double y2);
void EmitArc(RunState& run, double centreX, double centreY, double radius, double startAngle,
             double endAngle);
// LB in pass 2: copies the label up to its ETX into a TEXT record at the pen,
// whether the pen is up or down. Bytes between SO and SI, carriage returns and
// line feeds become spaces, so the record's value stays on one line; NUL
// becomes a space too, as DXF readers would end the text there.
void EmitText(RunState& run);

// PA and PR in pass 2: pairs until the terminator of a pair's second number
// is ';', a LINE for each while the pen is down; the pen moves either way.
void PlotAbsolute(RunState& run);
void PlotRelative(RunState& run);

// PU and PD discard their parameters; SP reads one number, rounds it half
// away from zero and keeps the low 16 bits as the pen, and consumes nothing
// after the number's terminator.
void RaisePen(RunState& run);
void LowerPen(RunState& run);
void SelectPen(RunState& run);

}  // namespace obxtodxf

#endif  // OBXTODXF_DXF_ENTITY_WRITER_H_
