#include "dxf/dxf_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_fixture.h"

namespace obxtodxf {
namespace {

std::vector<std::string> Prologue(Extents box) {
  auto run = MemoryRun("");
  run->DrawingExtents = box;
  run->LimitMargin = {(box.MaxX - box.MinX) * 0.1, (box.MaxY - box.MinY) * 0.1};
  WriteDxfPrologue(*run);
  return DxfLines(SinkText(run->DxfFile));
}

TEST(WriteDxfPrologue, HeaderCarriesExtentsThenLimits) {
  std::vector<std::string> lines = Prologue({0, 0, 1000, 500});
  ASSERT_EQ(lines.size(), 200u);
  const std::vector<std::string> header(lines.begin(), lines.begin() + 30);
  const std::vector<std::string> expected = {
      "  0", "SECTION",   "  2", "HEADER",    "  9", "$EXTMAX",   " 10", "1000.0000",
      " 20", " 500.0000", "  9", "$EXTMIN",   " 10", "   0.0000", " 20", "   0.0000",
      "  9", "$LIMMAX",   " 10", "1100.0000", " 20", " 550.0000", "  9", "$LIMMIN",
      " 10", "-100.0000", " 20", " -50.0000", "  0", "ENDSEC"};
  EXPECT_EQ(header, expected);
}

TEST(WriteDxfPrologue, EmptyDrawingKeepsItsUpsideDownCorners) {
  std::vector<std::string> lines = Prologue({16000, 16000, 0, 0});
  EXPECT_EQ(lines[7], "   0.0000");
  EXPECT_EQ(lines[13], "16000.0000");
  EXPECT_EQ(lines[19], "-1600.0000");
  EXPECT_EQ(lines[21], "-1600.0000");
  EXPECT_EQ(lines[25], "17600.0000");
  EXPECT_EQ(lines[27], "17600.0000");
}

TEST(WriteDxfPrologue, TablesAndSections) {
  std::vector<std::string> lines = Prologue({0, 0, 1, 1});
  auto line = [&](int number) { return lines[std::size_t(number - 1)]; };
  EXPECT_EQ(line(44), "Continuous");
  for (int pen = 1; pen <= 9; ++pen) {
    int first = 53 + 10 * pen;
    EXPECT_EQ(line(first + 1), "LAYER") << pen;
    EXPECT_EQ(line(first + 3), "PEN" + std::to_string(pen));
    EXPECT_EQ(line(first + 7), std::to_string(pen));
    EXPECT_EQ(line(first + 8), "  6");
    EXPECT_EQ(line(first + 9), "CONTINUOUS");
  }
  EXPECT_EQ(line(153), "  0");
  EXPECT_EQ(line(154), "ENDTAB");
  EXPECT_EQ(line(178), "TXT");
  EXPECT_EQ(line(186), "0");  // the view table stays empty
  EXPECT_EQ(line(194), "BLOCKS");
  EXPECT_EQ(line(200), "ENTITIES");
  // Every group-code line is right-aligned in three characters.
  for (std::size_t i = 0; i < lines.size(); i += 2) {
    ASSERT_EQ(lines[i].size(), 3u) << "line " << i + 1;
    EXPECT_NE(lines[i].find_first_not_of(' '), std::string::npos);
  }
}

TEST(WriteDxfEpilogue, EndsWithTheEofLineEnd) {
  auto run = MemoryRun("");
  WriteDxfEpilogue(*run);
  EXPECT_EQ(SinkText(run->DxfFile), "  0\r\nENDSEC\r\n  0\r\nEOF\r\n");
}

}  // namespace
}  // namespace obxtodxf
