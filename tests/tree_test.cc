// obxtodxf --tree as a user meets it: a whole folder tree converted in one
// run, each DXF the bytes a run on its base name gives, the report in the
// order of the walk, and an interruption that leaves every DXF complete.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "obx/obx_mode.h"
#include "hpgl/mode.h"
#include "support/child_run.h"
#include "support/run_fixture.h"

namespace obxtodxf {
namespace {

namespace fs = std::filesystem;

std::string Golden(const std::string& name) { return ReadBytes(std::string(GOLDEN_DIR) + "/" + name); }

int UnknownCommandsIn(const std::string& console) {
  int count = 0;
  for (std::size_t at = 0; (at = console.find("Unknown Command", at)) != std::string::npos; ++at) {
    ++count;
  }
  return count;
}

// Every file and folder below `top`, as paths relative to it, sorted.
Names EverythingBelow(const std::string& top) {
  Names names;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(top)) {
    names.push_back(fs::relative(entry.path(), top).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

ChildOptions TreeOptions(const TempFolder& folder, std::vector<std::string> arguments) {
  ChildOptions options = OptionsFor(folder, "--tree");
  options.Arguments.insert(options.Arguments.end(), arguments.begin(), arguments.end());
  return options;
}

// The golden plot files spread over nested folders, with what a real archive
// also holds: a folder name with a space, a plot whose DXF cannot be made, a
// plot named in upper case, a link to a folder and a link to nothing.
struct GoldenTree {
  std::vector<std::pair<std::string, std::string>> Plots;  // path below plots/, golden name
};

GoldenTree MakeGoldenTree(const TempFolder& folder) {
  const std::vector<std::string> names = {
      "arcs", "arcs_over_360", "board", "drawing", "empty", "end-mark", "label_nul_byte",
      "labels", "labels_high_bytes", "labels_over_255", "messages", "pens", "road"};
  const std::vector<std::string> places = {"1994/", "1994/march/", "1995/", "with space/", ""};
  GoldenTree tree;
  for (const std::string& place : places) fs::create_directories(folder / ("plots/" + place));
  for (std::size_t k = 0; k < names.size(); ++k) {
    std::string path = places[k % places.size()] + names[k] + ".obx";
    WriteBytes(folder / ("plots/" + path), Golden(names[k] + ".obx"));
    tree.Plots.emplace_back(path, names[k]);
  }
  WriteBytes(folder / "plots/1995/locked.obx", Golden("road.obx"));
  fs::create_directory(folder / "plots/1995/locked.dxf");
  WriteBytes(folder / "plots/OLD.OBX", Golden("road.obx"));
  fs::create_directory_symlink("1994", folder / "plots/again");
  fs::create_symlink("nowhere.obx", folder / "plots/gone.obx");
  return tree;
}

// The report the golden tree gives: its lines in the order of the walk,
// each folder's entries sorted by name.
std::string GoldenTreeReport(const GoldenTree& tree) {
  std::vector<std::pair<std::string, std::string>> lines = {
      {"1995/locked.obx", "plots/1995/locked.obx: Error creating plots/1995/locked.DXF: Is a directory\n"}};
  for (const auto& [path, name] : tree.Plots) {
    int unknown = UnknownCommandsIn(Golden(name + ".console"));
    if (unknown == 0) continue;
    lines.emplace_back(path, "plots/" + path + ": " + std::to_string(unknown) +
                                 (unknown == 1 ? " unknown command\n" : " unknown commands\n"));
  }
  // The walk's order: a folder's name sorts by its bytes, as a file's does.
  std::sort(lines.begin(), lines.end());
  std::string report;
  for (const auto& line : lines) report += line.second;
  int withUnknown = int(lines.size()) - 1;
  report += "left alone: 1 file named *.OBX (obxtodxf reads NAME.obx: rename it first)\n";
  report += "converted " + std::to_string(tree.Plots.size()) + " of " +
            std::to_string(tree.Plots.size() + 1) + " plot files; 1 failed; " +
            std::to_string(withUnknown) + " with unknown commands\n";
  return report;
}

class TreeJobs : public testing::TestWithParam<int> {};

TEST_P(TreeJobs, GoldenTreeGivesTheBytesOfSingleRuns) {
  TempFolder folder;
  GoldenTree tree = MakeGoldenTree(folder);
  Names before = EverythingBelow(folder / "plots");
  ChildResult result = RunChild(TreeOptions(folder, {"-j", std::to_string(GetParam()), "plots"}));
  ASSERT_EQ(result.Failure, "");
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(Visible(result.Console), Visible(GoldenTreeReport(tree)));
  Names expected = before;
  for (const auto& [path, name] : tree.Plots) {
    std::string dxf = path.substr(0, path.size() - 4) + ".dxf";
    EXPECT_TRUE(ReadBytes(folder / ("plots/" + dxf)) == Golden(name + ".dxf")) << dxf;
    expected.push_back(dxf);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(EverythingBelow(folder / "plots"), expected) << "one DXF for each plot, nothing else";
}

// Over the DXF files of an earlier run each worker gives up its job while its
// rename waits for the disk, and takes one again for its next file: the same
// bytes and report, every earlier DXF replaced with its mode kept.
TEST_P(TreeJobs, GoldenTreeOverEarlierDxfFiles) {
  TempFolder folder;
  GoldenTree tree = MakeGoldenTree(folder);
  for (const auto& [path, name] : tree.Plots) {
    std::string dxf = folder / ("plots/" + path.substr(0, path.size() - 4) + ".dxf");
    WriteBytes(dxf, "an earlier DXF");
    ASSERT_EQ(chmod(dxf.c_str(), 0640), 0);
  }
  Names before = EverythingBelow(folder / "plots");
  ChildResult result = RunChild(TreeOptions(folder, {"-j", std::to_string(GetParam()), "plots"}));
  ASSERT_EQ(result.Failure, "");
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(Visible(result.Console), Visible(GoldenTreeReport(tree)));
  for (const auto& [path, name] : tree.Plots) {
    std::string dxf = folder / ("plots/" + path.substr(0, path.size() - 4) + ".dxf");
    EXPECT_TRUE(ReadBytes(dxf) == Golden(name + ".dxf")) << dxf;
    struct stat info;
    ASSERT_EQ(stat(dxf.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << dxf;
  }
  EXPECT_EQ(EverythingBelow(folder / "plots"), before) << "no new file left beside a DXF";
}

INSTANTIATE_TEST_SUITE_P(Jobs, TreeJobs, testing::Values(1, 8));

// Command lines that reach one plot file, plots/inner/road.obx or -j/road.obx,
// and convert it once.
struct OnePlotCase {
  std::string_view Name;
  std::string Plot;
  std::vector<std::string> Arguments;
};

TEST(Tree, EachPlotFileConvertsOnce) {
  const OnePlotCase cases[] = {
      {"SameFolderThreeWays", "plots/inner/road.obx", {"plots", "plots/inner", "./plots/"}},
      {"OptionsEndAtDoubleDash", "-j/road.obx", {"-j2", "--", "-j"}},
  };
  for (const OnePlotCase& c : cases) {
    SCOPED_TRACE(std::string(c.Name));
    TempFolder folder;
    fs::create_directories(fs::path(folder / c.Plot).parent_path());
    WriteBytes(folder / c.Plot, Golden("road.obx"));
    ChildResult result = RunChild(TreeOptions(folder, c.Arguments));
    ASSERT_EQ(result.Failure, "");
    EXPECT_EQ(result.Status, 0);
    EXPECT_EQ(result.Console, "converted 1 of 1 plot file; 0 failed\n");
    std::string dxf = c.Plot.substr(0, c.Plot.size() - 4) + ".dxf";
    EXPECT_TRUE(ReadBytes(folder / dxf) == Golden("road.dxf"));
  }
}

TEST(Tree, FolderThatCannotBeReadIsReportedAndPassed) {
  TempFolder folder;
  fs::create_directories(folder / "plots/closed");
  WriteBytes(folder / "plots/closed/road.obx", Golden("road.obx"));
  WriteBytes(folder / "plots/road.obx", Golden("road.obx"));
  fs::create_directories(folder / "plots/zeta");
  WriteBytes(folder / "plots/zeta/road.obx", Golden("road.obx"));
  ASSERT_EQ(chmod((folder / "plots/closed").c_str(), 0), 0);
  ChildOptions options = TreeOptions(folder, {"plots"});
  options.WithoutRoot = true;
  ASSERT_EQ(chmod(folder.Path().c_str(), 0777), 0);
  ASSERT_EQ(chmod((folder / "plots").c_str(), 0777), 0);
  ASSERT_EQ(chmod((folder / "plots/zeta").c_str(), 0777), 0);
  ChildResult result = RunChild(options);
  ASSERT_EQ(result.Failure, "");
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Console,
            "plots/closed: Error reading the folder\n"
            "converted 2 of 2 plot files; 0 failed; 1 folder not read\n");
  EXPECT_TRUE(ReadBytes(folder / "plots/road.dxf") == Golden("road.dxf"));
  EXPECT_TRUE(ReadBytes(folder / "plots/zeta/road.dxf") == Golden("road.dxf"));
}

// A walk for .obx files counts the HP-GL files it leaves alone and says how
// to convert them; the HP-GL walk converts them.
TEST(Tree, HpglFilesLeftAloneAreCounted) {
  TempFolder folder;
  fs::create_directories(folder / "plots/sub");
  WriteBytes(folder / "plots/road.obx", Golden("road.obx"));
  WriteBytes(folder / "plots/plan.plt", Golden("road.obx"));
  WriteBytes(folder / "plots/sub/scope.HPGL", Golden("road.obx"));
  ChildResult result = RunChild(TreeOptions(folder, {"plots"}));
  ASSERT_EQ(result.Failure, "");
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(result.Console,
            "left alone: 2 HP-GL files (obxtodxf --tree --hpgl converts them)\n"
            "converted 1 of 1 plot file; 0 failed\n");
  EXPECT_FALSE(fs::exists(folder / "plots/plan.dxf"));
  result = RunChild(TreeOptions(folder, {"--hpgl", "plots"}));
  ASSERT_EQ(result.Failure, "");
  EXPECT_EQ(result.Console, "converted 2 of 2 plot files; 0 failed\n");
}

// A new DXF that a killed run (kill -9, a crash, a power loss) could not
// remove is named in the report and counted, in both modes, and left where
// it is: another run may still be writing it.
TEST(Tree, UnfinishedDxfOfAKilledRunIsReportedAndKept) {
  for (bool hpgl : {false, true}) {
    SCOPED_TRACE(hpgl ? "--hpgl" : ".obx");
    TempFolder folder;
    fs::create_directories(folder / "plots/sub");
    WriteBytes(folder / (hpgl ? "plots/road.plt" : "plots/road.obx"), Golden("road.obx"));
    const std::vector<std::string> left = {"plots/.obxtodxf-0123456789ab.tmp",
                                           "plots/sub/.obxtodxf-zzzzzzzzzzzz.tmp"};
    for (const std::string& name : left) WriteBytes(folder / name, "half a drawing");
    // Not a name the program makes: a file of the user's.
    WriteBytes(folder / "plots/.obxtodxf-mine.tmp", "mine");
    std::vector<std::string> arguments = {"plots"};
    if (hpgl) arguments.insert(arguments.begin(), "--hpgl");
    ChildResult result = RunChild(TreeOptions(folder, arguments));
    ASSERT_EQ(result.Failure, "");
    EXPECT_EQ(result.Status, 0);
    EXPECT_EQ(result.Console,
              "plots/.obxtodxf-0123456789ab.tmp: an unfinished DXF of an interrupted run: "
              "delete it\n"
              "plots/sub/.obxtodxf-zzzzzzzzzzzz.tmp: an unfinished DXF of an interrupted run: "
              "delete it\n"
              "converted 1 of 1 plot file; 0 failed; 2 unfinished DXFs left behind\n");
    for (const std::string& name : left) EXPECT_EQ(ReadBytes(folder / name), "half a drawing");
    EXPECT_TRUE(fs::exists(folder / "plots/road.dxf"));
  }
}

// --tree --hpgl: the plot files of other programs by their endings in any
// case, each DXF the bytes of `obxtodxf --hpgl` on it, a failure and the
// unknown commands reported, .obx and other files left alone.
std::string HpglDxf(const std::string& plot, const HpglOptions& options) {
  auto run = std::make_unique<RunState>();
  EXPECT_EQ(ConvertHpglBytes(*run, "plot.plt", plot, options), ExitConverted);
  FlushSink(run->DxfFile);
  return run->DxfFile.Memory;
}

class TreeHpglJobs : public testing::TestWithParam<int> {};

TEST_P(TreeHpglJobs, PlotFilesOfOtherProgramsGiveTheBytesOfSingleRuns) {
  const std::string square = "IN;SP1;PA0,0;PD1000,0,1000,1000,0,1000,0,0;PU;";
  const std::string circle = "IN;SP2;PA2000,2000;CI500;LT2;PD2500,2500;";
  const std::string label = "\x1b%-12345X@PJL ENTER LANGUAGE=HPGL2\r\nIN;SP3;PA100,100;LBplan\x03ZZ1;";
  struct Plot {
    std::string Path;
    const std::string* Bytes;
  };
  const std::vector<Plot> plots = {{"a.plt", &square},         {"b.HPGL", &circle},
                                   {"sub/c.Prn", &label},      {"sub/d.hp2", &square},
                                   {"sub/deeper/e.hpg", &circle}, {"f.hgl", &label}};
  TempFolder folder;
  fs::create_directories(folder / "plots/sub/deeper");
  for (const Plot& plot : plots) WriteBytes(folder / ("plots/" + plot.Path), *plot.Bytes);
  WriteBytes(folder / "plots/g.plt", square);
  fs::create_directory(folder / "plots/g.dxf");
  WriteBytes(folder / "plots/sub/c.plt", circle);  // its DXF would be sub/c.Prn's
  WriteBytes(folder / "plots/road.obx", Golden("road.obx"));
  WriteBytes(folder / "plots/notes.txt", "not a plot");
  // A printer's job among the plots draws nothing: the drawing's DXF beside
  // it stays as it was.
  const std::string letter = "\x1b" "E\x1b&l0O Dear John,\r\n\x0c\x1b" "E";
  WriteBytes(folder / "plots/letter.prn", letter);
  WriteBytes(folder / "plots/letter.dxf", "the drawing's own DXF");
  ChildResult result =
      RunChild(TreeOptions(folder, {"--hpgl", "-j", std::to_string(GetParam()), "plots"}));
  ASSERT_EQ(result.Failure, "");
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(Visible(result.Console),
            Visible("plots/f.hgl: 1 unknown command\n"
                    "plots/g.plt: Error creating plots/g.dxf: Is a directory\n"
                    "plots/letter.prn: not converted: it draws nothing\n"
                    "plots/sub/c.Prn: 1 unknown command\n"
                    "plots/sub/c.plt: not converted: its DXF file would be that of plots/sub/c.Prn\n"
                    "converted 6 of 9 plot files; 3 failed; 2 with unknown commands\n"));
  EXPECT_EQ(ReadBytes(folder / "plots/letter.dxf"), "the drawing's own DXF");
  EXPECT_NE(HpglDxf(letter, {}).find("EOF"), std::string::npos)
      << "a single run still converts it, to an empty drawing";
  ASSERT_NE(HpglDxf(square, {}).find("VERTEX"), std::string::npos);
  for (const Plot& plot : plots) {
    std::string dxf = plot.Path.substr(0, plot.Path.rfind('.')) + ".dxf";
    EXPECT_TRUE(ReadBytes(folder / ("plots/" + dxf)) == HpglDxf(*plot.Bytes, {})) << dxf;
  }
  EXPECT_FALSE(fs::exists(folder / "plots/road.dxf")) << ".obx files are not HP-GL files";
  EXPECT_FALSE(fs::exists(folder / "plots/notes.dxf"));
}

INSTANTIATE_TEST_SUITE_P(Jobs, TreeHpglJobs, testing::Values(1, 8));

TEST(Tree, HpglInPlotterUnits) {
  const std::string plot = "IN;SP1;PA0,0;PD400,0;AA0,0,90;";
  TempFolder folder;
  fs::create_directory(folder / "plots");
  WriteBytes(folder / "plots/a.plt", plot);
  ChildResult result = RunChild(TreeOptions(folder, {"--hpgl", "--units", "plu", "plots"}));
  ASSERT_EQ(result.Failure, "");
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(result.Console, "converted 1 of 1 plot file; 0 failed\n");
  HpglOptions plu;
  plu.PlotterUnits = true;
  EXPECT_TRUE(ReadBytes(folder / "plots/a.dxf") == HpglDxf(plot, plu));
  EXPECT_FALSE(HpglDxf(plot, plu) == HpglDxf(plot, {})) << "the units reach the DXF";
}

// A drawing over the vertex limit fails in the report with the message of a
// single run and keeps its earlier DXF; --max-vertices reaches every run.
TEST(Tree, HpglDrawingsOverTheVertexLimit) {
  const std::string square = "IN;SP1;PA0,0;PD400,0,400,400,0,400,0,0;";  // 5 vertices
  // A full polygon buffer drawn with two pens in turn, 10 times: millions of
  // vertices from a few hundred bytes.
  std::string pens = "IN;SC0,1,0,2;PM0;CI100000;CI100000;CI100000;CI100000;PM2;";
  for (int k = 0; k < 5; ++k) pens += "SP2;EP;SP1;EP;";
  auto refusal = [](const std::string& plot, const HpglOptions& options) {
    auto run = MemoryRun("");
    EXPECT_EQ(ConvertHpglBytes(*run, "plots/pens.plt", plot, options), ExitFileFailure);
    std::string console = SinkText(run->Console);
    EXPECT_TRUE(console.starts_with("Pass 1\r\nToo large a drawing: plots/pens.plt")) << console;
    std::string line = "plots/pens.plt: " + console.substr(8);
    return line.substr(0, line.size() - 2) + "\n";  // the report's line end
  };
  TempFolder folder;
  fs::create_directory(folder / "plots");
  WriteBytes(folder / "plots/pens.plt", pens);
  WriteBytes(folder / "plots/pens.dxf", "an earlier drawing");
  WriteBytes(folder / "plots/square.plt", square);
  ChildResult result = RunChild(TreeOptions(folder, {"--hpgl", "plots"}));
  ASSERT_EQ(result.Failure, "");
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(Visible(result.Console),
            Visible(refusal(pens, {}) + "converted 1 of 2 plot files; 1 failed\n"));
  EXPECT_EQ(ReadBytes(folder / "plots/pens.dxf"), "an earlier drawing");
  EXPECT_TRUE(ReadBytes(folder / "plots/square.dxf") == HpglDxf(square, {}));

  HpglOptions four;
  four.MostVertices = 4;
  result = RunChild(TreeOptions(folder, {"--hpgl", "--max-vertices", "4", "plots"}));
  ASSERT_EQ(result.Failure, "");
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(Visible(result.Console),
            Visible(refusal(pens, four) +
                    "plots/square.plt: Too large a drawing: plots/square.plt would write more "
                    "than 4 vertices (--max-vertices N raises it)\n"
                    "converted 0 of 2 plot files; 2 failed\n"));
  EXPECT_EQ(ReadBytes(folder / "plots/pens.dxf"), "an earlier drawing");
  EXPECT_TRUE(ReadBytes(folder / "plots/square.dxf") == HpglDxf(square, {}));
  EXPECT_EQ(Entries(folder / "plots"), (Names{"pens.dxf", "pens.plt", "square.dxf", "square.plt"}));
}

// What a wrong command line says on standard error, with status 2: what is
// wrong and where help is, and nothing on standard output.
struct UsageCase {
  std::vector<std::string> Arguments;
  std::string Problem;
};

TEST(Tree, WrongArgumentsSayWhatIsWrong) {
  TempFolder folder;
  fs::create_directory(folder / "plots");
  WriteBytes(folder / "plots/road.obx", Golden("road.obx"));
  WriteBytes(folder / "file", "");
  const UsageCase cases[] = {
      {{}, "--tree takes one or more folders"},
      {{"-j", "4"}, "--tree takes one or more folders"},
      {{"missing"}, "missing: No such file or directory"},
      {{"file"}, "file: not a folder"},
      {{"plots", "missing"}, "missing: No such file or directory"},
      {{"-j", "0", "plots"}, "-j takes a number of jobs from 1 to 256"},
      {{"-j257", "plots"}, "-j takes a number of jobs from 1 to 256"},
      {{"-j", "x", "plots"}, "-j takes a number of jobs from 1 to 256"},
      {{"plots", "-j"}, "-j takes a number of jobs from 1 to 256"},
      {{"-q", "plots"}, "unrecognized option '-q'"},
      {{"--hpgl", "--max-vertices", "many", "plots"}, "--max-vertices takes a whole number of vertices"},
  };
  for (const UsageCase& c : cases) {
    std::string line;
    for (const std::string& word : c.Arguments) line += " " + word;
    SCOPED_TRACE("--tree" + line);
    ChildResult result = RunChild(TreeOptions(folder, c.Arguments));
    ASSERT_EQ(result.Failure, "");
    EXPECT_EQ(result.Status, 2);
    EXPECT_EQ(result.Console, "");
    EXPECT_EQ(result.Errors,
              "obxtodxf: " + c.Problem + "\nTry 'obxtodxf --help' for more information.\n");
  }
  EXPECT_FALSE(fs::exists(folder / "plots/road.dxf")) << "nothing converted";
}

// An interruption once some DXF files are done: the run stops at once with
// 255, says how far it got, leaves no new file beside any DXF, and every DXF
// there is complete.
TEST(Tree, InterruptionLeavesOnlyCompleteDxfFiles) {
  constexpr int Plots = 12;
  TempFolder folder;
  fs::create_directory(folder / "plots");
  std::string plot = "SP1;PD;";
  for (int k = 0; k < 100000; ++k) plot += "PA" + std::to_string(k % 9000) + "," + std::to_string(k % 7000) + ";";
  auto run = MemoryRun("");
  ASSERT_EQ(ConvertBytes(*run, "p", plot), ExitConverted);
  const std::string dxf = SinkText(run->DxfFile);
  for (int k = 0; k < Plots; ++k) WriteBytes(folder / ("plots/p" + std::to_string(k) + ".obx"), plot);
  ChildOptions options = TreeOptions(folder, {"-j", "2", "plots"});
  options.InterruptWhen = [&folder] {
    return fs::exists(folder / "plots/p0.dxf") || fs::exists(folder / "plots/p1.dxf");
  };
  ChildResult result = RunChild(options);
  ASSERT_EQ(result.Failure, "");
  EXPECT_EQ(result.Status, 255);
  int complete = 0;
  for (const std::string& name : Entries(folder / "plots")) {
    EXPECT_EQ(name.find(".obxtodxf-"), std::string::npos) << name << " was left";
    if (name.ends_with(".dxf")) {
      ++complete;
      EXPECT_TRUE(ReadBytes(folder / ("plots/" + name)) == dxf) << name << " is not complete";
    }
  }
  EXPECT_GT(complete, 0);
  EXPECT_LT(complete, Plots) << "the interruption came after the end";
  EXPECT_EQ(result.Console, "interrupted: converted " + std::to_string(complete) + " of " +
                                std::to_string(Plots) + " plot files; 0 failed\n");
}

}  // namespace
}  // namespace obxtodxf
