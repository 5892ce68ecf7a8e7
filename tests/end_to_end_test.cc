// The program as a user meets it: arguments, files, links and exit statuses.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "driver/conversion_run.h"
#include "support/program.h"
#include "support/run_fixture.h"

namespace obxtodxf {
namespace {

const std::string Usage =
    "Syntax:  OBXTODXF <file>\r\n\r\n"
    "<file> is an Ombrix .OBX file produced using Ombrix AUTOCAD configuration\r\n";

const std::string Road = "SP1;PD;PA100,50;";

// The DXF of Road, from a run in memory.
std::string RoadDxf() {
  auto run = MemoryRun("");
  ConvertBytes(*run, "road", Road);
  return SinkText(run->DxfFile);
}

std::vector<fs::path> FolderContents(const fs::path& folder) {
  std::vector<fs::path> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Arguments, UsageForAWrongCount) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"a", "b"}}) {
    ScratchFolder folder;
    WriteFile(folder.Path / "a.obx", Road);
    ProgramResult result = RunProgram(folder.Path, args);
    EXPECT_EQ(result.Status, 2);
    EXPECT_EQ(result.Output, Usage);
    EXPECT_EQ(FolderContents(folder.Path), std::vector<fs::path>{"a.obx"}) << "nothing created";
  }
}

TEST(Arguments, HelpAndVersion) {
  ScratchFolder folder;
  ProgramResult help = RunProgram(folder.Path, {"--help"});
  EXPECT_EQ(help.Status, 0);
  EXPECT_EQ(help.Output, Usage);
  ProgramResult version = RunProgram(folder.Path, {"--version"});
  EXPECT_EQ(version.Status, 0);
  EXPECT_EQ(version.Output, "obxtodxf " OBXTODXF_VERSION "\r\n");
}

TEST(Files, ArgumentIsUsedAsItStands) {
  ScratchFolder folder;
  WriteFile(folder.Path / "CHART.OBX", Road);
  ProgramResult result = RunProgram(folder.Path, {"CHART.OBX"});
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Output, "Error opening CHART.OBX.OBX\r\n");
}

TEST(Files, MissingPlotFileLeavesTheDxfAlone) {
  ScratchFolder folder;
  WriteFile(folder.Path / "chart.dxf", "keep me");
  ProgramResult result = RunProgram(folder.Path, {"chart"});
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Output, "Error opening chart.OBX\r\n");
  EXPECT_EQ(ReadFile(folder.Path / "chart.dxf"), "keep me");
}

TEST(Files, DirectoryAsPlotFile) {
  ScratchFolder folder;
  fs::create_directory(folder.Path / "chart.obx");
  ProgramResult result = RunProgram(folder.Path, {"chart"});
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Output, "Error opening chart.OBX\r\n");
  EXPECT_FALSE(fs::exists(folder.Path / "chart.dxf"));
}

TEST(Files, ReadOnlyPlotFileConvertsUnchanged) {
  ScratchFolder folder;
  fs::path plot = folder.Path / "chart.obx";
  WriteFile(plot, Road);
  fs::permissions(plot, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  ProgramResult result = RunProgram(folder.Path, {"chart"});
  EXPECT_EQ(result.Status, 0);
  EXPECT_NE(result.Output.find("Lines       :    1"), std::string::npos);
  EXPECT_EQ(ReadFile(plot), Road);
}

TEST(Files, DxfThatCannotBeCreated) {
  ScratchFolder folder;
  WriteFile(folder.Path / "chart.obx", Road);
  fs::create_directory(folder.Path / "chart.dxf");
  ProgramResult result = RunProgram(folder.Path, {"chart"});
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Output, "Error creating chart.DXF\r\n");
}

TEST(Files, DxfThatIsThePlotFileUnderAnotherName) {
  for (bool symbolic : {true, false}) {
    ScratchFolder folder;
    fs::path plot = folder.Path / "chart.obx";
    WriteFile(plot, Road);
    if (symbolic) {
      fs::create_symlink("chart.obx", folder.Path / "chart.dxf");
    } else {
      fs::create_hard_link(plot, folder.Path / "chart.dxf");
    }
    ProgramResult result = RunProgram(folder.Path, {"chart"});
    EXPECT_EQ(result.Status, 1) << (symbolic ? "symbolic" : "hard");
    EXPECT_EQ(result.Output, "Error creating chart.DXF\r\n");
    EXPECT_EQ(ReadFile(plot), Road) << "the plot file was touched";
  }
}

TEST(Files, DxfThatIsAFifoNobodyReads) {
  ScratchFolder folder;
  WriteFile(folder.Path / "chart.obx", Road);
  ASSERT_EQ(mkfifo((folder.Path / "chart.dxf").c_str(), 0644), 0);
  ProgramResult result = RunProgram(folder.Path, {"chart"});
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Output, "Error creating chart.DXF\r\n");
}

// What stands at chart.dxf before a run, and where the new DXF must be after
// it. A DXF replaces a regular file whole, with the same permission bits; a
// link is followed to the file it names; a device is written as it is.
struct ReplaceCase {
  std::string_view Name;
  void (*Prepare)(const fs::path& folder);
  std::string_view Written;        // the file that holds the DXF; "" for none
  fs::perms Mode;                  // of that file; fs::perms::unknown for the umask's
  std::vector<fs::path> Contents;  // of the folder afterwards
};

void WriteOld(const fs::path& path, fs::perms mode) {
  WriteFile(path, "an earlier drawing");
  fs::permissions(path, mode);
}

constexpr fs::perms ReadWrite = fs::perms::owner_read | fs::perms::owner_write;

const ReplaceCase ReplaceCases[] = {
    {"NewFile",
     [](const fs::path&) {},
     "chart.dxf",
     fs::perms::unknown,
     {"chart.dxf", "chart.obx"}},
    {"EarlierFileKeepsItsMode",
     [](const fs::path& f) { WriteOld(f / "chart.dxf", ReadWrite | fs::perms::group_read); },
     "chart.dxf",
     ReadWrite | fs::perms::group_read,
     {"chart.dxf", "chart.obx"}},
    // The other name of a hard link keeps the earlier drawing.
    {"HardLinkedEarlierFile",
     [](const fs::path& f) {
       WriteOld(f / "other.dxf", ReadWrite);
       fs::create_hard_link(f / "other.dxf", f / "chart.dxf");
     },
     "chart.dxf",
     ReadWrite,
     {"chart.dxf", "chart.obx", "other.dxf"}},
    {"LinkIntoAnotherFolder",
     [](const fs::path& f) {
       fs::create_directory(f / "out");
       WriteOld(f / "out" / "real.dxf", ReadWrite);
       fs::create_symlink("out/real.dxf", f / "chart.dxf");
     },
     "out/real.dxf",
     ReadWrite,
     {"chart.dxf", "chart.obx", "out"}},
    {"LinkToNoFileYet",
     [](const fs::path& f) {
       fs::create_directory(f / "out");
       fs::create_symlink("out/new.dxf", f / "chart.dxf");
     },
     "out/new.dxf",
     fs::perms::unknown,
     {"chart.dxf", "chart.obx", "out"}},
    {"LinkToADevice",
     [](const fs::path& f) { fs::create_symlink("/dev/null", f / "chart.dxf"); },
     "",
     fs::perms::unknown,
     {"chart.dxf", "chart.obx"}},
};

void PrintTo(const ReplaceCase& c, std::ostream* out) { *out << c.Name; }

class DxfReplacement : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(DxfReplacement, NewDxfTakesThePlaceOfTheOld) {
  const ReplaceCase& c = GetParam();
  ScratchFolder folder;
  WriteFile(folder.Path / "chart.obx", Road);
  c.Prepare(folder.Path);
  const bool wasLink = fs::is_symlink(folder.Path / "chart.dxf");
  ProgramResult result = RunProgram(folder.Path, {"chart"});
  EXPECT_EQ(result.Status, 0);
  EXPECT_NE(result.Output.find("Lines       :    1"), std::string::npos);
  EXPECT_EQ(fs::is_symlink(folder.Path / "chart.dxf"), wasLink);
  if (!c.Written.empty()) {
    const fs::path written = folder.Path / c.Written;
    EXPECT_EQ(ReadFile(written), RoadDxf());
    mode_t mask = umask(0);
    umask(mask);
    fs::perms mode = c.Mode != fs::perms::unknown ? c.Mode : fs::perms(0666 & ~mask);
    EXPECT_EQ(fs::status(written).permissions(), mode);
  }
  EXPECT_EQ(FolderContents(folder.Path), c.Contents);
  if (fs::exists(folder.Path / "out")) {
    EXPECT_EQ(FolderContents(folder.Path / "out").size(), 1u) << "nothing left beside the DXF";
  }
  if (fs::exists(folder.Path / "other.dxf")) {
    EXPECT_EQ(ReadFile(folder.Path / "other.dxf"), "an earlier drawing");
  }
}

INSTANTIATE_TEST_SUITE_P(Files, DxfReplacement, ::testing::ValuesIn(ReplaceCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Files, DxfThatIsALoopOfLinks) {
  ScratchFolder folder;
  WriteFile(folder.Path / "chart.obx", Road);
  fs::create_symlink("chart.dxf", folder.Path / "chart.dxf");
  ProgramResult result = RunProgram(folder.Path, {"chart"});
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Output, "Error creating chart.DXF\r\n");
  EXPECT_EQ(FolderContents(folder.Path), (std::vector<fs::path>{"chart.dxf", "chart.obx"}));
}

// A FIFO that somebody reads receives the DXF as it is written.
TEST(Files, DxfThatIsAFifoWithAReader) {
  ScratchFolder folder;
  WriteFile(folder.Path / "chart.obx", Road);
  ASSERT_EQ(mkfifo((folder.Path / "chart.dxf").c_str(), 0644), 0);
  int reader = open((folder.Path / "chart.dxf").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ProgramResult result = RunProgram(folder.Path, {"chart"});  // the DXF fits in the pipe
  EXPECT_EQ(result.Status, 0);
  std::string dxf;
  char buffer[4096];
  for (ssize_t got; (got = read(reader, buffer, sizeof buffer)) > 0;) dxf.append(buffer, got);
  close(reader);
  EXPECT_EQ(dxf, RoadDxf());
  EXPECT_EQ(FolderContents(folder.Path), (std::vector<fs::path>{"chart.dxf", "chart.obx"}));
}

TEST(Files, LongBaseNameIsNeverCut) {
  ScratchFolder folder;
  std::string name(90, 'n');
  WriteFile(folder.Path / (name + ".obx"), Road);
  ProgramResult result = RunProgram(folder.Path, {name});
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(ReadFile(folder.Path / (name + ".obx")), Road);
  EXPECT_TRUE(fs::exists(folder.Path / (name + ".dxf")));
  ProgramResult missing = RunProgram(folder.Path, {name + "x"});
  EXPECT_EQ(missing.Output, "Error opening " + name + "x.OBX\r\n");
}

TEST(Files, BaseNameWithAFolder) {
  ScratchFolder folder;
  fs::create_directory(folder.Path / "plots");
  WriteFile(folder.Path / "plots" / "Chart.obx", Road);
  ProgramResult result = RunProgram(folder.Path, {"plots/Chart"});
  EXPECT_EQ(result.Status, 0);
  EXPECT_TRUE(fs::exists(folder.Path / "plots" / "Chart.dxf"));
}

TEST(Output, FullDiskStopsTheRun) {
  ScratchFolder folder;
  WriteFile(folder.Path / "chart.obx", Road);
  fs::create_symlink("/dev/full", folder.Path / "chart.dxf");
  ProgramResult result = RunProgram(folder.Path, {"chart"});
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(Visible(result.Output),
            Visible("Pass 1 \r\n"
                    "Drawing Extents   (    100.0,     50.0)  ->  (    100.0,     50.0)\r\n"
                    "Pass 2 Error writing chart.DXF\r\n"));
}

TEST(Output, ClosedConsoleDoesNotStopTheDxf) {
  ScratchFolder folder;
  WriteFile(folder.Path / "chart.obx", Road);
  ProgramResult result = RunProgram(folder.Path, {"chart"}, Stdout::ClosedPipe);
  EXPECT_EQ(result.Status, 0);
  std::string dxf = ReadFile(folder.Path / "chart.dxf");
  EXPECT_EQ(dxf.substr(dxf.size() - 7), "\r\nEOF\r\n");
}

}  // namespace
}  // namespace obxtodxf
