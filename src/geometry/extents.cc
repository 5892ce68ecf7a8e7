#include "geometry/extents.h"

#include <cstdint>
#include <cstring>

#include "plotinput/number_reader.h"
#include "plotinput/plot_stream.h"

namespace obxtodxf {

void ResetExtents(RunState& run) {
  run.DrawingExtents = {.MinX = 32000, .MinY = 32000, .MaxX = 0, .MaxY = 0};
  run.PassOnePoint = {};
}

void UpdateExtents(RunState& run) {
  Extents& box = run.DrawingExtents;
  const Point& pen = run.PassOnePoint;
  if (pen.X < box.MinX) box.MinX = pen.X;
  if (pen.X > box.MaxX) box.MaxX = pen.X;
  if (pen.Y < box.MinY) box.MinY = pen.Y;
  if (pen.Y > box.MaxY) box.MaxY = pen.Y;
}

void TrackAbsolute(RunState& run) {
  run.LastTerminator = ' ';
  do {
    double x = ReadScaledNumber(run);
    double y = ReadScaledNumber(run);
    run.PassOnePoint = {x, y};
    UpdateExtents(run);
  } while (run.LastTerminator != ';');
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
  std::int64_t count = 0;
  ByteSource& source = run.PlotFile;
  while (!AtPlotEnd(run)) {
    const void* etx = std::memchr(source.Next, 3, std::size_t(source.End - source.Next));
    const unsigned char* stop = etx ? static_cast<const unsigned char*>(etx) : source.End;
    count += stop - source.Next;
    source.Next = stop;
    if (etx) {
      ++source.Next;  // the ETX is consumed and not counted
      break;
    }
  }
  run.PassOnePoint.X += double(12 * count);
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
