#ifndef OBXTODXF_OBX_PEN_MOVES_H_
#define OBXTODXF_OBX_PEN_MOVES_H_

// How pass 2's PR and AR read their parameters, for each of the pass's
// tables (the DXF's, the formats of paper, and the scan that only follows the
// pen): inline, so that each keeps the code it had.

#include "geometry/arc_geometry.h"
#include "plotinput/number_reader.h"
#include "state/run_state.h"

namespace obxtodxf {

// PR: `move(to)` for each pair, `to` the pen's point plus the pair, until the
// terminator of a pair's second number is ';'. `move` moves the pen there.
template <typename Move>
[[gnu::always_inline]] inline void ForEachRelativeMove(RunState& run, Move move) {
  run.LastTerminator = ' ';
  do {
    double x = ReadNumber(run);
    double y = ReadNumber(run);
    const CoordinatePair& at = run.CurrentPoint;
    move(CoordinatePair{Uncounted(ValueOf(at.X) + x), Uncounted(ValueOf(at.Y) + y)});
  } while (run.LastTerminator != ';');
}

// AR: the arc from the pen by its three parameters. A fourth is left to the
// mnemonic reader.
inline ArcSolution ReadArc(RunState& run) {
  double dx = ReadNumber(run);
  double dy = ReadNumber(run);
  double sweep = ReadNumber(run);
  const CoordinatePair& pen = run.CurrentPoint;
  return SolveArc(ValueOf(pen.X), ValueOf(pen.Y), dx, dy, sweep);
}

// The pen at the arc's end, drawn or not.
inline void MoveToArcEnd(RunState& run, const ArcSolution& arc) {
  run.CurrentPoint = {Uncounted(arc.EndX), Uncounted(arc.EndY)};
}

}  // namespace obxtodxf

#endif  // OBXTODXF_OBX_PEN_MOVES_H_
