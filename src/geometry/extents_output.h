#ifndef OBXTODXF_GEOMETRY_EXTENTS_OUTPUT_H_
#define OBXTODXF_GEOMETRY_EXTENTS_OUTPUT_H_

// The output of a pass that only measures: it writes nothing and gathers
// the box of each page drawn, of all pages together, and of the first and
// the last page drawn, which bound the sheet. The measuring pass draws every
// page in its own place (no page step), so the boxes are in the page's own
// drawing units. It takes boxes in place of the entities whose box the
// drawing knows (an arc, a text's characters, the rest of a pen-down run).

#include <cstdint>
#include <limits>

#include "geometry/extents.h"
#include "state/drawing_output.h"
#include "state/run_state.h"

namespace obxtodxf {

// What the measuring pass learnt of the pages, once its output has ended.
struct PageBoxes {
  bool AnyDrawn = false;
  Extents AllPages{};
  Extents FirstPage{}, LastPage{};
  std::int64_t LastPageIndex = 0;
};

class ExtentsOutput final : public DrawingOutput {
 public:
  void Begin(const DrawingHead& head) override;
  void End() override;
  void StartPage(std::int64_t page) override;
  void BeginPolyline(const EntityStyle&, bool) override {}
  void PutVertex(Point at, double) override { Widen(at); }
  void EndPolyline() override {}
  void PutArc(const EntityStyle& style, Point centre, double radius, double startDegrees,
              double endDegrees) override;
  void PutCircle(const EntityStyle& style, Point centre, double radius) override;
  void PutSolid(const EntityStyle& style, const Point (&corners)[4], int colour) override;
  void PutLine(const EntityStyle& style, Point from, Point to) override;
  void PutPoint(const EntityStyle&, Point at) override { Widen(at); }
  // A TEXT does not say how wide its characters are: alone it widens by
  // its points; the drawing hands the box of its characters' cells instead.
  void PutText(const EntityStyle& style, const TextEntity& text) override;
  bool TakesBoxes() const override { return true; }
  void PutBox(const Extents& box) override;
  Extents* MeasuredBox() override { return &ThisPage; }

  const PageBoxes& Pages() const { return Pages_; }

 private:
  // Every point widens the page's box; the first one makes it, as the box
  // starts empty (its minima above its maxima).
  void Widen(Point p) { WidenBox(ThisPage, p); }
  void ClosePage();

  static constexpr double Far = std::numeric_limits<double>::infinity();
  static constexpr Extents NoBox{Far, Far, -Far, -Far};
  PageBoxes Pages_;
  std::int64_t Page = -1;  // the page being measured; -1 before the first
  Extents ThisPage = NoBox;
};

// The step from one page to the next: the widest page and the gap.
double PageStepOf(const PageBoxes& pages, double pageGap);
// The extents of the whole sheet, the pages `step` apart.
Extents SheetExtents(const PageBoxes& pages, double step);

}  // namespace obxtodxf

#endif  // OBXTODXF_GEOMETRY_EXTENTS_OUTPUT_H_
