#ifndef OBXTODXF_DXF_ENTITY_WRITER_H_
#define OBXTODXF_DXF_ENTITY_WRITER_H_

#include <array>
#include <cstdint>
#include <string_view>

#include "state/run_state.h"

namespace obxtodxf {

// The layer of each pen; the frame lists entries 1 to 9 in its LAYER table.
inline constexpr std::array<std::string_view, 10> LayerNameTable = {
    "0", "PEN1", "PEN2", "PEN3", "PEN4", "PEN5", "PEN6", "PEN7", "PEN8", "PEN9"};

// One entity record each, on the layer of the current pen, counted. The
// caller has tested PenDown where it matters. Angles are written as they
// come, never brought into 0 to 360.
void EmitLine(RunState& run, const CoordinatePair& from, const CoordinatePair& to);
void EmitArc(RunState& run, double centreX, double centreY, double radius, double startAngle,
             double endAngle);
// LB in pass 2: copies the label up to its ETX into a TEXT record at the pen,
// whether the pen is up or down. Bytes between SO and SI, carriage returns and
// line feeds become spaces, so the record's value stays on one line; NUL
// becomes a space too, as DXF readers would end the text there.
void EmitText(RunState& run);

// The pen moves to `to`, drawing a LINE there while it is down.
inline void MovePenTo(RunState& run, const CoordinatePair& to) {
  if (run.PenDown) EmitLine(run, run.CurrentPoint, to);
  run.CurrentPoint = to;
}

// The pen SP selects with `number`: rounded half away from zero, the low 16
// bits taken as a signed number.
std::int16_t PenNumberOf(double number);

}  // namespace obxtodxf

#endif  // OBXTODXF_DXF_ENTITY_WRITER_H_
