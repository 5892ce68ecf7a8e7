#ifndef OBXTODXF_DXF_LINE_WRITER_H_
#define OBXTODXF_DXF_LINE_WRITER_H_

// The LINE record, the one entity of which a drawing has most. Its writer
// is inline, so that the loop of a PA command keeps its pen's texts at hand.

#include <cstdint>
#include <cstring>

#include "dxf/dxf_form.h"
#include "dxf/record_parts.h"
#include "state/run_state.h"

namespace obxtodxf {

// What a series of LINEs knows of its pen: the texts of the last LINE's
// end, where the next one starts, when both were counted.
struct PenTexts {
  bool Known = false;
  DxfFormText X;
  DxfFormText Y;
};

// The LINE from `from` to `to` when a coordinate of it is not counted: each
// counted one from its count, any other by its value, looked up first.
void EmitLineInGeneral(RunState& run, const CoordinatePair& from, const CoordinatePair& to);

// The record of a LINE on the layer of the current pen, counted; each
// coordinate's text put by its own `put(at)`, which returns its end.
template <typename PutStartX, typename PutStartY, typename PutEndX, typename PutEndY>
[[gnu::always_inline]] inline void PutLineRecord(RunState& run, PutStartX startX, PutStartY startY,
                                                 PutEndX endX, PutEndY endY) {
  char* at = PutHead(Reserve(run.DxfFile, RecordRoom), LineHeads, run.PenNumber);
  at = startX(at);
  at = PutText(at, "\r\n 20\r\n");
  at = startY(at);
  at = PutText(at, "\r\n 11\r\n");
  at = endX(at);
  at = PutText(at, "\r\n 21\r\n");
  at = endY(at);
  Commit(run.DxfFile, PutText(at, "\r\n"));
  ++run.LineCount;
}

// Writes the LINE from `from` to `to` on the layer of the current pen and
// counts it: the one way a LINE is written. `pen` holds from's texts when it
// knows them, and then those of `to`. All four texts are made before the
// record is stored, so that nothing waits for a store.
[[gnu::always_inline]] inline void EmitLine(RunState& run, const CoordinatePair& from,
                                            const CoordinatePair& to, PenTexts& pen) {
  bool counted = to.X.Counted && to.Y.Counted;
  if (!counted || !(pen.Known || (from.X.Counted && from.Y.Counted))) {
    EmitLineInGeneral(run, from, to);
    pen.Known = false;
    return;
  }
  DxfFormText startX = pen.Known ? pen.X : DxfFormOf(TenThousandthsOf(from.X));
  DxfFormText startY = pen.Known ? pen.Y : DxfFormOf(TenThousandthsOf(from.Y));
  // Lines along an axis keep one coordinate: its text is not made again.
  DxfFormText endX = to.X.Key == from.X.Key ? startX : DxfFormOf(TenThousandthsOf(to.X));
  DxfFormText endY = to.Y.Key == from.Y.Key ? startY : DxfFormOf(TenThousandthsOf(to.Y));
  auto store = [](const DxfFormText& text) {
    return [&text](char* at) { return StoreDxfForm(at, text); };
  };
  PutLineRecord(run, store(startX), store(startY), store(endX), store(endY));
  pen = {true, endX, endY};
}

// MovePenTo for a point of spelled coordinates: the end's texts are made
// from their spelling, and only when a LINE is drawn.
[[gnu::always_inline]] inline void MovePenTo(RunState& run, const SpelledCoordinate& x,
                                             const SpelledCoordinate& y, PenTexts& pen) {
  CoordinatePair& from = run.CurrentPoint;
  if (!run.PenDown) {
    pen.Known = false;
  } else if (pen.Known || (from.X.Counted && from.Y.Counted)) {
    DxfFormText startX = pen.Known ? pen.X : DxfFormOf(TenThousandthsOf(from.X));
    DxfFormText startY = pen.Known ? pen.Y : DxfFormOf(TenThousandthsOf(from.Y));
    DxfFormText endX = DxfFormOf(x);
    DxfFormText endY = DxfFormOf(y);
    auto store = [](const DxfFormText& text) {
      return [&text](char* at) { return StoreDxfForm(at, text); };
    };
    PutLineRecord(run, store(startX), store(startY), store(endX), store(endY));
    pen = {true, endX, endY};
  } else {
    EmitLineInGeneral(run, from, {x.Value, y.Value});
  }
  from.X.Key = x.Value.Key;
  from.X.Counted = true;
  from.Y.Key = y.Value.Key;
  from.Y.Counted = true;
}

// The LINE from the pen's texts, which it knows, to a point of spelled
// texts (their Values are not read). The current point is the caller's to
// move: a PA command's quick pairs move it once, after the last of them.
[[gnu::always_inline]] inline void ContinueLine(RunState& run, const SpelledCoordinate& x,
                                                const SpelledCoordinate& y, PenTexts& pen) {
  DxfFormText endX = DxfFormOf(x);
  DxfFormText endY = DxfFormOf(y);
  auto store = [](const DxfFormText& text) {
    return [&text](char* at) { return StoreDxfForm(at, text); };
  };
  PutLineRecord(run, store(pen.X), store(pen.Y), store(endX), store(endY));
  pen.X = endX;
  pen.Y = endY;
}

// The pen moves to `to`, drawing a LINE there while it is down. `pen` keeps
// what the moves of one command know of the pen's texts.
[[gnu::always_inline]] inline void MovePenTo(RunState& run, const CoordinatePair& to,
                                             PenTexts& pen) {
  if (run.PenDown) {
    EmitLine(run, run.CurrentPoint, to, pen);
  } else {
    pen.Known = false;
  }
  // Field by field: a copy of the whole pair in wide words would wait for
  // the narrower stores that made it.
  run.CurrentPoint.X.Key = to.X.Key;
  run.CurrentPoint.X.Counted = to.X.Counted;
  run.CurrentPoint.Y.Key = to.Y.Key;
  run.CurrentPoint.Y.Counted = to.Y.Counted;
}

}  // namespace obxtodxf

#endif  // OBXTODXF_DXF_LINE_WRITER_H_
