#include "io/platform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "support/child_run.h"

namespace obxtodxf {
namespace {

struct DiskWaitSeen {
  std::string Dxf;  // the output's name
  int Calls = 0;
  std::string BytesThere;  // what the name held when the handler was called
};

void NoteDiskWait(void* context) {
  DiskWaitSeen& seen = *static_cast<DiskWaitSeen*>(context);
  ++seen.Calls;
  seen.BytesThere = ReadBytes(seen.Dxf);
}

// Writes "new" as the output `dxf` beside the plot file, through a new file
// renamed over it.
void ReplaceThroughNewFile(const std::string& plot, const std::string& dxf) {
  const int plotFd = OpenPlotFile(plot);
  ASSERT_GE(plotFd, 0);
  OutputFile output;
  const int fd = CreateOutputFile(output, dxf, plotFd);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(WriteAll(fd, "new"));
  ASSERT_TRUE(CloseFile(fd));
  ASSERT_TRUE(ReplaceWithOutput(output));
  CloseFile(plotFd);
}

// The handler comes just before a rename over an earlier file, with that
// file still in place, and on the thread that set it only: a run of many
// files gives up its processor there and nowhere else.
TEST(Platform, DiskWaitHandlerComesBeforeARenameOverAnEarlierFile) {
  TempFolder folder;
  WriteBytes(folder / "p.obx", "PA1,1;");
  DiskWaitSeen seen{folder / "p.dxf", 0, ""};
  OnWaitingForDisk(NoteDiskWait, &seen);
  ReplaceThroughNewFile(folder / "p.obx", seen.Dxf);
  EXPECT_EQ(seen.Calls, 0) << "no earlier file: the rename does not wait";
  WriteBytes(seen.Dxf, "old");
  ReplaceThroughNewFile(folder / "p.obx", seen.Dxf);
  EXPECT_EQ(seen.Calls, 1);
  EXPECT_EQ(seen.BytesThere, "old") << "the earlier file, before the rename";
  EXPECT_EQ(ReadBytes(seen.Dxf), "new");

  WriteBytes(seen.Dxf, "old");
  Threads threads;
  ASSERT_EQ(StartThreads(
                threads, 1,
                [](void* plot) {
                  const std::string& name = *static_cast<std::string*>(plot);
                  ReplaceThroughNewFile(name, name.substr(0, name.size() - 4) + ".dxf");
                },
                new std::string(folder / "p.obx")),
            1);
  JoinThreads(threads);
  delete static_cast<std::string*>(threads.Context);
  EXPECT_EQ(seen.Calls, 1) << "another thread's rename";
  OnWaitingForDisk(nullptr, nullptr);
  ReplaceThroughNewFile(folder / "p.obx", seen.Dxf);
  EXPECT_EQ(seen.Calls, 1) << "after the handler was taken away";
}

struct SemaphoreCase {
  Semaphore Count;
  std::atomic<int> Taken{0};
};

// A thread that takes more than the count holds waits until one is given
// back.
TEST(Platform, SemaphoreWaitsUntilGivenBack) {
  SemaphoreCase shared;
  MakeSemaphore(shared.Count, 1);
  ASSERT_NE(shared.Count.Handle, nullptr);
  TakeSemaphore(shared.Count);
  Threads threads;
  ASSERT_EQ(StartThreads(
                threads, 1,
                [](void* context) {
                  SemaphoreCase& shared = *static_cast<SemaphoreCase*>(context);
                  TakeSemaphore(shared.Count);
                  shared.Taken.store(1);
                },
                &shared),
            1);
  SleepMilliseconds(50);
  EXPECT_EQ(shared.Taken.load(), 0) << "taken while none was free";
  GiveSemaphore(shared.Count);
  JoinThreads(threads);
  EXPECT_EQ(shared.Taken.load(), 1);
  DestroySemaphore(shared.Count);
  EXPECT_EQ(shared.Count.Handle, nullptr);
}

}  // namespace
}  // namespace obxtodxf
