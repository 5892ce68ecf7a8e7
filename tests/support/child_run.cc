#include "support/child_run.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>
#include <vector>

#include "io/platform.h"

namespace obxtodxf {
namespace {

constexpr uid_t Nobody = 65534;
constexpr int CannotPrepare = 126;  // statuses the program never ends with
constexpr int CannotStart = 127;
constexpr std::size_t Chunk = std::size_t(1) << 20;
constexpr std::chrono::seconds TimeLimit(120);  // ample even under the sanitizers
using Clock = std::chrono::steady_clock;

// The child between fork and exec: only calls that are safe there. `outputFd`
// becomes its standard output, unless it is to have none.
[[noreturn]] void StartChild(const ChildOptions& options, int outputFd, int errorsFd,
                             const char* path, char* const* argv, char* const* envp) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);  // SIGINT must reach the program
  signal(SIGPIPE, SIG_DFL);
  if (options.InterruptIgnored) signal(options.InterruptSignal, SIG_IGN);
  // No core file in the folder from a SIGQUIT.
  struct rlimit noCore = {0, 0};
  if (setrlimit(RLIMIT_CORE, &noCore) != 0) _exit(CannotPrepare);
  for (auto [resource, bytes] : {std::pair{RLIMIT_FSIZE, options.FileSizeLimit},
                                 std::pair{RLIMIT_AS, options.AddressSpaceLimit}}) {
    struct rlimit limit = {rlim_t(bytes), rlim_t(bytes)};
    if (bytes > 0 && setrlimit(resource, &limit) != 0) _exit(CannotPrepare);
  }
  if (options.Output == ChildOutput::Closed) {
    close(0);
    close(1);
  } else if (dup2(outputFd, 1) < 0) {
    _exit(CannotPrepare);
  }
  if (errorsFd >= 0 && dup2(errorsFd, 2) < 0) _exit(CannotPrepare);
  if (chdir(options.Folder.c_str()) != 0) _exit(CannotPrepare);
  if (options.WithoutRoot && geteuid() == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0) {
      _exit(CannotPrepare);
    }
  }
  execve(path, argv, envp);
  _exit(CannotStart);
}

// The child has ended if wait4 reaps it; then its status and memory are in.
bool Reap(pid_t pid, int flags, ChildResult& result) {
  int status = 0;
  struct rusage usage = {};
  pid_t got;
  do got = wait4(pid, &status, flags, &usage);
  while (got < 0 && errno == EINTR);
  if (got != pid) return false;
  result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.PeakKiB = usage.ru_maxrss;
  return true;
}

// Waits until the pipe holds `bytes` bytes: the child then blocks in its next
// console write.
bool WaitForFullPipe(int fd, int bytes, pid_t pid, ChildResult& result) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    int queued = 0;
    if (ioctl(fd, FIONREAD, &queued) != 0) return false;
    if (queued >= bytes) return true;
    if (Reap(pid, WNOHANG, result)) {
      result.Failure =
          "the program ended before it was held, with status " + std::to_string(result.Status);
      return false;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      result.Failure = "the program was never held";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Reaps the child by the deadline, or kills it then.
void ReapBy(pid_t pid, Clock::time_point deadline, ChildResult& result) {
  while (!Reap(pid, WNOHANG, result)) {
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      Reap(pid, 0, result);
      if (result.Failure.empty()) {
        result.Failure =
            "the program did not end within " + std::to_string(TimeLimit.count()) + " s";
      }
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// An empty file outside the child's folder for the memory probe's figure,
// writable by nobody too; "" when none can be made.
std::string MakeProbeResultFile() {
  std::string pattern = ::testing::TempDir() + "obxtodxf-peak-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) return "";
  bool ok = fchmod(fd, 0666) == 0;
  ok = close(fd) == 0 && ok;
  if (!ok) {
    unlink(name.data());
    return "";
  }
  return name.data();
}

}  // namespace

TempFolder::TempFolder() {
  std::string pattern = ::testing::TempDir() + "obxtodxf-test-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) ADD_FAILURE() << "cannot make " << pattern;
  path_ = name.data();
  chmod(path_.c_str(), 0755);  // reachable by nobody
}

TempFolder::~TempFolder() {
  namespace fs = std::filesystem;
  std::error_code ignored;
  chmod(path_.c_str(), 0755);
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) chmod(it->path().c_str(), 0755);
  }
  fs::remove_all(path_, ignored);
}

std::string OwnerChangeProbe() { return OBXTODXF_OWNER_CHANGE_PROBE; }

ChildOptions OptionsFor(const TempFolder& folder, std::string_view argument) {
  ChildOptions options;
  options.Folder = folder.Path();
  options.Arguments = {std::string(argument)};
  return options;
}

ChildResult RunChild(const ChildOptions& options) {
  ChildResult result;
  // A pipe of one page holds back the program at a known console write: the
  // filler leaves room for exactly the text before "Pass 2 ", and a write of
  // up to a page into a full pipe waits whole.
  bool pausing = bool(options.WhileHeld) || options.InterruptWhileHeld;
  bool interrupting = !options.InterruptAfter.empty();
  bool calling = bool(options.Call);
  if ((pausing || interrupting || calling) && options.Output != ChildOutput::Captured) {
    result.Failure = "the console is watched only when it is captured";
    return result;
  }
  std::string probeResult;
  if (options.MeasuredAlone && (probeResult = MakeProbeResultFile()).empty()) {
    result.Failure = "no file for the memory probe";
    return result;
  }
  // Everything the child needs is made before the fork.
  std::vector<std::string> words = {"obxtodxf"};
  if (options.MeasuredAlone) words = {"memory_probe", probeResult, OBXTODXF_BINARY};
  words.insert(words.end(), options.Arguments.begin(), options.Arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> settings = options.Environment;
  for (char** setting = environ; *setting != nullptr; ++setting) settings.emplace_back(*setting);
  std::vector<char*> envp;
  for (std::string& setting : settings) envp.push_back(setting.data());
  envp.push_back(nullptr);
  const char* path = options.MeasuredAlone ? OBXTODXF_MEMORY_PROBE : OBXTODXF_BINARY;

  // The console pipe is made for every run: its end of file comes at the
  // child's exit when it is the standard output, and at its exec otherwise.
  int fds[2] = {-1, -1};
  int brokenFds[2] = {-1, -1};
  if (pipe2(fds, O_CLOEXEC) != 0) {
    result.Failure = "no pipe";
  } else if (options.Output == ChildOutput::ClosedPipe) {
    if (pipe2(brokenFds, O_CLOEXEC) != 0) {
      result.Failure = "no pipe";
    } else {
      close(brokenFds[0]);  // every write the child makes fails with EPIPE
    }
  }
  int capacity = 0;
  std::size_t filler = 0;
  if (result.Failure.empty() && (pausing || interrupting || calling)) {
    capacity = fcntl(fds[1], F_SETPIPE_SZ, 4096);
  }
  if (result.Failure.empty() && pausing) {
    if (capacity <= int(options.ConsoleBeforeHold.size())) {
      result.Failure = "no pipe small enough to hold the program where asked";
    } else {
      filler = std::size_t(capacity) - options.ConsoleBeforeHold.size();
      if (!WriteAll(fds[1], std::string(filler, '#'))) result.Failure = "no filler";
    }
  }
  // Standard error goes to a file of its own, read once the child is gone.
  const int errorsFd = memfd_create("obxtodxf-errors", MFD_CLOEXEC);
  if (errorsFd < 0 && result.Failure.empty()) result.Failure = "no file for standard error";
  pid_t pid = -1;
  if (result.Failure.empty()) {
    pid = fork();
    if (pid == 0) {
      StartChild(options, options.Output == ChildOutput::ClosedPipe ? brokenFds[1] : fds[1],
                 errorsFd, path, argv.data(), envp.data());
    }
    if (pid < 0) result.Failure = "no fork";
  }
  if (brokenFds[1] >= 0) close(brokenFds[1]);
  // Read from its start once the child is reaped.
  auto takeErrors = [errorsFd, &result] {
    if (errorsFd < 0) return;
    char chunk[4096];
    for (off_t at = 0;;) {
      ssize_t got = pread(errorsFd, chunk, sizeof chunk, at);
      if (got <= 0) break;
      result.Errors.append(chunk, std::size_t(got));
      at += got;
    }
    close(errorsFd);
  };
  if (!result.Failure.empty()) {
    if (!probeResult.empty()) unlink(probeResult.c_str());
    close(fds[0]);
    close(fds[1]);
    takeErrors();
    return result;
  }
  close(fds[1]);
  if (pausing) {
    if (!WaitForFullPipe(fds[0], capacity, pid, result)) {
      kill(pid, SIGKILL);
      close(fds[0]);
      Reap(pid, 0, result);
      if (!probeResult.empty()) unlink(probeResult.c_str());
      takeErrors();
      return result;
    }
    if (options.WhileHeld) options.WhileHeld();
  }
  // The interruption goes out before the next read: from the text it waits
  // for to the signal, the program can write at most one page more into the
  // one-page pipe, so a long run is still under way when it comes.
  bool interrupted = false;
  if (pausing && options.InterruptWhileHeld) {
    kill(pid, options.InterruptSignal);
    interrupted = true;
  }
  bool called = false;
  const bool watching = bool(options.InterruptWhen);
  char buffer[1 << 16];
  auto deadline = Clock::now() + TimeLimit;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    if (watching && !interrupted && options.InterruptWhen()) {
      kill(pid, options.InterruptSignal);
      interrupted = true;
    }
    const bool asking = watching && !interrupted;
    struct pollfd console = {fds[0], POLLIN, 0};
    int ready = poll(&console, 1, asking ? std::min(int(left.count()), 2) : int(left.count()));
    if (ready < 0 || (ready == 0 && asking)) continue;
    if (ready == 0) break;
    ssize_t got = read(fds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    result.Console.append(buffer, std::size_t(got));
    if (interrupting && !interrupted &&
        result.Console.find(options.InterruptAfter) != std::string::npos) {
      kill(pid, options.InterruptSignal);
      interrupted = true;
    }
    if (calling && !called && result.Console.find(options.CallAfter) != std::string::npos) {
      options.Call();
      called = true;
    }
  }
  close(fds[0]);
  ReapBy(pid, deadline, result);
  result.Console.erase(0, filler);
  if (result.Status == CannotPrepare || result.Status == CannotStart) {
    result.Failure =
        "the program could not be started (status " + std::to_string(result.Status) + ")";
  }
  if (options.MeasuredAlone) {
    result.PeakKiB = std::atol(ReadBytes(probeResult).c_str());
    unlink(probeResult.c_str());
    if (result.PeakKiB <= 0 && result.Failure.empty()) {
      result.Failure = "the memory probe reported nothing";
    }
  }
  if ((interrupting || watching) && !interrupted && result.Failure.empty()) {
    result.Failure = "the console never showed the text to interrupt at";
  }
  if (calling && !called && result.Failure.empty()) {
    result.Failure = "the console never showed the text to call at";
  }
  takeErrors();
  return result;
}

void WriteFilled(const std::string& path, std::string_view head, std::string_view fill,
                 std::uint64_t count, std::string_view tail) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << "cannot create " << path;
  bool ok = WriteAll(fd, head);
  std::string block;
  std::uint64_t perBlock = fill.empty() ? 0 : std::max<std::uint64_t>(Chunk / fill.size(), 1);
  for (std::uint64_t k = 0; k < std::min(count, perBlock); ++k) block += fill;
  for (std::uint64_t left = count; ok && left > 0;) {
    std::uint64_t copies = std::min(left, perBlock);
    ok = WriteAll(fd, std::string_view(block).substr(0, std::size_t(copies * fill.size())));
    left -= copies;
  }
  ok = ok && WriteAll(fd, tail);
  ok = close(fd) == 0 && ok;
  ASSERT_TRUE(ok) << "cannot write " << path;
}

void WriteBytes(const std::string& path, std::string_view bytes) {
  WriteFilled(path, bytes, "", 0, "");
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Names Entries(const std::string& folder) {
  Names names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string CompareFilled(const std::string& path, std::string_view head, std::string_view fill,
                          std::uint64_t count, std::string_view tail) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "cannot open " + path;
  std::uint64_t filled = count * fill.size();
  std::uint64_t total = head.size() + filled + tail.size();
  std::uint64_t at = 0;
  std::string where;
  std::vector<char> buffer(Chunk);
  auto expected = [&](std::uint64_t offset) {
    if (offset < head.size()) return head[std::size_t(offset)];
    if (offset < head.size() + filled)
      return fill[std::size_t((offset - head.size()) % fill.size())];
    return tail[std::size_t(offset - head.size() - filled)];
  };
  for (;;) {
    ssize_t got = read(fd, buffer.data(), buffer.size());
    if (got <= 0) break;
    for (ssize_t i = 0; i < got && where.empty(); ++i, ++at) {
      if (at >= total) {
        where = "longer than the " + std::to_string(total) + " bytes expected";
      } else if (buffer[std::size_t(i)] != expected(at)) {
        where = "differs at byte " + std::to_string(at) + " of " + std::to_string(total);
      }
    }
    if (!where.empty()) break;
  }
  close(fd);
  if (where.empty() && at < total) {
    where = "ends after " + std::to_string(at) + " of " + std::to_string(total) + " bytes";
  }
  return where;
}

FileSnapshot SnapshotOf(const std::string& path) {
  FileSnapshot file;
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return file;
  file.Exists = true;
  file.Device = info.st_dev;
  file.Inode = info.st_ino;
  file.Mode = info.st_mode;
  file.Links = info.st_nlink;
  file.Size = std::uint64_t(info.st_size);
  file.ModifiedNs = std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  file.ChangedNs = std::int64_t(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
  if (!S_ISREG(info.st_mode)) return file;
  // FNV-1a over the bytes.
  std::uint64_t hash = 14695981039346656037ULL;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  std::vector<unsigned char> buffer(Chunk);
  for (ssize_t got; fd >= 0 && (got = read(fd, buffer.data(), buffer.size())) > 0;) {
    for (ssize_t i = 0; i < got; ++i) hash = (hash ^ buffer[std::size_t(i)]) * 1099511628211ULL;
  }
  if (fd >= 0) close(fd);
  file.Hash = hash;
  return file;
}

std::string Describe(const FileSnapshot& file) {
  if (!file.Exists) return "(no file)";
  char mode[8];
  std::snprintf(mode, sizeof mode, "%o", unsigned(file.Mode));
  return "inode " + std::to_string(file.Inode) + ", mode " + mode + ", " +
         std::to_string(file.Links) + " links, " + std::to_string(file.Size) + " bytes, hash " +
         std::to_string(file.Hash) + ", modified " + std::to_string(file.ModifiedNs) +
         " ns, changed " + std::to_string(file.ChangedNs) + " ns";
}

void AgeFile(const std::string& path) {
  const struct timespec times[2] = {{978307200, 0}, {978307200, 0}};  // 2001-01-01
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

}  // namespace obxtodxf
