#include "obx/pass_one_commands.h"

#include <cstdint>

#include "geometry/arc_geometry.h"
#include "geometry/extents.h"
#include "plotinput/number_reader.h"
#include "plotinput/plain_pairs.h"
#include "plotinput/plot_stream.h"

namespace obxtodxf {
namespace {

void IncludePoint(RunState& run, double x, double y) {
  run.PassOnePoint = {x, y};
  UpdateExtents(run);
}

}  // namespace

void TrackArc(RunState& run) {
  double dx = ReadScaledNumber(run);
  double dy = ReadScaledNumber(run);
  double sweep = ReadNumber(run);
  ArcSolution arc = SolveArc(run.PassOnePoint.X, run.PassOnePoint.Y, dx, dy, sweep);
  double s = arc.StartAngle;
  double e = arc.EndAngle;
  if (s < 90 && 90 < e) IncludePoint(run, arc.CentreX, arc.CentreY + arc.Radius);
  if (s < 180 && 180 < e) IncludePoint(run, arc.CentreX - arc.Radius, arc.CentreY);
  if (s < 270 && 270 < e) IncludePoint(run, arc.CentreX, arc.CentreY - arc.Radius);
  if ((s < 0 && 0 < e) || (s < 360 && 360 < e)) {
    IncludePoint(run, arc.CentreX + arc.Radius, arc.CentreY);
  }
  IncludePoint(run, arc.EndX, arc.EndY);
}

void TrackAbsolute(RunState& run) {
  // Pairs are read straight from the plot buffer, the box and the pen kept
  // in locals until the command ends, and the position too while the pairs
  // are quick; any other pair is read by the number reader.
  Extents box = run.DrawingExtents;
  Point pen = run.PassOnePoint;
  ByteSource& plot = run.PlotFile;
  do {
    const unsigned char* next = plot.Next;
    bool ended = false;
    QuickPair pair;
    while (!ended && std::size_t(plot.End - next) >= QuickPairRoom) {
      std::uint32_t x, y;
      const unsigned char* terminator;
      if (ReadDigitsPairAt(next, x, y, terminator)) {
        pen = {double(2 * x), double(2 * y)};
      } else if (FindQuickPairAt<false>(next, pair)) {
        pen = {QuickRunDoubled(pair.X), QuickRunDoubled(pair.Y)};
        terminator = pair.Terminator;
      } else {
        break;
      }
      WidenBox(box, pen);
      next = terminator + 1;
      ended = *terminator == ';' || *terminator == '\r';
    }
    if (next != plot.Next) {
      run.LastTerminator = ended ? ';' : next[-1];
      ConsumeTo(plot, next);
      if (ended) break;
    }
    PlainRun x, y;
    if (ScanPlainPair(plot, x, y)) {
      ConsumePlainRun(run, y);  // and x before it
      pen = {PlainRunDoubled(x), PlainRunDoubled(y)};
    } else {
      pen.X = ReadScaledNumber(run);
      pen.Y = ReadScaledNumber(run);
    }
    WidenBox(box, pen);
  } while (run.LastTerminator != ';');
  run.DrawingExtents = box;
  run.PassOnePoint = pen;
}

void TrackRelative(RunState& run) {
  run.LastTerminator = ' ';
  do {
    double x = ReadScaledNumber(run);
    double y = ReadScaledNumber(run);
    run.PassOnePoint.X += x;
    run.PassOnePoint.Y += y;
    UpdateExtents(run);
  } while (run.LastTerminator != ';');
}

void TrackLabel(RunState& run) {
  // The ETX is consumed and not counted.
  std::uint64_t count = SkipPast(run.PlotFile, 3);
  run.PassOnePoint.X += double(12 * std::int64_t(count));
  UpdateExtents(run);
}

}  // namespace obxtodxf
