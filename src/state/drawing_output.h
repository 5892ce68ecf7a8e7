#ifndef OBXTODXF_STATE_DRAWING_OUTPUT_H_
#define OBXTODXF_STATE_DRAWING_OUTPUT_H_

// What a drawing hands to its output: the seam between a mode, which knows
// the plotter's commands, and a format (DXF, SVG, PDF), which knows nothing
// of them, as an interpreter hands its operators to an output device. Every
// place is in drawing units on the sheet (millimetres of the paper, or
// plotter units where the DXF is asked for in them); pages lie side by side
// on the sheet, PageStep apart. The mode calls Begin once, then the
// entities in drawing order (each drawn page announced by StartPage before
// its first entity), then End. A pass that only measures hands the same
// calls to an output that measures, which may take boxes in place of some
// entities (TakesBoxes).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "state/run_state.h"

namespace obxtodxf {

struct PenLayer {
  int Pen = 1;                 // the layer is "PEN<n>"
  int Colour = 7;              // its ACI colour, 1 to 255
  std::uint32_t Rgb = 0;       // its colour on white paper, 0xRRGGBB
};

// A dash pattern: each entry a dash (> 0), a gap (< 0) or a dot (0), in
// drawing units; its name as the entities give it.
struct LineTypeEntry {
  std::string Name;
  std::string Description;
  std::vector<double> Elements;
};

struct DrawingHead {
  Extents DrawingExtents;                    // $EXTMIN, $EXTMAX: the whole sheet
  Extents Limits;                            // $LIMMIN, $LIMMAX
  std::span<const PenLayer> Layers;          // ascending pen numbers
  std::span<const LineTypeEntry> LineTypes;  // after CONTINUOUS, in this order
  // For the formats of paper: drawing units in a millimetre (1, or 40 for
  // plotter units), the width of a pen that sets none, in drawing units,
  // and the pages: each page's box in its own place (the box of every page
  // drawn, as page 0 has it), the step between pages and their number.
  double UnitsPerMillimetre = 1;
  double DefaultPenWidth = 0.35;
  Extents PageBox;
  double PageStep = 0;
  std::int64_t PageCount = 1;
};

// How an entity is drawn: its pen's layer, its line type (empty: the
// layer's CONTINUOUS, nothing written) and, for a polyline, its constant
// width (negative: none written).
struct EntityStyle {
  int Pen = 1;
  std::string_view LineType;
  double Width = -1;
};

// A TEXT: its bytes as the label gave them, in code page 1252 with DXF's
// `\U+XXXX` for a character 1252 lacks (a byte below 32, and 127, is
// written as a space, so that no record is broken), its height (of a
// capital letter), width factor, rotation and alignment: Horizontal 0
// left, 1 centre, 2 right; Vertical 0 baseline, 1 bottom, 2 middle, 3 top.
// Any alignment but (0, 0) places the text by AlignAt (group 11/21) and
// writes At as well. A TEXT takes no line type from its style. An oblique
// angle of 0 and generation flags of 0 are not written.
struct TextEntity {
  std::string_view Bytes;
  Point At;
  Point AlignAt;
  double Height = 1;
  double WidthFactor = 1;
  double RotationDegrees = 0;
  double ObliqueDegrees = 0;  // the characters' slant; written when not 0
  int Generation = 0;         // 2 backward, 4 upside down; written when not 0
  int Horizontal = 0;
  int Vertical = 0;
};

class DrawingOutput {
 public:
  virtual ~DrawingOutput() = default;

  // Everything in front of the first entity, and what follows the last.
  virtual void Begin(const DrawingHead& head) = 0;
  virtual void End() = 0;
  // The page `page` (0 for the first drawn) starts: its entities lie
  // page * PageStep right of its own place.
  virtual void StartPage(std::int64_t page) = 0;

  // A polyline as its vertices come: the head, then each vertex with the
  // bulge of the segment that leaves it (0 for a straight one), then the
  // end.
  virtual void BeginPolyline(const EntityStyle& style, bool closed) = 0;
  virtual void PutVertex(Point at, double bulge) = 0;
  virtual void EndPolyline() = 0;
  // An arc counter-clockwise from startDegrees to endDegrees (either may lie
  // outside 0 to 360, as the .obx mode writes them).
  virtual void PutArc(const EntityStyle& style, Point centre, double radius, double startDegrees,
                      double endDegrees) = 0;
  virtual void PutCircle(const EntityStyle& style, Point centre, double radius) = 0;
  // A filled quadrilateral of a fill: the corners in DXF SOLID's order (the
  // first two along one side, the last two along the opposite side, in the
  // same direction), its colour the layer's (0) or an ACI colour of its own.
  virtual void PutSolid(const EntityStyle& style, const Point (&corners)[4], int colour) = 0;
  // A straight line: a LINE of the .obx mode, or of a hatching.
  virtual void PutLine(const EntityStyle& style, Point from, Point to) = 0;
  // A dot of the pen. It takes no line type or width from its style.
  virtual void PutPoint(const EntityStyle& style, Point at) = 0;
  virtual void PutText(const EntityStyle& style, const TextEntity& text) = 0;

  // An output that only measures takes the box of what a shape draws on
  // the current page (an arc, a text's characters, a closed outline, the
  // rest of a pen-down run) in place of its entities, which it is then not
  // handed; an output that writes is handed every entity, and no box.
  virtual bool TakesBoxes() const { return false; }
  virtual void PutBox(const Extents& /*box*/) {}
  // An output that takes boxes may also hand out the box it widens (that of
  // the page being drawn, at one place for the output's life): the drawing
  // then widens it by a polyline's vertices itself, as PutVertex would, and
  // hands the output no polylines. Null for every other output.
  virtual Extents* MeasuredBox() { return nullptr; }
  // An output whose file failed: the mode stops drawing into it.
  virtual bool Failed() const { return false; }
};

}  // namespace obxtodxf

#endif  // OBXTODXF_STATE_DRAWING_OUTPUT_H_
