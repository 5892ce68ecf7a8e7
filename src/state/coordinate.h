#ifndef OBXTODXF_STATE_COORDINATE_H_
#define OBXTODXF_STATE_COORDINATE_H_

#include <cstdint>

#include "io/bit_cast.h"

namespace obxtodxf {

// A coordinate as the number reader hands it out. A plain run of at most 4
// decimals is kept as the exact count of ten-thousandths it stands for, and
// the DXF writer makes its text from the count, with no rounding; any other
// parameter, and any coordinate worked out by arithmetic, is kept as its
// value.
struct Coordinate {
  // The count, or the value's bits: the same word for coordinates of the
  // same representation and value.
  std::uint64_t Key = 0;
  bool Counted = false;
};

constexpr Coordinate CountedCoordinate(std::int64_t tenThousandths) {
  return {std::uint64_t(tenThousandths), true};
}
constexpr Coordinate Uncounted(double value) {
  return {BitCast<std::uint64_t>(value), false};
}

// A counted coordinate's count.
constexpr std::int64_t TenThousandthsOf(const Coordinate& c) { return std::int64_t(c.Key); }

// The coordinate's value: for a counted one, the double nearest to the
// count / 10^4, which is the value ReadNumber gives for its run (both are the
// one correctly rounded quotient of the same exact numbers).
inline double ValueOf(const Coordinate& c) {
  return c.Counted ? double(TenThousandthsOf(c)) / 1e4 : BitCast<double>(c.Key);
}

// A counted coordinate with its text as the plot spelled it, where that is
// the text a writer makes of the count: the sign and the whole part's
// digits (no zero in front of another), the first byte lowest and zero
// bytes after them, and the 4 decimals' digit bytes, zeros added.
struct SpelledCoordinate {
  Coordinate Value;
  std::uint64_t Whole = 0;
  std::uint32_t Decimals = 0;
  unsigned char WholeLength = 0;  // 1 to 8 bytes
};

// A point of two such coordinates: pass 2's pen, and the ends of a LINE.
struct CoordinatePair {
  Coordinate X;
  Coordinate Y;
};

}  // namespace obxtodxf

#endif  // OBXTODXF_STATE_COORDINATE_H_
