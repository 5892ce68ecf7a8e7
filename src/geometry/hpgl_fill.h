#ifndef OBXTODXF_GEOMETRY_HPGL_FILL_H_
#define OBXTODXF_GEOMETRY_HPGL_FILL_H_

// The area of a filled shape: its closed outlines as straight edges, the
// rule that says which of the parts they bound are inside, and a sweep from
// bottom to top that hands the inside out as trapezoids (for solid fills)
// or as the pieces of horizontal lines (for hatching). Outlines may cross
// themselves and each other; a second set of edges (a window) may bound
// the area further. The sweep keeps the edges a horizontal line meets in a
// tree, in their order along it, and changes it only where an edge starts,
// ends or crosses another: O((n + k) log n) for n edges that cross k times,
// whatever the shape (a fan of n edges that all span its height as well).

#include <cstdint>
#include <vector>

#include "state/run_state.h"

namespace obxtodxf {

// FP's rules: even-odd (a point is inside when a ray from it crosses the
// outlines an odd number of times) and non-zero winding (when they wind
// round it at all).
enum class FillRule : std::uint8_t { EvenOdd, NonZero };

// A directed edge of an outline; Clip marks an edge of the window, whose
// inside (winding round it) must hold as well.
struct FillEdge {
  Point From, To;
  bool Clip = false;
  std::int8_t Direction = 0;  // the sweep's own: +1 drawn upwards, -1 downwards
};

// Between Bottom and Top, from the left edge to the right one.
struct Trapezoid {
  double Bottom = 0, Top = 0;
  double BottomLeft = 0, BottomRight = 0;
  double TopLeft = 0, TopRight = 0;
};

struct TrapezoidSink {
  bool (*Take)(void* context, const Trapezoid& piece) = nullptr;  // false stops the sweep
  void* Context = nullptr;
};

// The inside as trapezoids, each as tall as two neighbouring edges bound it
// together: a shape of n edges that nothing crosses gives at most about n.
// Horizontal and non-finite edges bound nothing and are dropped. The sweep
// works in `edges` itself (a full polygon buffer's edges are megabytes) and
// leaves them in an order of its own, each from its lower end up.
void FillTrapezoids(std::vector<FillEdge>& edges, FillRule rule, TrapezoidSink out);

// A horizontal piece of a hatching line, at Y from Left to Right.
struct HatchPiece {
  double Y = 0, Left = 0, Right = 0;
};
struct HatchSink {
  bool (*Take)(void* context, const HatchPiece& piece) = nullptr;  // false stops the sweep
  void* Context = nullptr;
};

// The inside's pieces of the horizontal lines at Y = k * spacing (k any
// whole number), from left to right and from the bottom up. A line exactly
// at the lowest end of an edge meets it, one at its highest end does not,
// so that a line along a shape's lower edge is drawn and along its upper
// edge is not.
// `edges` as FillTrapezoids leaves them.
void HatchLines(std::vector<FillEdge>& edges, FillRule rule, double spacing, HatchSink out);

}  // namespace obxtodxf

#endif  // OBXTODXF_GEOMETRY_HPGL_FILL_H_
