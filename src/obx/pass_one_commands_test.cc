#include "obx/pass_one_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "support/run_fixture.h"

namespace obxtodxf {
namespace {

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A PA command's pairs widen whatever box they meet as the number reader's
// values do, the quick pairs that only compare their digits' keys with the
// box's included: the same box to the bit, the same pen, the same position.
// Each command is read as drivers write it and again with a space in front
// of every number, which the number reader ignores and no quick pair takes.
TEST(TrackAbsolute, WidensAnyBoxAsTheNumberReaderDoes) {
  constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double Infinity = std::numeric_limits<double>::infinity();
  const Extents Boxes[] = {
      {32000, 32000, 0, 0},      // as pass 1 starts
      {0, 0, 32000, 32000},      // a drawing of the whole paper
      {-0.0, -0.0, -0.0, -0.0},  // arcs' points may be -0
      {7.5, 3.25, 9.75, 13.5},   // halves and odder fractions
      {-50, -50, -1, -1},        // maxima below 0: every number widens them
      {NaN, NaN, NaN, NaN},      // no point widens a NaN
      {Infinity, 1e300, -Infinity, -1e300},
      {19999998, 2e7, 19999999, 2e7 + 2},  // about the longest runs
  };
  std::mt19937_64 random(17);
  for (const Extents& start : Boxes) {
    for (int i = 0; i < 400; ++i) {
      std::string quick, read;
      int pairs = int(1 + random() % 8);
      for (int n = 0; n < 2 * pairs; ++n) {
        std::string number;
        switch (random() % 6) {
          case 0:
            number = std::to_string(random() % 10);
            break;
          case 1:
            number = std::to_string(random() % 20000000);
            break;
          case 2:
            number = '0';  // a zero in front
            number += std::to_string(random() % 100);
            break;
          default:
            number = std::to_string(random() % 16001);
        }
        quick += number;
        read += ' ';
        read += number;
        const char* end = n + 1 == 2 * pairs ? ";" : ",";
        quick += end;
        read += end;
      }
      for (std::string* bytes : {&quick, &read}) {
        *bytes += "PU;";
        bytes->append(40, ' ');
      }
      auto quickRun = MemoryRun(quick);
      auto readRun = MemoryRun(read);
      for (RunState* run : {quickRun.get(), readRun.get()}) {
        run->DrawingExtents = start;
        TrackAbsolute(*run);
      }
      const Extents& a = quickRun->DrawingExtents;
      const Extents& b = readRun->DrawingExtents;
      ASSERT_TRUE(SameBits(a.MinX, b.MinX) && SameBits(a.MinY, b.MinY) &&
                  SameBits(a.MaxX, b.MaxX) && SameBits(a.MaxY, b.MaxY))
          << quick << " from " << start.MinX << " " << start.MinY << " " << start.MaxX << " "
          << start.MaxY;
      EXPECT_EQ(quickRun->PassOnePoint.X, readRun->PassOnePoint.X) << quick;
      EXPECT_EQ(quickRun->PassOnePoint.Y, readRun->PassOnePoint.Y) << quick;
      EXPECT_EQ(quickRun->LastTerminator, readRun->LastTerminator) << quick;
      EXPECT_EQ(quick.size() - std::size_t(quickRun->PlotFile.End - quickRun->PlotFile.Next),
                quick.find("PU;"))
          << quick;
      EXPECT_EQ(read.size() - std::size_t(readRun->PlotFile.End - readRun->PlotFile.Next),
                read.find("PU;"))
          << read;
    }
  }
}

}  // namespace
}  // namespace obxtodxf
