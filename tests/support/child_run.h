#ifndef OBXTODXF_TESTS_SUPPORT_CHILD_RUN_H_
#define OBXTODXF_TESTS_SUPPORT_CHILD_RUN_H_

// The built program run as a child process on files in a temporary folder,
// as a user runs it: its arguments, its console, its exit status and its
// peak memory. Nothing of the run's own lands in the folder.

#include <sys/types.h>

#include <csignal>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace obxtodxf {

// A fresh folder under the test framework's temporary folder, removed with
// everything in it (read-only parts included) at the end of its scope.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

// Where the child's standard output goes.
enum class ChildOutput {
  Captured,    // a pipe the test reads to the end: ChildResult::Console
  ClosedPipe,  // a pipe whose reading end is closed before the program starts
  Closed,      // no standard output and no standard input at all
};

struct ChildOptions {
  std::string Folder;                  // the child's working directory
  std::vector<std::string> Arguments;  // after the program's name; often the base name alone
  ChildOutput Output = ChildOutput::Captured;
  // Settings added to the child's environment, as "NAME=value".
  std::vector<std::string> Environment;
  // When started as root, the child runs as the user nobody, for whom file
  // permissions count.
  bool WithoutRoot = false;
  // The options below watch the console, so they need ChildOutput::Captured.
  //
  // The child is held in the console write that follows ConsoleBeforeHold
  // (the text a run in memory on the same bytes writes before it): before
  // "Pass 2 " it has finished pass 1 and not yet opened the plot file again;
  // before the summary its DXF is complete. While it is held, WhileHeld is
  // called, and then, with InterruptWhileHeld, InterruptSignal is sent.
  std::function<void()> WhileHeld;
  std::string ConsoleBeforeHold;
  bool InterruptWhileHeld = false;
  // InterruptSignal goes to the child as soon as its console holds this text,
  // or as soon as InterruptWhen, asked every few milliseconds while the child
  // runs, returns true (that one works on any output).
  std::string InterruptAfter;
  std::function<bool()> InterruptWhen;
  int InterruptSignal = SIGINT;
  // The child starts with InterruptSignal ignored, as a background job of a
  // shell script does.
  bool InterruptIgnored = false;
  // Called once, as soon as the console holds `CallAfter`; the child is held
  // at its next console write until the call returns.
  std::string CallAfter;
  std::function<void()> Call;
  // The child's file-size and address-space limits in bytes; 0 for none.
  std::uint64_t FileSizeLimit = 0;
  std::uint64_t AddressSpaceLimit = 0;
  // The program is started by the small memory probe, so that its peak memory
  // is its own and not that of the test process it was forked from.
  bool MeasuredAlone = false;
};

struct ChildResult {
  int Status = -1;      // the exit status, or 128 + the signal that ended it
  std::string Console;  // all the child wrote to standard output, when Captured
  std::string Errors;   // all it wrote to standard error
  long PeakKiB = 0;     // its peak resident memory: its own only when MeasuredAlone
  std::string Failure;  // what went wrong in running it, if anything
};

// The library that, preloaded into the program, logs a new file's
// permission bits at each change of its owner (support/owner_change_probe.cc).
std::string OwnerChangeProbe();

// The options of a plain run in `folder` on the base name `argument`.
ChildOptions OptionsFor(const TempFolder& folder, std::string_view argument);
// Runs the program to its end, or kills it after two minutes (a Failure).
// SIGPIPE has its default action in the child, as a shell leaves it.
ChildResult RunChild(const ChildOptions& options);

// Writes `head`, then `count` copies of `fill`, then `tail`, streamed.
void WriteFilled(const std::string& path, std::string_view head, std::string_view fill,
                 std::uint64_t count, std::string_view tail);
void WriteBytes(const std::string& path, std::string_view bytes);
std::string ReadBytes(const std::string& path);

// "" when the file holds exactly `head`, `count` copies of `fill` and
// `tail`; otherwise where it differs. Streams the file.
std::string CompareFilled(const std::string& path, std::string_view head, std::string_view fill,
                          std::uint64_t count, std::string_view tail);

// The names in a folder, sorted: a run leaves no file of its own beside the DXF.
using Names = std::vector<std::string>;
Names Entries(const std::string& folder);

// What a run must never change in a file it was not asked to write. The access
// time is left out: reading a file may move it, by the file system's rules.
struct FileSnapshot {
  bool Exists = false;
  dev_t Device = 0;
  ino_t Inode = 0;
  mode_t Mode = 0;
  std::uint64_t Links = 0;
  std::uint64_t Size = 0;
  std::int64_t ModifiedNs = 0;
  std::int64_t ChangedNs = 0;
  std::uint64_t Hash = 0;  // of the bytes

  bool operator==(const FileSnapshot&) const = default;
};
FileSnapshot SnapshotOf(const std::string& path);
std::string Describe(const FileSnapshot& file);

// Sets both times of a file to a moment long past, so that any later write
// shows in them whatever the clock's grain.
void AgeFile(const std::string& path);

}  // namespace obxtodxf

#endif  // OBXTODXF_TESTS_SUPPORT_CHILD_RUN_H_
