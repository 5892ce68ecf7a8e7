#ifndef OBXTODXF_DXF_NUMBER_FORMAT_H_
#define OBXTODXF_DXF_NUMBER_FORMAT_H_

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "dxf/dxf_form.h"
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

// The quick way to the count of the DXF form (4 decimals) of a value below
// a million: |value| x 10^4 in doubles is within 2^-20 of the exact
// product, so unless it lies near a half, the count is that product
// rounded, and no 128-bit arithmetic is needed. Adding and taking off 2^52
// rounds it to a whole number, and the gap to that is exact. Nothing near
// a half (or for NaN): the exact ways decide those. It relies on each
// operation rounding to a double, as SSE2 and every 64-bit target do.
static_assert(FLT_EVAL_METHOD == 0, "doubles must be computed as doubles");
inline std::optional<std::uint64_t> QuickTenThousandths(double value) {
  double scaled = std::fabs(value) * 10000.0;
  if (!(scaled < 1e10)) return std::nullopt;
  double nearest = (scaled + 0x1p52) - 0x1p52;
  if (!(std::fabs(scaled - nearest) < 0.4999)) return std::nullopt;
  return std::uint64_t(std::int64_t(nearest));
}

// PutReal's text of `value` with width 9 and 4 decimals, as the words
// StoreDxfForm stores, when the quick way finds its count; nothing when
// PutReal must take an exact way.
inline std::optional<DxfFormText> QuickDxfForm(double value) {
  std::optional<std::uint64_t> count = QuickTenThousandths(value);
  if (!count) return std::nullopt;
  return DxfFormOf(*count, value < 0);
}

// Appends an integer, with spaces in front up to `width`.
void FormatInteger(TextSink& out, std::int64_t value, int width);

// FormatReal's text as a string, for tests and tools.
std::string RealText(double value, int width, int decimals);

}  // namespace obxtodxf

#endif  // OBXTODXF_DXF_NUMBER_FORMAT_H_
