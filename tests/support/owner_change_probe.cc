// Preloaded into the program by a test (LD_PRELOAD): at each change of a
// file's owner it writes the file's permission bits, in octal, a line each,
// to the file that OBXTODXF_OWNER_CHANGE_LOG names. The owner change is the
// moment before a new file gets the bits of the file it replaces, so the
// bits seen here are those anybody could open it with until then.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

extern "C" int fchown(int fd, uid_t owner, gid_t group) {
  using Fchown = int (*)(int, uid_t, gid_t);
  static const Fchown real = reinterpret_cast<Fchown>(dlsym(RTLD_NEXT, "fchown"));
  struct stat info;
  const char* log = std::getenv("OBXTODXF_OWNER_CHANGE_LOG");
  if (log != nullptr && fstat(fd, &info) == 0) {
    int out = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (out >= 0) {
      dprintf(out, "%o\n", unsigned(info.st_mode & 07777));
      close(out);
    }
  }
  return real(fd, owner, group);
}
