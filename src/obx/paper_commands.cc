#include "obx/paper_commands.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "obx/pen_moves.h"
#include "plotinput/number_reader.h"
#include "plotinput/plot_stream.h"
#include "state/aci_colour.h"

namespace obxtodxf {
namespace {

// The layer of the pen: PEN1 to PEN9, or "0" (as pen 0) for any other.
EntityStyle StyleOf(const RunState& run) {
  EntityStyle style;
  style.Pen = run.PenNumber >= 1 && run.PenNumber <= 9 ? run.PenNumber : 0;
  return style;
}

Point PointOf(const CoordinatePair& at) { return {ValueOf(at.X), ValueOf(at.Y)}; }

void MoveTo(RunState& run, const CoordinatePair& to) {
  if (run.PenDown) {
    run.Output->PutLine(StyleOf(run), PointOf(run.CurrentPoint), PointOf(to));
    ++run.LineCount;
  }
  run.CurrentPoint = to;
}

}  // namespace

void DrawAbsolute(RunState& run) {
  run.LastTerminator = ' ';
  do MoveTo(run, ReadCoordinatePair(run));
  while (run.LastTerminator != ';');
}

void DrawRelative(RunState& run) {
  ForEachRelativeMove(run, [&](const CoordinatePair& to) { MoveTo(run, to); });
}

void DrawArc(RunState& run) {
  ArcSolution arc = ReadArc(run);
  if (run.PenDown) {
    run.Output->PutArc(StyleOf(run), {arc.CentreX, arc.CentreY}, arc.Radius, arc.StartAngle,
                       arc.EndAngle);
    ++run.ArcCount;
  }
  MoveToArcEnd(run, arc);
}

void DrawLabel(RunState& run) {
  // As the DXF's TEXT has it: the bytes between SO and SI, carriage
  // returns, line feeds and NUL bytes as spaces, up to the ETX.
  std::string bytes;
  bool shifted = false;
  while (!AtPlotEnd(run)) {
    unsigned char b = ReadPlotByte(run);
    if (b == 3) break;
    if (b == 14 || b == 15) {
      shifted = b == 14;
      continue;
    }
    if (bytes.size() >= MostPaperLabelBytes) continue;
    bytes += shifted || b == 0 || b == '\n' || b == '\r' ? ' ' : char(b);
  }
  TextEntity text;
  text.Bytes = bytes;
  text.At = PointOf(run.CurrentPoint);
  text.AlignAt = text.At;
  text.Height = 6;
  run.Output->PutText(StyleOf(run), text);
  ++run.TextCount;
}

void FillPaperLayers(PenLayer (&layers)[PaperLayerCount]) {
  for (int pen = 0; pen < PaperLayerCount; ++pen) {
    const int colour = pen == 0 ? 7 : pen;
    layers[pen] = {pen, colour, AciColourOnPaper(colour)};
  }
}

DrawingHead PaperHeadOf(const RunState& run) {
  // The DXF's limits, but at least a label's height and a pen's width
  // around the extents, which leave out the labels' height.
  constexpr double Least = 6 + 1;
  const Extents& e = run.DrawingExtents;
  const double mx = std::max(std::fabs(run.LimitMargin.MarginX), Least);
  const double my = std::max(std::fabs(run.LimitMargin.MarginY), Least);
  Extents page{std::min(e.MinX, e.MaxX) - mx, std::min(e.MinY, e.MaxY) - my,
               std::max(e.MinX, e.MaxX) + mx, std::max(e.MinY, e.MaxY) + my};
  DrawingHead head;
  head.DrawingExtents = page;
  head.Limits = page;
  head.PageBox = page;
  head.UnitsPerMillimetre = 1;
  head.DefaultPenWidth = 0.35;
  head.PageStep = 0;
  head.PageCount = 1;
  return head;
}

}  // namespace obxtodxf
