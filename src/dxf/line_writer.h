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

// An uncounted coordinate's text, looked up by its value first.
char* PutUncounted(char* at, const Coordinate& c);

// A LINE coordinate: a counted one from its count, exactly; any other by
// its value. A counted one's text is kept in `kept`.
[[gnu::always_inline]] inline char* PutLineCoordinate(char* at, const Coordinate& c,
                                                      DxfFormText& kept) {
  if (!c.Counted) return PutUncounted(at, c);
  kept = DxfFormOf(TenThousandthsOf(c));
  return StoreDxfForm(at, kept);
}

// A LINE's end coordinate, whose text is kept in `kept`, which holds that of
// the start, `from`, when `known`: lines along an axis keep one coordinate,
// and its text is not made again.
[[gnu::always_inline]] inline char* PutLineEnd(char* at, const Coordinate& c,
                                               const Coordinate& from, bool known,
                                               DxfFormText& kept) {
  if (known && c.Key == from.Key && c.Counted) return StoreDxfForm(at, kept);
  return PutLineCoordinate(at, c, kept);
}

// Writes the LINE from `from` to `to` on the layer of the current pen and
// counts it; `pen` holds from's texts when it knows them, and then those of
// `to`. The only writer of a LINE.
[[gnu::always_inline]] inline void EmitLine(RunState& run, const CoordinatePair& from,
                                            const CoordinatePair& to, PenTexts& pen) {
  char* at = PutHead(Reserve(run.DxfFile, RecordRoom), LineHeads, run.PenNumber);
  bool known = pen.Known;
  if (known) {
    at = StoreDxfForm(at, pen.X);
    at = PutText(at, "\r\n 20\r\n");
    at = StoreDxfForm(at, pen.Y);
  } else {
    at = PutLineCoordinate(at, from.X, pen.X);
    at = PutText(at, "\r\n 20\r\n");
    at = PutLineCoordinate(at, from.Y, pen.Y);
    known = from.X.Counted && from.Y.Counted;
  }
  at = PutText(at, "\r\n 11\r\n");
  at = PutLineEnd(at, to.X, from.X, known, pen.X);
  at = PutText(at, "\r\n 21\r\n");
  at = PutLineEnd(at, to.Y, from.Y, known, pen.Y);
  Commit(run.DxfFile, PutText(at, "\r\n"));
  pen.Known = to.X.Counted && to.Y.Counted;
  ++run.LineCount;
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
