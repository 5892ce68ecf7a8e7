// The program as a child process on plot files that change under it, folders
// it may not write, an interruption, and names and links that lead back to
// the plot file. Whatever happens, it ends by itself with a complete DXF or a
// clear message, and never changes the plot file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <random>
#include <string>
#include <string_view>

#include "hostile/child_run.h"
#include "hostile/run_invariants.h"
#include "support/run_fixture.h"

namespace obxtodxf {
namespace {

using namespace std::string_view_literals;

// Fewer than ten commands: no dots in pass 1.
constexpr std::string_view Plot = "IN;SP1;PD;PA10,10;PR5,5;AR0,5,90;LBText\x03PU;";

std::string ConsoleBeforePassTwo(const std::string& console) {
  return console.substr(0, console.find("Pass 2 "));
}

// "" for equal texts, otherwise the first place where they part.
std::string FirstDifference(std::string_view got, std::string_view expected) {
  std::size_t at = 0;
  while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
  if (at == got.size() && at == expected.size()) return "";
  return "at byte " + std::to_string(at) + " of " + std::to_string(got.size()) + ", got " +
         Visible(got.substr(at, 40)) + ", expected " + Visible(expected.substr(at, 40));
}

std::string DxfFrame(const std::string& dxf) {
  std::size_t at = 0;
  for (int line = 0; line < 200; ++line) at = dxf.find("\r\n", at) + 2;
  return dxf.substr(0, at);
}

// What pass 2 finds after the change: other bytes; whatever it writes
// itself; no file it may open; a file whose reading fails.
enum class PassTwoReads { NewBytes, AnyBytes, Nothing, Failure };

// Reading this file fails at once: nothing is mapped at address 0.
constexpr const char* UnreadableFile = "/proc/self/mem";

struct ChangeCase {
  std::string_view Name;
  void (*Change)(const std::string& plotPath);
  PassTwoReads Reads;
  std::string_view NewBytes;  // for NewBytes: the plot file as pass 2 finds it
};

void Append(const std::string& path, std::string_view bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  ASSERT_EQ(close(fd), 0);
}

const ChangeCase ChangeCases[] = {
    {"Grows", [](const std::string& p) { Append(p, "PD;PA100,100;"); }, PassTwoReads::NewBytes,
     "IN;SP1;PD;PA10,10;PR5,5;AR0,5,90;LBText\x03PU;PD;PA100,100;"},
    {"ShrinksIntoACommand", [](const std::string& p) { ASSERT_EQ(truncate(p.c_str(), 20), 0); },
     PassTwoReads::NewBytes, "IN;SP1;PD;PA10,10;PR"},
    {"ShrinksToNothing", [](const std::string& p) { ASSERT_EQ(truncate(p.c_str(), 0), 0); },
     PassTwoReads::NewBytes, ""},
    {"IsReplaced",
     [](const std::string& p) {
       WriteBytes(p + ".new", "SP2;PD;PA1,2;");
       ASSERT_EQ(std::rename((p + ".new").c_str(), p.c_str()), 0);
     },
     PassTwoReads::NewBytes, "SP2;PD;PA1,2;"},
    // Pass 2 reads the DXF that it writes: it must still come to an end.
    {"BecomesALinkToItsDxf",
     [](const std::string& p) {
       ASSERT_EQ(unlink(p.c_str()), 0);
       ASSERT_EQ(symlink("PLOT.dxf", p.c_str()), 0);
     },
     PassTwoReads::AnyBytes, ""},
    {"Vanishes", [](const std::string& p) { ASSERT_EQ(unlink(p.c_str()), 0); },
     PassTwoReads::Nothing, ""},
    {"BecomesADirectory",
     [](const std::string& p) {
       ASSERT_EQ(unlink(p.c_str()), 0);
       ASSERT_EQ(mkdir(p.c_str(), 0755), 0);
     },
     PassTwoReads::Nothing, ""},
    {"BecomesUnreadable",
     [](const std::string& p) {
       ASSERT_EQ(unlink(p.c_str()), 0);
       ASSERT_EQ(symlink(UnreadableFile, p.c_str()), 0);
     },
     PassTwoReads::Failure, ""},
    // A FIFO nobody writes would hold an ordinary open for ever.
    {"BecomesAFifo",
     [](const std::string& p) {
       ASSERT_EQ(unlink(p.c_str()), 0);
       ASSERT_EQ(mkfifo(p.c_str(), 0644), 0);
     },
     PassTwoReads::Nothing, ""},
};

void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.Name; }

class PlotFileBetweenThePasses : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(PlotFileBetweenThePasses, RunEndsWithACompleteDxfOrAMessage) {
  const ChangeCase& c = GetParam();
  TempFolder folder;
  const std::string plotPath = folder / "PLOT.obx";
  WriteBytes(plotPath, Plot);
  const MemoryRunOutput before = ConvertInMemory(Plot);
  FileSnapshot changed;
  ChildOptions options = OptionsFor(folder, "PLOT");
  options.BetweenPasses = [&] {
    c.Change(plotPath);
    changed = SnapshotOf(plotPath);
  };
  options.ConsoleBeforePassTwo = ConsoleBeforePassTwo(before.Console);
  ChildResult run = RunChild(options);
  ASSERT_EQ(run.Failure, "");
  const std::string dxf = ReadBytes(folder / "PLOT.dxf");
  switch (c.Reads) {
    case PassTwoReads::NewBytes: {
      // The extents of the bytes pass 1 read, the entities of those pass 2 read.
      const MemoryRunOutput after = ConvertInMemory(c.NewBytes);
      EXPECT_EQ(run.Status, 0);
      EXPECT_EQ(Visible(run.Console), Visible(ConsoleBeforePassTwo(before.Console) +
                                              after.Console.substr(after.Console.find("Pass 2 "))));
      EXPECT_EQ(Visible(dxf),
                Visible(DxfFrame(before.Dxf) + after.Dxf.substr(DxfFrame(after.Dxf).size())));
      break;
    }
    case PassTwoReads::AnyBytes:
      EXPECT_EQ(CheckRunInvariants(run.Status, run.Console, dxf), "");
      EXPECT_EQ(DxfFrame(dxf), DxfFrame(before.Dxf));
      break;
    case PassTwoReads::Nothing:
      EXPECT_EQ(run.Status, 1);
      EXPECT_EQ(Visible(run.Console), Visible(ConsoleBeforePassTwo(before.Console) +
                                              "Pass 2  Error reopening PLOT.OBX\r\n"));
      EXPECT_EQ(dxf, "");
      EXPECT_EQ(SnapshotOf(folder / "PLOT.dxf").Size, 0u) << "the DXF is created and stays empty";
      break;
    case PassTwoReads::Failure:
      EXPECT_EQ(run.Status, 1);
      EXPECT_EQ(Visible(run.Console), Visible(ConsoleBeforePassTwo(before.Console) +
                                              "Pass 2 Error reading PLOT.OBX\r\n"));
      EXPECT_NE(dxf.substr(dxf.size() - std::min(dxf.size(), DxfEpilogueText.size())),
                DxfEpilogueText)
          << "an unfinished DXF must not end as a complete one";
      break;
  }
  EXPECT_EQ(SnapshotOf(plotPath), changed) << Describe(SnapshotOf(plotPath));
}

INSTANTIATE_TEST_SUITE_P(HostileFiles, PlotFileBetweenThePasses, ::testing::ValuesIn(ChangeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// As root the program could write anywhere; it runs as nobody here.
TEST(HostileFiles, ReadOnlyOutputFolder) {
  TempFolder folder;
  WriteBytes(folder / "PLOT.obx", Plot);
  AgeFile(folder / "PLOT.obx");
  const FileSnapshot plot = SnapshotOf(folder / "PLOT.obx");
  ASSERT_EQ(chmod(folder.Path().c_str(), 0555), 0);
  ChildOptions options = OptionsFor(folder, "PLOT");
  options.WithoutRoot = true;
  ChildResult run = RunChild(options);
  ASSERT_EQ(run.Failure, "");
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Console, "Error creating PLOT.DXF\r\n");
  EXPECT_FALSE(SnapshotOf(folder / "PLOT.dxf").Exists);
  EXPECT_EQ(SnapshotOf(folder / "PLOT.obx"), plot);
}

TEST(HostileFiles, UnreadablePlotFile) {
  TempFolder folder;
  ASSERT_EQ(symlink(UnreadableFile, (folder / "PLOT.obx").c_str()), 0);
  ChildResult run = RunChild(OptionsFor(folder, "PLOT"));
  ASSERT_EQ(run.Failure, "");
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(Visible(run.Console), Visible("Pass 1 Error reading PLOT.OBX\r\n"));
  EXPECT_EQ(ReadBytes(folder / "PLOT.dxf"), "");
}

// One pen-down line after another, far more than the program can work
// through between the text the test waits for and the interruption.
struct InterruptCase {
  std::string_view Name;
  std::string_view WaitFor;
  bool DxfEmpty;  // interrupted before pass 2 writes anything
};

void PrintTo(const InterruptCase& c, std::ostream* out) { *out << c.Name; }

class Interruption : public ::testing::TestWithParam<InterruptCase> {};

TEST_P(Interruption, EndsAtOnceWithStatus255) {
  const InterruptCase& c = GetParam();
  TempFolder folder;
  WriteFilled(folder / "LONG.obx", "PD;", "PA1,1;", 2'000'000, "");
  AgeFile(folder / "LONG.obx");
  const FileSnapshot plot = SnapshotOf(folder / "LONG.obx");
  ChildOptions options = OptionsFor(folder, "LONG");
  options.InterruptAfter = c.WaitFor;
  ChildResult run = RunChild(options);
  ASSERT_EQ(run.Failure, "");
  EXPECT_EQ(run.Status, 255);
  // No message: the console stops among the dots of the pass.
  const std::string head =
      c.DxfEmpty ? "Pass 1 "
                 : "Pass 1 " + std::string(200'000, '.') +
                       "\r\nDrawing Extents   (      1.0,      1.0)  ->  (      1.0,      1.0)"
                       "\r\nPass 2 ";
  EXPECT_EQ(FirstDifference(run.Console.substr(0, head.size()), head), "");
  EXPECT_EQ(run.Console.find_first_not_of('.', head.size()), run.Console.npos)
      << Visible(run.Console.substr(head.size(), 100));
  const std::string dxf = ReadBytes(folder / "LONG.dxf");
  EXPECT_TRUE(SnapshotOf(folder / "LONG.dxf").Exists);
  if (c.DxfEmpty) {
    EXPECT_EQ(dxf.size(), 0u);
  } else {
    const std::string frame = DxfFrame(ConvertInMemory("PD;PA1,1;").Dxf);
    EXPECT_EQ(dxf.substr(0, frame.size()), frame);
    EXPECT_GT(dxf.size(), frame.size());
    EXPECT_NE(dxf.substr(dxf.size() - std::min(dxf.size(), DxfEpilogueText.size())),
              DxfEpilogueText)
        << "the DXF is left unfinished";
  }
  EXPECT_EQ(SnapshotOf(folder / "LONG.obx"), plot);
}

const InterruptCase InterruptCases[] = {
    {"InPassOne", "Pass 1 .", true},
    {"InPassTwo", "Pass 2 .", false},
};

INSTANTIATE_TEST_SUITE_P(HostileFiles, Interruption, ::testing::ValuesIn(InterruptCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Names and links that reach the plot file another way. `Prepare` makes them
// in the folder, where PLOT.obx (or data/real.obx behind a link) is the plot.
struct NamesCase {
  std::string_view Name;
  void (*Prepare)(const TempFolder& folder);
  std::string_view PlotPath;  // the file that holds the plot bytes
  bool Converts;
  bool WithoutRoot;
};

const NamesCase NamesCases[] = {
    // Opened for reading only, so no permission to write is needed.
    {"ReadOnlyPlotFile",
     [](const TempFolder& f) {
       ASSERT_EQ(chmod((f / "PLOT.obx").c_str(), 0444), 0);
       ASSERT_EQ(chmod(f.Path().c_str(), 0777), 0);
     },
     "PLOT.obx", true, true},
    {"PlotFileIsALink",
     [](const TempFolder& f) {
       ASSERT_EQ(mkdir((f / "data").c_str(), 0755), 0);
       ASSERT_EQ(rename((f / "PLOT.obx").c_str(), (f / "data/real.obx").c_str()), 0);
       ASSERT_EQ(symlink("data/real.obx", (f / "PLOT.obx").c_str()), 0);
     },
     "data/real.obx", true, false},
    {"DxfIsAHardLinkToThePlotFile",
     [](const TempFolder& f) {
       ASSERT_EQ(link((f / "PLOT.obx").c_str(), (f / "PLOT.dxf").c_str()), 0);
     },
     "PLOT.obx", false, false},
    {"DxfIsAChainOfLinksToThePlotFile",
     [](const TempFolder& f) {
       ASSERT_EQ(mkdir((f / "other").c_str(), 0755), 0);
       ASSERT_EQ(symlink("../PLOT.obx", (f / "other/step").c_str()), 0);
       ASSERT_EQ(symlink("other/step", (f / "PLOT.dxf").c_str()), 0);
     },
     "PLOT.obx", false, false},
};

void PrintTo(const NamesCase& c, std::ostream* out) { *out << c.Name; }

class PlotFileUntouched : public ::testing::TestWithParam<NamesCase> {};

TEST_P(PlotFileUntouched, BytesAndTimesStay) {
  const NamesCase& c = GetParam();
  TempFolder folder;
  WriteBytes(folder / "PLOT.obx", Plot);
  c.Prepare(folder);
  const std::string plotPath = folder / c.PlotPath;
  AgeFile(plotPath);
  const FileSnapshot plot = SnapshotOf(plotPath);
  ChildOptions options = OptionsFor(folder, "PLOT");
  options.WithoutRoot = c.WithoutRoot;
  ChildResult run = RunChild(options);
  ASSERT_EQ(run.Failure, "");
  if (c.Converts) {
    const MemoryRunOutput expected = ConvertInMemory(Plot);
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(Visible(run.Console), Visible(expected.Console));
    EXPECT_EQ(ReadBytes(folder / "PLOT.dxf"), expected.Dxf);
  } else {
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Console, "Error creating PLOT.DXF\r\n");
  }
  EXPECT_EQ(SnapshotOf(plotPath), plot)
      << "now " << Describe(SnapshotOf(plotPath)) << "\nwas " << Describe(plot);
  EXPECT_EQ(ReadBytes(plotPath), Plot);
}

INSTANTIATE_TEST_SUITE_P(HostileFiles, PlotFileUntouched, ::testing::ValuesIn(NamesCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The program reads the plot file through a 64 KiB buffer; a run in memory
// has none. Each byte of a plot file in turn stands at the buffer's edge, and
// random plot files span several buffers: both runs must agree byte for byte.
TEST(HostileFiles, FileRunMatchesMemoryRunAcrossBufferEdges) {
  constexpr std::string_view Commands =
      "PD;PA123.5,-67.25;LBla\x0Eshift\x0F"
      "bel\x03"
      "AR10,0,90;XY;PR1,1\r\nSP2;PU;\r\n"sv;
  constexpr std::size_t BufferSize = 1 << 16;
  std::mt19937_64 random(7);
  std::vector<std::string> inputs;
  for (std::size_t k = 0; k <= Commands.size(); ++k) {
    inputs.push_back(std::string(BufferSize - k, ' ') + std::string(Commands));
  }
  constexpr std::string_view CommandBytes = "PARUDSLBXY0123456789-.,;\r\n\x03\x0E\x0F"sv;
  for (int i = 0; i < 3; ++i) {
    std::string bytes;
    for (std::size_t k = 0; k < 3 * BufferSize + 1234; ++k) {
      bytes += CommandBytes[random() % CommandBytes.size()];
    }
    inputs.push_back(bytes);
  }
  TempFolder folder;
  for (const std::string& input : inputs) {
    WriteBytes(folder / "EDGE.obx", input);
    ChildResult run = RunChild(OptionsFor(folder, "EDGE"));
    ASSERT_EQ(run.Failure, "");
    const MemoryRunOutput expected = ConvertInMemory(input);
    std::string where =
        "input of " + std::to_string(input.size()) + " bytes ending " +
        Visible(input.substr(input.size() - std::min<std::size_t>(input.size(), 70)));
    EXPECT_EQ(run.Status, 0) << where;
    EXPECT_EQ(FirstDifference(run.Console, expected.Console), "") << where;
    EXPECT_EQ(FirstDifference(ReadBytes(folder / "EDGE.dxf"), expected.Dxf), "") << where;
  }
}

}  // namespace
}  // namespace obxtodxf
