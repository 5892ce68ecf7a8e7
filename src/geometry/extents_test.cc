#include "geometry/extents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "support/coordinate_texts.h"
#include "support/run_fixture.h"

namespace obxtodxf {
namespace {

struct ExtentsCase {
  std::string_view Name;
  std::string_view Bytes;
  Extents Box;  // after halving, in drawing units
  Margins Margin;
};

TEST(PassOneExtents, Box) {
  using namespace std::string_view_literals;
  const ExtentsCase Cases[] = {
      {"an empty drawing keeps the start values", "", {16000, 16000, 0, 0}, {-1600, -1600}},
      {"one point is both minimum and maximum", "PA5,7;", {5, 7, 5, 7}, {0, 0}},
      {"only negatives leave the maxima at 0", "PA-10,-20;PA-30,-40;", {-30, -40, 0, 0}, {3, 4}},
      {"beyond 16000 leaves the minima",
       "PA20000,20000;",
       {16000, 16000, 20000, 20000},
       {400, 400}},
      {"fractions are dropped", "PA10.9,-3.7;", {10, -3, 10, 0}, {0, 0.3}},
      {"relative halves add nothing", "PR0.5,0.5;PR0.5,0.5;", {0, 0, 0, 0}, {0, 0}},
      {"the pen up counts", "PU;PA500,500;", {500, 500, 500, 500}, {0, 0}},
      {"a label's end point", "PA10,20;LBABC\x03", {10, 20, 28, 20}, {1.8, 0}},
      {"a label from the origin adds only its end", "LBAB\x03", {12, 0, 12, 0}, {0, 0}},
      {"a label without ETX counts to the end", "PA0,100;LBABCD", {0, 100, 24, 100}, {2.4, 0}},
      {"every label byte counts, SO and line breaks included",
       "PA0,100;LB\x0E"
       "a\r\n\x0F\x03",
       {0, 100, 30, 100},
       {3, 0}},
      {"an odd parameter count takes the next command's bytes", "PA10;PU;", {0, 0, 10, 0}, {1, 0}},
      {"a carriage return ends the odd pair", "PA10;\r\nPA20,5;", {10, 0, 20, 5}, {1, 0.5}},
      {"a PA without parameters enters (0, 0) twice and eats the PU",
       "PA;PU;PA4,4;",
       {0, 0, 4, 4},
       {0.4, 0.4}},
      {"relative runs", "PA100,100;PR10,-20,-30,5;", {80, 80, 110, 100}, {3, 2}},
      {"the data end inside a pair", "PA6,8,3", {3, 0, 6, 8}, {0.3, 0.8}},
      {"pass 1 does not stop at two bytes 26", "PA1,1;\x1A\x1APA9,9;"sv, {1, 1, 9, 9}, {0.8, 0.8}},
      {"pass 1 skips PU, PD, SP and unknown commands", "SP1;PD;XY5,5;PA2,3;", {2, 3, 2, 3}, {0, 0}},
  };
  for (const ExtentsCase& c : Cases) {
    auto run = PassOne(c.Bytes);
    const Extents& box = run->DrawingExtents;
    EXPECT_EQ(box.MinX, c.Box.MinX) << c.Name;
    EXPECT_EQ(box.MinY, c.Box.MinY) << c.Name;
    EXPECT_EQ(box.MaxX, c.Box.MaxX) << c.Name;
    EXPECT_EQ(box.MaxY, c.Box.MaxY) << c.Name;
    EXPECT_DOUBLE_EQ(run->LimitMargin.MarginX, c.Margin.MarginX) << c.Name;
    EXPECT_DOUBLE_EQ(run->LimitMargin.MarginY, c.Margin.MarginY) << c.Name;
  }
}

TEST(PassOneExtents, LongLabelAdvanceIsExact) {
  // 3000 characters: 36000 doubled units, past what 16 bits hold.
  std::string bytes = "LB" + std::string(3000, 'x') + "\x03";
  auto run = PassOne(bytes);
  EXPECT_EQ(run->DrawingExtents.MaxX, 18000);
}

TEST(PassOneExtents, PenPositionInDoubledUnits) {
  auto run = MemoryRun("PA10,20;LBABC\x03");
  ResetExtents(*run);
  RunPassOne(*run);
  EXPECT_EQ(run->PassOnePoint.X, 56);
  EXPECT_EQ(run->PassOnePoint.Y, 40);
}

// The box of long polylines, read the quick way while their texts are plain:
// each point in doubled units, truncated, whatever the way.
TEST(PassOneExtents, EveryPointOfLongPolylines) {
  CoordinateTexts texts(1987);
  for (int command = 0; command < 400; ++command) {
    std::vector<std::string> pairs = texts.Pairs(1 + command % 40);
    std::string bytes = PlotAbsoluteCommand(pairs, command % 5 == 2 ? "\r\n" : ";") + "PR1,1;";
    Extents box{32000, 32000, 0, 0};
    auto include = [&box](double x, double y) {
      box = {std::min(box.MinX, x), std::min(box.MinY, y), std::max(box.MaxX, x),
             std::max(box.MaxY, y)};
    };
    double x = 0, y = 0;
    for (std::size_t i = 0; i < pairs.size(); i += 2) {
      x = 2 * std::trunc(CoordinateValue(pairs[i])) + 0.0;
      y = 2 * std::trunc(CoordinateValue(pairs[i + 1])) + 0.0;
      include(x, y);
    }
    include(x + 2, y + 2);
    auto run = PassOne(bytes);
    const Extents& got = run->DrawingExtents;
    EXPECT_EQ(got.MinX, box.MinX / 2) << Visible(bytes);
    EXPECT_EQ(got.MinY, box.MinY / 2) << Visible(bytes);
    EXPECT_EQ(got.MaxX, box.MaxX / 2) << Visible(bytes);
    EXPECT_EQ(got.MaxY, box.MaxY / 2) << Visible(bytes);
  }
}

}  // namespace
}  // namespace obxtodxf
