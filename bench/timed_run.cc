// obxtodxf_timed_run STDOUT PROGRAM [ARGS...]: runs PROGRAM with its standard
// output in the file STDOUT and prints its wall time in seconds and its peak
// resident memory in KiB. A program of its own, and not the script, starts
// the run, so that the peak is not the script's: a child's figure includes
// the memory of the process it was forked from.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s STDOUT PROGRAM [ARGS...]\n", argv[0]);
    return 2;
  }
  int out = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) {
    std::perror(argv[1]);
    return 2;
  }
  timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t child = fork();
  if (child == 0) {
    dup2(out, 1);
    execv(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) {
    std::perror("fork");
    return 2;
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  double seconds = double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) * 1e-9;
  std::printf("%.6f %ld\n", seconds, usage.ru_maxrss);
  if (!WIFEXITED(status)) return 1;
  return WEXITSTATUS(status);
}
