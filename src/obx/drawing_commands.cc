#include "obx/drawing_commands.h"

#include "dxf/entity_writer.h"
#include "geometry/arc_geometry.h"
#include "plotinput/mnemonic_reader.h"
#include "plotinput/number_reader.h"
#include "plotinput/plain_pairs.h"

namespace obxtodxf {

void PlotAbsolute(RunState& run) {
  run.LastTerminator = ' ';
  PenTexts pen;
  do {
    QuickPair pair;
    if (FindQuickPair(run.PlotFile, pair)) {
      ConsumeQuickPair(run, pair);
      MovePenTo(run, SpellQuickRun(pair.X), SpellQuickRun(pair.Y), pen);
    } else {
      MovePenTo(run, ReadCoordinatePair(run), pen);
    }
  } while (run.LastTerminator != ';');
}

void PlotRelative(RunState& run) {
  run.LastTerminator = ' ';
  PenTexts pen;
  do {
    double x = ReadNumber(run);
    double y = ReadNumber(run);
    const CoordinatePair& at = run.CurrentPoint;
    MovePenTo(run, {Uncounted(ValueOf(at.X) + x), Uncounted(ValueOf(at.Y) + y)}, pen);
  } while (run.LastTerminator != ';');
}

void PlotArc(RunState& run) {
  double dx = ReadNumber(run);
  double dy = ReadNumber(run);
  double sweep = ReadNumber(run);
  const CoordinatePair& pen = run.CurrentPoint;
  ArcSolution arc = SolveArc(ValueOf(pen.X), ValueOf(pen.Y), dx, dy, sweep);
  if (run.PenDown) EmitArc(run, arc.CentreX, arc.CentreY, arc.Radius, arc.StartAngle, arc.EndAngle);
  run.CurrentPoint = {Uncounted(arc.EndX), Uncounted(arc.EndY)};
}

void RaisePen(RunState& run) {
  run.PenDown = false;
  SkipCommand(run);
}

void LowerPen(RunState& run) {
  run.PenDown = true;
  SkipCommand(run);
}

void SelectPen(RunState& run) { run.PenNumber = PenNumberOf(ReadNumber(run)); }

}  // namespace obxtodxf
