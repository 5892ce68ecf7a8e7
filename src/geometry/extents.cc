#include "geometry/extents.h"

#include <cstdint>

#include "plotinput/number_reader.h"
#include "plotinput/plot_stream.h"

namespace obxtodxf {

void ResetExtents(RunState& run) {
  run.DrawingExtents = {.MinX = 32000, .MinY = 32000, .MaxX = 0, .MaxY = 0};
  run.PassOnePoint = {};
}

void UpdateExtents(RunState& run) { WidenBox(run.DrawingExtents, run.PassOnePoint); }

void TrackAbsolute(RunState& run) {
  // Pairs of plain runs are read straight from the plot buffer, the box and
  // the pen kept in locals until the command ends.
  Extents box = run.DrawingExtents;
  Point pen = run.PassOnePoint;
  do {
    PlainRun x, y;
    if (ScanPlainPair(run.PlotFile, x, y)) {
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

void FinishExtents(RunState& run) {
  Extents& box = run.DrawingExtents;
  box.MaxX /= 2;
  box.MaxY /= 2;
  box.MinX /= 2;
  box.MinY /= 2;
  run.LimitMargin = {.MarginX = (box.MaxX - box.MinX) * 0.1,
                     .MarginY = (box.MaxY - box.MinY) * 0.1};
}

}  // namespace obxtodxf
