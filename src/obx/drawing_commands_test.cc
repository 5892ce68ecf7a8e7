#include "obx/drawing_commands.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/run_fixture.h"

namespace obxtodxf {
namespace {

// A run of PA's as drivers write them, most of them quick ones, some not.
void AppendCoordinate(std::string& plot, std::mt19937_64& random) {
  switch (random() % 10) {
    case 0:
      plot += '-';
      plot += std::to_string(random() % 20000);
      break;
    case 1:
      plot += std::to_string(random() % 16000);
      plot += '.';
      plot += std::to_string(random() % 100);
      break;
    case 2:
      plot += std::to_string(random() % 100000000);  // up to 8 digits
      break;
    case 3:
      plot += random() % 2 ? "0" : "-0.5";
      break;
    default:
      plot += std::to_string(random() % 16001);
  }
}

// A plot of pen moves, PA's with one to twelve pairs among the commands
// that move the pen otherwise; with `disguised`, every PA number has a
// space in front, which the number reader ignores and the quick pairs do
// not take.
std::string RandomPlot(std::mt19937_64& random, bool disguised, std::uint64_t seed) {
  random.seed(seed);
  std::string plot;
  for (int command = 0; command < 60; ++command) {
    switch (random() % 9) {
      case 0:
        plot += "PU;";
        break;
      case 1:
        plot += "PD;";
        break;
      case 2:
        plot += "PR";
        plot += std::to_string(random() % 200);
        plot += ",-";
        plot += std::to_string(random() % 200);
        plot += ';';
        break;
      case 3:
        plot += "AR";
        plot += std::to_string(random() % 50);
        plot += ",5,90;";
        break;
      case 4:
        plot += "LBAB\x03";
        break;
      case 5:
        plot += "SP";
        plot += std::to_string(random() % 10);
        plot += ';';
        break;
      default: {
        plot += "PA";
        int pairs = int(1 + random() % 12);
        for (int i = 0; i < 2 * pairs; ++i) {
          if (disguised) plot += ' ';
          AppendCoordinate(plot, random);
          plot += i + 1 == 2 * pairs ? (random() % 4 == 0 ? "\r" : ";") : ",";
        }
        plot += random() % 3 == 0 ? "\r\n" : "";
      }
    }
  }
  return plot;
}

// The quick pairs of both passes, which keep the current point behind while
// they draw, leave the drawing as the number reader does: the same LINEs,
// the same pen for the commands after them, the same extents.
TEST(PlotAbsolute, QuickPairsDrawAsTheNumberReaderDoes) {
  std::mt19937_64 random;
  for (std::uint64_t seed = 0; seed < 300; ++seed) {
    std::string quick = RandomPlot(random, false, seed);
    std::string read = RandomPlot(random, true, seed);
    auto quickRun = PassTwo(quick);
    auto readRun = PassTwo(read);
    ASSERT_EQ(SinkText(quickRun->DxfFile), SinkText(readRun->DxfFile)) << Visible(quick);
    EXPECT_EQ(quickRun->LineCount, readRun->LineCount);
    auto quickExtents = PassOne(quick);
    auto readExtents = PassOne(read);
    EXPECT_EQ(quickExtents->DrawingExtents.MinX, readExtents->DrawingExtents.MinX);
    EXPECT_EQ(quickExtents->DrawingExtents.MinY, readExtents->DrawingExtents.MinY);
    EXPECT_EQ(quickExtents->DrawingExtents.MaxX, readExtents->DrawingExtents.MaxX);
    EXPECT_EQ(quickExtents->DrawingExtents.MaxY, readExtents->DrawingExtents.MaxY);
  }
}

}  // namespace
}  // namespace obxtodxf
