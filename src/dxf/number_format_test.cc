#include "dxf/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>

namespace obxtodxf {
namespace {

struct RealCase {
  double Value;
  int Width;
  int Decimals;
  std::string_view Text;
};

constexpr RealCase RealCases[] = {
    // The DXF form: width 9, 4 decimals.
    {0, 9, 4, "   0.0000"},
    {-2.5, 9, 4, "  -2.5000"},
    {1234.56789, 9, 4, "1234.5679"},
    {-1234.56789, 9, 4, "-1234.5679"},  // wider than 9: written whole
    {0.03125, 9, 4, "   0.0313"},       // a tie goes away from zero
    {-0.03125, 9, 4, "  -0.0313"},
    {0.00004, 9, 4, "   0.0000"},
    {0.00007, 9, 4, "   0.0001"},
    {-0.00001, 9, 4, "  -0.0000"},  // below zero keeps its sign
    {0.99996, 9, 4, "   1.0000"},
    {99999.99996, 9, 4, "100000.0000"},
    {12345678.12345, 9, 4, "12345678.1230"},  // 11 significant digits at most
    {16000, 9, 4, "16000.0000"},
    {-1600, 9, 4, "-1600.0000"},
    {1e15, 9, 4, "1000000000000000.0000"},  // never an exponent
    {10.03125, 9, 4, "  10.0313"},          // exact ties at any magnitude
    // The console form: width 9, 1 decimal.
    {16000, 9, 1, "  16000.0"},
    {1234.56789, 9, 1, "   1234.6"},
    {0.25, 9, 1, "      0.3"},
    {-0.03125, 9, 1, "     -0.0"},
    {617.25, 9, 1, "    617.3"},
    // Other widths and decimals.
    {12.5, 0, 0, "13"},
    {-0.0, 9, 4, "   0.0000"},  // a negative zero is written as zero
    {0.5, 0, 11, "0.50000000000"},
    {1.5, 0, 15, "1.50000000000"},  // more than 11 decimals count as 11
    {99999999999.7, 0, 0, "100000000000"},
};

TEST(FormatReal, Cases) {
  for (const RealCase& c : RealCases) {
    EXPECT_EQ(RealText(c.Value, c.Width, c.Decimals), c.Text)
        << c.Value << " width " << c.Width << " decimals " << c.Decimals;
  }
}

}  // namespace
}  // namespace obxtodxf
