// The program as a user meets it: arguments, files, links and exit statuses.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "hpgl/mode.h"
#include "obx/obx_mode.h"
#include "support/child_run.h"
#include "support/run_fixture.h"

namespace obxtodxf {
namespace {

namespace fs = std::filesystem;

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

// A run in `folder` with `arguments` after the program's name.
ChildOptions OptionsWith(const TempFolder& folder, std::vector<std::string> arguments) {
  ChildOptions options = OptionsFor(folder, "");
  options.Arguments = std::move(arguments);
  return options;
}

// What a command line gives on standard output (the .obx mode's console,
// every byte as it always was), on standard error (the reason and the hint,
// one line each) and as its status. The folder holds road.obx, -x.obx,
// chart.plt, a folder plots and a folder locked.dxf beside locked.obx.
struct CommandLineCase {
  std::string_view Name;
  std::vector<std::string> Arguments;
  std::string Console;  // "=usage" for the usage text, "=converted" for a whole run
  std::string Errors;
  int Status;
};

const std::string TryHelp = "Try 'obxtodxf --help' for more information.\n";

const CommandLineCase CommandLineCases[] = {
    {"NoArgument", {}, "=usage", TryHelp, 2},
    {"TwoArguments", {"road", "road"}, "=usage", TryHelp, 2},
    {"TypoOfHelp", {"--hlep"}, "", "obxtodxf: unrecognized option '--hlep'\n" + TryHelp, 2},
    {"ShortHelp", {"-h"}, "", "obxtodxf: unrecognized option '-h'\n" + TryHelp, 2},
    {"PlotNamedLikeAnOption", {"-x"}, "=converted", "", 0},
    {"Threads", {"-j", "2", "road"}, "=converted", "", 0},
    {"ThreadsOfAFullName", {"-j", "1", "road.obx"}, "=converted", "", 0},
    {"NoThreads",
     {"-j", "0", "road"},
     "",
     "obxtodxf: -j takes a number of threads from 1 to 256\n" + TryHelp,
     2},
    {"TooManyThreads",
     {"-j", "257", "road"},
     "",
     "obxtodxf: -j takes a number of threads from 1 to 256\n" + TryHelp,
     2},
    {"ThreadsWithoutPlot",
     {"-j", "4"},
     "",
     "obxtodxf: -j N takes the name of one .obx plot\n" + TryHelp,
     2},
    {"ThreadsWithTwoPlots",
     {"-j", "4", "road", "road"},
     "",
     "obxtodxf: -j N takes the name of one .obx plot\n" + TryHelp,
     2},
    {"ThreadsAfterThePlot", {"road", "-j", "4"}, "=usage", TryHelp, 2},
    {"PlotNamedLikeAnOptionInFull", {"-x.obx"}, "=converted", "", 0},
    {"MissingPlot",
     {"nosuch"},
     "Error opening nosuch.OBX\r\n",
     "obxtodxf: nosuch.obx: No such file or directory\n",
     1},
    {"FolderAsPlot",
     {"plots"},
     "Error opening plots.OBX\r\n",
     "obxtodxf: plots.obx: No such file or directory\n"
     "obxtodxf: plots is a folder: obxtodxf --tree plots converts the plot files below it\n",
     1},
    {"HpglFileOfThatName",
     {"chart"},
     "Error opening chart.OBX\r\n",
     "obxtodxf: chart.obx: No such file or directory\n"
     "obxtodxf: obxtodxf --hpgl chart.plt reads HP-GL of other programs\n",
     1},
    {"DxfThatIsAFolder",
     {"locked"},
     "Error creating locked.DXF\r\n",
     "obxtodxf: locked.dxf: Is a directory\n",
     1},
    {"PaperWithoutPlot",
     {"--svg"},
     "",
     "obxtodxf: --svg takes the name of one .obx plot\n" + TryHelp,
     2},
    {"PaperWithTwoPlots",
     {"--pdf", "road", "road"},
     "",
     "obxtodxf: --pdf takes the name of one .obx plot\n" + TryHelp,
     2},
    {"PaperOfAMissingPlot",
     {"--svg", "nosuch"},
     "Error opening nosuch.OBX\r\n",
     "obxtodxf: nosuch.obx: No such file or directory\n",
     1},
    {"PaperOfAFolder",
     {"--pdf", "plots"},
     "Error opening plots.OBX\r\n",
     "obxtodxf: plots.obx: No such file or directory\n"
     "obxtodxf: plots is a folder: obxtodxf --tree plots converts the plot files below it\n",
     1},
    {"HpglMissingPlot",
     {"--hpgl", "nosuch.plt"},
     "Error opening nosuch.plt\r\n",
     "obxtodxf: nosuch.plt: No such file or directory\n",
     1},
};

void PrintTo(const CommandLineCase& c, std::ostream* out) { *out << c.Name; }

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, ConsoleErrorsAndStatus) {
  const CommandLineCase& c = GetParam();
  TempFolder folder;
  WriteBytes(folder / "road.obx", Road);
  WriteBytes(folder / "-x.obx", Road);
  WriteBytes(folder / "chart.plt", Road);
  WriteBytes(folder / "locked.obx", Road);
  fs::create_directory(folder / "plots");
  fs::create_directory(folder / "locked.dxf");
  ChildResult result = RunChild(OptionsWith(folder, c.Arguments));
  ASSERT_EQ(result.Failure, "");
  EXPECT_EQ(result.Status, c.Status);
  if (c.Console == "=usage") {
    EXPECT_EQ(result.Console, Usage);
  } else if (c.Console == "=converted") {
    EXPECT_TRUE(result.Console.starts_with("Pass 1 ")) << Visible(result.Console);
    EXPECT_NE(result.Console.find("Lines       :    1"), std::string::npos);
  } else {
    EXPECT_EQ(Visible(result.Console), Visible(c.Console));
  }
  EXPECT_EQ(result.Errors, c.Errors);
}

INSTANTIATE_TEST_SUITE_P(Arguments, CommandLine, ::testing::ValuesIn(CommandLineCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Each form that writes SVG or PDF: the file it makes beside the plot, the
// library's own bytes for that format, and the console of the DXF's run.
struct FormatCase {
  std::string_view Name;
  std::vector<std::string> Arguments;
  std::string Output;   // the file made, beside the plots
  OutputFormat Format;
  bool Hpgl;            // of chart.plt, else of road.obx
};

const FormatCase FormatCases[] = {
    {"ObxAsSvg", {"--svg", "road"}, "road.svg", OutputFormat::Svg, false},
    {"ObxAsPdf", {"--pdf", "road"}, "road.pdf", OutputFormat::Pdf, false},
    {"ObxNamedInFull", {"--svg", "road.obx"}, "road.svg", OutputFormat::Svg, false},
    {"HpglByTheEnding", {"--hpgl", "chart.plt", "out.svg"}, "out.svg", OutputFormat::Svg, true},
    {"HpglByAnEndingInUpperCase", {"--hpgl", "chart.plt", "OUT.PDF"}, "OUT.PDF",
     OutputFormat::Pdf, true},
    {"HpglToBeforeTheEnding", {"--hpgl", "--to", "pdf", "chart.plt", "out.svg"}, "out.svg",
     OutputFormat::Pdf, true},
    {"HpglToWithTheDefaultName", {"--hpgl", "--to=svg", "chart.plt"}, "chart.svg",
     OutputFormat::Svg, true},
    {"HpglDxfByTheEnding", {"--hpgl", "chart.plt", "out.dxf"}, "out.dxf", OutputFormat::Dxf,
     true},
};

void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.Name; }

class Formats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(Formats, OutputOfTheLibraryBesideThePlot) {
  const FormatCase& c = GetParam();
  TempFolder folder;
  WriteBytes(folder / "road.obx", Road);
  WriteBytes(folder / "chart.plt", Road);
  ChildResult result = RunChild(OptionsWith(folder, c.Arguments));
  ASSERT_EQ(result.Failure, "");
  EXPECT_EQ(result.Status, 0) << result.Errors;
  auto memory = MemoryRun("");
  if (c.Hpgl) {
    HpglOptions options;
    options.Format = c.Format;
    ConvertHpglBytes(*memory, "chart.plt", Road, options);
  } else {
    ConvertBytes(*memory, "road", Road, c.Format);
  }
  EXPECT_EQ(ReadBytes(folder / c.Output), SinkText(memory->DxfFile));
  EXPECT_EQ(Visible(result.Console), Visible(SinkText(memory->Console)));
  Names expected{"chart.plt", "road.obx", c.Output};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Entries(folder.Path()), expected) << "nothing else made";
}

INSTANTIATE_TEST_SUITE_P(Arguments, Formats, ::testing::ValuesIn(FormatCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// --tree --to: each plot's drawing beside it in that format, in both modes.
TEST(Formats, TreeWritesTheFormatBesideEachPlot) {
  TempFolder folder;
  fs::create_directories(folder / "plots/sub");
  WriteBytes(folder / "plots/road.obx", Road);
  WriteBytes(folder / "plots/sub/chart.plt", Road);
  ChildResult obx = RunChild(OptionsWith(folder, {"--tree", "--to", "pdf", "-j", "2", "plots"}));
  ASSERT_EQ(obx.Failure, "");
  EXPECT_EQ(obx.Status, 0) << obx.Console;
  ChildResult hpgl = RunChild(OptionsWith(folder, {"--tree", "--hpgl", "--to=svg", "plots"}));
  ASSERT_EQ(hpgl.Failure, "");
  EXPECT_EQ(hpgl.Status, 0) << hpgl.Console;
  auto memory = MemoryRun("");
  ConvertBytes(*memory, "plots/road", Road, OutputFormat::Pdf);
  EXPECT_EQ(ReadBytes(folder / "plots/road.pdf"), SinkText(memory->DxfFile));
  EXPECT_TRUE(ReadBytes(folder / "plots/sub/chart.svg").starts_with("<?xml"));
  EXPECT_EQ(Entries((folder / "plots").c_str()), (Names{"road.obx", "road.pdf", "sub"}));
  EXPECT_EQ(Entries((folder / "plots/sub").c_str()), (Names{"chart.plt", "chart.svg"}));
  ChildResult wrong = RunChild(OptionsWith(folder, {"--tree", "--to", "png", "plots"}));
  EXPECT_EQ(wrong.Status, 2);
  EXPECT_EQ(wrong.Errors, "obxtodxf: --to takes dxf, svg or pdf\n" + TryHelp);
}

TEST(Arguments, HelpAndVersion) {
  TempFolder folder;
  ChildResult help = RunChild(OptionsWith(folder, {"--help"}));
  ASSERT_EQ(help.Failure, "");
  EXPECT_EQ(help.Status, 0);
  // The usage text, then the forms and options.
  EXPECT_EQ(help.Console.substr(0, Usage.size()), Usage);
  EXPECT_NE(help.Console.find("\r\n  obxtodxf --tree [-j N] FOLDER..."), std::string::npos);
  EXPECT_TRUE(help.Console.ends_with("The manual page (man obxtodxf) and the README tell the "
                                     "rest.\r\n"));
  ChildResult version = RunChild(OptionsWith(folder, {"--version"}));
  ASSERT_EQ(version.Failure, "");
  EXPECT_EQ(version.Status, 0);
  EXPECT_EQ(version.Console, "obxtodxf " OBXTODXF_VERSION "\r\n");
  EXPECT_EQ(Entries(folder.Path()), Names{}) << "nothing created";
}

// The argument names NAME.obx; where nothing is there and the argument itself
// ends in ".obx" in any case (a plot dropped onto the program, a name a shell
// completed), that file is read, and the DXF and the messages take the name
// without the ending.
struct PlotNameCase {
  std::string_view Name;
  std::vector<std::string> Files;    // made with Road in them
  std::vector<std::string> Folders;  // made empty
  std::string Argument;
  int Status;
  std::string Console;   // the whole console, or "" for a converted run's
  std::string Dxf;       // the file that gets Road's DXF; "" for none
};

const PlotNameCase PlotNameCases[] = {
    {"PlotFileNamedInFull", {"CHART.OBX"}, {}, "CHART.OBX", 0, "", "CHART.dxf"},
    {"LowerCaseEnding", {"plots/chart.obx"}, {"plots"}, "plots/chart.obx", 0, "", "plots/chart.dxf"},
    {"MixedCaseEnding", {"chart.Obx"}, {}, "chart.Obx", 0, "", "chart.dxf"},
    {"NameDotObxWins", {"CHART.OBX", "CHART.OBX.obx"}, {}, "CHART.OBX", 0, "", "CHART.OBX.dxf"},
    {"NameDotObxThatIsAFolderStillCounts",
     {"chart.obx"},
     {"chart.obx.obx"},
     "chart.obx",
     1,
     "Error opening chart.obx.OBX\r\n",
     ""},
    {"NoFileEither", {}, {}, "CHART.OBX", 1, "Error opening CHART.OBX.OBX\r\n", ""},
    {"FolderIsNoPlotFile", {}, {"CHART.OBX"}, "CHART.OBX", 1, "Error opening CHART.OBX.OBX\r\n", ""},
    {"OtherEnding", {"CHART.PLT"}, {}, "CHART.PLT", 1, "Error opening CHART.PLT.OBX\r\n", ""},
    {"MessagesUseTheNameWithoutTheEnding",
     {"CHART.OBX"},
     {"CHART.dxf"},
     "CHART.OBX",
     1,
     "Error creating CHART.DXF\r\n",
     ""},
};

void PrintTo(const PlotNameCase& c, std::ostream* out) { *out << c.Name; }

class PlotName : public ::testing::TestWithParam<PlotNameCase> {};

TEST_P(PlotName, ArgumentFindsThePlotFile) {
  const PlotNameCase& c = GetParam();
  TempFolder folder;
  for (const std::string& name : c.Folders) fs::create_directory(folder / name);
  for (const std::string& name : c.Files) WriteBytes(folder / name, Road);
  Names before = Entries(folder.Path());
  ChildResult result = RunChild(OptionsFor(folder, c.Argument));
  ASSERT_EQ(result.Failure, "");
  EXPECT_EQ(result.Status, c.Status);
  if (c.Console.empty()) {
    EXPECT_NE(result.Console.find("Lines       :    1"), std::string::npos) << result.Console;
  } else {
    EXPECT_EQ(result.Console, c.Console);
  }
  if (!c.Dxf.empty()) {
    EXPECT_EQ(ReadBytes(folder / c.Dxf), RoadDxf());
    if (c.Dxf.find('/') == std::string::npos) before.push_back(c.Dxf);
    std::sort(before.begin(), before.end());
  }
  EXPECT_EQ(Entries(folder.Path()), before) << "no other file made";
}

INSTANTIATE_TEST_SUITE_P(Files, PlotName, ::testing::ValuesIn(PlotNameCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Files, MissingPlotFileLeavesTheDxfAlone) {
  TempFolder folder;
  WriteBytes(folder / "chart.dxf", "keep me");
  ChildResult result = RunChild(OptionsFor(folder, "chart"));
  ASSERT_EQ(result.Failure, "");
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Console, "Error opening chart.OBX\r\n");
  EXPECT_EQ(ReadBytes(folder / "chart.dxf"), "keep me");
}

TEST(Files, DirectoryAsPlotFile) {
  TempFolder folder;
  fs::create_directory(folder / "chart.obx");
  ChildResult result = RunChild(OptionsFor(folder, "chart"));
  ASSERT_EQ(result.Failure, "");
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Console, "Error opening chart.OBX\r\n");
  EXPECT_FALSE(fs::exists(folder / "chart.dxf"));
}

TEST(Files, DxfThatCannotBeCreated) {
  TempFolder folder;
  WriteBytes(folder / "chart.obx", Road);
  fs::create_directory(folder / "chart.dxf");
  ChildResult result = RunChild(OptionsFor(folder, "chart"));
  ASSERT_EQ(result.Failure, "");
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Console, "Error creating chart.DXF\r\n");
}

TEST(Files, DxfThatIsAFifoNobodyReads) {
  TempFolder folder;
  WriteBytes(folder / "chart.obx", Road);
  ASSERT_EQ(mkfifo((folder / "chart.dxf").c_str(), 0644), 0);
  ChildResult result = RunChild(OptionsFor(folder, "chart"));
  ASSERT_EQ(result.Failure, "");
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Console, "Error creating chart.DXF\r\n");
}

// What stands at chart.dxf before a run, and where the new DXF must be after
// it. A DXF replaces a regular file whole, with the same permission bits; a
// link is followed to the file it names; a device is written as it is.
struct ReplaceCase {
  std::string_view Name;
  void (*Prepare)(const TempFolder& folder);
  std::string_view Written;  // the file that holds the DXF; "" for none
  fs::perms Mode;            // of that file; fs::perms::unknown for the umask's
  Names Contents;            // of the folder afterwards
};

void WriteOld(const std::string& path, fs::perms mode) {
  WriteBytes(path, "an earlier drawing");
  fs::permissions(path, mode);
}

constexpr fs::perms ReadWrite = fs::perms::owner_read | fs::perms::owner_write;

const ReplaceCase ReplaceCases[] = {
    {"NewFile",
     [](const TempFolder&) {},
     "chart.dxf",
     fs::perms::unknown,
     {"chart.dxf", "chart.obx"}},
    {"EarlierFileKeepsItsMode",
     [](const TempFolder& f) { WriteOld(f / "chart.dxf", ReadWrite | fs::perms::group_read); },
     "chart.dxf",
     ReadWrite | fs::perms::group_read,
     {"chart.dxf", "chart.obx"}},
    // The other name of a hard link keeps the earlier drawing.
    {"HardLinkedEarlierFile",
     [](const TempFolder& f) {
       WriteOld(f / "other.dxf", ReadWrite);
       fs::create_hard_link(f / "other.dxf", f / "chart.dxf");
     },
     "chart.dxf",
     ReadWrite,
     {"chart.dxf", "chart.obx", "other.dxf"}},
    {"LinkIntoAnotherFolder",
     [](const TempFolder& f) {
       fs::create_directory(f / "out");
       WriteOld(f / "out/real.dxf", ReadWrite);
       fs::create_symlink("out/real.dxf", f / "chart.dxf");
     },
     "out/real.dxf",
     ReadWrite,
     {"chart.dxf", "chart.obx", "out"}},
    {"LinkToNoFileYet",
     [](const TempFolder& f) {
       fs::create_directory(f / "out");
       fs::create_symlink("out/new.dxf", f / "chart.dxf");
     },
     "out/new.dxf",
     fs::perms::unknown,
     {"chart.dxf", "chart.obx", "out"}},
    {"LinkToADevice",
     [](const TempFolder& f) { fs::create_symlink("/dev/null", f / "chart.dxf"); },
     "",
     fs::perms::unknown,
     {"chart.dxf", "chart.obx"}},
};

void PrintTo(const ReplaceCase& c, std::ostream* out) { *out << c.Name; }

class DxfReplacement : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(DxfReplacement, NewDxfTakesThePlaceOfTheOld) {
  const ReplaceCase& c = GetParam();
  TempFolder folder;
  WriteBytes(folder / "chart.obx", Road);
  c.Prepare(folder);
  const bool wasLink = fs::is_symlink(folder / "chart.dxf");
  ChildResult result = RunChild(OptionsFor(folder, "chart"));
  ASSERT_EQ(result.Failure, "");
  EXPECT_EQ(result.Status, 0);
  EXPECT_NE(result.Console.find("Lines       :    1"), std::string::npos);
  EXPECT_EQ(fs::is_symlink(folder / "chart.dxf"), wasLink);
  if (!c.Written.empty()) {
    const std::string written = folder / c.Written;
    EXPECT_EQ(ReadBytes(written), RoadDxf());
    mode_t mask = umask(0);
    umask(mask);
    fs::perms mode = c.Mode != fs::perms::unknown ? c.Mode : fs::perms(0666 & ~mask);
    EXPECT_EQ(fs::status(written).permissions(), mode);
  }
  EXPECT_EQ(Entries(folder.Path()), c.Contents);
  if (fs::exists(folder / "out")) {
    EXPECT_EQ(Entries(folder / "out").size(), 1u) << "nothing left beside the DXF";
  }
  if (fs::exists(folder / "other.dxf")) {
    EXPECT_EQ(ReadBytes(folder / "other.dxf"), "an earlier drawing");
  }
}

INSTANTIATE_TEST_SUITE_P(Files, DxfReplacement, ::testing::ValuesIn(ReplaceCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Another user who opens the new file while it is written reads it to its
// end through that descriptor, whatever bits it gets later: so until it has
// the owner, group and bits of the file it replaces, it is open to its owner
// alone, and never wider than the earlier file was to that owner.
TEST(Files, NewDxfIsNeverMoreOpenThanTheOneItReplaces) {
  for (mode_t mode : {0600, 0640, 0644, 0606, 0660, 0200}) {
    SCOPED_TRACE("earlier DXF of mode " + std::to_string(mode));
    if ((mode & 0400) == 0 && geteuid() != 0) continue;  // only root may read it back
    TempFolder folder;
    WriteBytes(folder / "chart.obx", Road);
    WriteOld(folder / "chart.dxf", fs::perms(mode));
    const std::string log = folder.Path() + ".owner-changes";
    ChildOptions options = OptionsFor(folder, "chart");
    options.Environment = {"LD_PRELOAD=" + OwnerChangeProbe(), "OBXTODXF_OWNER_CHANGE_LOG=" + log};
    ChildResult result = RunChild(options);
    ASSERT_EQ(result.Failure, "");
    EXPECT_EQ(result.Status, 0);
    const std::string seen = ReadBytes(log);
    std::remove(log.c_str());
    ASSERT_FALSE(seen.empty()) << "the owner was never changed";
    const mode_t atOwnerChange = mode_t(std::stoul(seen, nullptr, 8));
    EXPECT_EQ(atOwnerChange & ~(mode & 0600), 0u) << "bits " << std::oct << atOwnerChange;
    EXPECT_EQ(fs::status(folder / "chart.dxf").permissions(), fs::perms(mode));
    EXPECT_EQ(ReadBytes(folder / "chart.dxf"), RoadDxf());
  }
}

// A DXF path just under the system's limit of 4096 bytes: the new file's
// longer name beside it is made and renamed in its folder, so only the
// names' own lengths count. The path is too long to be reached from the
// test's own folder by name, so the test works in that folder's descriptor.
TEST(Files, DxfPathNearTheLimitOfItsLength) {
  TempFolder folder;
  const int top = open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(top, 0);
  // "p.dxf" at the end of folders; the new file's name beside it has 26 bytes.
  constexpr std::size_t Wanted = 4086;
  const std::string leaf = "p";
  std::vector<std::string> folders;
  std::string path;
  while (path.size() < Wanted - leaf.size() - 5) {
    path += std::string(std::min<std::size_t>(250, Wanted - leaf.size() - 5 - path.size()), 'd');
    ASSERT_EQ(mkdirat(top, path.c_str(), 0755), 0) << path.size();
    folders.push_back(path);
    path += "/";
  }
  path += leaf;
  ASSERT_EQ(path.size() + 4, Wanted);
  auto readAt = [top](const std::string& name) {
    std::string bytes;
    int fd = openat(top, name.c_str(), O_RDONLY | O_CLOEXEC);
    char buffer[4096];
    for (ssize_t got; fd >= 0 && (got = read(fd, buffer, sizeof buffer)) > 0;) {
      bytes.append(buffer, std::size_t(got));
    }
    if (fd >= 0) close(fd);
    return bytes;
  };
  int plot = openat(top, (path + ".obx").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  ASSERT_GE(plot, 0);
  ASSERT_EQ(write(plot, Road.data(), Road.size()), ssize_t(Road.size()));
  close(plot);

  ChildResult result = RunChild(OptionsFor(folder, path));
  ASSERT_EQ(result.Failure, "");
  EXPECT_EQ(result.Status, 0) << Visible(result.Console.substr(0, 200));
  EXPECT_EQ(readAt(path + ".dxf"), RoadDxf());
  Names beside;
  if (DIR* last = fdopendir(openat(top, folders.back().c_str(), O_RDONLY | O_DIRECTORY))) {
    while (const dirent* entry = readdir(last)) beside.emplace_back(entry->d_name);
    closedir(last);
  }
  std::sort(beside.begin(), beside.end());
  EXPECT_EQ(beside, (Names{".", "..", "p.dxf", "p.obx"})) << "nothing left beside the DXF";

  // Taken down from the bottom, as no call by name reaches the files.
  unlinkat(top, (path + ".obx").c_str(), 0);
  unlinkat(top, (path + ".dxf").c_str(), 0);
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
    EXPECT_EQ(unlinkat(top, it->c_str(), AT_REMOVEDIR), 0);
  }
  close(top);
}

TEST(Files, DxfThatIsALoopOfLinks) {
  TempFolder folder;
  WriteBytes(folder / "chart.obx", Road);
  fs::create_symlink("chart.dxf", folder / "chart.dxf");
  ChildResult result = RunChild(OptionsFor(folder, "chart"));
  ASSERT_EQ(result.Failure, "");
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Console, "Error creating chart.DXF\r\n");
  EXPECT_EQ(Entries(folder.Path()), (Names{"chart.dxf", "chart.obx"}));
}

// A FIFO that somebody reads receives the DXF as it is written.
TEST(Files, DxfThatIsAFifoWithAReader) {
  TempFolder folder;
  WriteBytes(folder / "chart.obx", Road);
  ASSERT_EQ(mkfifo((folder / "chart.dxf").c_str(), 0644), 0);
  int reader = open((folder / "chart.dxf").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ChildResult result = RunChild(OptionsFor(folder, "chart"));  // the DXF fits in the pipe
  ASSERT_EQ(result.Failure, "");
  EXPECT_EQ(result.Status, 0);
  std::string dxf;
  char buffer[4096];
  for (ssize_t got; (got = read(reader, buffer, sizeof buffer)) > 0;) dxf.append(buffer, got);
  close(reader);
  EXPECT_EQ(dxf, RoadDxf());
  EXPECT_EQ(Entries(folder.Path()), (Names{"chart.dxf", "chart.obx"}));
}

TEST(Files, LongBaseNameIsNeverCut) {
  TempFolder folder;
  std::string name(90, 'n');
  WriteBytes(folder / (name + ".obx"), Road);
  ChildResult result = RunChild(OptionsFor(folder, name));
  ASSERT_EQ(result.Failure, "");
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(ReadBytes(folder / (name + ".obx")), Road);
  EXPECT_TRUE(fs::exists(folder / (name + ".dxf")));
  ChildResult missing = RunChild(OptionsFor(folder, name + "x"));
  ASSERT_EQ(missing.Failure, "");
  EXPECT_EQ(missing.Console, "Error opening " + name + "x.OBX\r\n");
}

TEST(Files, BaseNameWithAFolder) {
  TempFolder folder;
  fs::create_directory(folder / "plots");
  WriteBytes(folder / "plots/Chart.obx", Road);
  ChildResult result = RunChild(OptionsFor(folder, "plots/Chart"));
  ASSERT_EQ(result.Failure, "");
  EXPECT_EQ(result.Status, 0);
  EXPECT_TRUE(fs::exists(folder / "plots/Chart.dxf"));
}

TEST(Output, FullDiskStopsTheRun) {
  TempFolder folder;
  WriteBytes(folder / "chart.obx", Road);
  fs::create_symlink("/dev/full", folder / "chart.dxf");
  ChildResult result = RunChild(OptionsFor(folder, "chart"));
  ASSERT_EQ(result.Failure, "");
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(Visible(result.Console),
            Visible("Pass 1 \r\n"
                    "Drawing Extents   (    100.0,     50.0)  ->  (    100.0,     50.0)\r\n"
                    "Pass 2 Error writing chart.DXF\r\n"));
}

// A console that cannot be written neither stops the DXF nor gets into it:
// standard output a pipe that nobody reads any more (the console piped into
// a program that has ended, every console write fails), or standard input
// and output closed, where neither file may take descriptor 0 or 1 (the
// console text would go into the DXF).
TEST(Output, ConsoleThatCannotBeWrittenLeavesTheDxfWhole) {
  constexpr std::string_view Plot = "IN;SP1;PD;PA10,10;PR5,5;AR0,5,90;LBText\x03PU;";
  auto run = MemoryRun("");
  ConvertBytes(*run, "chart", Plot);
  const std::string dxf = SinkText(run->DxfFile);
  for (ChildOutput output : {ChildOutput::ClosedPipe, ChildOutput::Closed}) {
    for (bool inPieces : {false, true}) {
      SCOPED_TRACE(output == ChildOutput::Closed ? "closed" : "a closed pipe");
      SCOPED_TRACE(inPieces ? "pass 2 in pieces" : "one thread");
      TempFolder folder;
      WriteBytes(folder / "chart.obx", Plot);
      ChildOptions options = OptionsFor(folder, "chart");
      if (inPieces) options.Environment = {"OBXTODXF_PIECE_BYTES=3"};
      options.Output = output;
      ChildResult result = RunChild(options);
      ASSERT_EQ(result.Failure, "");
      EXPECT_EQ(result.Status, 0);
      EXPECT_EQ(result.Console, "");
      EXPECT_TRUE(ReadBytes(folder / "chart.dxf") == dxf);
    }
  }
}

}  // namespace
}  // namespace obxtodxf
