// The one file that knows the operating system. POSIX and Windows each get
// the same operations on small integer descriptors, and both write exactly
// the bytes they are given: no text mode, no locale, no line-end translation.

#ifdef _WIN32
#define _CRT_RAND_S  // declares rand_s, from the system's random source
#endif

#include "io/platform.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace obxtodxf {
namespace {

int InterruptStatus = 255;
int FailureStatus = 1;

// The new output files that an interruption must remove. They belong to
// their runs; they are reached here without a lock, so that a signal handler
// (on Windows, the console's handler thread) may read them at any moment, and
// none of the fields it reads changes while the file is here.
constexpr int PendingSlots = 256;  // one for each of the most threads a run may have
std::atomic<const OutputFile*> PendingFiles[PendingSlots];
static_assert(std::atomic<const OutputFile*>::is_always_lock_free);

void AddPending(const OutputFile* file) {
  for (std::atomic<const OutputFile*>& slot : PendingFiles) {
    const OutputFile* empty = nullptr;
    if (slot.compare_exchange_strong(empty, file)) return;
  }
}

void DropPending(const OutputFile* file) {
  for (std::atomic<const OutputFile*>& slot : PendingFiles) {
    const OutputFile* held = file;
    slot.compare_exchange_strong(held, nullptr);
  }
}

// The name's folder with its separator; "" for a name without one.
std::string FolderOf(const std::string& name, const char* separators) {
  std::size_t end = name.find_last_of(separators);
  return end == name.npos ? std::string() : name.substr(0, end + 1);
}

// A name that nobody can foresee, made of 64 random bits. It does not end
// in ".dxf", so that nothing takes an unfinished file for a drawing.
constexpr std::string_view NewNameHead = ".obxtodxf-", NewNameTail = ".tmp";
constexpr int NewNameLetters = 12;
constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";

std::string NewLeafName(std::uint64_t random) {
  std::string name(NewNameHead);
  for (int k = 0; k < NewNameLetters; ++k, random /= 36) name += Letters[random % 36];
  return name.append(NewNameTail);
}

// A name that another run has just taken is passed over.
constexpr int NewNameTries = 100;

constexpr std::string_view OutOfMemory = "Out of memory\r\n";

// Set once DeferEndingSignals has been called; then the first ending signal
// is kept here instead of ending the process.
std::atomic<bool> SignalsDeferred{false};
std::atomic<int> NotedSignal{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// Notes `signal` if signals are deferred; false when they are not.
bool NoteSignal(int signal) {
  if (!SignalsDeferred.load()) return false;
  int none = 0;
  NotedSignal.compare_exchange_strong(none, signal);
  return true;
}

constexpr std::size_t ThreadStackBytes = std::size_t(1) << 20;

thread_local int Failure = 0;

// Keeps why a call failed, for LastFailure; returns `failed` for the caller.
template <typename T>
T Failed(int code, T failed) {
  Failure = code;
  return failed;
}

struct DiskWaitHandler {
  void (*Handler)(void* context) = nullptr;
  void* Context = nullptr;
};
thread_local DiskWaitHandler BeforeDiskWait;

void AboutToWaitForDisk() {
  if (BeforeDiskWait.Handler != nullptr) BeforeDiskWait.Handler(BeforeDiskWait.Context);
}

std::string OwnFailureText(int code) {
  if (code == NotARegularFile) return "not a regular file";
  if (code == OutputIsThePlot) return "the plot file itself, under another name";
  return "";
}

}  // namespace

int LastFailure() { return Failure; }

void OnWaitingForDisk(void (*handler)(void* context), void* context) {
  BeforeDiskWait = {handler, context};
}

bool IsUnfinishedOutputName(std::string_view name) {
  if (name.size() != NewNameHead.size() + NewNameLetters + NewNameTail.size() ||
      !name.starts_with(NewNameHead) || !name.ends_with(NewNameTail)) {
    return false;
  }
  std::string_view letters = name.substr(NewNameHead.size(), NewNameLetters);
  return letters.find_first_not_of(Letters) == letters.npos;
}

void DeferEndingSignals() { SignalsDeferred.store(true); }

int NotedEndingSignal() { return NotedSignal.load(std::memory_order_relaxed); }

}  // namespace obxtodxf

#ifdef _WIN32

#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <windows.h>

#include <bit>
#include <climits>
#include <csignal>
#include <string>

namespace obxtodxf {
namespace {

// A name as the wide calls take it: in the code page of the narrow ones (UTF-8
// where the manifest gives it), and, where it is long enough to come near the
// old limit of 260 characters, as the full path with the prefix that lifts it.
std::wstring SystemName(const std::string& name) {
  std::wstring wide;
  int size = MultiByteToWideChar(CP_ACP, 0, name.data(), int(name.size()), nullptr, 0);
  if (size > 0) {
    wide.resize(std::size_t(size));
    MultiByteToWideChar(CP_ACP, 0, name.data(), int(name.size()), wide.data(), size);
  }
  constexpr std::size_t ShortEnough = 200;  // with room for a new file's name beside it
  if (wide.size() < ShortEnough || wide.starts_with(LR"(\\?\)")) return wide;
  DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) return wide;
  std::wstring full(length, L'\0');
  length = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
  if (length == 0 || length >= full.size()) return wide;
  full.resize(length);
  if (full.starts_with(LR"(\\)")) return LR"(\\?\UNC\)" + full.substr(2);
  return LR"(\\?\)" + full;
}

void RemovePendingFiles() {
  for (std::atomic<const OutputFile*>& slot : PendingFiles) {
    if (const OutputFile* file = slot.load()) DeleteFileW(SystemName(file->NewName).c_str());
  }
}

// Set when a single run starts to give its new file the output's name: from
// then on Ctrl-C no longer ends it.
std::atomic<bool> Committing{false};

// Windows ends the process a few seconds after a closed console window, a
// logoff or a shutdown, or as soon as the handler returns.
constexpr DWORD CloseGraceMilliseconds = 4000;

BOOL WINAPI EndOnInterrupt(DWORD event) {
  const bool interruption = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
  if (Committing.load()) return interruption ? TRUE : FALSE;
  if (NoteSignal(SIGINT)) {
    if (interruption) return TRUE;
    // Threads still at work would make new files after those below were
    // removed: they stop at their next read and remove their own, and the
    // process then ends by itself, this thread with it.
    Sleep(CloseGraceMilliseconds);
  }
  RemovePendingFiles();
  if (!interruption) return FALSE;
  ExitProcess(UINT(InterruptStatus));
}

void EndOnAllocationFailure() {
  RemovePendingFiles();
  DWORD put;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), OutOfMemory.data(), DWORD(OutOfMemory.size()), &put,
            nullptr);
  ExitProcess(UINT(FailureStatus));
}

std::uint64_t RandomBits() {
  unsigned int high = 0, low = 0;
  if (rand_s(&high) != 0 || rand_s(&low) != 0) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return std::uint64_t(now.QuadPart) * 0x9E3779B97F4A7C15u ^ GetCurrentProcessId();
  }
  return std::uint64_t(high) << 32 | low;
}

// Gives a handle to a C runtime descriptor in binary mode; -1 if that fails.
int AdoptHandle(HANDLE file, int flags) {
  int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(file), flags | _O_BINARY);
  if (fd < 0) CloseHandle(file);
  return fd;
}

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// Shared for reading, writing and deletion, as an open file is on POSIX: the
// identity check below, not a sharing violation, keeps the two files apart,
// and an interruption can remove a new file that is still open.
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool SameFile(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION one, other;
  return GetFileInformationByHandle(a, &one) && GetFileInformationByHandle(b, &other) &&
         one.dwVolumeSerialNumber == other.dwVolumeSerialNumber &&
         one.nFileIndexHigh == other.nFileIndexHigh && one.nFileIndexLow == other.nFileIndexLow;
}

}  // namespace

int OpenPlotFile(const std::string& name) {
  HANDLE file = CreateFileW(SystemName(name).c_str(), GENERIC_READ, ShareAll, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return Failed(int(GetLastError()), -1);
  BY_HANDLE_FILE_INFORMATION info;
  // A device (CON, NUL, a COM port) is not a disk file; a directory does not
  // open without backup semantics, and the attribute test makes sure of it.
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CloseHandle(file);
    return Failed(NotARegularFile, -1);
  }
  return AdoptHandle(file, _O_RDONLY);
}

int CreateOutputFile(OutputFile& file, const std::string& name, int plotFd) {
  file = OutputFile{};
  file.Name = name;
  // An existing file is opened for writing first: one that may not be
  // written, or that is the plot file, is refused before anything is made.
  HANDLE existing = CreateFileW(SystemName(name).c_str(), GENERIC_WRITE, ShareAll, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (existing == INVALID_HANDLE_VALUE) {
    if (GetLastError() != ERROR_FILE_NOT_FOUND) return Failed(int(GetLastError()), -1);
  } else if (GetFileType(existing) != FILE_TYPE_DISK) {
    return AdoptHandle(existing, _O_WRONLY);
  } else {
    bool plot = SameFile(existing, HandleOf(plotFd));
    CloseHandle(existing);
    if (plot) return Failed(OutputIsThePlot, -1);
    file.ReplacesFile = true;
  }
  const std::string folder = FolderOf(name, "/\\:");
  for (int attempt = 0; attempt < NewNameTries; ++attempt) {
    file.NewLeaf = NewLeafName(RandomBits());
    file.NewName = folder + file.NewLeaf;
    HANDLE made = CreateFileW(SystemName(file.NewName).c_str(), GENERIC_WRITE, ShareAll, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (made != INVALID_HANDLE_VALUE) {
      AddPending(&file);
      int fd = AdoptHandle(made, _O_WRONLY);
      if (fd < 0) DiscardOutput(file);
      return fd;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) break;
  }
  Failure = int(GetLastError());
  file.NewName.clear();
  file.NewLeaf.clear();
  return -1;
}

bool ReplaceWithOutput(OutputFile& file) {
  if (file.NewName.empty()) return true;
  if (!SignalsDeferred.load()) Committing.store(true);
  const std::wstring newName = SystemName(file.NewName);
  if (file.ReplacesFile) AboutToWaitForDisk();
  bool replaced =
      MoveFileExW(newName.c_str(), SystemName(file.Name).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
  if (!replaced) {
    Failure = int(GetLastError());
    DeleteFileW(newName.c_str());
  }
  DropPending(&file);
  file.NewName.clear();
  file.NewLeaf.clear();
  if (!replaced) Committing.store(false);  // a run that did not commit may still be stopped
  return replaced;
}

void DiscardOutput(OutputFile& file) {
  if (file.NewName.empty()) return;
  DeleteFileW(SystemName(file.NewName).c_str());
  DropPending(&file);
  file.NewName.clear();
  file.NewLeaf.clear();
}

void EndByNotedSignal(int) {
  RemovePendingFiles();
  ExitProcess(UINT(InterruptStatus));
}

bool ListFolder(const std::string& path, FolderIdentity& identity,
                std::vector<FolderEntry>& entries, bool (*wanted)(std::string_view name)) {
  if (wanted == nullptr) wanted = HasPlotEnding;
  entries.clear();
  HANDLE folder = CreateFileA(path.c_str(), 0, ShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  bool known = GetFileInformationByHandle(folder, &info) != 0;
  CloseHandle(folder);
  if (!known || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return false;
  identity = {info.dwVolumeSerialNumber,
              std::uint64_t(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
  std::string pattern = path;
  if (pattern.empty() || (pattern.back() != '\\' && pattern.back() != '/')) pattern += '\\';
  pattern += '*';
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileExA(pattern.c_str(), FindExInfoBasic, &found,
                                   FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    std::string_view name = found.cFileName;
    if (name == "." || name == "..") continue;
    const DWORD attributes = found.dwFileAttributes;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      // A junction or a link to a folder is not entered.
      if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) entries.push_back({std::string(name), true});
    } else if (wanted(name) && (attributes & FILE_ATTRIBUTE_DEVICE) == 0) {
      entries.push_back({std::string(name), false,
                         std::uint64_t(found.nFileSizeHigh) << 32 | found.nFileSizeLow});
    }
  } while (FindNextFileA(search, &found));
  bool complete = GetLastError() == ERROR_NO_MORE_FILES;
  FindClose(search);
  if (!complete) entries.clear();
  return complete;
}

bool IsFolder(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsPlotFileName(std::string_view name) { return HasPlotEnding(name); }

bool NameExists(const std::string& name) {
  if (GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  DWORD error = GetLastError();
  return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

const char FolderSeparator = '\\';

int UsableProcessors() {
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    return std::popcount(std::uint64_t(process));
  }
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors > 0 ? int(info.dwNumberOfProcessors) : 1;
}

bool IsTerminal(int fd) {
  DWORD mode;
  return GetConsoleMode(HandleOf(fd), &mode) != 0;
}

int TerminalColumns(int fd) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(HandleOf(fd), &info)) return 0;
  return info.srWindow.Right - info.srWindow.Left + 1;
}

void SleepMilliseconds(int milliseconds) { Sleep(DWORD(milliseconds)); }

void HoldOwnConsoleWindow() {
  DWORD processes[2];
  if (!IsTerminal(1) || GetConsoleProcessList(processes, 2) != 1) return;
  static constexpr std::string_view Prompt = "\r\n\r\nPress a key to close this window.";
  DWORD put;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), Prompt.data(), DWORD(Prompt.size()), &put, nullptr);
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  FlushConsoleInputBuffer(input);
  INPUT_RECORD record;
  DWORD read;
  while (ReadConsoleInputA(input, &record, 1, &read) && read == 1) {
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) break;
  }
}

namespace {
DWORD WINAPI RunThread(void* group) {
  const Threads& threads = *static_cast<const Threads*>(group);
  threads.Work(threads.Context);
  return 0;
}
}  // namespace

int StartThreads(Threads& threads, int count, void (*work)(void*), void* context) {
  threads.Work = work;
  threads.Context = context;
  int started = 0;
  for (; started < count; ++started) {
    HANDLE thread = CreateThread(nullptr, ThreadStackBytes, RunThread, &threads,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread == nullptr) break;
    threads.Handles.push_back(reinterpret_cast<std::uintptr_t>(thread));
  }
  return started;
}

void JoinThreads(Threads& threads) {
  for (std::uint64_t handle : threads.Handles) {
    HANDLE thread = reinterpret_cast<HANDLE>(std::uintptr_t(handle));
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
  threads.Handles.clear();
}

void MakeSemaphore(Semaphore& semaphore, int count) {
  semaphore.Handle = CreateSemaphoreW(nullptr, count, LONG_MAX, nullptr);
}

void TakeSemaphore(Semaphore& semaphore) {
  if (semaphore.Handle != nullptr) WaitForSingleObject(HANDLE(semaphore.Handle), INFINITE);
}

void GiveSemaphore(Semaphore& semaphore) {
  if (semaphore.Handle != nullptr) ReleaseSemaphore(HANDLE(semaphore.Handle), 1, nullptr);
}

void DestroySemaphore(Semaphore& semaphore) {
  if (semaphore.Handle != nullptr) CloseHandle(HANDLE(semaphore.Handle));
  semaphore.Handle = nullptr;
}

long ReadSome(int fd, unsigned char* into, std::size_t size) {
  long got = _read(fd, into, unsigned(size < INT_MAX ? size : INT_MAX));
  return got < 0 ? Failed(int(GetLastError()), -1L) : got;
}

long ReadSomeAt(int fd, unsigned char* into, std::size_t size, std::uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = DWORD(offset);
  at.OffsetHigh = DWORD(offset >> 32);
  DWORD got = 0;
  if (ReadFile(HandleOf(fd), into, DWORD(size < INT_MAX ? size : INT_MAX), &got, &at)) {
    return long(got);
  }
  const DWORD error = GetLastError();
  return error == ERROR_HANDLE_EOF ? 0L : Failed(int(error), -1L);
}

namespace {
struct MonitorParts {
  SRWLOCK Lock = SRWLOCK_INIT;
  CONDITION_VARIABLE Woken = CONDITION_VARIABLE_INIT;
};
MonitorParts& PartsOf(Monitor& monitor) { return *static_cast<MonitorParts*>(monitor.Handle); }
}  // namespace

bool MakeMonitor(Monitor& monitor) {
  monitor.Handle = new (std::nothrow) MonitorParts;
  return monitor.Handle != nullptr;
}
void FreeMonitor(Monitor& monitor) {
  delete static_cast<MonitorParts*>(monitor.Handle);
  monitor.Handle = nullptr;
}
void EnterMonitor(Monitor& monitor) { AcquireSRWLockExclusive(&PartsOf(monitor).Lock); }
void LeaveMonitor(Monitor& monitor) { ReleaseSRWLockExclusive(&PartsOf(monitor).Lock); }
void WaitInMonitor(Monitor& monitor) {
  MonitorParts& parts = PartsOf(monitor);
  SleepConditionVariableSRW(&parts.Woken, &parts.Lock, INFINITE, 0);
}
void WakeMonitor(Monitor& monitor) { WakeAllConditionVariable(&PartsOf(monitor).Woken); }

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    int put = _write(fd, bytes.data(), unsigned(bytes.size() < INT_MAX ? bytes.size() : INT_MAX));
    if (put <= 0) return Failed(int(GetLastError()), false);
    bytes.remove_prefix(std::size_t(put));
  }
  return true;
}

bool CloseFile(int fd) { return _close(fd) == 0 || Failed(int(GetLastError()), false); }

std::string FailureText(int code) {
  if (code <= 0) return OwnFailureText(code);
  char text[512];
  DWORD size = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                              DWORD(code), 0, text, sizeof text, nullptr);
  std::string said(text, size);
  while (!said.empty() && (said.back() == '\n' || said.back() == '\r' || said.back() == ' ' ||
                           said.back() == '.')) {
    said.pop_back();
  }
  return said.empty() ? "error " + std::to_string(code) : said;
}

const std::string_view SystemLineEnd = "\r\n";

std::uint64_t FileSizeOf(int fd) {
  LARGE_INTEGER size;
  return GetFileSizeEx(HandleOf(fd), &size) && size.QuadPart > 0 ? std::uint64_t(size.QuadPart) : 0;
}

void PrepareProcess(int interruptStatus, int failureStatus) {
  InterruptStatus = interruptStatus;
  FailureStatus = failureStatus;
  // A process started without a console handle writes into NUL.
  for (int fd = 0; fd <= 2; ++fd) {
    std::intptr_t handle = _get_osfhandle(fd);
    if (handle != -1 && handle != -2) continue;
    int null = _open("NUL", _O_RDWR | _O_BINARY);
    if (null >= 0 && null != fd) {
      _dup2(null, fd);
      _close(null);
    }
  }
  _setmode(1, _O_BINARY);  // no carriage return before every line feed
  _setmode(2, _O_BINARY);
  std::set_new_handler(EndOnAllocationFailure);
  SetConsoleCtrlHandler(EndOnInterrupt, TRUE);
}

}  // namespace obxtodxf

#else  // POSIX

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace obxtodxf {
namespace {

void RemovePendingFiles() {
  for (std::atomic<const OutputFile*>& slot : PendingFiles) {
    if (const OutputFile* file = slot.load()) unlinkat(file->Folder, file->NewLeaf.c_str(), 0);
  }
}

// The signals that end a run: every one whose default action ends the
// process, but those of a fault in the program itself (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS), which are left to the system and
// its sanitizers, and SIGPIPE and SIGXFSZ, which fail the write instead. The
// interruption ends it with its own status, the others by the signal itself,
// so that the parent sees the real cause.
sigset_t EndingSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU,
                     SIGVTALRM, SIGPROF}) {
    sigaddset(&set, signal);
  }
#ifdef SIGPOLL
  sigaddset(&set, SIGPOLL);
#endif
#ifdef SIGPWR
  sigaddset(&set, SIGPWR);
#endif
#ifdef SIGSTKFLT
  sigaddset(&set, SIGSTKFLT);
#endif
#ifdef SIGRTMIN
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&set, signal);
#endif
  return set;
}

[[noreturn]] void EndBySignal(int signal) {
  RemovePendingFiles();
  if (signal == SIGINT) _exit(InterruptStatus);
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  raise(signal);  // held until it is unblocked here
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  _exit(128 + signal);
}

void EndOnSignal(int signal) {
  if (!NoteSignal(signal)) EndBySignal(signal);
}

void EndOnAllocationFailure() {
  RemovePendingFiles();
  ssize_t put = write(1, OutOfMemory.data(), OutOfMemory.size());
  (void)put;
  _exit(FailureStatus);
}

// Keeps the ending signals out while a new file and its place in
// PendingFiles are made or undone together, and, once a single run has
// committed, for the rest of the process.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set = EndingSignalSet();
    pthread_sigmask(SIG_BLOCK, &set, &before_);
  }
  ~SignalsHeld() {
    if (!kept_) pthread_sigmask(SIG_SETMASK, &before_, nullptr);
  }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

  void KeepForGood() { kept_ = true; }

 private:
  sigset_t before_;
  bool kept_ = false;
};

std::uint64_t RandomBits() {
  std::uint64_t bits = 0;
  if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) == ssize_t(sizeof bits)) return bits;
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (std::uint64_t(now.tv_sec) * 1'000'000'007u + std::uint64_t(now.tv_nsec)) *
             0x9E3779B97F4A7C15u ^
         std::uint64_t(getpid());
}

// Opening with O_NONBLOCK keeps a FIFO from holding the open; once open, the
// file is read and written as usual.
void ClearNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK); }

bool SameFile(const struct stat& one, const struct stat& other) {
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Where `name` leads through its symbolic links: a link into another folder
// is kept, and the file at its end replaced. "" for a loop of links.
std::string EndOfLinks(std::string name) {
  for (int hop = 0; hop < 40; ++hop) {
    char target[4096];
    ssize_t size = readlink(name.c_str(), target, sizeof target);
    if (size < 0) return name;  // not a link, or nothing there yet
    if (size == ssize_t(sizeof target)) return "";
    std::string_view link(target, std::size_t(size));
    name = link.front() == '/' ? std::string(link) : FolderOf(name, "/") + std::string(link);
  }
  return "";
}

// The new file gets the owner and group of the file it replaces, as far as
// this user may give them (root all, a member of the group that group), and
// then its permission bits; the owner is the one thing allowed to fail.
bool TakeOverAttributes(int fd, const struct stat& replaced) {
  bool owned = fchown(fd, replaced.st_uid, replaced.st_gid) == 0 ||
               fchown(fd, uid_t(-1), replaced.st_gid) == 0;
  (void)owned;
  return fchmod(fd, replaced.st_mode & 0777) == 0;
}

// The last part of a name, after its folder.
std::string LeafOf(const std::string& name) {
  std::size_t end = name.find_last_of('/');
  return end == name.npos ? name : name.substr(end + 1);
}

// The folder that holds `name`, for the calls that work in it; -1 when it
// cannot be reached. It needs no permission to be read: only to be searched
// and written, as a name in it does.
int OpenFolderOf(const std::string& name) {
  const std::string folder = FolderOf(name, "/");
#ifdef O_PATH
  constexpr int Flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
  constexpr int Flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif
  return open(folder.empty() ? "." : folder.c_str(), Flags);
}

void CloseFolder(OutputFile& file) {
  if (file.Folder >= 0) close(file.Folder);
  file.Folder = -1;
}

}  // namespace

int OpenPlotFile(const std::string& name) {
  int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Failed(errno, -1);
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int why = S_ISDIR(info.st_mode) ? EISDIR : NotARegularFile;
    close(fd);
    return Failed(why, -1);
  }
  ClearNonBlocking(fd);
  return fd;
}

int CreateOutputFile(OutputFile& file, const std::string& name, int plotFd) {
  file = OutputFile{};
  file.Name = name;
  // An existing file is opened for writing first: one that may not be
  // written, or that is the plot file, is refused before anything is made.
  // O_NONBLOCK turns a FIFO that nobody reads into a failed open instead of a
  // wait for ever.
  struct stat existing = {};
  int fd = open(name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && errno != ENOENT) return Failed(errno, -1);
  const bool replacing = fd >= 0;
  if (replacing) {
    struct stat plot;
    bool ok = fstat(fd, &existing) == 0 && fstat(plotFd, &plot) == 0 && !SameFile(existing, plot);
    if (ok && !S_ISREG(existing.st_mode)) {
      ClearNonBlocking(fd);
      return fd;
    }
    close(fd);
    if (!ok) return Failed(OutputIsThePlot, -1);
  }
  // The new file goes beside the end of any links; that end must be the file
  // just opened, or a name that held nothing.
  file.Name = EndOfLinks(name);
  if (file.Name.empty()) return Failed(ELOOP, -1);
  file.Leaf = LeafOf(file.Name);
  file.Folder = OpenFolderOf(file.Name);
  struct stat target;
  if (file.Folder < 0 ||
      (replacing && (fstatat(file.Folder, file.Leaf.c_str(), &target, 0) != 0 ||
                     !SameFile(target, existing)))) {
    // A link whose end changed since it was opened: another file is there.
    const int why = file.Folder < 0 ? errno : EEXIST;
    CloseFolder(file);
    return Failed(why, -1);
  }
  // Owner only until the owner, group and bits are the earlier file's, and
  // never a bit more than those: a file that another user could open now
  // would be theirs to read to its end, whatever its bits later.
  const mode_t firstMode = replacing ? (existing.st_mode & 0600) : 0666;
  SignalsHeld held;
  for (int attempt = 0; attempt < NewNameTries; ++attempt) {
    file.NewLeaf = NewLeafName(RandomBits());
    int made =
        openat(file.Folder, file.NewLeaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, firstMode);
    if (made >= 0) {
      file.NewName = FolderOf(file.Name, "/") + file.NewLeaf;
      file.ReplacesFile = replacing;
      AddPending(&file);
      if (replacing && !TakeOverAttributes(made, existing)) {
        const int why = errno;
        close(made);
        DiscardOutput(file);
        return Failed(why, -1);
      }
      return made;
    }
    if (errno != EEXIST) break;
  }
  const int why = errno;
  file.NewLeaf.clear();
  CloseFolder(file);
  return Failed(why, -1);
}

bool ReplaceWithOutput(OutputFile& file) {
  if (file.NewName.empty()) return true;
  SignalsHeld held;
  if (file.ReplacesFile) AboutToWaitForDisk();
  bool replaced = renameat(file.Folder, file.NewLeaf.c_str(), file.Folder, file.Leaf.c_str()) == 0;
  if (!replaced) {
    Failure = errno;
    unlinkat(file.Folder, file.NewLeaf.c_str(), 0);
  }
  DropPending(&file);
  CloseFolder(file);
  file.NewName.clear();
  file.NewLeaf.clear();
  // The run has committed: a signal from now on would end it with a status
  // that says the earlier file is kept, which it no longer is.
  if (replaced && !SignalsDeferred.load()) held.KeepForGood();
  return replaced;
}

void DiscardOutput(OutputFile& file) {
  if (file.NewName.empty()) return;
  SignalsHeld held;
  unlinkat(file.Folder, file.NewLeaf.c_str(), 0);
  DropPending(&file);
  CloseFolder(file);
  file.NewName.clear();
  file.NewLeaf.clear();
}

void EndByNotedSignal(int signal) { EndBySignal(signal); }

bool ListFolder(const std::string& path, FolderIdentity& identity,
                std::vector<FolderEntry>& entries, bool (*wanted)(std::string_view name)) {
  if (wanted == nullptr) wanted = HasPlotEnding;
  entries.clear();
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  DIR* folder = fstat(fd, &info) == 0 ? fdopendir(fd) : nullptr;
  if (folder == nullptr) {
    close(fd);
    return false;
  }
  identity = {std::uint64_t(info.st_dev), std::uint64_t(info.st_ino)};
  errno = 0;
  while (const struct dirent* entry = readdir(folder)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    const bool plotName = wanted(name);
    unsigned char type = entry->d_type;
    struct stat about;
    // Only an entry of no known type is looked at more closely here; a plot
    // file's size, and where a link leads, come from the stat below.
    if (type == DT_UNKNOWN) {
      if (fstatat(fd, entry->d_name, &about, AT_SYMLINK_NOFOLLOW) != 0) continue;
      type = S_ISDIR(about.st_mode) ? DT_DIR : S_ISLNK(about.st_mode) ? DT_LNK : DT_REG;
    }
    if (type == DT_DIR) {
      entries.push_back({std::string(name), true});
    } else if (plotName && (type == DT_REG || type == DT_LNK) &&
               fstatat(fd, entry->d_name, &about, 0) == 0 && S_ISREG(about.st_mode)) {
      entries.push_back({std::string(name), false, std::uint64_t(about.st_size)});
    }
    errno = 0;
  }
  const bool complete = errno == 0;
  closedir(folder);
  if (!complete) entries.clear();
  return complete;
}

bool IsFolder(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsPlotFileName(std::string_view name) {
  return name.size() >= 4 && name.substr(name.size() - 4) == ".obx";
}

bool NameExists(const std::string& name) {
  struct stat info;
  return stat(name.c_str(), &info) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

const char FolderSeparator = '/';

int UsableProcessors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? int(online) : 1;
}

bool IsTerminal(int fd) { return isatty(fd) == 1; }

int TerminalColumns(int fd) {
  struct winsize size = {};
  return ioctl(fd, TIOCGWINSZ, &size) == 0 ? int(size.ws_col) : 0;
}

void HoldOwnConsoleWindow() {}

void SleepMilliseconds(int milliseconds) {
  struct timespec wait = {milliseconds / 1000, long(milliseconds % 1000) * 1'000'000};
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

namespace {
void* RunThread(void* group) {
  const Threads& threads = *static_cast<const Threads*>(group);
  threads.Work(threads.Context);
  return nullptr;
}
}  // namespace

int StartThreads(Threads& threads, int count, void (*work)(void*), void* context) {
  static_assert(sizeof(pthread_t) <= sizeof(std::uint64_t));
  threads.Work = work;
  threads.Context = context;
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return 0;
  pthread_attr_setstacksize(&attributes, ThreadStackBytes);
  // The threads take no ending signal: the thread that started them keeps
  // the handlers' work to itself.
  sigset_t ending = EndingSignalSet(), before;
  pthread_sigmask(SIG_BLOCK, &ending, &before);
  int started = 0;
  for (; started < count; ++started) {
    pthread_t thread;
    if (pthread_create(&thread, &attributes, RunThread, &threads) != 0) break;
    std::uint64_t handle = 0;
    std::memcpy(&handle, &thread, sizeof thread);
    threads.Handles.push_back(handle);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  pthread_attr_destroy(&attributes);
  return started;
}

void JoinThreads(Threads& threads) {
  for (std::uint64_t handle : threads.Handles) {
    pthread_t thread;
    std::memcpy(&thread, &handle, sizeof thread);
    pthread_join(thread, nullptr);
  }
  threads.Handles.clear();
}

void MakeSemaphore(Semaphore& semaphore, int count) {
  auto* made = new sem_t;
  if (sem_init(made, 0, unsigned(count)) == 0) {
    semaphore.Handle = made;
  } else {
    delete made;
  }
}

void TakeSemaphore(Semaphore& semaphore) {
  if (semaphore.Handle == nullptr) return;
  while (sem_wait(static_cast<sem_t*>(semaphore.Handle)) != 0 && errno == EINTR) {
  }
}

void GiveSemaphore(Semaphore& semaphore) {
  if (semaphore.Handle != nullptr) sem_post(static_cast<sem_t*>(semaphore.Handle));
}

void DestroySemaphore(Semaphore& semaphore) {
  if (semaphore.Handle == nullptr) return;
  sem_destroy(static_cast<sem_t*>(semaphore.Handle));
  delete static_cast<sem_t*>(semaphore.Handle);
  semaphore.Handle = nullptr;
}

long ReadSome(int fd, unsigned char* into, std::size_t size) {
  for (;;) {
    ssize_t got = read(fd, into, size);
    if (got >= 0) return long(got);
    if (errno != EINTR) return Failed(errno, -1L);
  }
}

long ReadSomeAt(int fd, unsigned char* into, std::size_t size, std::uint64_t offset) {
  for (;;) {
    ssize_t got = pread(fd, into, size, off_t(offset));
    if (got >= 0) return long(got);
    if (errno != EINTR) return Failed(errno, -1L);
  }
}

namespace {
struct MonitorParts {
  pthread_mutex_t Lock = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t Woken = PTHREAD_COND_INITIALIZER;
};
MonitorParts& PartsOf(Monitor& monitor) { return *static_cast<MonitorParts*>(monitor.Handle); }
}  // namespace

bool MakeMonitor(Monitor& monitor) {
  monitor.Handle = new (std::nothrow) MonitorParts;
  return monitor.Handle != nullptr;
}
void FreeMonitor(Monitor& monitor) {
  if (monitor.Handle == nullptr) return;
  pthread_mutex_destroy(&PartsOf(monitor).Lock);
  pthread_cond_destroy(&PartsOf(monitor).Woken);
  delete static_cast<MonitorParts*>(monitor.Handle);
  monitor.Handle = nullptr;
}
void EnterMonitor(Monitor& monitor) { pthread_mutex_lock(&PartsOf(monitor).Lock); }
void LeaveMonitor(Monitor& monitor) { pthread_mutex_unlock(&PartsOf(monitor).Lock); }
void WaitInMonitor(Monitor& monitor) {
  MonitorParts& parts = PartsOf(monitor);
  pthread_cond_wait(&parts.Woken, &parts.Lock);
}
void WakeMonitor(Monitor& monitor) { pthread_cond_broadcast(&PartsOf(monitor).Woken); }

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t put = write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return Failed(put < 0 ? errno : EIO, false);
    bytes.remove_prefix(std::size_t(put));
  }
  return true;
}

bool CloseFile(int fd) { return close(fd) == 0 || errno == EINTR || Failed(errno, false); }

std::string FailureText(int code) {
  if (code < 0) return OwnFailureText(code);
  return code == 0 ? "" : std::strerror(code);
}

const std::string_view SystemLineEnd = "\n";

std::uint64_t FileSizeOf(int fd) {
  struct stat info;
  return fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0
             ? std::uint64_t(info.st_size)
             : 0;
}

void PrepareProcess(int interruptStatus, int failureStatus) {
  InterruptStatus = interruptStatus;
  FailureStatus = failureStatus;
  // A descriptor of 0 to 2 that was closed is opened on /dev/null: otherwise
  // the plot file or the DXF file would get it, and the console text would
  // be written into the DXF.
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int null = open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);  // a file-size limit fails the write instead
  std::set_new_handler(EndOnAllocationFailure);
  struct sigaction action = {};
  action.sa_handler = EndOnSignal;
  action.sa_mask = EndingSignalSet();
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction before;
    if (sigismember(&action.sa_mask, signal) != 1 || sigaction(signal, nullptr, &before) != 0 ||
        before.sa_handler == SIG_IGN) {
      continue;
    }
    sigaction(signal, &action, nullptr);
  }
}

}  // namespace obxtodxf

#endif
