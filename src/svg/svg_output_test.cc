/*
 * Drives an SvgOutput through the DrawingOutput calls, with a memory sink behind it, and compares
 * the text it writes character by character. SvgOf makes the whole document around one drawing
 * function, in the order Begin, StartPage, the entities, End; EntitiesOf then cuts out the
 * elements of the pen's group. The table of cases goes through both, so each case states only its
 * own calls and lines. The remaining tests look at what the cut hides: the document's head and
 * end, the pen groups, and the scale of the paper.
 */
#include "svg/svg_output.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/run_fixture.h"

namespace obxtodxf {
namespace {

// The third value is the colour a pen's strokes and fills come out in: black for pen 1, red for
// pen 2.
const PenLayer Layers[] = {{1, 7, 0x000000}, {2, 1, 0xFF0000}};
// A negative length is a gap and 0 a dot, so {4, -2} must come out as "4,2" and {0, -1} as "0,1".
const std::vector<LineTypeEntry> LineTypes = {{"DASHED", "", {4, -2}}, {"DOT", "", {0, -1}}};

// The SVG of a sheet from (0, 0) to (100, 50) holding what `draw` puts there.
std::string SvgOf(const std::function<void(DrawingOutput&)>& draw) {
  // The output holds a reference to the sink, so the sink is declared first and outlives it.
  TextSink sink;
  SvgOutput out(sink);
  DrawingHead head;
  head.DrawingExtents = {0, 0, 100, 50};
  head.PageBox = head.DrawingExtents;
  head.Layers = Layers;
  head.LineTypes = LineTypes;
  out.Begin(head);
  out.StartPage(0);
  draw(out);
  // End closes the open pen group and the document, so the sink is read only after it.
  out.End();
  return SinkText(sink);
}

// The lines of the document between the pen's group head and its end.
std::string EntitiesOf(const std::string& svg) {
  // Only a pen's first group has an id, which suits cases that stay with one pen. A drawing
  // without a pen group and one with an empty group both give "".
  std::size_t group = svg.find("<g id=\"PEN");
  if (group == std::string::npos) return "";
  std::size_t groupEnd = svg.find("\">\n", group) + 3;
  // The last "</g>" pair is the end of the pen's group followed by that of the outer group.
  return svg.substr(groupEnd, svg.rfind("</g>\n</g>") - groupEnd);
}

TextEntity TextAt(std::string_view bytes, Point at, int horizontal, int vertical) {
  TextEntity text;
  text.Bytes = bytes;
  text.At = at;
  text.AlignAt = at;
  // Capitals in Helvetica are 0.718 em high, so the font size is the height divided by 0.718.
  text.Height = 0.718;  // a font size of 1
  text.Horizontal = horizontal;
  text.Vertical = vertical;
  return text;
}

struct SvgCase {
  const char* What;
  std::function<void(DrawingOutput&)> Draw;
  std::string_view Entities;
};

// A width of -1 writes no stroke-width, leaving the group's 0.35 in force; a width of 0 is a
// different case below.
const EntityStyle Pen1{1, {}, -1};

const SvgCase SvgCases[] = {
    {"a bulged polyline: a quarter turn left, a half turn right, closed",
     [](DrawingOutput& out) {
       // A bulge is the tangent of a quarter of the arc's angle, positive to the left: 0.4142 is
       // tan 22.5, a turn of 90 degrees, and over the chord from (10, 10) to (20, 20) gives radius
       // 10. The last vertex's -1 shapes the closing side, a half circle of radius 5, which has to
       // be written before the Z.
       out.BeginPolyline({1, {}, 0.5}, true);
       out.PutVertex({10, 10}, 0.41421356237309503);
       out.PutVertex({20, 20}, 0);
       out.PutVertex({10, 20}, -1);
       out.EndPolyline();
     },
     "<path stroke-width=\"0.5\" d=\"M10 -10 A10 10 0 0 0 20 -20 L10 -20 A5 5 0 0 1 10 -10 "
     "Z\"/>\n"},
    {"a width of 0 is the thinnest line of a plotter",
     [](DrawingOutput& out) {
       out.BeginPolyline({1, {}, 0}, false);
       out.PutVertex({1, 1}, 0);
       out.PutVertex({2, 1}, 0);
       out.EndPolyline();
     },
     "<path stroke-width=\"0.0847\" d=\"M1 -1 L2 -1\"/>\n"},
    {"an arc across 0 degrees",
     [](DrawingOutput& out) {
       // The end lies below the start, so the sweep is 90 - 270 + 360 = 180 degrees; exactly half
       // a turn keeps the large-arc flag at 0.
       out.PutArc(Pen1, {50, 25}, 10, 270, 90);
     },
     "<path d=\"M50 -15 A10 10 0 0 0 50 -35\"/>\n"},
    {"an arc of more than half a turn takes the large arc",
     [](DrawingOutput& out) {
       out.PutArc(Pen1, {50, 25}, 10, 0, 270);
     },
     "<path d=\"M60 -25 A10 10 0 1 0 50 -15\"/>\n"},
    {"an arc from 180 to 900 degrees is the whole circle, from its start",
     [](DrawingOutput& out) {
       // The 720 degrees are held to one turn. It is written as two halves because SVG draws
       // nothing for an arc that ends where it starts.
       out.PutArc(Pen1, {50, 25}, 10, 180, 900);
     },
     "<path d=\"M40 -25 A10 10 0 0 0 60 -25 A10 10 0 0 0 40 -25\"/>\n"},
    {"an arc of no angle draws nothing",
     [](DrawingOutput& out) {
       out.PutArc(Pen1, {5, 5}, 1, 30, 30);
     },
     ""},
    {"an arc or circle of no radius draws nothing",
     [](DrawingOutput& out) {
       out.PutArc(Pen1, {5, 5}, 0, 0, 90);
       out.PutCircle(Pen1, {5, 5}, -1);
     },
     ""},
    {"a circle, dashed",
     [](DrawingOutput& out) {
       out.PutCircle({1, "DASHED", -1}, {50, 25}, 10);
     },
     "<circle stroke-dasharray=\"4,2\" cx=\"50\" cy=\"-25\" r=\"10\"/>\n"},
    {"a dotted line: dots as dashes of 0",
     [](DrawingOutput& out) {
       // A dash of length 0 shows as a dot only through the round line ends set on the outer
       // group.
       out.PutLine({1, "DOT", -1}, {0, 0}, {10, 0});
     },
     "<path stroke-dasharray=\"0,1\" d=\"M0 0 L10 0\"/>\n"},
    {"a dot takes no line type",
     [](DrawingOutput& out) {
       out.PutPoint({1, "DASHED", -1}, {3, 4});
     },
     "<path d=\"M3 -4 L3 -4\"/>\n"},
    {"solids: the layer's colour and an ACI colour, corners round as 1 2 4 3",
     [](DrawingOutput& out) {
       // The corners come in zigzag order; joined as 1 2 3 4 the outline would cross itself.
       const Point corners[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
       // Colour 0 takes the pen's own colour, while 255 is looked up as an ACI colour, here white.
       out.PutSolid(Pen1, corners, 0);
       out.PutSolid(Pen1, corners, 255);
     },
     "<path fill=\"#000000\" stroke=\"none\" d=\"M0 0 L1 0 L1 -1 L0 -1 Z\"/>\n"
     "<path fill=\"#ffffff\" stroke=\"none\" d=\"M0 0 L1 0 L1 -1 L0 -1 Z\"/>\n"},
    {"texts by their alignment: the anchor across, the baseline's offset up",
     [](DrawingOutput& out) {
       out.PutText(Pen1, TextAt("L", {10, 10}, 0, 0));
       // Vertical 1 lifts the baseline by the descent, 0.207; 2 lowers it by half the capitals'
       // height, 0.359, and 3 by all of it, 0.718.
       out.PutText(Pen1, TextAt("B", {10, 10}, 1, 1));
       out.PutText(Pen1, TextAt("M", {10, 10}, 2, 2));
       out.PutText(Pen1, TextAt("T", {10, 10}, 0, 3));
     },
     "<text transform=\"matrix(1 0 0 1 10 -10)\" font-size=\"1\" fill=\"#000000\" "
     "stroke=\"none\" xml:space=\"preserve\">L</text>\n"
     "<text transform=\"matrix(1 0 0 1 10 -10.207)\" font-size=\"1\" text-anchor=\"middle\" "
     "fill=\"#000000\" stroke=\"none\" xml:space=\"preserve\">B</text>\n"
     "<text transform=\"matrix(1 0 0 1 10 -9.641)\" font-size=\"1\" text-anchor=\"end\" "
     "fill=\"#000000\" stroke=\"none\" xml:space=\"preserve\">M</text>\n"
     "<text transform=\"matrix(1 0 0 1 10 -9.282)\" font-size=\"1\" fill=\"#000000\" "
     "stroke=\"none\" xml:space=\"preserve\">T</text>\n"},
    {"a text turned, slanted and wide; one backward, one upside down",
     [](DrawingOutput& out) {
       TextEntity turned = TextAt("R", {10, 10}, 0, 0);
       turned.RotationDegrees = 90;
       out.PutText(Pen1, turned);
       TextEntity slanted = TextAt("S", {10, 10}, 0, 0);
       // The slant's tangent, 1, enters as -1 because y runs down, and the width factor of 2
       // leaves it unscaled.
       slanted.ObliqueDegrees = 45;
       slanted.WidthFactor = 2;
       out.PutText(Pen1, slanted);
       TextEntity backward = TextAt("G", {10, 10}, 0, 0);
       backward.Generation = 2;
       out.PutText(Pen1, backward);
       // The offset turns over with the text: top alignment now moves the baseline up by 0.718, to
       // -10.718, not down to -9.282.
       TextEntity upsideDown = TextAt("U", {10, 10}, 0, 3);
       upsideDown.Generation = 4;
       out.PutText(Pen1, upsideDown);
     },
     "<text transform=\"matrix(0 -1 1 0 10 -10)\" font-size=\"1\" fill=\"#000000\" "
     "stroke=\"none\" xml:space=\"preserve\">R</text>\n"
     "<text transform=\"matrix(2 0 -1 1 10 -10)\" font-size=\"1\" fill=\"#000000\" "
     "stroke=\"none\" xml:space=\"preserve\">S</text>\n"
     "<text transform=\"matrix(-1 0 0 1 10 -10)\" font-size=\"1\" fill=\"#000000\" "
     "stroke=\"none\" xml:space=\"preserve\">G</text>\n"
     "<text transform=\"matrix(1 0 0 -1 10 -10.718)\" font-size=\"1\" fill=\"#000000\" "
     "stroke=\"none\" xml:space=\"preserve\">U</text>\n"},
    {"a backward text centred by Helvetica's widths (AB: 1.334 em), not by its anchor",
     [](DrawingOutput& out) {
       // The start at x = -0.667 is mirrored too, so the text runs from 10.667 back to 9.333,
       // centred on 10.
       TextEntity backward = TextAt("AB", {10, 10}, 1, 0);
       backward.Generation = 2;
       backward.AlignAt = {10, 10};
       out.PutText(Pen1, backward);
     },
     "<text transform=\"matrix(-1 0 0 1 10 -10)\" font-size=\"1\" x=\"-0.667\" "
     "fill=\"#000000\" stroke=\"none\" xml:space=\"preserve\">AB</text>\n"},
    {"a label's 1252 bytes and \\U+XXXX as UTF-8, XML escaped, %% as it stands",
     [](DrawingOutput& out) {
       // Byte 80 is the euro sign in code page 1252. Hex digits of either case are read, but
       // "\U+12" has too few and stays as text.
       out.PutText(Pen1, TextAt("\x80\xE9 \\U+2211\\U+00b5 <a&b> %%d \\U+12", {0, 0}, 0, 0));
     },
     "<text transform=\"matrix(1 0 0 1 0 0)\" font-size=\"1\" fill=\"#000000\" "
     "stroke=\"none\" xml:space=\"preserve\">\xE2\x82\xAC\xC3\xA9 \xE2\x88\x91\xC2\xB5 "
     "&lt;a&amp;b&gt; %%d \\U+12</text>\n"},
};

TEST(SvgOutput, Entities) {
  for (const SvgCase& c : SvgCases) {
    // EXPECT lets the later cases run after a mismatch, and What tells which one failed.
    EXPECT_EQ(EntitiesOf(SvgOf(c.Draw)), c.Entities) << c.What;
  }
}

TEST(SvgOutput, DocumentInMillimetresOfThePaper) {
  EXPECT_EQ(SvgOf([](DrawingOutput&) {}),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"100mm\" "
            "height=\"50mm\" viewBox=\"0 -50 100 50\">\n"
            "<g fill=\"none\" stroke-linecap=\"round\" stroke-linejoin=\"round\" "
            "font-family=\"Helvetica, Arial, sans-serif\">\n"
            "</g>\n</svg>\n");
}

// Entities stay in drawing order: each run of a pen is a group, the first of
// each pen with its id.
TEST(SvgOutput, GroupPerRunOfAPen) {
  std::string svg = SvgOf([](DrawingOutput& out) {
    out.PutPoint({1, {}, -1}, {1, 1});
    out.PutPoint({1, {}, -1}, {2, 1});
    out.PutPoint({2, {}, -1}, {3, 1});
    // Back to pen 1: a new group, but without the id, as an id must be unique in an XML document.
    out.PutPoint({1, {}, -1}, {4, 1});
  });
  // The outer group starts with "<g fill", so this finds the first pen group.
  std::size_t body = svg.find("<g id");
  EXPECT_EQ(svg.substr(body),
            "<g id=\"PEN1\" class=\"PEN1\" stroke=\"#000000\" stroke-width=\"0.35\">\n"
            "<path d=\"M1 -1 L1 -1\"/>\n<path d=\"M2 -1 L2 -1\"/>\n</g>\n"
            "<g id=\"PEN2\" class=\"PEN2\" stroke=\"#ff0000\" stroke-width=\"0.35\">\n"
            "<path d=\"M3 -1 L3 -1\"/>\n</g>\n"
            "<g class=\"PEN1\" stroke=\"#000000\" stroke-width=\"0.35\">\n"
            "<path d=\"M4 -1 L4 -1\"/>\n</g>\n</g>\n</svg>\n");
}

// Plotter units: the paper still in millimetres, the viewBox in the units.
TEST(SvgOutput, PlotterUnits) {
  TextSink sink;
  SvgOutput out(sink);
  DrawingHead head;
  // The width is 11480 + 400 = 11880 units, at 40 to the millimetre 297 mm; the height is 8400 /
  // 40 = 210 mm. The viewBox starts at -8400, the top edge with y negated.
  head.DrawingExtents = {-400, 0, 11480, 8400};
  head.UnitsPerMillimetre = 40;
  out.Begin(head);
  out.End();
  EXPECT_NE(
      SinkText(sink).find("width=\"297mm\" height=\"210mm\" viewBox=\"-400 -8400 11880 8400\""),
      std::string::npos)
      << SinkText(sink);
}

}  // namespace
}  // namespace obxtodxf
