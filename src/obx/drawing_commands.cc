#include "obx/drawing_commands.h"

#include "dxf/entity_writer.h"
#include "obx/pen_moves.h"
#include "plotinput/mnemonic_reader.h"
#include "plotinput/number_reader.h"
#include "plotinput/plain_pairs.h"

namespace obxtodxf {

void PlotAbsolute(RunState& run) {
  run.LastTerminator = ' ';
  PenTexts pen;
  do {
    // While the quick pairs only move the pen's texts, the current point
    // stays behind at the last pair's start, and moves there once they end:
    // no count is made for the pairs between.
    QuickPair pair;
    const unsigned char* behind = nullptr;
    for (;;) {
      ByteSource& plot = run.PlotFile;
      if (run.PenDown && pen.Known && std::size_t(plot.End - plot.Next) >= QuickPairRoom) {
        // The usual pair of a line drawn on: its texts straight from the bytes.
        DigitsPair digits;
        if (FindDigitsPairAt(plot.Next, digits)) {
          SpelledCoordinate x, y;
          SpellDigitsPair(plot.Next, digits, x, y);
          ContinueLine(run, x, y, pen);
          const unsigned char* terminator = plot.Next + digits.EndY;
          behind = plot.Next;
          run.LastTerminator = *terminator == '\r' ? ';' : *terminator;
          ConsumeTo(plot, terminator + 1);
          if (run.LastTerminator == ';') break;
          continue;
        }
      }
      if (!FindQuickPair(plot, pair)) break;
      if (!run.PenDown) {
        pen.Known = false;
        behind = run.PlotFile.Next;
      } else if (pen.Known) {
        ContinueLine(run, SpellQuickRunText(pair.X), SpellQuickRunText(pair.Y), pen);
        behind = run.PlotFile.Next;
      } else {
        // The pen up or known stays so for the whole command: nothing is behind.
        MovePenTo(run, SpellQuickRun(pair.X), SpellQuickRun(pair.Y), pen);
      }
      ConsumeQuickPair(run, pair);
      if (run.LastTerminator == ';') break;
    }
    if (behind != nullptr) {
      FindQuickPairAt(behind, pair);  // as it was found there
      Coordinate x = QuickRunCoordinate(pair.X);
      Coordinate y = QuickRunCoordinate(pair.Y);
      run.CurrentPoint.X.Key = x.Key;
      run.CurrentPoint.X.Counted = true;
      run.CurrentPoint.Y.Key = y.Key;
      run.CurrentPoint.Y.Counted = true;
    }
    if (run.LastTerminator == ';') break;
    MovePenTo(run, ReadCoordinatePair(run), pen);
  } while (run.LastTerminator != ';');
}

void PlotRelative(RunState& run) {
  PenTexts pen;
  ForEachRelativeMove(run, [&](const CoordinatePair& to) { MovePenTo(run, to, pen); });
}

void PlotArc(RunState& run) {
  ArcSolution arc = ReadArc(run);
  if (run.PenDown) EmitArc(run, arc.CentreX, arc.CentreY, arc.Radius, arc.StartAngle, arc.EndAngle);
  MoveToArcEnd(run, arc);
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
