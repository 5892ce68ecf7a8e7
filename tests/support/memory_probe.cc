// memory_probe RESULT PROGRAM ARGUMENT...: runs PROGRAM, writes its peak
// resident memory in KiB to the file RESULT and ends with its exit status.
//
// A child's peak memory (ru_maxrss) includes that of the process it was
// forked from, up to its exec. The test process is large, this one is small,
// so the figure it reports is the program's own.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 3) return 125;
  pid_t pid = fork();
  if (pid < 0) return 125;
  if (pid == 0) {
    execv(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  struct rusage usage = {};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) return 125;
  }
  char text[32];
  int length = std::snprintf(text, sizeof text, "%ld\n", usage.ru_maxrss);
  int fd = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || write(fd, text, std::size_t(length)) != length || close(fd) != 0) return 125;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
