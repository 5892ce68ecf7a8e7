#include "driver/platform.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace obxtodxf {
namespace {

int InterruptStatus = 255;

void EndOnInterrupt(int) { _exit(InterruptStatus); }

}  // namespace

int OpenPlotFile(const std::string& name) {
  // O_NONBLOCK keeps a FIFO from holding the open; a regular file ignores it.
  int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

int CreateDxfFile(const std::string& name, int plotFd) {
  // Opened without O_TRUNC: the file is emptied only once it is known not to
  // be the plot file under another name.
  int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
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
