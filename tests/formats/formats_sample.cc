// Writes a few hand-made drawings as DXF, SVG and PDF into a folder, for the
// check of the formats with real readers (check_formats.py): the same
// entities through each output, so that their pictures can be compared.
//   obxtodxf_formats_sample FOLDER

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dxf/hpgl_dxf.h"
#include "io/text_sink.h"
#include "pdf/pdf_output.h"
#include "state/drawing_output.h"
#include "svg/svg_output.h"

namespace obxtodxf {
namespace {

const PenLayer Layers[] = {{1, 7, 0x000000}, {2, 1, 0xFF0000}, {3, 5, 0x0000FF}};
const std::vector<LineTypeEntry> LineTypes = {{"DASHED", "__ __", {4, -2}},
                                              {"DOTS", ". .", {0, -1.5}}};

DrawingHead HeadOf(Extents sheet, Extents page, double step, std::int64_t pages) {
  DrawingHead head;
  head.DrawingExtents = sheet;
  head.Limits = sheet;
  head.Layers = Layers;
  head.LineTypes = LineTypes;
  head.PageBox = page;
  head.PageStep = step;
  head.PageCount = pages;
  return head;
}

TextEntity Label(std::string_view bytes, Point at, double height, int horizontal, int vertical) {
  TextEntity text;
  text.Bytes = bytes;
  text.At = at;
  text.AlignAt = at;
  text.Height = height;
  text.Horizontal = horizontal;
  text.Vertical = vertical;
  return text;
}

// Curves, dashes, fills, a dot and texts of every placement on one page.
void DrawShapes(DrawingOutput& out) {
  out.Begin(HeadOf({0, 0, 200, 120}, {0, 0, 200, 120}, 0, 1));
  out.StartPage(0);
  EntityStyle pen1{1, {}, -1}, pen2{2, {}, 0.7}, pen3{3, {}, -1};
  // A square with a bulged side and a half circle, closed.
  out.BeginPolyline(pen2, true);
  out.PutVertex({10, 10}, 0);
  out.PutVertex({50, 10}, 0.4142135623730951);  // a quarter turn counter-clockwise
  out.PutVertex({50, 50}, 0);
  out.PutVertex({10, 50}, -1);  // a half turn clockwise, back to the start
  out.EndPolyline();
  out.PutArc(pen1, {80, 30}, 15, 300, 60);    // across 0 degrees
  out.PutArc(pen3, {120, 30}, 12, 180, 900);  // more than a turn: a circle
  out.PutCircle(pen1, {160, 30}, 14);
  out.PutLine({1, "DASHED", -1}, {10, 65}, {190, 65});
  out.PutLine({3, "DOTS", -1}, {10, 70}, {190, 70});
  out.PutPoint(pen2, {185, 10});
  const Point square[4] = {{60, 75}, {80, 75}, {60, 95}, {80, 95}};
  out.PutSolid(pen3, square, 0);
  const Point shade[4] = {{85, 75}, {105, 75}, {85, 95}, {105, 95}};
  out.PutSolid(pen3, shade, 30);
  // Texts: the alignments at one column, then a rotated, a mirrored and a
  // slanted one, and one of 1252's bytes and a character it lacks.
  out.PutText(pen1, Label("Left", {10, 110}, 4, 0, 0));
  out.PutText(pen2, Label("Centre", {40, 110}, 4, 1, 2));
  out.PutText(pen1, Label("Right", {190, 110}, 4, 2, 3));
  out.PutText(pen3, Label("Bottom", {40, 100}, 3, 1, 1));
  TextEntity turned = Label("Turned", {150, 80}, 5, 0, 0);
  turned.RotationDegrees = 30;
  out.PutText(pen1, turned);
  TextEntity mirrored = Label("Mirror", {140, 100}, 4, 0, 0);
  mirrored.Generation = 2;
  out.PutText(pen2, mirrored);
  TextEntity slanted = Label("Slant", {110, 100}, 4, 0, 0);
  slanted.ObliqueDegrees = 20;
  slanted.WidthFactor = 1.5;
  out.PutText(pen3, slanted);
  out.PutText(pen1, Label("Caf\xE9 \\U+2211 <&>", {10, 90}, 4, 0, 0));
  out.End();
}

// Two pages side by side, each with a frame and a label.
void DrawPages(DrawingOutput& out) {
  out.Begin(HeadOf({0, 0, 130, 60}, {0, 0, 60, 60}, 70, 2));
  for (int page = 0; page < 2; ++page) {
    out.StartPage(page);
    double x = 70.0 * page;
    out.BeginPolyline({page + 1, {}, -1}, true);
    out.PutVertex({x + 5, 5}, 0);
    out.PutVertex({x + 55, 5}, 0);
    out.PutVertex({x + 55, 55}, 0);
    out.PutVertex({x + 5, 55}, 0);
    out.EndPolyline();
    out.PutText({page + 1, {}, -1},
                Label(page == 0 ? "Page one" : "Page two", {x + 30, 30}, 5, 1, 2));
  }
  out.End();
}

bool WriteFile(const std::string& name, void (*draw)(DrawingOutput&), int format) {
  TextSink sink;
  sink.Fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (sink.Fd < 0) return false;
  if (format == 0) {
    DxfDrawingOutput out(sink);
    draw(out);
  } else if (format == 1) {
    SvgOutput out(sink);
    draw(out);
  } else {
    PdfOutput out(sink);
    draw(out);
  }
  return CloseSink(sink);
}

}  // namespace
}  // namespace obxtodxf

int main(int argc, char** argv) {
  using namespace obxtodxf;
  if (argc != 2) {
    std::fputs("usage: obxtodxf_formats_sample FOLDER\n", stderr);
    return 2;
  }
  struct Drawing {
    const char* Name;
    void (*Draw)(DrawingOutput&);
  };
  const Drawing drawings[] = {{"shapes", DrawShapes}, {"pages", DrawPages}};
  const char* endings[] = {".dxf", ".svg", ".pdf"};
  for (const Drawing& d : drawings) {
    for (int format = 0; format < 3; ++format) {
      std::string name = std::string(argv[1]) + "/" + d.Name + endings[format];
      if (!WriteFile(name, d.Draw, format)) {
        std::fprintf(stderr, "obxtodxf_formats_sample: cannot write %s\n", name.c_str());
        return 1;
      }
    }
  }
  return 0;
}
