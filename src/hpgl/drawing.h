#ifndef OBXTODXF_HPGL_DRAWING_H_
#define OBXTODXF_HPGL_DRAWING_H_

// The drawing side of the HP-GL mode: what the commands draw, in plotter
// units on the paper, becomes entities in drawing units, handed to an
// output. Pass 1 draws into an output that measures the pages and learns
// the pens and the line types; pass 2 draws the same into the format. A
// pen-down run is one polyline, an arc or a circle that stays round is an
// arc or a circle, a label's line is a text; lines are clipped to the
// window.

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "dxf/hpgl_dxf.h"
#include "geometry/extents.h"
#include "geometry/hpgl_fill.h"
#include "geometry/hpgl_geometry.h"
#include "io/text_sink.h"
#include "state/drawing_output.h"
#include "state/run_state.h"

namespace obxtodxf {

// Pens 1 to MostPens keep layers of their own; a larger number is folded
// into that range, so that the tables stay bounded whatever a file selects.
inline constexpr int MostPens = 1024;
// Line types beyond this many different patterns are drawn solid.
inline constexpr int MostLineTypes = 256;
// The pen put away (SP with no pen, or HP-GL's SP0): nothing is drawn.
inline constexpr int NoPen = -1;

struct PenSetting {
  int Colour = 7;       // ACI
  double Width = -1;    // in drawing units; negative when PW never set it
  bool Used = false;    // the pen drew something
  int FirstColour = 7;  // its colour when it first drew: its layer's
  double Rgb[3] = {0, 0, 0};  // its colour as PC gave it, 0 to 1: for shading
  bool RgbGiven = false;      // PC gave Rgb, rather than the palette
  std::uint32_t FirstRgb = 0;  // its colour on paper when it first drew, 0xRRGGBB
};

// A line type's pattern: up to 20 elements in percent of its length,
// dashes at the even places (0 a dot), gaps at the odd ones; UserDefined
// when UL gave it.
inline constexpr int MostPatternElements = 20;
struct PatternElements {
  std::array<double, MostPatternElements> Percent{};
  int Count = 0;
  bool UserDefined = false;
  bool operator==(const PatternElements&) const = default;
};
// The fixed pattern of a line type 0 to 8 as IN gives it.
PatternElements DefaultPattern(int type);

// The dash pattern in effect: an HP-GL line type, its pattern length in
// drawing units and its elements; Solid when none.
struct DashPattern {
  bool Solid = true;
  int Type = 0;         // -8 to 8
  double Length = 0;
  PatternElements Elements;
  bool operator==(const DashPattern&) const = default;
};
// An adaptive line (a negative type) holds at most this many patterns; a
// longer one is drawn with longer patterns.
inline constexpr std::int64_t MostAdaptivePatterns = 1024;

struct HpglCounts {
  std::int64_t Lines = 0;      // straight segments
  std::int64_t Polylines = 0;  // POLYLINE entities
  std::int64_t Vertices = 0;   // their VERTEX records
  std::int64_t Arcs = 0;
  std::int64_t Circles = 0;
  std::int64_t Texts = 0;
  std::int64_t Points = 0;     // dots: POINT entities
  std::int64_t Solids = 0;     // SOLID entities of fills
  std::int64_t HatchLines = 0; // LINE entities of hatching
};

// What a drawing writes, as the limit on its size counts it: every
// POLYLINE vertex, and each ARC, CIRCLE, TEXT, POINT, SOLID and LINE as
// one; at most INT64_MAX.
inline std::int64_t VerticesWritten(const HpglCounts& counts) {
  // Pass 1 asks after every command. Counts below 2^60 each, as a drawing's
  // are long before any limit stops it, add up without overflow.
  const std::int64_t any = counts.Vertices | counts.Arcs | counts.Circles | counts.Texts |
                           counts.Points | counts.Solids | counts.HatchLines;
  if (any < (std::int64_t(1) << 60)) {
    return counts.Vertices + counts.Arcs + counts.Circles + counts.Texts + counts.Points +
           counts.Solids + counts.HatchLines;
  }
  constexpr std::int64_t Most = std::numeric_limits<std::int64_t>::max();
  std::int64_t sum = 0;
  for (std::int64_t count : {counts.Vertices, counts.Arcs, counts.Circles, counts.Texts,
                             counts.Points, counts.Solids, counts.HatchLines}) {
    sum = count > Most - sum ? Most : sum + count;
  }
  return sum;
}

struct HpglDrawing {
  DrawingOutput* Output = nullptr;
  // The output's MeasuredBox: where set, a polyline's vertices widen it, and
  // the output is handed no polyline.
  Extents* Measured = nullptr;
  double UnitScale = 0.025;    // drawing units per plotter unit
  double Tolerance = 0.01;     // in drawing units: 0.01 mm
  // Paper to drawing: plotter units times UnitScale, on every page alike.
  Affine PaperToDrawing;
  // Pages: each page with anything drawn on it is laid right of the one
  // before, PageStep apart (pass 2 knows it from pass 1). Both passes draw
  // and clip each page in its own place, with the same numbers, so that
  // pass 1's boxes hold every point pass 2 hands on; pass 2 hands them on
  // PageOffset further right (OnSheet).
  std::int64_t Page = 0;       // index of the page being drawn
  bool PageDrawn = false;      // anything drawn on it yet: StartPage was called
  double PageStep = 0;
  double PageOffset = 0;  // Page times PageStep
  // The window in drawing units; Clipping off when none.
  bool Clipping = false;
  // An adaptive type's straight lines are drawn dash by dash, each line
  // fitted with whole patterns and a last dash (next to Clipping, as the
  // quick stroke tests both).
  bool Adaptive = false;
  Extents Window{};
  // Style.
  int Pen = 1;  // 0 to MostPens, or NoPen: nothing is drawn
  DashPattern Dash;
  int DashIndex = -1;  // Dash's place in Patterns; -1 solid, -2 not looked up yet
  std::array<PenSetting, MostPens + 1> Pens{};
  std::vector<DashPattern> Patterns;       // every pattern used, in order of first use (pass 1)
  std::vector<LineTypeEntry> LineTypes;     // the names and elements of Patterns
  // Patterns holds at most this many: MostLineTypes while the drawing
  // learns them, and as many as it learnt when it draws again with them
  // (the tables are written), so that the output's line types stay put.
  std::size_t MostPatterns = MostLineTypes;
  // The run being drawn: whether its polyline has been started (a run starts
  // with its first stroke, both ends at once), and its last point in drawing
  // units.
  bool RunStarted = false;
  Point RunLast{};
  // Where the pen went down (drawing units) and has drawn nothing yet: a
  // dot, unless a stroke leaves the point before the pen goes up again.
  bool DotPending = false;
  Point DotAt{};
  HpglCounts Counts;
  // The run stops after the command, and a fill in the middle of its pieces,
  // once the drawing would write more than this (VerticesWritten): the
  // run's limit in pass 1, where the drawing will be refused and going on
  // would only take time, and pass 1's count in pass 2, so that a fill of
  // millions of pieces costs no more than the limit's worth.
  std::int64_t StopAt = INT64_MAX;
};

// A new drawing into `output`, which learns the line types and the pages.
void StartDrawing(HpglDrawing& drawing, DrawingOutput& output, double unitScale);
// The same plot drawn again into `output`, with the line types and the page
// step that the first drawing learnt, adding none.
void DrawAgain(HpglDrawing& drawing, DrawingOutput& output);

// The paper's point in drawing units on the current page.
Point ToDrawing(const HpglDrawing& drawing, Point paper);
// Where a point of the current page lies on the sheet, as the DXF has it.
inline Point OnSheet(const HpglDrawing& drawing, Point p) {
  return drawing.PageOffset == 0 ? p : Point{p.X + drawing.PageOffset, p.Y};
}

// A straight stroke from `from` to `to` (drawing units) with the pen down:
// it joins the run that ends at `from`, or starts one.
void StrokeToInGeneral(HpglDrawing& drawing, Point from, Point to);
// Inline for the stroke of nearly every coordinate pair: on from the end of
// the run being drawn, with no window to clip to.
inline void StrokeTo(HpglDrawing& drawing, Point from, Point to) {
  if (drawing.RunStarted && !drawing.Clipping && !drawing.Adaptive && from.X == drawing.RunLast.X &&
      from.Y == drawing.RunLast.Y && std::isfinite(to.X) && std::isfinite(to.Y) &&
      !(to.X == from.X && to.Y == from.Y)) {
    ++drawing.Counts.Lines;
    ++drawing.Counts.Vertices;
    if (drawing.Measured) {
      WidenBox(*drawing.Measured, OnSheet(drawing, to));
    } else {
      drawing.Output->PutVertex(OnSheet(drawing, to), 0);
    }
    drawing.RunLast = to;
    return;
  }
  StrokeToInGeneral(drawing, from, to);
}
// A stroke of a flattened curve: in an adaptive type it keeps the fixed
// pattern of its line type, as the curve is one line.
void StrokeAlongCurve(HpglDrawing& drawing, Point from, Point to);
// Ends the run: the pen went up, or something else is drawn next.
void EndRun(HpglDrawing& drawing);

// The pen goes down at `at` (drawing units): where nothing is drawn from
// there before it goes up, it leaves a dot. A run that already ends there
// has inked the point.
void LowerPen(HpglDrawing& drawing, Point at);
// A dot of the pen at `at` (drawing units): a POINT, unless the window
// leaves it out.
void DrawDot(HpglDrawing& drawing, Point at);
// The pen goes up (or is put away, or the page ends): the dot of a pen that
// went down and drew nothing is drawn.
inline void RaisePen(HpglDrawing& drawing) {
  if (!drawing.DotPending) return;
  drawing.DotPending = false;
  DrawDot(drawing, drawing.DotAt);
}
// What a shape drawn from the pen's point puts there covers the dot.
inline void CoverDot(HpglDrawing& drawing) { drawing.DotPending = false; }

// Hands `box` to an output that takes boxes, where the page has a drawing
// already (the callers ask TakesBoxes, as they take a shortcut for it).
void WidenPageBy(HpglDrawing& drawing, const Extents& box);

// An arc of a circle in drawing units (counter-clockwise when positive).
void DrawArc(HpglDrawing& drawing, Point centre, double radius, double startDegrees,
             double sweepDegrees);
void DrawCircle(HpglDrawing& drawing, Point centre, double radius);

// A closed outline in drawing units, each vertex with the bulge of its edge
// to the next: a polygon, a rectangle or a wedge.
struct OutlineVertex {
  Point At;
  double Bulge = 0;
};
void DrawOutline(HpglDrawing& drawing, const OutlineVertex* vertices, std::size_t count);

// How a shape is filled: solid (SOLID entities, of the layer's colour or of
// a colour of their own for shading), hatched (LINE entities Spacing apart,
// at AngleDegrees on the drawing, one of them through Anchor; cross-hatched
// adds the lines at right angles), or with a pattern of cells (each cell
// CellSize across, the pattern's lower left corner at Anchor, the rows
// along the drawing's x axis; the cells with ink are solid).
enum class FillKind : std::uint8_t { Solid, Hatched, CrossHatched, Cells };
struct FillPattern {
  int Width = 0, Height = 0;
  std::vector<std::uint8_t> Ink;  // Width * Height, the top row first; 0 none
};
struct FillStyle {
  FillKind Kind = FillKind::Solid;
  FillRule Rule = FillRule::EvenOdd;
  int Colour = 0;  // a SOLID's own ACI colour; 0: its layer's
  double Spacing = 0;
  double AngleDegrees = 0;
  Point Anchor{};
  const FillPattern* Pattern = nullptr;
  double CellSize = 0;
  bool RowsAlongY = false;  // the frame is turned by 90 or 270 degrees
};
// Fills the shape whose closed outlines are `edges` (drawing units), inside
// the window when there is one; `edges` is used up.
void DrawFill(HpglDrawing& drawing, std::vector<FillEdge>& edges, const FillStyle& style);

// A label's line of text: its bytes, its place and size in drawing units.
void DrawText(HpglDrawing& drawing, const TextEntity& text, Point cellCorners[4]);

// Lines and curves are clipped to the window (plotter units on the paper)
// from now on, or no longer.
void SetWindow(HpglDrawing& drawing, const Extents& paperWindow);
void ClearWindow(HpglDrawing& drawing);

// The style changes: each ends the run; a change of the pen lifts the one
// put away, with its dot.
void SelectDrawingPen(HpglDrawing& drawing, int pen);
void SetDashPattern(HpglDrawing& drawing, const DashPattern& dash);
// PW: a pen's width in drawing units (negative: none written); PC: its colour.
void SetPenWidth(HpglDrawing& drawing, int pen, double width);
void SetPenColour(HpglDrawing& drawing, int pen, int colour);
// PC with a colour of its own: the nearest ACI colour, and the colour itself
// for shading.
void SetPenRgb(HpglDrawing& drawing, int pen, const double (&rgb)[3]);
// The ACI colour a pen has until PC changes it.
int DefaultPenColour(int pen);
// A pen's colour on white paper until PC changes it, 0xRRGGBB: HP-GL/2's
// palette for pens 0 to 7, the ACI colour of its number above, ACI 7 black.
std::uint32_t DefaultPenRgb(int pen);

// A new page: PG, or a PCL page eject; nothing when the page is empty.
void AdvancePage(HpglDrawing& drawing);

// After the last command: the run ends, with the pen's dot.
void FinishDrawing(HpglDrawing& drawing);
// The pages drawn on.
std::int64_t PageCount(const HpglDrawing& drawing);

// The pen number as the layers know it: 1 to MostPens.
int FoldedPen(double pen);

}  // namespace obxtodxf

#endif  // OBXTODXF_HPGL_DRAWING_H_
