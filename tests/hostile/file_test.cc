// The program as a child process on plot files that change under it, folders
// it may not write, an interruption, and names and links that lead back to
// the plot file. Whatever happens, it ends by itself with a complete DXF or a
// clear message, and never changes the plot file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "obx/obx_mode.h"
#include "hpgl/mode.h"
#include "hostile/run_invariants.h"
#include "support/child_run.h"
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

// A DXF that an earlier run left, aged so that any write would show.
FileSnapshot KeepEarlierDxf(const std::string& path) {
  WriteBytes(path, "an earlier drawing\r\n");
  AgeFile(path);
  return SnapshotOf(path);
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
  const FileSnapshot earlier = KeepEarlierDxf(folder / "PLOT.dxf");
  const MemoryRunOutput before = ConvertInMemory(Plot);
  FileSnapshot changed;
  ChildOptions options = OptionsFor(folder, "PLOT");
  options.WhileHeld = [&] {
    c.Change(plotPath);
    changed = SnapshotOf(plotPath);
  };
  options.ConsoleBeforeHold = ConsoleBeforePassTwo(before.Console);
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
      EXPECT_EQ(SnapshotOf(folder / "PLOT.dxf"), earlier) << "the earlier DXF stays";
      break;
    case PassTwoReads::Failure:
      EXPECT_EQ(run.Status, 1);
      EXPECT_EQ(Visible(run.Console), Visible(ConsoleBeforePassTwo(before.Console) +
                                              "Pass 2 Error reading PLOT.OBX\r\n"));
      EXPECT_EQ(SnapshotOf(folder / "PLOT.dxf"), earlier) << "the earlier DXF stays";
      break;
  }
  EXPECT_EQ(SnapshotOf(plotPath), changed) << Describe(SnapshotOf(plotPath));
  for (const std::string& name : Entries(folder.Path())) {
    EXPECT_TRUE(name == "PLOT.dxf" || name == "PLOT.obx") << "left behind: " << name;
  }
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

TEST(HostileFiles, UnreadablePlotFileKeepsTheEarlierDxf) {
  TempFolder folder;
  ASSERT_EQ(symlink(UnreadableFile, (folder / "PLOT.obx").c_str()), 0);
  const FileSnapshot earlier = KeepEarlierDxf(folder / "PLOT.dxf");
  ChildResult run = RunChild(OptionsFor(folder, "PLOT"));
  ASSERT_EQ(run.Failure, "");
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(Visible(run.Console), Visible("Pass 1 Error reading PLOT.OBX\r\n"));
  EXPECT_EQ(SnapshotOf(folder / "PLOT.dxf"), earlier);
  EXPECT_EQ(Entries(folder.Path()), (Names{"PLOT.dxf", "PLOT.obx"}));
}

// One pen-down line after another, far more than the program can work
// through between the text the test waits for and the signal.
constexpr std::uint64_t LongLines = 200'000;

void WriteLongPlot(const std::string& path) {
  WriteFilled(path, "PD;", "PA1,1;", LongLines, "");
  AgeFile(path);
}

// "" when the file is the whole DXF of the long plot, made in memory from the
// DXF of one line: the first LINE, then the same LINE from (1, 1) again.
std::string CompareWithLongDxf(const std::string& path) {
  const std::string one = ConvertInMemory("PD;PA1,1;").Dxf;
  const std::string two = ConvertInMemory("PD;PA1,1;PA1,1;").Dxf;
  const std::string head = one.substr(0, one.size() - DxfEpilogueText.size());
  const std::string line = two.substr(head.size(), two.size() - one.size());
  return CompareFilled(path, head, line, LongLines - 1, DxfEpilogueText);
}

struct InterruptCase {
  std::string_view Name;
  std::string_view WaitFor;
  int Signal;
  bool Ignored;  // when the program starts
  int Status;    // 128 + the signal for an end by the signal itself
  bool InPieces = false;  // pass 2 in small pieces on four threads
};

void PrintTo(const InterruptCase& c, std::ostream* out) { *out << c.Name; }

class Interruption : public ::testing::TestWithParam<InterruptCase> {};

TEST_P(Interruption, EndsAtOnceAndKeepsTheEarlierDxf) {
  const InterruptCase& c = GetParam();
  TempFolder folder;
  WriteLongPlot(folder / "LONG.obx");
  const FileSnapshot plot = SnapshotOf(folder / "LONG.obx");
  const FileSnapshot earlier = KeepEarlierDxf(folder / "LONG.dxf");
  ChildOptions options = OptionsFor(folder, "LONG");
  if (c.InPieces) {
    options.Arguments = {"-j", "4", "LONG"};
    options.Environment = {"OBXTODXF_PIECE_BYTES=4096"};
  }
  options.InterruptAfter = c.WaitFor;
  options.InterruptSignal = c.Signal;
  options.InterruptIgnored = c.Ignored;
  ChildResult run = RunChild(options);
  ASSERT_EQ(run.Failure, "");
  EXPECT_EQ(run.Status, c.Status);
  if (c.Ignored) {
    EXPECT_EQ(CompareWithLongDxf(folder / "LONG.dxf"), "");
  } else {
    // No message: the console stops among the dots of the pass.
    const std::string head =
        c.WaitFor.starts_with("Pass 1")
            ? "Pass 1 "
            : "Pass 1 " + std::string(LongLines / 10, '.') +
                  "\r\nDrawing Extents   (      1.0,      1.0)  ->  (      1.0,      1.0)"
                  "\r\nPass 2 ";
    EXPECT_EQ(FirstDifference(run.Console.substr(0, head.size()), head), "");
    EXPECT_EQ(run.Console.find_first_not_of('.', head.size()), run.Console.npos)
        << Visible(run.Console.substr(head.size(), 100));
    EXPECT_EQ(SnapshotOf(folder / "LONG.dxf"), earlier) << "the earlier DXF stays";
  }
  EXPECT_EQ(Entries(folder.Path()), (Names{"LONG.dxf", "LONG.obx"}));
  EXPECT_EQ(SnapshotOf(folder / "LONG.obx"), plot);
}

const InterruptCase InterruptCases[] = {
    {"InPassOne", "Pass 1 .", SIGINT, false, 255},
    {"InPassTwo", "Pass 2 .", SIGINT, false, 255},
    {"TerminatedInPassTwo", "Pass 2 .", SIGTERM, false, 128 + SIGTERM},
    {"HungUpInPassTwo", "Pass 2 .", SIGHUP, false, 128 + SIGHUP},
    {"QuitInPassTwo", "Pass 2 .", SIGQUIT, false, 128 + SIGQUIT},
    // Every other signal whose default action ends a process: a limit of
    // processor time, timers, and those a user or a job system may send.
    {"CpuTimeLimitInPassTwo", "Pass 2 .", SIGXCPU, false, 128 + SIGXCPU},
    {"AlarmInPassTwo", "Pass 2 .", SIGALRM, false, 128 + SIGALRM},
    {"VirtualTimerInPassTwo", "Pass 2 .", SIGVTALRM, false, 128 + SIGVTALRM},
    {"ProfilingTimerInPassOne", "Pass 1 .", SIGPROF, false, 128 + SIGPROF},
    {"UserSignal1InPassTwo", "Pass 2 .", SIGUSR1, false, 128 + SIGUSR1},
    {"UserSignal2InPassOne", "Pass 1 .", SIGUSR2, false, 128 + SIGUSR2},
    {"PollInPassTwo", "Pass 2 .", SIGPOLL, false, 128 + SIGPOLL},
    {"PowerFailureInPassTwo", "Pass 2 .", SIGPWR, false, 128 + SIGPWR},
    {"StackFaultInPassTwo", "Pass 2 .", SIGSTKFLT, false, 128 + SIGSTKFLT},
    {"FirstRealTimeSignalInPassTwo", "Pass 2 .", SIGRTMIN, false, 128 + SIGRTMIN},
    {"LastRealTimeSignalInPassTwo", "Pass 2 .", SIGRTMAX, false, 128 + SIGRTMAX},
    {"IgnoredUserSignal", "Pass 2 .", SIGUSR1, true, 0},
    {"IgnoredInterruption", "Pass 2 .", SIGINT, true, 0},
    {"IgnoredTermination", "Pass 2 .", SIGTERM, true, 0},
    {"InPassTwoInPieces", "Pass 2 .", SIGINT, false, 255, true},
    {"TerminatedInPassTwoInPieces", "Pass 2 .", SIGTERM, false, 128 + SIGTERM, true},
    {"IgnoredInterruptionInPieces", "Pass 2 .", SIGINT, true, 0, true},
};

INSTANTIATE_TEST_SUITE_P(HostileFiles, Interruption, ::testing::ValuesIn(InterruptCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The summary waits on a console pipe that nobody reads, the DXF complete,
// and the interruption comes then. Status 0 would say that the new DXF is in
// place, any other that the earlier one is: the run commits by its rename,
// after the summary, so here it ends as interrupted with the earlier DXF.
struct HeldSummaryCase {
  std::string_view Name;
  bool Hpgl;
  int Signal;
  int Status;
};

void PrintTo(const HeldSummaryCase& c, std::ostream* out) { *out << c.Name; }

class InterruptionAtTheSummary : public ::testing::TestWithParam<HeldSummaryCase> {};

TEST_P(InterruptionAtTheSummary, KeepsTheEarlierDxf) {
  const HeldSummaryCase& c = GetParam();
  TempFolder folder;
  const std::string plotName = c.Hpgl ? "chart.plt" : "chart.obx";
  WriteBytes(folder / plotName, Plot);
  const FileSnapshot earlier = KeepEarlierDxf(folder / "chart.dxf");
  auto memory = MemoryRun(Plot);
  if (c.Hpgl) {
    ConvertHpglBytes(*memory, plotName, Plot, {});
  } else {
    ConvertBytes(*memory, "chart", Plot);
  }
  const std::string console = SinkText(memory->Console);
  const std::size_t summary = console.find("\r\nLines");
  ASSERT_NE(summary, console.npos) << Visible(console);
  ChildOptions options = OptionsFor(folder, "chart");
  if (c.Hpgl) options.Arguments = {"--hpgl", plotName};
  options.ConsoleBeforeHold = console.substr(0, summary);
  options.InterruptWhileHeld = true;
  options.InterruptSignal = c.Signal;
  ChildResult run = RunChild(options);
  ASSERT_EQ(run.Failure, "");
  EXPECT_EQ(run.Status, c.Status);
  EXPECT_EQ(SnapshotOf(folder / "chart.dxf"), earlier) << "the earlier DXF stays";
  EXPECT_EQ(Entries(folder.Path()), (Names{"chart.dxf", plotName}));
}

const HeldSummaryCase HeldSummaryCases[] = {
    {"Interrupted", false, SIGINT, 255},
    {"Terminated", false, SIGTERM, 128 + SIGTERM},
    {"HpglInterrupted", true, SIGINT, 255},
    {"HpglHungUp", true, SIGHUP, 128 + SIGHUP},
};

INSTANTIATE_TEST_SUITE_P(HostileFiles, InterruptionAtTheSummary,
                         ::testing::ValuesIn(HeldSummaryCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Two runs on the same name: the second starts while the first writes its
// DXF, and is interrupted in its own pass 2. The first run's DXF is whole.
TEST(HostileFiles, InterruptedSecondRunLeavesTheFirstRunsDxfWhole) {
  TempFolder folder;
  WriteLongPlot(folder / "LONG.obx");
  KeepEarlierDxf(folder / "LONG.dxf");
  ChildResult second;
  ChildOptions first = OptionsFor(folder, "LONG");
  first.CallAfter = "Pass 2 .";
  first.Call = [&] {
    ChildOptions options = OptionsFor(folder, "LONG");
    options.InterruptAfter = "Pass 2 .";
    second = RunChild(options);
  };
  ChildResult run = RunChild(first);
  ASSERT_EQ(run.Failure, "");
  ASSERT_EQ(second.Failure, "");
  EXPECT_EQ(second.Status, 255);
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(CompareWithLongDxf(folder / "LONG.dxf"), "");
  EXPECT_EQ(Entries(folder.Path()), (Names{"LONG.dxf", "LONG.obx"}));
}

// A write of the DXF that fails part way, and a DXF that may not be written:
// the earlier DXF stays as it was, and nothing is left beside it.
enum class WriteTrouble { FileSizeLimit, FullDisk, ReadOnlyDxf };

struct WriteCase {
  std::string_view Name;
  WriteTrouble Trouble;
  std::string_view ConsoleEnd;
  bool InPieces = false;  // pass 2 in small pieces on four threads
};

void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.Name; }

// A small tmpfs on the folder, in a mount namespace of the test's own; taken
// away before the folder is removed.
class SmallDisk {
 public:
  bool Mount(const std::string& path, std::uint64_t bytes) {
    if (geteuid() != 0 || unshare(CLONE_NEWNS) != 0 ||
        mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      return false;
    }
    std::string size = "size=" + std::to_string(bytes);
    if (mount("tmpfs", path.c_str(), "tmpfs", 0, size.c_str()) != 0) return false;
    chmod(path.c_str(), 0755);
    path_ = path;
    return true;
  }
  ~SmallDisk() {
    if (!path_.empty()) umount2(path_.c_str(), MNT_DETACH);
  }

 private:
  std::string path_;
};

class FailedWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(FailedWrite, KeepsTheEarlierDxf) {
  const WriteCase& c = GetParam();
  TempFolder folder;
  SmallDisk disk;
  std::string bytes = "PD;";
  for (int k = 0; k < 20000; ++k) bytes += "PA1,1;";
  const MemoryRunOutput expected = ConvertInMemory(bytes);
  ChildOptions options = OptionsFor(folder, "PLOT");
  if (c.InPieces) {
    options.Arguments = {"-j", "4", "PLOT"};
    options.Environment = {"OBXTODXF_PIECE_BYTES=4096"};
  }
  switch (c.Trouble) {
    case WriteTrouble::FileSizeLimit:
      options.FileSizeLimit = 40 * 1024;
      break;
    case WriteTrouble::FullDisk:
      // Room for the plot file and the earlier DXF, not for a second DXF.
      if (!disk.Mount(folder.Path(), bytes.size() + expected.Dxf.size() + (256 << 10))) {
        GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
      }
      break;
    case WriteTrouble::ReadOnlyDxf:
      options.WithoutRoot = true;
      break;
  }
  WriteBytes(folder / "PLOT.obx", bytes);
  // The earlier DXF is the whole drawing, so that the disk holds two of
  // them only together with the new file.
  WriteBytes(folder / "PLOT.dxf", expected.Dxf);
  AgeFile(folder / "PLOT.dxf");
  if (c.Trouble == WriteTrouble::ReadOnlyDxf) {
    ASSERT_EQ(chmod((folder / "PLOT.dxf").c_str(), 0444), 0);
    ASSERT_EQ(chmod(folder.Path().c_str(), 0777), 0);
  }
  const FileSnapshot earlier = SnapshotOf(folder / "PLOT.dxf");
  ChildResult run = RunChild(options);
  ASSERT_EQ(run.Failure, "");
  EXPECT_EQ(run.Status, 1);
  EXPECT_TRUE(run.Console.ends_with(c.ConsoleEnd)) << Visible(run.Console);
  EXPECT_EQ(SnapshotOf(folder / "PLOT.dxf"), earlier);
  EXPECT_EQ(Entries(folder.Path()), (Names{"PLOT.dxf", "PLOT.obx"}));
}

const WriteCase WriteCases[] = {
    {"FileSizeLimit", WriteTrouble::FileSizeLimit, "....Error writing PLOT.DXF\r\n"},
    {"FullDisk", WriteTrouble::FullDisk, "....Error writing PLOT.DXF\r\n"},
    // The pieces' writer meets the failure with the dots of the pieces it
    // has written: their number is the writes' timing.
    {"FileSizeLimitInPieces", WriteTrouble::FileSizeLimit, ".Error writing PLOT.DXF\r\n", true},
    {"FullDiskInPieces", WriteTrouble::FullDisk, ".Error writing PLOT.DXF\r\n", true},
    // Another owner's file of mode 444: refused before anything is read.
    {"ReadOnlyDxf", WriteTrouble::ReadOnlyDxf, "Error creating PLOT.DXF\r\n"},
};

INSTANTIATE_TEST_SUITE_P(HostileFiles, FailedWrite, ::testing::ValuesIn(WriteCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// However little address space the program gets, it ends with a status it
// promises: a complete run, or "Out of memory" and 1; or it cannot be loaded
// at all (the loader's 127). Never an abort. Below about the program's own
// size the dynamic loader fails before main runs, on its own first mapping,
// with 127 or killed by SIGSEGV as the binary's size happens to fall, which
// says nothing of the program: the limits start above that.
TEST(HostileFiles, EveryAddressSpaceLimit) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
#endif
#endif
  TempFolder folder;
  WriteBytes(folder / "PLOT.obx", Plot);
  const std::string converted = ConvertInMemory(Plot).Console;
  int outOfMemory = 0, completed = 0;
  for (std::uint64_t kib = 1536; kib <= 32 * 1024; kib += 256) {
    ChildOptions options = OptionsFor(folder, "PLOT");
    options.AddressSpaceLimit = kib << 10;
    ChildResult run = RunChild(options);
    const std::string where = "under a limit of " + std::to_string(kib) + " KiB";
    if (run.Status == 127) continue;
    if (run.Status == 1) {
      EXPECT_EQ(run.Console, "Out of memory\r\n") << where;
      ++outOfMemory;
    } else {
      EXPECT_EQ(run.Status, 0) << where << ": " << Visible(run.Console);
      EXPECT_EQ(run.Console, converted) << where;
      ++completed;
    }
    for (const std::string& name : Entries(folder.Path())) {
      EXPECT_TRUE(name == "PLOT.dxf" || name == "PLOT.obx") << where << " left " << name;
    }
  }
  EXPECT_GT(outOfMemory, 0) << "no limit was low enough to show the allocation failure";
  EXPECT_GT(completed, 0);
}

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
    {"DxfIsALinkToThePlotFile",
     [](const TempFolder& f) { ASSERT_EQ(symlink("PLOT.obx", (f / "PLOT.dxf").c_str()), 0); },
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
