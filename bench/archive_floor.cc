// obxtodxf_archive_floor [-j N] SIZES FOLDER: what converting a whole tree
// cannot do without, and nothing more; the floor against which
// `obxtodxf --tree` is measured, as obxtodxf_io_floor is for one file. One
// process with N threads (the processors it may use unless told) walks FOLDER
// as the converter does (no links to folders followed) and, for each plot
// file (a regular file whose name ends in ".obx"), reads it twice and writes
// as many bytes as its DXF has to a new file in the same folder, renamed over
// NAME.dxf when complete: the safe replacement every conversion makes. Reads
// and writes go in calls of FloorChunk bytes through page-aligned buffers of
// each thread's own.
//
// The DXF sizes come from SIZES, a list of lines "BYTES PATH" with PATH
// relative to FOLDER ("2019/relay-board/plot-00042.obx"). The sizes must be
// the converter's own, and the floor must be measurable before a first
// conversion, when no DXF exists; so the list is taken once from a converted
// archive and kept:
//
//   obxtodxf_archive_floor --record SIZES FOLDER
//
// writes the sizes of the DXF files beside the plot files of FOLDER (every
// plot file must have one), sorted by path. A plot file of FOLDER missing
// from SIZES is an error. The exit status is 0 when every file was done, 1
// when any failed, 2 for a usage error.

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "floor_io.h"

namespace {

using namespace obxtodxf;
namespace fs = std::filesystem;


struct PlotFile {
  std::string Path;      // as the walk found it, FOLDER/...
  std::string Relative;  // to FOLDER, the key of SIZES
  std::uint64_t DxfBytes = 0;
};

// The plot files below root, sorted by path; false (with a message) when a
// folder cannot be read.
bool FindPlots(const fs::path& root, std::vector<PlotFile>& plots) {
  std::error_code error;
  fs::recursive_directory_iterator walk(root, error), end;
  for (; !error && walk != end; walk.increment(error)) {
    const auto& name = walk->path();
    if (name.extension() != ".obx" || !walk->is_regular_file(error)) continue;
    plots.push_back({name.string(), name.lexically_relative(root).generic_string(), 0});
  }
  if (error) {
    std::fprintf(stderr, "%s: %s\n", root.c_str(), error.message().c_str());
    return false;
  }
  std::sort(plots.begin(), plots.end(),
            [](const PlotFile& a, const PlotFile& b) { return a.Path < b.Path; });
  return true;
}

std::string DxfOf(const std::string& plot) {
  return plot.substr(0, plot.size() - std::string_view(".obx").size()) + ".dxf";
}

bool Record(const char* sizesName, const fs::path& root) {
  std::vector<PlotFile> plots;
  if (!FindPlots(root, plots)) return false;
  std::string list;
  for (const auto& plot : plots) {
    std::error_code error;
    std::uint64_t bytes = fs::file_size(DxfOf(plot.Path), error);
    if (error) {
      std::fprintf(stderr, "%s: %s\n", DxfOf(plot.Path).c_str(), error.message().c_str());
      return false;
    }
    list += std::to_string(bytes) + ' ' + plot.Relative + '\n';
  }
  std::ofstream out(sizesName, std::ios::binary);
  out << list;
  out.close();
  if (!out) std::perror(sizesName);
  return bool(out);
}

bool LoadSizes(const char* sizesName, std::vector<PlotFile>& plots) {
  std::ifstream in(sizesName, std::ios::binary);
  if (!in) {
    std::perror(sizesName);
    return false;
  }
  std::unordered_map<std::string, std::uint64_t> sizes;
  std::string line;
  while (std::getline(in, line)) {
    std::uint64_t bytes = 0;
    auto result = std::from_chars(line.data(), line.data() + line.size(), bytes);
    if (result.ec != std::errc() || result.ptr == line.data() + line.size() || *result.ptr != ' ') {
      std::fprintf(stderr, "%s: not a line \"BYTES PATH\": %s\n", sizesName, line.c_str());
      return false;
    }
    sizes[line.substr(std::size_t(result.ptr + 1 - line.data()))] = bytes;
  }
  for (auto& plot : plots) {
    auto found = sizes.find(plot.Relative);
    if (found == sizes.end()) {
      std::fprintf(stderr, "%s: no DXF size for %s\n", sizesName, plot.Relative.c_str());
      return false;
    }
    plot.DxfBytes = found->second;
  }
  return true;
}

// Writes bytes of the buffer (text-like bytes, so that no layer below can
// treat the file as sparse) to a new file beside dxf and renames it over dxf.
bool ReplaceDxf(const std::string& dxf, const std::string& newName, const unsigned char* buffer,
                std::size_t chunk, std::uint64_t bytes) {
  int fd = open(newName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  if (!WriteRepeated(fd, buffer, chunk, bytes)) {
    close(fd);
    unlink(newName.c_str());
    return false;
  }
  if (close(fd) != 0 || rename(newName.c_str(), dxf.c_str()) != 0) {
    unlink(newName.c_str());
    return false;
  }
  return true;
}

// One thread: takes the next plot file until none is left; counts failures.
void Work(const std::vector<PlotFile>& plots, std::atomic<std::size_t>& next,
          std::atomic<int>& failed) {
  const std::size_t chunk = FloorChunkBytes();
  FloorBuffer input = PageAlignedBuffer(chunk);
  FloorBuffer output = PageAlignedBuffer(chunk);
  std::memset(output.get(), ' ', chunk);
  for (std::size_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < plots.size();) {
    const PlotFile& plot = plots[k];
    std::uint64_t checksum = 0;
    bool ok = ReadWhole(plot.Path.c_str(), input.get(), chunk, checksum) &&
              ReadWhole(plot.Path.c_str(), input.get(), chunk, checksum);
    if (ok) {
      output[0] = static_cast<unsigned char>(checksum | 0x40);
      std::string dxf = DxfOf(plot.Path);
      std::string folder = plot.Path.substr(0, plot.Path.find_last_of('/') + 1);
      ok = ReplaceDxf(dxf, folder + ".floor-" + std::to_string(k) + ".tmp", output.get(), chunk,
                      plot.DxfBytes);
    }
    if (!ok) {
      std::perror(plot.Path.c_str());
      failed.fetch_add(1);
    }
  }
}

int UsableProcessors() {
  cpu_set_t set;
  return sched_getaffinity(0, sizeof set, &set) == 0 ? std::max(CPU_COUNT(&set), 1) : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string_view(argv[1]) == "--record") {
    return Record(argv[2], argv[3]) ? 0 : 1;
  }
  int jobs = UsableProcessors();
  int first = 1;
  if (argc == 5 && std::string_view(argv[1]) == "-j") {
    std::string_view count = argv[2];
    auto result = std::from_chars(count.data(), count.data() + count.size(), jobs);
    if (result.ec != std::errc() || result.ptr != count.data() + count.size() || jobs < 1) {
      argc = 0;
    }
    first = 3;
  }
  if (argc != first + 2) {
    std::fprintf(stderr, "usage: %s [-j N] SIZES FOLDER\n       %s --record SIZES FOLDER\n",
                 argv[0], argv[0]);
    return 2;
  }
  std::vector<PlotFile> plots;
  if (!FindPlots(argv[first + 1], plots) || !LoadSizes(argv[first], plots)) return 1;
  std::atomic<std::size_t> next = 0;
  std::atomic<int> failed = 0;
  std::vector<std::thread> threads;
  for (int t = 1; t < jobs; ++t)
    threads.emplace_back(Work, std::cref(plots), std::ref(next), std::ref(failed));
  Work(plots, next, failed);
  for (auto& thread : threads) thread.join();
  return failed == 0 ? 0 : 1;
}
