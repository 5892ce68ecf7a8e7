// Whole-file cases of the HP-GL mode: tests/golden_hpgl/NAME.plt (or .hpgl,
// .prn) converts with --hpgl and the arguments in NAME.args, if any, to
// exactly NAME.dxf, with exactly NAME.console on the console and the status
// in NAME.exit (0 when there is none), both through the program on files and
// in memory. Each plot file's comment says what it shows and why its result
// is right. Then what only a run on files shows: the DXF's name, the
// messages of a run that cannot start, and the earlier DXF a failed run keeps.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "driver/conversion_run.h"
#include "driver/hpgl_run.h"
#include "support/child_run.h"
#include "support/run_fixture.h"

namespace obxtodxf {
namespace {

namespace fs = std::filesystem;

struct Golden {
  std::string File;                    // the plot file's name: NAME and its ending
  std::string Plot, Dxf, Console;
  std::vector<std::string> Arguments;  // between --hpgl and the plot file
  int Exit = 0;
};

bool IsPlotFile(const fs::path& path) {
  std::string ending = path.extension().string();
  return ending == ".plt" || ending == ".hpgl" || ending == ".prn";
}

std::vector<std::string> GoldenFiles() {
  std::vector<std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(GOLDEN_HPGL_DIR)) {
    if (IsPlotFile(entry.path())) files.push_back(entry.path().filename().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

Golden LoadGolden(const std::string& file) {
  fs::path plot = fs::path(GOLDEN_HPGL_DIR) / file;
  std::string base = (plot.parent_path() / plot.stem()).string();
  Golden g{file, ReadBytes(plot.string()), ReadBytes(base + ".dxf"), ReadBytes(base + ".console"),
           {}, 0};
  if (fs::exists(base + ".args")) {
    std::istringstream words(ReadBytes(base + ".args"));
    for (std::string word; words >> word;) g.Arguments.push_back(word);
  }
  if (fs::exists(base + ".exit")) g.Exit = std::stoi(ReadBytes(base + ".exit"));
  return g;
}

// The options the arguments of NAME.args give, for the run in memory.
HpglOptions OptionsOf(const std::vector<std::string>& arguments) {
  HpglOptions options;
  for (std::size_t k = 0; k < arguments.size(); ++k) {
    bool units = arguments[k] == "--units" && k + 1 < arguments.size();
    std::string unit = units ? arguments[k + 1] : "";
    if (arguments[k].starts_with("--units=")) unit = arguments[k].substr(8);
    if (!unit.empty()) options.PlotterUnits = unit == "plu";
  }
  return options;
}

std::string FirstDifference(const std::string& got, const std::string& expected) {
  auto at = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end()).first;
  return "the DXF differs; first difference at byte " + std::to_string(at - got.begin());
}

class HpglGoldenTest : public testing::TestWithParam<std::string> {};

TEST_P(HpglGoldenTest, ProgramOnFiles) {
  Golden expected = LoadGolden(GetParam());
  TempFolder folder;
  WriteBytes(folder / expected.File, expected.Plot);
  ChildOptions options = OptionsFor(folder, "--hpgl");
  options.Arguments.insert(options.Arguments.end(), expected.Arguments.begin(),
                           expected.Arguments.end());
  options.Arguments.push_back(expected.File);
  ChildResult result = RunChild(options);
  ASSERT_EQ(result.Failure, "");
  EXPECT_EQ(result.Status, expected.Exit);
  EXPECT_EQ(Visible(result.Console), Visible(expected.Console));
  std::string dxf = ReadBytes(folder / (fs::path(expected.File).stem().string() + ".dxf"));
  EXPECT_TRUE(dxf == expected.Dxf) << FirstDifference(dxf, expected.Dxf);
}

TEST_P(HpglGoldenTest, InMemory) {
  Golden expected = LoadGolden(GetParam());
  auto run = MemoryRun("");
  EXPECT_EQ(ConvertHpglBytes(*run, expected.File, expected.Plot, OptionsOf(expected.Arguments)),
            expected.Exit);
  EXPECT_EQ(Visible(SinkText(run->Console)), Visible(expected.Console));
  std::string dxf = SinkText(run->DxfFile);
  EXPECT_TRUE(dxf == expected.Dxf) << FirstDifference(dxf, expected.Dxf);
}

INSTANTIATE_TEST_SUITE_P(Cases, HpglGoldenTest, testing::ValuesIn(GoldenFiles()),
                         CaseNameOf);

// ---- Arcs of many turns --------------------------------------------------

struct RunOutput {
  std::string Console, Dxf;
};

// An arc of more than a turn is drawn as one turn and the rest of the way to
// the end, whatever the map: a sweep of -4503000 degrees (12508 turns and
// -120) draws what -480 draws, to the byte, where each further turn would
// only draw the arc again; flattened under an anisotropic map, 12508 turns
// were a million vertices from one command.
struct ManyTurnsCase {
  const char* Name;
  const char* Setup;  // the map and the mode before the arc
  const char* After;  // what ends the arc's drawing
};

TEST(HpglArcs, MoreThanATurnDrawsOneTurnAndTheRest) {
  const ManyTurnsCase cases[] = {
      {"round, pen down", "IN;PA7000,3000;PD;", "PU;"},
      {"anisotropic, pen down", "IN;SC0,100,0,50;PA70,30;PD;", "PU;"},
      {"round, in a polygon", "IN;PA7000,3000;PM0;", "PM2;EP;"},
      {"anisotropic, in a polygon", "IN;SC0,100,0,50;PA70,30;PM0;", "PM2;EP;"},
  };
  auto convert = [](const std::string& plot) {
    auto run = MemoryRun("");
    EXPECT_EQ(ConvertHpglBytes(*run, "arc.plt", plot, HpglOptions{}), 0);
    return RunOutput{SinkText(run->Console), SinkText(run->DxfFile)};
  };
  for (const ManyTurnsCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string setup = c.Setup, after = std::string(c.After) + "PD10,10;";
    RunOutput many = convert(setup + "AR-10,0,-4503000;" + after);
    RunOutput one = convert(setup + "AR-10,0,-480;" + after);
    EXPECT_EQ(many.Console, one.Console);
    EXPECT_TRUE(many.Dxf == one.Dxf) << FirstDifference(many.Dxf, one.Dxf);
    EXPECT_LT(many.Dxf.size(), std::size_t(1) << 20);
  }
}

// ---- Pages and the window -----------------------------------------------

// The points a DXF's VERTEX records hold that lie outside its header's
// extents, as "x,y".
std::vector<std::string> VerticesOutsideExtents(const std::string& dxf) {
  std::vector<std::pair<std::string, std::string>> groups;
  std::istringstream lines(dxf);
  std::string code, value;
  while (std::getline(lines, code) && std::getline(lines, value)) {
    auto trim = [](std::string text) {
      text.erase(0, text.find_first_not_of(" \r"));
      text.erase(text.find_last_not_of(" \r") + 1);
      return text;
    };
    groups.emplace_back(trim(code), trim(value));
  }
  double low[2] = {0, 0}, high[2] = {0, 0};
  for (std::size_t k = 0; k + 2 < groups.size(); ++k) {
    if (groups[k].first != "9") continue;
    double* corner = groups[k].second == "$EXTMIN" ? low : groups[k].second == "$EXTMAX" ? high : nullptr;
    if (corner == nullptr) continue;
    corner[0] = std::stod(groups[k + 1].second);
    corner[1] = std::stod(groups[k + 2].second);
  }
  std::vector<std::string> outside;
  std::string entity;
  for (std::size_t k = 0; k + 1 < groups.size(); ++k) {
    if (groups[k].first == "0") entity = groups[k].second;
    if (entity != "VERTEX" || groups[k].first != "10") continue;
    double x = std::stod(groups[k].second), y = std::stod(groups[k + 1].second);
    if (x < low[0] || x > high[0] || y < low[1] || y > high[1]) {
      outside.push_back(groups[k].second + "," + groups[k + 1].second);
    }
  }
  return outside;
}

// Pass 1 learns the extents with every page in one place, pass 2 writes
// each page a step further right: both draw and clip each page where pass 1
// does, so that a line the window cuts on a later page (here the edges of
// wedges on the window's edge) is cut alike in both passes and stays inside
// the extents. Drawn with the page's step added, pass 2 kept an edge that
// pass 1 had cut away. Found by the fuzzer.
TEST(HpglPages, WhatTheWindowKeepsOnALaterPageLiesInsideTheExtents) {
  const char* const plots[] = {
      "IN;EA0,0;FR;SC0,10,0,10;IW20,0,6000,60;PU6000,2;EW10,0,90;EA20,1;",
      "IN;SC0,100,0,50;EA20,1;FR;IW20,20,6000,60;PU6000,20;EW10,0,90;EW1,0,100;",
  };
  for (const char* plot : plots) {
    SCOPED_TRACE(plot);
    auto run = MemoryRun("");
    ASSERT_EQ(ConvertHpglBytes(*run, "pages.plt", plot, HpglOptions{}), 0);
    std::string dxf = SinkText(run->DxfFile);
    ASSERT_NE(dxf.find("VERTEX"), std::string::npos);
    EXPECT_EQ(VerticesOutsideExtents(dxf), std::vector<std::string>{});
  }
}

// ---- On files only -------------------------------------------------------

const std::string Road = "IN;SP1;PU0,0;PD400,0;";

RunOutput RoadInMemory(const std::string& plotName) {
  auto run = MemoryRun("");
  EXPECT_EQ(ConvertHpglBytes(*run, plotName, Road, HpglOptions{}), 0);
  return {SinkText(run->Console), SinkText(run->DxfFile)};
}

ChildOptions HpglRun(const TempFolder& folder, std::vector<std::string> arguments) {
  ChildOptions options = OptionsFor(folder, "--hpgl");
  options.Arguments.insert(options.Arguments.end(), arguments.begin(), arguments.end());
  return options;
}

// Where the DXF goes: the plot file's ending (from the last dot of its own
// name) replaced by ".dxf", or ".dxf" added; or the name given after it.
struct DxfNameCase {
  const char* Name;
  std::vector<std::string> Folders;  // made empty first
  std::string Plot;                  // the plot file, made with Road in it
  std::vector<std::string> Arguments;
  std::string Dxf;
};

const DxfNameCase DxfNameCases[] = {
    {"EndingReplaced", {}, "chart.plt", {"chart.plt"}, "chart.dxf"},
    {"LastEndingOnly", {}, "chart.v2.hpgl", {"chart.v2.hpgl"}, "chart.v2.dxf"},
    {"NoEnding", {}, "chart", {"chart"}, "chart.dxf"},
    {"DotInTheFolderOnly", {"job.d"}, "job.d/chart", {"job.d/chart"}, "job.d/chart.dxf"},
    {"LeadingDotIsNoEnding", {}, ".plt", {".plt"}, ".plt.dxf"},
    {"InAFolder", {"plots"}, "plots/chart.prn", {"plots/chart.prn"}, "plots/chart.dxf"},
    {"ExplicitDxfFile", {"out"}, "chart.plt", {"chart.plt", "out/drawing.dxf"}, "out/drawing.dxf"},
    {"UnitsBeforeTheName", {}, "chart.plt", {"--units", "mm", "chart.plt"}, "chart.dxf"},
    {"DashDashEndsTheOptions", {}, "-chart.plt", {"--", "-chart.plt"}, "-chart.dxf"},
};

void PrintTo(const DxfNameCase& c, std::ostream* out) { *out << c.Name; }

class HpglDxfName : public testing::TestWithParam<DxfNameCase> {};

TEST_P(HpglDxfName, DxfGoesWhereTheArgumentsSay) {
  const DxfNameCase& c = GetParam();
  TempFolder folder;
  for (const std::string& name : c.Folders) fs::create_directory(folder / name);
  WriteBytes(folder / c.Plot, Road);
  ChildResult result = RunChild(HpglRun(folder, c.Arguments));
  ASSERT_EQ(result.Failure, "");
  EXPECT_EQ(result.Status, 0);
  RunOutput expected = RoadInMemory(c.Plot);
  EXPECT_EQ(Visible(result.Console), Visible(expected.Console));
  EXPECT_EQ(ReadBytes(folder / c.Dxf), expected.Dxf);
  // Nothing else made beside the plot file and the DXF.
  std::size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder.Path())) {
    files += entry.is_regular_file();
  }
  EXPECT_EQ(files, 2u);
}

INSTANTIATE_TEST_SUITE_P(Files, HpglDxfName, testing::ValuesIn(DxfNameCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(HpglFiles, MissingPlotFile) {
  TempFolder folder;
  WriteBytes(folder / "chart.dxf", "keep me");
  ChildResult result = RunChild(HpglRun(folder, {"chart.plt"}));
  ASSERT_EQ(result.Failure, "");
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Console, "Error opening chart.plt\r\n");
  EXPECT_EQ(ReadBytes(folder / "chart.dxf"), "keep me");
  EXPECT_EQ(Entries(folder.Path()), Names{"chart.dxf"});
}

// A wrong command line: its problem, the help, status 2, and no file made.
struct UsageCase {
  const char* Name;
  std::vector<std::string> Arguments;
  std::string Problem;
};

const UsageCase UsageCases[] = {
    {"NoPlotFile", {}, "--hpgl takes a plot file and, if wanted, the DXF file's name"},
    {"ThreeNames", {"a.plt", "a.dxf", "b.dxf"},
     "--hpgl takes a plot file and, if wanted, the DXF file's name"},
    {"UnknownUnit", {"--units", "cm", "a.plt"}, "--units takes mm or plu"},
    {"UnitMissing", {"a.plt", "--units"}, "--units takes mm or plu"},
    {"UnknownOption", {"--scale", "a.plt"}, "Unknown option --scale"},
};

void PrintTo(const UsageCase& c, std::ostream* out) { *out << c.Name; }

class HpglUsage : public testing::TestWithParam<UsageCase> {};

TEST_P(HpglUsage, ProblemAndHelp) {
  const UsageCase& c = GetParam();
  TempFolder folder;
  WriteBytes(folder / "a.plt", Road);
  ChildResult result = RunChild(HpglRun(folder, c.Arguments));
  ASSERT_EQ(result.Failure, "");
  EXPECT_EQ(result.Status, 2);
  auto help = MemoryRun("");
  WriteHelp(help->Console);
  EXPECT_EQ(Visible(result.Console), Visible(c.Problem + "\r\n\r\n" + SinkText(help->Console)));
  EXPECT_EQ(Entries(folder.Path()), Names{"a.plt"}) << "nothing created";
}

INSTANTIATE_TEST_SUITE_P(Files, HpglUsage, testing::ValuesIn(UsageCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The plot file vanishes between the passes: the run fails, and the DXF it
// began never replaces the earlier one, nor stays beside it.
TEST(HpglFiles, FailedRunKeepsTheEarlierDxf) {
  TempFolder folder;
  WriteBytes(folder / "chart.plt", Road);
  WriteBytes(folder / "chart.dxf", "an earlier drawing");
  const FileSnapshot earlier = SnapshotOf(folder / "chart.dxf");
  std::string console = RoadInMemory("chart.plt").Console;
  std::string beforePassTwo = console.substr(0, console.find("Pass 2"));
  ChildOptions options = HpglRun(folder, {"chart.plt"});
  options.ConsoleBeforeHold = beforePassTwo;
  options.WhileHeld = [&] { fs::remove(folder / "chart.plt"); };
  ChildResult result = RunChild(options);
  ASSERT_EQ(result.Failure, "");
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(Visible(result.Console),
            Visible(beforePassTwo + "Pass 2\r\nError reopening chart.plt\r\n"));
  EXPECT_EQ(SnapshotOf(folder / "chart.dxf"), earlier) << Describe(SnapshotOf(folder / "chart.dxf"));
  EXPECT_EQ(Entries(folder.Path()), Names{"chart.dxf"});
}

}  // namespace
}  // namespace obxtodxf
