#ifndef OBXTODXF_BENCH_PLOT_GENERATOR_H_
#define OBXTODXF_BENCH_PLOT_GENERATOR_H_

#include <cstdint>
#include <string>

namespace obxtodxf {

// A plot as a PCB or schematic program writes it through an HP-GL driver:
// tracks and outlines as polylines, relative runs, rectangles, round pads,
// short arc runs, labels and now and then a pen change, in plotter units
// 0..16000. The same seed gives the same bytes on every machine: the
// generator has its own random numbers and no floating point.
struct PlotGenerator {
  std::uint64_t Random = 0;
  bool Rough = false;  // also odd numbers and odd bytes, for comparisons
  int Pen = 1;
  std::int64_t FeaturesToPenChange = 0;
  int X = 0;  // where the last feature ended
  int Y = 0;
};

void StartPlot(PlotGenerator& plot, std::uint64_t seed, bool rough, std::string& out);

// Appends one feature with the commands around it, about 100 bytes on average.
void AppendFeature(PlotGenerator& plot, std::string& out);

// The last commands of the plot: the pen put back.
void FinishPlot(PlotGenerator& plot, std::string& out);

// A whole plot of at least `size` bytes, for benchmarks in memory.
std::string MakePlot(std::size_t size, std::uint64_t seed, bool rough);

}  // namespace obxtodxf

#endif  // OBXTODXF_BENCH_PLOT_GENERATOR_H_
