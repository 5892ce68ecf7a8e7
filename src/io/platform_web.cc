// The floor of the web page's build (WebAssembly, in a Web Worker), in place
// of platform.cc. The worker's JavaScript holds the one plot file of the
// conversion (the File the person gave the page, read in slices) and takes
// what is written: the console's bytes as they come, and the DXF in pieces
// that become one Blob of chunks, so that no file is ever whole in the
// WebAssembly heap. The hooks are the functions `obx...` that the worker puts
// on the module object before it starts; each descriptor below is theirs.
//
// What only a process on a disk has (signals, folders, threads, a terminal)
// is nothing here: the page converts one file per worker and stops a
// conversion by ending its worker.

#include <emscripten.h>

#include <cstdlib>

#include "io/platform.h"

namespace obxtodxf {
namespace {

// Returns a descriptor of 3 or more, or -1 when the worker holds no plot
// file of that name.
EM_JS(int, WebOpenPlot, (const char* name), { return Module.obxOpenPlot(UTF8ToString(name)); });
// Returns the descriptor of a new, empty DXF in the worker, or -1.
EM_JS(int, WebCreateOutput, (const char* name), { return Module.obxCreateOutput(UTF8ToString(name)); });
// Copies up to `size` bytes of the plot file into the heap at `into`.
EM_JS(int, WebRead, (int fd, unsigned char* into, std::size_t size),
      { return Module.obxRead(fd, into, size); });
// Hands `size` bytes from the heap at `bytes` to the console (1) or a DXF.
EM_JS(int, WebWrite, (int fd, const char* bytes, std::size_t size),
      { return Module.obxWrite(fd, bytes, size) ? 1 : 0; });
EM_JS(int, WebClose, (int fd), { return Module.obxClose(fd) ? 1 : 0; });
// The plot file's size in bytes, as a double (it may pass 2^32).
EM_JS(double, WebPlotSize, (int fd), { return Module.obxPlotSize(fd); });
// The DXF of that name is complete (keep) or given up (drop).
EM_JS(int, WebKeepOutput, (const char* name), { return Module.obxKeepOutput(UTF8ToString(name)) ? 1 : 0; });
EM_JS(void, WebDropOutput, (const char* name), { Module.obxDropOutput(UTF8ToString(name)); });

}  // namespace

// The worker's hooks say nothing of why a call failed.
int LastFailure() { return 0; }
std::string FailureText(int) { return ""; }
const std::string_view SystemLineEnd = "\n";

int OpenPlotFile(const std::string& name) { return WebOpenPlot(name.c_str()); }

// Every DXF is new: it has no earlier file to keep, and it takes its name,
// the download, only once ReplaceWithOutput says it is complete.
int CreateOutputFile(OutputFile& file, const std::string& name, int) {
  file = OutputFile{};
  file.Name = file.NewName = name;
  int fd = WebCreateOutput(name.c_str());
  if (fd < 0) file.NewName.clear();
  return fd;
}

bool ReplaceWithOutput(OutputFile& file) {
  if (file.NewName.empty()) return true;
  bool kept = WebKeepOutput(file.NewName.c_str()) != 0;
  file.NewName.clear();
  return kept;
}

void DiscardOutput(OutputFile& file) {
  if (file.NewName.empty()) return;
  WebDropOutput(file.NewName.c_str());
  file.NewName.clear();
}

long ReadSome(int fd, unsigned char* into, std::size_t size) { return WebRead(fd, into, size); }
// Only threads read at an offset, and the page starts none.
long ReadSomeAt(int, unsigned char*, std::size_t, std::uint64_t) { return -1; }

bool WriteAll(int fd, std::string_view bytes) {
  return bytes.empty() || WebWrite(fd, bytes.data(), bytes.size()) != 0;
}

bool CloseFile(int fd) { return WebClose(fd) != 0; }

std::uint64_t FileSizeOf(int fd) {
  const double size = WebPlotSize(fd);
  return size > 0 ? std::uint64_t(size) : 0;
}

// The WebAssembly heap has a fixed size; an allocation beyond it aborts the
// worker, which the page reports as a failed conversion.
void PrepareProcess(int, int) {}

void DeferEndingSignals() {}
int NotedEndingSignal() { return 0; }
void EndByNotedSignal(int) { std::abort(); }

bool ListFolder(const std::string&, FolderIdentity&, std::vector<FolderEntry>& entries,
                bool (*)(std::string_view)) {
  entries.clear();
  return false;
}
bool IsFolder(const std::string&) { return false; }

bool IsPlotFileName(std::string_view name) {
  return name.size() >= 4 && name.substr(name.size() - 4) == ".obx";
}

// The worker holds its one plot file under the name the page gives the run,
// so no other name is ever looked for: every name counts as there.
bool NameExists(const std::string&) { return true; }

// The page shows the console itself.
void HoldOwnConsoleWindow() {}

const char FolderSeparator = '/';

int UsableProcessors() { return 1; }
bool IsTerminal(int) { return false; }
int TerminalColumns(int) { return 0; }
// No run leaves a file behind here.
bool IsUnfinishedOutputName(std::string_view) { return false; }
void SleepMilliseconds(int) {}

int StartThreads(Threads& threads, int, void (*work)(void*), void* context) {
  threads.Work = work;
  threads.Context = context;
  return 0;
}
void JoinThreads(Threads& threads) { threads.Handles.clear(); }

// With no threads nobody waits, and nothing needs a lock.
bool MakeMonitor(Monitor&) { return true; }
void FreeMonitor(Monitor&) {}
void EnterMonitor(Monitor&) {}
void LeaveMonitor(Monitor&) {}
void WaitInMonitor(Monitor&) {}
void WakeMonitor(Monitor&) {}

}  // namespace obxtodxf
