#include "dxf/entity_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "dxf/number_format.h"
#include "support/coordinate_texts.h"
#include "support/run_fixture.h"

namespace obxtodxf {
namespace {

using namespace std::string_view_literals;
using Lines = std::vector<std::string>;

Lines LineRecord(std::string layer, std::string x1, std::string y1, std::string x2,
                 std::string y2) {
  return {"  0", "LINE", "  8", layer, " 10", x1, " 20", y1, " 11", x2, " 21", y2};
}

Lines TextRecord(std::string layer, std::string x, std::string y, std::string label) {
  return {"  0", "TEXT", "  8", layer, " 10", x, " 20", y, " 40", "6", "  1", label};
}

Lines Join(std::initializer_list<Lines> records) {
  Lines all;
  for (const Lines& r : records) all.insert(all.end(), r.begin(), r.end());
  return all;
}

const std::string Zero = "   0.0000";

struct DrawCase {
  std::string_view Name;
  std::string_view Bytes;
  Lines Entities;
};

TEST(PassTwoDrawing, Records) {
  const DrawCase Cases[] = {
      {"a line from the origin", "SP1;PD;PA100,50;",
       LineRecord("PEN1", Zero, Zero, " 100.0000", "  50.0000")},
      {"pairs until the terminator of a second number is ';'", "PD;PA1,2,3,4;",
       Join({LineRecord("0", Zero, Zero, "   1.0000", "   2.0000"),
             LineRecord("0", "   1.0000", "   2.0000", "   3.0000", "   4.0000")})},
      {"relative moves add up", "PD;PR10,0,0,-5.5;",
       Join({LineRecord("0", Zero, Zero, "  10.0000", Zero),
             LineRecord("0", "  10.0000", Zero, "  10.0000", "  -5.5000")})},
      {"the pen up moves without a line", "PA5,5;PD;PR1,1;",
       LineRecord("0", "   5.0000", "   5.0000", "   6.0000", "   6.0000")},
      {"a zero-length line is still written", "PD;PA0,0;", LineRecord("0", Zero, Zero, Zero, Zero)},
      {"PD's own coordinates are discarded", "PD10,10;", {}},
      {"PU's own coordinates are discarded", "PD;PU100,200;PD;PA1,1;",
       LineRecord("0", Zero, Zero, "   1.0000", "   1.0000")},
      {"a pair short of a number takes the next bytes", "PA5,5;PD;PA;PU;",
       Join({LineRecord("0", "   5.0000", "   5.0000", Zero, Zero),
             LineRecord("0", Zero, Zero, Zero, Zero)})},
      {"the data end inside a pair", "PD;PA7,8,9",
       Join({LineRecord("0", Zero, Zero, "   7.0000", "   8.0000"),
             LineRecord("0", "   7.0000", "   8.0000", "   9.0000", Zero)})},
      {"a carriage return ends the command", "PD;PA1,1\r\nPA2,2;",
       Join({LineRecord("0", Zero, Zero, "   1.0000", "   1.0000"),
             LineRecord("0", "   1.0000", "   1.0000", "   2.0000", "   2.0000")})},
      {"a label with the pen up, at the pen", "PA3,4;LBHello\x03",
       TextRecord("0", "   3.0000", "   4.0000", "Hello")},
      {"ETX alone gives an empty label", "LB\x03", TextRecord("0", Zero, Zero, "")},
      {"SO to SI becomes spaces",
       "LBAB\x0Exy\x0F"
       "C\x03",
       TextRecord("0", Zero, Zero, "AB  C")},
      {"line breaks and NUL bytes inside a label become spaces",
       "LBone\r\ntwo\rthree\n\0four\0\0\x03"sv,
       TextRecord("0", Zero, Zero, "one  two three  four  ")},
      {"control and high bytes are copied", "LB\x01\x1A\xE9;\x03",
       TextRecord("0", Zero, Zero, "\x01\x1A\xE9;")},
      {"a label cut by the end of the data", "LBcut", TextRecord("0", Zero, Zero, "cut")},
      {"a label does not move the pen", "PD;LBAB\x03PR1,0;",
       Join({TextRecord("0", Zero, Zero, "AB"), LineRecord("0", Zero, Zero, "   1.0000", Zero)})},
  };
  for (const DrawCase& c : Cases) {
    auto run = PassTwo(c.Bytes);
    EXPECT_EQ(DxfLines(SinkText(run->DxfFile)), c.Entities) << c.Name;
    EXPECT_EQ(SinkText(run->Console), "") << c.Name;
  }
}

// Long polylines are read the quick way, pair by pair, while their texts
// are plain; whatever the way, each coordinate's text is its value's, and
// the pen is left at the last pair.
TEST(PassTwoDrawing, EveryCoordinateOfLongPolylines) {
  CoordinateTexts texts(20261222);
  for (int command = 0; command < 400; ++command) {
    std::vector<std::string> pairs = texts.Pairs(1 + command % 40);
    std::string bytes = "PD;" + PlotAbsoluteCommand(pairs, command % 7 == 3 ? "\r\n" : ";");
    bytes += "PR1,1;";
    Lines expected;
    double x = 0, y = 0;
    for (std::size_t i = 0; i < pairs.size(); i += 2) {
      double toX = CoordinateValue(pairs[i]), toY = CoordinateValue(pairs[i + 1]);
      expected = Join({expected, LineRecord("0", RealText(x, 9, 4), RealText(y, 9, 4),
                                            RealText(toX, 9, 4), RealText(toY, 9, 4))});
      x = toX;
      y = toY;
    }
    expected = Join({expected, LineRecord("0", RealText(x, 9, 4), RealText(y, 9, 4),
                                          RealText(x + 1, 9, 4), RealText(y + 1, 9, 4))});
    auto run = PassTwo(bytes);
    EXPECT_EQ(DxfLines(SinkText(run->DxfFile)), expected) << Visible(bytes);
    EXPECT_EQ(SinkText(run->Console), "") << Visible(bytes);
  }
}

TEST(PassTwoDrawing, CountsEachKind) {
  auto run = PassTwo("PD;PA1,1,2,2;LBx\x03LB\x03PU;PA3,3;");
  EXPECT_EQ(run->LineCount, 2);
  EXPECT_EQ(run->ArcCount, 0);
  EXPECT_EQ(run->TextCount, 2);
}

TEST(SelectPen, LayerOfEachPen) {
  struct PenCase {
    std::string_view Bytes;
    std::string_view Layer;
  };
  constexpr PenCase Cases[] = {
      {"", "0"},
      {"SP1;", "PEN1"},
      {"SP9;", "PEN9"},
      {"SP2.5;", "PEN3"},
      {"SP0.4;", "0"},
      {"SP;", "0"},
      {"SP65537;", "PEN1"},
      {"SP10;", "0"},
      {"SP-1;", "0"},
      {"SP-2.5;", "0"},
      {"SP65535;", "0"},
      {"SP-65531;", "PEN5"},
      {"SP4.49;", "PEN4"},
      {"SP131074.5;", "PEN3"},
      {"SP12345678901234567897;", "0"},
      {"SP1;SP2;", "PEN2"},
  };
  for (const PenCase& c : Cases) {
    std::string bytes(c.Bytes);
    bytes += "LB\x03";
    auto run = PassTwo(bytes);
    Lines lines = DxfLines(SinkText(run->DxfFile));
    ASSERT_GE(lines.size(), 4u) << c.Bytes;
    EXPECT_EQ(lines[3], c.Layer) << c.Bytes;
  }
}

TEST(SelectPen, RoundsAndKeepsTheLow16Bits) {
  constexpr std::pair<std::string_view, int> Cases[] = {
      {"SP32768;", -32768},
      {"SP-32769;", 32767},
      {"SP65536;", 0},
      {"SP-0.5;", -1},                 // half away from zero
      {"SP36028797018965248;", 1280},  // 2^55 + 1280, exact in a double
      {"SP12345678901234567897;", 2048},
  };
  for (auto [bytes, pen] : Cases) EXPECT_EQ(PassTwo(bytes)->PenNumber, pen) << bytes;
}

TEST(SelectPen, ConsumesNothingAfterItsNumber) {
  // "2;" is read as a mnemonic, and its skip eats "PD;".
  auto run = PassTwo("SP1,2;PD;PA5,5;");
  EXPECT_EQ(SinkText(run->Console), "Unknown Command 2;\r\n");
  EXPECT_EQ(run->LineCount, 0);
  EXPECT_EQ(run->PenNumber, 1);
}

}  // namespace
}  // namespace obxtodxf
