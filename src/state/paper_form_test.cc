#include "state/paper_form.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace obxtodxf {
namespace {

TEST(PaperForm, ShortReal) {
  struct ShortCase {
    double Value;
    int Decimals;
    std::string_view Text;
  };
  constexpr ShortCase cases[] = {{0, 4, "0"},
                                 {-0.0, 4, "0"},
                                 {-0.00004, 4, "0"},  // no "-0"
                                 {1.5, 4, "1.5"},
                                 {-2.25, 4, "-2.25"},
                                 {0.00005, 4, "0.0001"},
                                 {12.34567, 4, "12.3457"},
                                 {100, 4, "100"},
                                 {2.834645669, 6, "2.834646"},
                                 {7.5, 0, "8"},
                                 {1e300, 4, "900000000000"},  // cut to the limit
                                 {std::numeric_limits<double>::quiet_NaN(), 4, "0"}};
  for (const ShortCase& c : cases) {
    char text[MaxShortReal];
    char* end = PutShortReal(text, c.Value, c.Decimals);
    EXPECT_EQ(std::string_view(text, std::size_t(end - text)), c.Text) << c.Value;
  }
}

TEST(PaperForm, Dashes) {
  struct DashCase {
    std::vector<double> Elements;
    std::vector<double> Lengths;
    double Offset;
  };
  const DashCase cases[] = {
      {{4, -2}, {4, 2}, 0},
      {{0, -1}, {0, 1}, 0},         // a dot is a dash of 0
      {{4, 0, -2, -1}, {4, 3}, 0},  // neighbours of a kind are one
      {{-1, 4, -2}, {4, 3}, 6},     // starts at its gap: 6 into "4 on 3 off"
      {{3, -1, 2}, {5, 1}, 2},      // the last dash runs into the first
      {{5}, {}, 0},                 // dashes alone: solid
      {{-5, -1}, {}, 0},            // gaps alone
  };
  for (const DashCase& c : cases) {
    PaperDashes dashes = PaperDashesOf({"X", "", c.Elements});
    EXPECT_EQ(dashes.Lengths, c.Lengths) << c.Elements.size();
    EXPECT_EQ(dashes.Offset, c.Offset) << c.Elements.size();
  }
}

// The circle of a bulge: a half turn has its centre on the chord, a quarter
// turn counter-clockwise its centre left of the chord.
TEST(PaperForm, BulgeCircle) {
  BulgeCircle half = BulgeCircleOf({0, 0}, {10, 0}, 1);
  EXPECT_DOUBLE_EQ(half.Centre.X, 5);
  EXPECT_DOUBLE_EQ(half.Centre.Y, 0);
  EXPECT_DOUBLE_EQ(half.Radius, 5);
  BulgeCircle quarter = BulgeCircleOf({10, 0}, {0, 10}, std::tan(M_PI / 8));
  EXPECT_NEAR(quarter.Centre.X, 0, 1e-12);
  EXPECT_NEAR(quarter.Centre.Y, 0, 1e-12);
  EXPECT_NEAR(quarter.Radius, 10, 1e-12);
}

}  // namespace
}  // namespace obxtodxf
