// obxtodxf_make_archive FOLDER [--files N] [--seed S]: writes an archive of
// plot files as people keep them, for the benchmark of a whole tree: N plot
// files (3000 unless told) in 20 folders, a year and a project each
// (FOLDER/2019/relay-board/plot-00042.obx), round robin. Their sizes are
// log-uniform from 10 kB to 500 kB (the median near 71 kB); one file in a
// hundred is a rough plot (odd numbers and odd bytes). The same arguments give
// the same bytes on every run and every machine: the sizes and the seeds come
// from a random generator of its own and whole numbers only. FOLDER must be
// new or empty, so that it holds the archive and nothing else.

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "plot_generator.h"

namespace {

constexpr std::string_view Years[] = {"2015", "2016", "2017", "2018", "2019"};
constexpr std::string_view Projects[] = {"relay-board", "sensor-head", "power-stage",
                                         "front-panel"};
constexpr std::size_t FolderCount = std::size(Years) * std::size(Projects);
constexpr std::uint64_t SmallestPlot = 10000;
constexpr std::uint64_t LargestToSmallest = 50;  // 500 kB
constexpr int RoughEvery = 100;
constexpr int RoughAt = 7;  // the 8th file of each hundred, so a small archive has one

// Whole numbers with 24 bits after the point.
constexpr int FractionBits = 24;
constexpr std::uint64_t One = std::uint64_t(1) << FractionBits;
constexpr int SizeBits = 20;

// splitmix64, as the plot generator's own.
std::uint64_t NextRandom(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// The whole part of the square root of n < 2^60. The estimate of std::sqrt
// (correctly rounded everywhere) is put right by whole numbers, so the result
// is exact on every machine.
std::uint64_t SquareRoot(std::uint64_t n) {
  auto root = std::uint64_t(std::sqrt(double(n)));
  while (root * root > n) --root;
  while ((root + 1) * (root + 1) <= n) ++root;
  return root;
}

// Factors[k] = LargestToSmallest^(2^-(k+1)), with 24 bits after the point.
std::array<std::uint64_t, SizeBits> SizeFactors() {
  std::array<std::uint64_t, SizeBits> factors{};
  std::uint64_t value = LargestToSmallest * One;
  for (auto& factor : factors) factor = value = SquareRoot(value << FractionBits);
  return factors;
}

// SmallestPlot * LargestToSmallest^u for u = bits / 2^SizeBits: log-uniform
// over [10 kB, 500 kB) when bits are uniform.
std::uint64_t LogUniformSize(const std::array<std::uint64_t, SizeBits>& factors,
                             std::uint64_t bits) {
  std::uint64_t scale = One;
  for (int k = 0; k < SizeBits; ++k) {
    if (bits & (std::uint64_t(1) << (SizeBits - 1 - k)))
      scale = (scale * factors[k]) >> FractionBits;
  }
  return (SmallestPlot * scale) >> FractionBits;
}

bool WriteFile(const std::string& name, std::string_view bytes) {
  int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  while (!bytes.empty()) {
    ssize_t put = write(fd, bytes.data(), bytes.size());
    if (put <= 0) {
      close(fd);
      return false;
    }
    bytes.remove_prefix(std::size_t(put));
  }
  return close(fd) == 0;
}

bool ParseCount(std::string_view text, std::uint64_t& value) {
  auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t files = 3000;
  std::uint64_t seed = 1;
  bool ok = argc >= 2 && argv[1][0] != '-';
  for (int i = 2; ok && i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--files" && i + 1 < argc) {
      ok = ParseCount(argv[++i], files);
    } else if (arg == "--seed" && i + 1 < argc) {
      ok = ParseCount(argv[++i], seed);
    } else {
      ok = false;
    }
  }
  if (!ok) {
    std::fprintf(stderr, "usage: %s FOLDER [--files N] [--seed S]\n", argv[0]);
    return 2;
  }
  const std::filesystem::path root = argv[1];
  std::error_code error;
  if (std::filesystem::exists(root, error) && !std::filesystem::is_empty(root, error)) {
    std::fprintf(stderr, "%s: not empty; the archive needs a folder of its own\n", argv[1]);
    return 1;
  }
  std::array<std::string, FolderCount> folders;
  for (std::size_t k = 0; k < FolderCount; ++k) {
    auto folder = root / Years[k / std::size(Projects)] / Projects[k % std::size(Projects)];
    std::filesystem::create_directories(folder, error);
    if (error) {
      std::fprintf(stderr, "%s: %s\n", folder.c_str(), error.message().c_str());
      return 1;
    }
    folders[k] = folder.string() + "/";
  }
  const auto factors = SizeFactors();
  std::uint64_t random = seed;
  std::uint64_t total = 0;
  std::uint64_t rough = 0;
  for (std::uint64_t i = 0; i < files; ++i) {
    std::uint64_t size = LogUniformSize(factors, NextRandom(random) >> (64 - SizeBits));
    std::uint64_t plotSeed = NextRandom(random);
    bool isRough = i % RoughEvery == RoughAt;
    char number[32];
    std::snprintf(number, sizeof number, "plot-%05llu.obx", static_cast<unsigned long long>(i));
    std::string name = folders[i % FolderCount] + number;
    std::string plot = obxtodxf::MakePlot(size, plotSeed, isRough);
    if (!WriteFile(name, plot)) {
      std::perror(name.c_str());
      return 1;
    }
    total += plot.size();
    rough += isRough;
  }
  std::printf("%llu plot files (%llu rough) in %zu folders, %llu bytes\n",
              static_cast<unsigned long long>(files), static_cast<unsigned long long>(rough),
              FolderCount, static_cast<unsigned long long>(total));
  return 0;
}
