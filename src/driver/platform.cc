// The one file that knows the operating system. POSIX and Windows each get
// the same operations on small integer descriptors, and both write exactly
// the bytes they are given: no text mode, no locale, no line-end translation.

#include "driver/platform.h"

#ifdef _WIN32

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <climits>
#include <cstdint>

namespace obxtodxf {
namespace {

int InterruptStatus = 255;

BOOL WINAPI EndOnInterrupt(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  ExitProcess(UINT(InterruptStatus));
}

// Gives a handle to a C runtime descriptor in binary mode; -1 if that fails.
int AdoptHandle(HANDLE file, int flags) {
  int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(file), flags | _O_BINARY);
  if (fd < 0) CloseHandle(file);
  return fd;
}

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// Shared for reading, writing and deletion, as an open file is on POSIX: the
// identity check below, not a sharing violation, keeps the two files apart.
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

int OpenPlotFile(const std::string& name) {
  HANDLE file = CreateFileA(name.c_str(), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  BY_HANDLE_FILE_INFORMATION info;
  // A device (CON, NUL, a COM port) is not a disk file; a directory does not
  // open without backup semantics, and the attribute test makes sure of it.
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CloseHandle(file);
    return -1;
  }
  return AdoptHandle(file, _O_RDONLY);
}

int CreateDxfFile(const std::string& name, int plotFd) {
  // OPEN_ALWAYS creates the file or opens it as it is: it is emptied only
  // once its volume and file index show that it is not the plot file.
  HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, ShareAll, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  bool ok = true;
  if (GetFileType(file) == FILE_TYPE_DISK) {
    BY_HANDLE_FILE_INFORMATION dxf, plot;
    ok = GetFileInformationByHandle(file, &dxf) &&
         GetFileInformationByHandle(HandleOf(plotFd), &plot) &&
         !(dxf.dwVolumeSerialNumber == plot.dwVolumeSerialNumber &&
           dxf.nFileIndexHigh == plot.nFileIndexHigh && dxf.nFileIndexLow == plot.nFileIndexLow);
    if (ok) ok = SetEndOfFile(file) != 0;  // at the first byte, just opened
  }
  if (!ok) {
    CloseHandle(file);
    return -1;
  }
  return AdoptHandle(file, _O_WRONLY);
}

long ReadSome(int fd, unsigned char* into, std::size_t size) {
  return _read(fd, into, unsigned(size < INT_MAX ? size : INT_MAX));
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    int put = _write(fd, bytes.data(), unsigned(bytes.size() < INT_MAX ? bytes.size() : INT_MAX));
    if (put <= 0) return false;
    bytes.remove_prefix(std::size_t(put));
  }
  return true;
}

bool CloseFile(int fd) { return _close(fd) == 0; }

void PrepareProcess(int interruptStatus) {
  InterruptStatus = interruptStatus;
  _setmode(1, _O_BINARY);  // no carriage return before every line feed
  SetConsoleCtrlHandler(EndOnInterrupt, TRUE);
}

}  // namespace obxtodxf

#else  // POSIX

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace obxtodxf {
namespace {

int InterruptStatus = 255;

void EndOnInterrupt(int) { _exit(InterruptStatus); }

// Opening with O_NONBLOCK keeps a FIFO from holding the open; once open, the
// file is read and written as usual.
void ClearNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK); }

}  // namespace

int OpenPlotFile(const std::string& name) {
  int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return -1;
  }
  ClearNonBlocking(fd);
  return fd;
}

int CreateDxfFile(const std::string& name, int plotFd) {
  // Opened without O_TRUNC: the file is emptied only once it is known not to
  // be the plot file under another name. O_NONBLOCK turns a FIFO that nobody
  // reads into a failed open instead of a wait for ever.
  int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  ClearNonBlocking(fd);
  struct stat plot, dxf;
  bool ok = fstat(fd, &dxf) == 0 && fstat(plotFd, &plot) == 0 &&
            !(dxf.st_dev == plot.st_dev && dxf.st_ino == plot.st_ino);
  if (ok && S_ISREG(dxf.st_mode)) ok = ftruncate(fd, 0) == 0;
  if (!ok) {
    close(fd);
    return -1;
  }
  return fd;
}

long ReadSome(int fd, unsigned char* into, std::size_t size) {
  for (;;) {
    ssize_t got = read(fd, into, size);
    if (got >= 0 || errno != EINTR) return long(got);
  }
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t put = write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes.remove_prefix(std::size_t(put));
  }
  return true;
}

bool CloseFile(int fd) { return close(fd) == 0 || errno == EINTR; }

void PrepareProcess(int interruptStatus) {
  InterruptStatus = interruptStatus;
  signal(SIGPIPE, SIG_IGN);
  struct sigaction action = {};
  action.sa_handler = EndOnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace obxtodxf

#endif
