#ifndef OBXTODXF_TESTS_SUPPORT_PROGRAM_H_
#define OBXTODXF_TESTS_SUPPORT_PROGRAM_H_

// Runs the built program as a user would, in a folder of its own.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace obxtodxf {

namespace fs = std::filesystem;

struct ProgramResult {
  int Status = -1;  // the exit status, or -1 when a signal ended it
  std::string Output;
};

enum class Stdout { Captured, ClosedPipe };

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Runs OBXTODXF_BINARY with `args` in `folder`; standard output goes to a
// file that is read back, or to a pipe whose reading end is already closed.
inline ProgramResult RunProgram(const fs::path& folder, const std::vector<std::string>& args,
                                Stdout stdoutKind = Stdout::Captured) {
  fs::path outputPath = folder / ".stdout";
  int pipeEnds[2] = {-1, -1};
  if (stdoutKind == Stdout::ClosedPipe && pipe(pipeEnds) != 0) return {};
  pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(120);
    int out = stdoutKind == Stdout::Captured
                  ? open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)
                  : pipeEnds[1];
    if (stdoutKind == Stdout::ClosedPipe) close(pipeEnds[0]);
    dup2(out, 1);
    std::vector<char*> argv;
    std::string program = OBXTODXF_BINARY;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(121);
  }
  if (stdoutKind == Stdout::ClosedPipe) {
    close(pipeEnds[0]);
    close(pipeEnds[1]);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ProgramResult result;
  result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (stdoutKind == Stdout::Captured) {
    result.Output = ReadFile(outputPath);
    fs::remove(outputPath);
  }
  return result;
}

// A fresh folder under the system's temporary folder, removed afterwards.
struct ScratchFolder {
  fs::path Path;
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "obxtodxf-test-XXXXXX").string();
    Path = mkdtemp(pattern.data());
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::permissions(Path, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(Path, ignored);
  }
};

}  // namespace obxtodxf

#endif  // OBXTODXF_TESTS_SUPPORT_PROGRAM_H_
