#ifndef OBXTODXF_IO_PLATFORM_H_
#define OBXTODXF_IO_PLATFORM_H_

// Everything the program asks of the operating system, in one place.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace obxtodxf {

// Why the last of the calls below that failed in this thread failed: the
// system's code (errno, or on Windows its error), or one of the program's
// own below; 0 when none failed.
int LastFailure();
// What was opened is not a regular file (a FIFO, a device).
inline constexpr int NotARegularFile = -2;
// The output is the plot file under another name.
inline constexpr int OutputIsThePlot = -3;
// The code in words, as the system says it: "No such file or directory".
std::string FailureText(int code);

// The line end of the platform's own text (standard error, a report that
// scripts read): LF, and CR LF on Windows.
extern const std::string_view SystemLineEnd;

// Opens an existing regular file for reading only; -1 when it cannot be
// opened or is not a regular file (a directory, a FIFO, a device).
int OpenPlotFile(const std::string& name);

// An output file as it is written. A regular file, or a name that holds no
// file yet, is written as a new file beside it, which takes the name only
// once it is complete: until then the earlier file stays as it was, and a
// failed or interrupted run leaves nothing behind. Anything else (a FIFO, a
// device) is written directly.
struct OutputFile {
  std::string Name;     // what is replaced: the name, or the end of its symbolic links
  std::string NewName;  // the new file beside it; empty when written directly
  // On POSIX the new file is made, renamed and removed in the folder this
  // descriptor holds, by the last parts of Name and NewName, so that only
  // those count against the limit of a path's length.
  int Folder = -1;
  std::string Leaf;     // Name's last part
  std::string NewLeaf;  // NewName's last part
  bool ReplacesFile = false;  // an earlier file has the name
};

// Opens the output `name` for writing; -1, with nothing made or changed, when
// it reaches the same file as `plotFd` (a symbolic or hard link), may not be
// written, or no new file can be made beside it. The new file is readable and
// writable by its owner alone until it has the owner, group and permission
// bits of the file it is to replace, so that nobody the earlier file kept out
// can open it meanwhile; a new file without an earlier one gets those of any
// new file.
int CreateOutputFile(OutputFile& file, const std::string& name, int plotFd);

// Once its descriptor is closed, the new file takes the output's name; false
// when it cannot, and the new file is removed. This is where a single run
// commits: from the moment the new file has the name, an ending signal
// (Ctrl-C on Windows) no longer ends the process, which then ends with the
// status of a complete run. In a run of many files (DeferEndingSignals) the
// signals stay noted as before.
bool ReplaceWithOutput(OutputFile& file);

// Removes the new file, if any: the output's name keeps what it had.
void DiscardOutput(OutputFile& file);

// From now on this thread calls `handler(context)` just before the calls that
// wait for the disk rather than the processor: a new file's rename over an
// earlier one, where ext4 first writes the new file out (its auto_da_alloc).
// A run of many files hands its job to another worker there. A null handler
// ends it.
void OnWaitingForDisk(void (*handler)(void* context), void* context);

// True for the name of a new output file (".obxtodxf-XXXXXXXXXXXX.tmp"), which
// a run that was killed before it could remove it leaves behind.
bool IsUnfinishedOutputName(std::string_view name);

// The size of an open file in bytes, as it stands now; 0 when that is not
// known.
std::uint64_t FileSizeOf(int fd);

// Reads up to `size` bytes; returns the count, 0 at the end, -1 on failure.
long ReadSome(int fd, unsigned char* into, std::size_t size);
// The same from `offset` on, the descriptor's own position left to its
// reader: for threads that read one file at once.
long ReadSomeAt(int fd, unsigned char* into, std::size_t size, std::uint64_t offset);
bool WriteAll(int fd, std::string_view bytes);
bool CloseFile(int fd);

// The process-wide settings: binary standard output; descriptors 0 to 2
// open, so that no file of the run takes the place of the console; a broken
// pipe or a file-size limit that is an error of the write and not the end of
// the process; an interruption from the console that removes the new output
// files and ends the process at once with `interruptStatus`, and other ends
// by a signal that remove them first; an allocation failure that does the
// same with a message and `failureStatus`. A signal that was ignored when the
// program started stays ignored.
void PrepareProcess(int interruptStatus, int failureStatus);

// From now on an ending signal (on Windows, Ctrl-C or Ctrl-Break) is only
// noted, for a run of many files that stops its work in an orderly way: its
// threads look at NotedEndingSignal between reads and stop, and the process
// then ends with EndByNotedSignal.
void DeferEndingSignals();
// 0, or the first ending signal noted since DeferEndingSignals.
int NotedEndingSignal();
// Ends the process as the noted signal would have: the interruption with its
// status, any other by the signal itself.
[[noreturn]] void EndByNotedSignal(int signal);

// What a folder holds, for a walk through a tree of plot files.
struct FolderEntry {
  std::string Name;
  bool IsFolder = false;   // a folder itself, never a link to one
  std::uint64_t Size = 0;  // of a file
};
// Which folder a path reaches, so that no walk enters one twice.
struct FolderIdentity {
  std::uint64_t Device = 0;
  std::uint64_t Index = 0;
  auto operator<=>(const FolderIdentity&) const = default;
};

// Lists the folder `path`: its folders (symbolic links to folders are left
// out, so that a walk stays inside), and its regular files, or links to
// them, whose names `wanted` takes (by default those ending in ".obx" in any
// case); in no particular order. False, with nothing listed, when the folder
// cannot be read.
bool ListFolder(const std::string& path, FolderIdentity& identity,
                std::vector<FolderEntry>& entries,
                bool (*wanted)(std::string_view name) = nullptr);

// True when `path` names a folder (after its symbolic links).
bool IsFolder(const std::string& path);

// The name of a plot file as the base name form looks it up: NAME.obx, so
// on Linux in lower case, on Windows in any case.
bool IsPlotFileName(std::string_view name);
// True when `name` ends in ".obx" in any case.
inline bool HasPlotEnding(std::string_view name) {
  if (name.size() < 4) return false;
  std::string_view end = name.substr(name.size() - 4);
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  return end[0] == '.' && lower(end[1]) == 'o' && lower(end[2]) == 'b' && lower(end[3]) == 'x';
}

// True when `name` ends as the plot files of other HP-GL programs do:
// ".plt", ".hpgl", ".hpg", ".hgl", ".hp2" or ".prn", in any case.
inline bool HasHpglEnding(std::string_view name) {
  auto endsWith = [name](std::string_view ending) {
    if (name.size() < ending.size()) return false;
    std::string_view end = name.substr(name.size() - ending.size());
    for (std::size_t k = 0; k < end.size(); ++k) {
      char c = end[k] >= 'A' && end[k] <= 'Z' ? char(end[k] - 'A' + 'a') : end[k];
      if (c != ending[k]) return false;
    }
    return true;
  };
  for (std::string_view ending : {".plt", ".hpgl", ".hpg", ".hgl", ".hp2", ".prn"}) {
    if (endsWith(ending)) return true;
  }
  return false;
}

// False only when nothing at all is found under `name` (after its links).
bool NameExists(const std::string& name);

// The separator that joins a folder and a name.
extern const char FolderSeparator;

// The processors that this process may use, at least 1.
int UsableProcessors();

// True when the descriptor is a terminal (on Windows, a console).
bool IsTerminal(int fd);
// The columns of the terminal (on Windows, the console window) that the
// descriptor writes to; 0 when that is not known.
int TerminalColumns(int fd);

// On Windows, where the console window was made for this process alone (it
// was started from Explorer, a plot dropped onto it), says so and waits for
// a key, so that the person can read what the run showed before the window
// closes. Anywhere else (a Command Prompt, a script, wine, Linux) nothing.
void HoldOwnConsoleWindow();

void SleepMilliseconds(int milliseconds);

// Threads that all run one function, each on a stack of its own.
struct Threads {
  void (*Work)(void* context) = nullptr;
  void* Context = nullptr;
  std::vector<std::uint64_t> Handles;
};
// Starts up to `count` threads running work(context); returns how many
// could be started, which may be fewer, or none. `threads` stays where it
// is until JoinThreads.
int StartThreads(Threads& threads, int count, void (*work)(void*), void* context);
// Waits for every thread started to return.
void JoinThreads(Threads& threads);

// A lock, and the threads that wait under it until another wakes them.
// Where threads are not started (the web page) it does nothing.
struct Monitor {
  void* Handle = nullptr;
};
// False when the system cannot give one; FreeMonitor frees what it gave.
bool MakeMonitor(Monitor& monitor);
void FreeMonitor(Monitor& monitor);
void EnterMonitor(Monitor& monitor);
void LeaveMonitor(Monitor& monitor);
// Leaves the lock until woken (or for no reason), then holds it again.
void WaitInMonitor(Monitor& monitor);
// Wakes every thread waiting in the monitor.
void WakeMonitor(Monitor& monitor);

// A count that threads take from, waiting while it is 0, and give back to.
// Handle is null where it could not be made: then taking never waits.
struct Semaphore {
  void* Handle = nullptr;
};
void MakeSemaphore(Semaphore& semaphore, int count);
void TakeSemaphore(Semaphore& semaphore);
void GiveSemaphore(Semaphore& semaphore);
void DestroySemaphore(Semaphore& semaphore);

}  // namespace obxtodxf

#endif  // OBXTODXF_IO_PLATFORM_H_
