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

// A point of two such coordinates: pass 2's pen, and the ends of a LINE.
struct CoordinatePair {
  Coordinate X;
  Coordinate Y;
};

}  // namespace obxtodxf

#endif  // OBXTODXF_STATE_COORDINATE_H_
