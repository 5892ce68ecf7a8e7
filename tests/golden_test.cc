// Whole-file cases: tests/golden/NAME.obx converts to exactly NAME.dxf, with
// exactly NAME.console on the console and the status in NAME.exit (0 when
// there is none), both through the program on files and in memory.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "obx/obx_mode.h"
#include "support/child_run.h"
#include "support/run_fixture.h"

namespace obxtodxf {
namespace {

namespace fs = std::filesystem;

// Each .obx file in the golden folder becomes one case: its stem is the parameter of the four
// tests below, which load the plot and its expected results by that name and compare DXF, console
// and status byte for byte. Adding files therefore adds a case without touching the code. The
// names are sorted because a directory is listed in no set order.
std::vector<std::string> GoldenNames() {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(GOLDEN_DIR)) {
    if (entry.path().extension() == ".obx") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct Golden {
  std::string Plot, Dxf, Console;
  int Exit = 0;
};

Golden LoadGolden(const std::string& name) {
  fs::path base = fs::path(GOLDEN_DIR) / name;
  Golden g{ReadBytes(base.string() + ".obx"), ReadBytes(base.string() + ".dxf"),
           ReadBytes(base.string() + ".console")};
  // Status 0 needs no file. std::stoi stops at the first character after the digits, so a final
  // newline does no harm, but a file without a number throws.
  if (fs::exists(base.string() + ".exit")) g.Exit = std::stoi(ReadBytes(base.string() + ".exit"));
  return g;
}

class GoldenTest : public testing::TestWithParam<std::string> {};

TEST_P(GoldenTest, ProgramOnFiles) {
  Golden expected = LoadGolden(GetParam());
  TempFolder folder;
  // The plot is copied out of the golden folder, so the DXF the program writes beside it cannot
  // overwrite the expected one.
  WriteBytes(folder / (GetParam() + ".obx"), expected.Plot);
  ChildResult result = RunChild(OptionsFor(folder, GetParam()));
  ASSERT_EQ(result.Failure, "");
  EXPECT_EQ(result.Status, expected.Exit);
  EXPECT_EQ(Visible(result.Console), Visible(expected.Console));
  std::string dxf = ReadBytes(folder / (GetParam() + ".dxf"));
  // EXPECT_TRUE keeps a failure from printing two whole drawings. The mismatch search stops at the
  // end of the shorter text, so "AB" against "ABC" reports byte 2.
  EXPECT_TRUE(dxf == expected.Dxf)
      << "the DXF differs; first difference at byte "
      << std::mismatch(dxf.begin(), dxf.end(), expected.Dxf.begin(), expected.Dxf.end()).first -
             dxf.begin();
}

TEST_P(GoldenTest, InMemory) {
  Golden expected = LoadGolden(GetParam());
  auto run = MemoryRun("");
  EXPECT_EQ(ConvertBytes(*run, GetParam(), expected.Plot), expected.Exit);
  EXPECT_EQ(Visible(SinkText(run->Console)), Visible(expected.Console));
  EXPECT_TRUE(SinkText(run->DxfFile) == expected.Dxf);
}

// Pass 2 in pieces of a few bytes on several threads: the same bytes.
TEST_P(GoldenTest, InMemoryInPieces) {
  Golden expected = LoadGolden(GetParam());
  for (std::uint64_t size : {1, 2, 3, 7, 64, 1000, 1 << 20}) {
    // A new run for each size, so the console and DXF compared below come from that size alone.
    auto run = MemoryRun("");
    run->Jobs = 3;
    run->PieceBytes = size;
    run->ThreadedFrom = 1;
    EXPECT_EQ(ConvertBytes(*run, GetParam(), expected.Plot), expected.Exit) << size;
    EXPECT_EQ(Visible(SinkText(run->Console)), Visible(expected.Console)) << size;
    EXPECT_TRUE(SinkText(run->DxfFile) == expected.Dxf) << "pieces of " << size;
  }
}

// The program on files with -j, each piece read at its offset of the file.
TEST_P(GoldenTest, ProgramOnFilesInPieces) {
  Golden expected = LoadGolden(GetParam());
  TempFolder folder;
  WriteBytes(folder / (GetParam() + ".obx"), expected.Plot);
  ChildOptions options = OptionsFor(folder, GetParam());
  // This replaces the whole argument list, so the plot's name has to be given again.
  options.Arguments = {"-j", "4", GetParam()};
  // Cuts every five bytes fall inside commands: "PD;PA5,5;" would part into "PD;PA" and "5,5;".
  options.Environment = {"OBXTODXF_PIECE_BYTES=5"};
  ChildResult result = RunChild(options);
  ASSERT_EQ(result.Failure, "");
  EXPECT_EQ(result.Status, expected.Exit);
  EXPECT_EQ(Visible(result.Console), Visible(expected.Console));
  EXPECT_TRUE(ReadBytes(folder / (GetParam() + ".dxf")) == expected.Dxf);
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenTest, testing::ValuesIn(GoldenNames()),
                         CaseNameOf);

}  // namespace
}  // namespace obxtodxf
