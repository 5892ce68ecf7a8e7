#include "geometry/extents_output.h"

#include "geometry/hpgl_geometry.h"

namespace obxtodxf {

void ExtentsOutput::Begin(const DrawingHead&) {
  Pages_ = {};
  Page = -1;
  ThisPage = NoBox;
}

void ExtentsOutput::End() { ClosePage(); }

void ExtentsOutput::StartPage(std::int64_t page) {
  ClosePage();
  Page = page;
}

// A page joins the others once something widened its box (the points are
// finite).
void ExtentsOutput::ClosePage() {
  const Extents box = ThisPage;
  ThisPage = NoBox;
  if (!(box.MinX <= box.MaxX)) return;
  if (!Pages_.AnyDrawn) {
    Pages_.AllPages = Pages_.FirstPage = box;
    Pages_.AnyDrawn = true;
  } else {
    WidenBox(Pages_.AllPages, {box.MinX, box.MinY});
    WidenBox(Pages_.AllPages, {box.MaxX, box.MaxY});
  }
  Pages_.LastPage = box;
  Pages_.LastPageIndex = Page;
}

void ExtentsOutput::PutArc(const EntityStyle&, Point centre, double radius, double startDegrees,
                           double endDegrees) {
  double sweep = endDegrees - startDegrees;
  if (sweep < 0) sweep += 360;
  Extents box{centre.X, centre.Y, centre.X, centre.Y};
  WidenByArc(box, centre, radius, startDegrees, sweep);
  PutBox(box);
}

void ExtentsOutput::PutCircle(const EntityStyle&, Point centre, double radius) {
  PutBox({centre.X - radius, centre.Y - radius, centre.X + radius, centre.Y + radius});
}

void ExtentsOutput::PutSolid(const EntityStyle&, const Point (&corners)[4], int) {
  for (const Point& p : corners) Widen(p);
}

void ExtentsOutput::PutLine(const EntityStyle&, Point from, Point to) {
  Widen(from);
  Widen(to);
}

void ExtentsOutput::PutText(const EntityStyle&, const TextEntity& text) {
  Widen(text.At);
  Widen(text.AlignAt);
}

void ExtentsOutput::PutBox(const Extents& box) {
  Widen({box.MinX, box.MinY});
  Widen({box.MaxX, box.MaxY});
}

double PageStepOf(const PageBoxes& pages, double pageGap) {
  return pages.AnyDrawn ? (pages.AllPages.MaxX - pages.AllPages.MinX) + pageGap : pageGap;
}

// Each page lies a step right of the one before, and no page is wider than
// the step, so the first page drawn (page 0: a page is left only once it
// has a drawing) holds the sheet's left end and the last its right end.
Extents SheetExtents(const PageBoxes& pages, double step) {
  if (!pages.AnyDrawn) return {};
  Extents sheet = pages.AllPages;
  sheet.MinX = pages.FirstPage.MinX;
  sheet.MaxX = pages.LastPage.MaxX + double(pages.LastPageIndex) * step;
  return sheet;
}

}  // namespace obxtodxf
