#ifndef OBXTODXF_DXF_ENTITY_WRITER_H_
#define OBXTODXF_DXF_ENTITY_WRITER_H_

#include <array>
#include <cstdint>
#include <string_view>

#include "dxf/line_writer.h"
#include "dxf/record_parts.h"
#include "state/run_state.h"

namespace obxtodxf {

// One entity record each, on the layer of the current pen, counted. The
// caller has tested PenDown where it matters. Angles are written as they
// come, never brought into 0 to 360. A LINE is written by EmitLine
// (dxf/line_writer.h).
void EmitArc(RunState& run, double centreX, double centreY, double radius, double startAngle,
             double endAngle);
// LB in pass 2: copies the label up to its ETX into a TEXT record at the pen,
// whether the pen is up or down. Bytes between SO and SI, carriage returns and
// line feeds become spaces, so the record's value stays on one line; NUL
// becomes a space too, as DXF readers would end the text there.
void EmitText(RunState& run);

// The pen SP selects with `number`: rounded half away from zero, the low 16
// bits taken as a signed number.
std::int16_t PenNumberOf(double number);

}  // namespace obxtodxf

#endif  // OBXTODXF_DXF_ENTITY_WRITER_H_
