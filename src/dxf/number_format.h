#ifndef OBXTODXF_DXF_NUMBER_FORMAT_H_
#define OBXTODXF_DXF_NUMBER_FORMAT_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "io/text_sink.h"

namespace obxtodxf {

// Appends a real with `decimals` places (none or more; more than 11 count as
// 11) and at most 11 significant digits; integer places past them are
// written as 0. The digits come from the exact binary value, rounded half
// away from zero once: 0.03125 with 4 decimals is 0.0313, where printf
// rounds to even. No exponent at any size, a "-" for every value below zero
// (-0.00001 gives -0.0000) and none for a zero. Spaces in front bring a
// shorter text up to `width`.
void FormatReal(TextSink& out, double value, int width, int decimals);

// The longest text of a real: a sign, 309 integer digits, the point and 11
// decimals. PutReal pads to widths up to MaxPutWidth itself.
inline constexpr std::size_t MaxRealText = 322;
inline constexpr int MaxPutWidth = 16;

// FormatReal's text written at `at`, which has room for MaxRealText bytes;
// returns its end. For writers that build a whole record in the sink's
// buffer (Reserve and Commit). Asserts width <= MaxPutWidth and
// decimals >= 0.
char* PutReal(char* at, double value, int width, int decimals);

// The DXF form of a value given as an exact count of ten-thousandths,
// |count| < 10^11 (asserted): the text PutReal writes for the double nearest
// to count / 10^4 with width 9 and 4 decimals, without any rounding. At most
// MaxPutWidth bytes are written at `at`; returns the text's end.
char* PutTenThousandths(char* at, std::int64_t count);

// Appends an integer, with spaces in front up to `width`.
void FormatInteger(TextSink& out, std::int64_t value, int width);

// FormatReal's text as a string, for tests and tools.
std::string RealText(double value, int width, int decimals);

}  // namespace obxtodxf

#endif  // OBXTODXF_DXF_NUMBER_FORMAT_H_
