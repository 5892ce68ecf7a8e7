/*
 * Feeds plot bytes held in memory either to pass 2 alone, through PassTwo, or to both passes,
 * through ConvertBytes, then compares the console text, the line count and the lines of the DXF.
 * The expected text of a PassTwo test therefore has no pass headings or totals. Each case gets a
 * run of its own, so counts and pen state do not carry over.
 */
#include "obx/obx_mode.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/run_fixture.h"

namespace obxtodxf {
namespace {

struct DispatchCase {
  std::string_view Name;
  std::string_view Bytes;
  std::string_view Console;  // what pass 2 writes
  int Lines;                 // LINE records
};

TEST(PassTwoDispatch, MessagesAndWhatIsLost) {
  using namespace std::string_view_literals;
  // A message shows the two bytes taken as the mnemonic, with ? for a second byte that the data
  // ended before. The skip then runs to the next semicolon: after ";P" it takes "D;", so the pen
  // stays up and PA1,1 draws nothing. The ignored commands count towards the dots: PA1,1 is the
  // tenth command there, hence the single dot.
  const DispatchCase Cases[] = {
      {"unknown pair", "PD;XY;PA1,1;", "Unknown Command XY\r\n", 1},
      {"mnemonics are case-sensitive", "PD;pa1,1;", "Unknown Command pa\r\n", 0},
      {"ignored commands", "IN;SC0,1,0,1;IP;CA5;SR1,1;VS3;DI1,0;SI.2,.3;PD;PA1,1;", ".", 1},
      {"line breaks between commands", "PD;\r\nPA1,1;\r\nPA2,2;", "", 2},
      {"a trailing CR LF", "PD;PA1,1;\r\n", "Unknown Command \n?\r\n", 1},
      {"trailing spaces", "PD;PA1,1;  ", "Unknown Command  ?\r\n", 1},
      {"a tab ahead of a command", "PD;\tPA1,1;PA2,2;", "Unknown Command \tP\r\n", 1},
      {"an empty command", "PU;;PD;PA1,1;", "Unknown Command ;P\r\n", 0},
      {"a blank inside a mnemonic", "PD;P A1,1;PA2,2;", "Unknown Command P \r\n", 1},
      {"two bytes 26 end the pass", "PD;PA1,1;\x1A\x1APA2,2;"sv, "", 1},
      {"one byte 26 at the end", "PD;PA1,1;\x1A"sv, "Unknown Command \x1A?\r\n"sv, 1},
      {"PD's parameters are skipped to the carriage return", "PD1,2\rPA1,1;", "", 1},
      {"an unknown command with no end eats the rest", "PD;ZZ1,1PA1,1", "Unknown Command ZZ\r\n",
       0},
  };
  for (const DispatchCase& c : Cases) {
    auto run = PassTwo(c.Bytes);
    EXPECT_EQ(Visible(SinkText(run->Console)), Visible(c.Console)) << c.Name;
    EXPECT_EQ(run->LineCount, c.Lines) << c.Name;
  }
}

TEST(PassTwoDispatch, DotsStayOnTheLineOfTheMessages) {
  // Eleven unknown commands: the dot after the tenth stands before its message.
  std::string bytes;
  for (int i = 0; i < 11; ++i) bytes += "XY;";
  auto run = PassTwo(bytes);
  std::string expected;
  for (int i = 0; i < 11; ++i)
    expected += (i == 9 ? ".Unknown Command XY\r\n" : "Unknown Command XY\r\n");
  EXPECT_EQ(SinkText(run->Console), expected);
}

TEST(ConvertBytes, EmptyPlotFileConsole) {
  auto run = MemoryRun("");
  EXPECT_EQ(ConvertBytes(*run, "EMPTY", ""), ExitConverted);
  // No point widens the box, so its starting values are printed, the minimum above the maximum.
  EXPECT_EQ(SinkText(run->Console),
            "Pass 1 \r\n"
            "Drawing Extents   (  16000.0,  16000.0)  ->  (      0.0,      0.0)\r\n"
            "Pass 2 \r\n"
            "Lines       :    0\r\n"
            "Arcs        :    0\r\n"
            "Text Strings:    0");
  // The length without entities; a single LINE adds twelve lines, giving the 216 expected in
  // PassTwoStateStartsAfresh.
  EXPECT_EQ(DxfLines(SinkText(run->DxfFile)).size(), 204u);
}

TEST(ConvertBytes, TwentyFiveCommandsGiveTwoDotsAPass) {
  std::string bytes;
  for (int i = 0; i < 25; ++i) bytes += "PU;";
  auto run = MemoryRun("");
  ConvertBytes(*run, "X", bytes);
  std::string console = SinkText(run->Console);
  // Eleven characters reach just past the line end, so a third dot would fail here.
  EXPECT_EQ(console.substr(0, 11), "Pass 1 ..\r\n");
  EXPECT_NE(console.find("Pass 2 ..\r\nLines"), std::string::npos) << Visible(console);
}

TEST(ConvertBytes, PassTwoStateStartsAfresh) {
  // Pass 1 leaves its pen at (20, 0) doubled; pass 2 starts at (0, 0) with the pen up.
  auto run = MemoryRun("");
  // PA10,0 moves with the pen up, so the one LINE runs from X 10 to X 0. A pen that started down
  // would draw that move too and make LineCount 2.
  ConvertBytes(*run, "X", "SP3;PA10,0;PD;PA0,0;");
  std::vector<std::string> lines = DxfLines(SinkText(run->DxfFile));
  // ASSERT ends the test on a wrong size, before the fixed indexes below are used.
  ASSERT_EQ(lines.size(), 216u);
  EXPECT_EQ(lines[203], "PEN3");
  EXPECT_EQ(lines[205], "  10.0000");
  EXPECT_EQ(lines[209], "   0.0000");
  EXPECT_EQ(run->LineCount, 1);
}

}  // namespace
}  // namespace obxtodxf
