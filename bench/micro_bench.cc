// Microbenchmarks of the hot paths: FormatReal, the number reader and a whole
// conversion in memory. Figures are per value, per number and per plot byte.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "obx/obx_mode.h"
#include "dxf/number_format.h"
#include "geometry/extents.h"
#include "plot_generator.h"
#include "plotinput/number_reader.h"
#include "plotinput/plot_stream.h"

namespace obxtodxf {
namespace {

constexpr std::size_t ValueCount = 4096;

std::uint64_t NextRandom(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// What a DXF file holds, in mixed magnitudes: whole plotter units, values
// with a few binary decimals, arc centres, radii and end points with a full
// mantissa, angles, negative values, tiny ones and ones up to a million.
std::vector<double> MixedValues() {
  std::vector<double> values;
  std::uint64_t state = 20261222;
  for (std::size_t i = 0; i < ValueCount; ++i) {
    double units = double(NextRandom(state) % 16001);
    switch (i % 8) {
      case 0:
      case 1:
        values.push_back(units);
        break;
      case 2:
        values.push_back(units / 8);
        break;
      case 3:
        values.push_back(units / 7);  // not a short decimal
        break;
      case 4:
        values.push_back(units / 16000 * 540 - 180);  // an angle
        break;
      case 5:
        values.push_back(-units / 3);
        break;
      case 6:
        values.push_back(units * 1e-9);  // below the last decimal
        break;
      default:
        values.push_back(units * 61.0351);
        break;
    }
  }
  return values;
}

// Values past 11 significant digits with 4 decimals: FormatReal's exact path.
std::vector<double> LargeValues() {
  std::vector<double> values;
  std::uint64_t state = 1;
  for (std::size_t i = 0; i < ValueCount; ++i) {
    values.push_back(double(NextRandom(state) % 1000000000000) / 7);
  }
  return values;
}

void FormatAll(benchmark::State& state, const std::vector<double>& values) {
  auto sink = std::make_unique<TextSink>();
  for (auto _ : state) {
    // Emptied by hand, as a file's sink is by its writes: a sink in memory
    // would keep everything. The texts of one pass, about 40 KB, fit.
    sink->Used = 0;
    for (double value : values) FormatReal(*sink, value, 9, 4);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(values.size()));
}

void BM_FormatReal(benchmark::State& state) { FormatAll(state, MixedValues()); }
BENCHMARK(BM_FormatReal);

void BM_FormatRealExactPath(benchmark::State& state) { FormatAll(state, LargeValues()); }
BENCHMARK(BM_FormatRealExactPath);

// Coordinate pairs as PA writes them, a few with fractions.
std::string Parameters(std::size_t& count) {
  std::string text;
  std::uint64_t state = 1987;
  for (count = 0; text.size() < (1 << 20); ++count) {
    text += std::to_string(NextRandom(state) % 16001);
    if (count % 16 == 5) text += ".25";
    text += count % 20 == 19 ? ';' : ',';
  }
  return text;
}

void BM_ReadNumber(benchmark::State& state) {
  std::size_t count = 0;
  const std::string text = Parameters(count);
  auto run = std::make_unique<RunState>();
  for (auto _ : state) {
    StartMemoryBytes(run->PlotFile, text);
    double sum = 0;
    while (!AtPlotEnd(*run)) sum += ReadNumber(*run);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(count));
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_ReadNumber);

// Each pass alone over a 1 MB plot, from the state a conversion starts it
// in: pass 1 follows the pen for the box, pass 2 writes the records to
// memory, let go after each run.
void RunPassAlone(benchmark::State& state, void (*pass)(RunState&)) {
  const std::string plot = MakePlot(1000 * 1000, 1, false);
  auto run = std::make_unique<RunState>();
  for (auto _ : state) {
    StartMemoryBytes(run->PlotFile, plot);
    run->Console.Used = 0;
    ResetExtents(*run);
    run->PenDown = false;
    run->CurrentPoint = {};
    pass(*run);
    run->DxfFile.Memory.clear();
    benchmark::DoNotOptimize(run->DrawingExtents);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(plot.size()));
}

void BM_PassOne(benchmark::State& state) { RunPassAlone(state, RunPassOne); }
BENCHMARK(BM_PassOne)->Unit(benchmark::kMillisecond);

void BM_PassTwo(benchmark::State& state) { RunPassAlone(state, RunPassTwo); }
BENCHMARK(BM_PassTwo)->Unit(benchmark::kMillisecond);

// Both passes over a 1 MB plot, the DXF text going to memory.
void BM_Conversion(benchmark::State& state) {
  const std::string plot = MakePlot(1000 * 1000, 1, false);
  for (auto _ : state) {
    auto run = std::make_unique<RunState>();
    run->DxfFile.Memory.reserve(10 * plot.size());
    int status = ConvertBytes(*run, "bench", plot);
    if (status != ExitConverted || run->LineCount == 0) {
      state.SkipWithError("the conversion failed");
      break;
    }
    benchmark::DoNotOptimize(run->DxfFile.Memory.data());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(plot.size()));
}
BENCHMARK(BM_Conversion)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace obxtodxf

BENCHMARK_MAIN();
