// Plot files far larger than any buffer, converted by the program as a child
// process: the output is exact and the memory stays flat whatever the size.
// The files are written on the fly into a temporary folder and streamed.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "hostile/run_invariants.h"
#include "support/child_run.h"
#include "support/run_fixture.h"

namespace obxtodxf {
namespace {

// The program needs under 3 MiB, and under 7 MiB with the sanitizers; a
// buffer that grew with the input would pass both bounds with 200 MB.
constexpr long PeakLimitKiB = 16 * 1024;
constexpr long GrowthLimitKiB = 2 * 1024;

// Bytes made of `Head`, `Count` copies of `Fill` and `Tail`.
struct Filled {
  std::string_view Head;
  std::string_view Fill;
  std::uint64_t Count;
  std::string_view Tail;
};

// The DXF is the frame with `HeaderNumbers`, the `Entities` and the epilogue.
struct BigCase {
  std::string_view Name;
  Filled Plot;
  std::string_view Console;
  std::array<std::string_view, 8> HeaderNumbers;
  Filled Entities;
  std::string_view SmallPlot;  // the same commands at a small size
};

const BigCase BigCases[] = {
    // 200 MB of label without ETX: pass 1 measures it to the end of the file
    // (6 units a character), pass 2 copies it whole into one TEXT record.
    {"LabelOf200MBWithoutEtx",
     {"LB", "A", 200'000'000, ""},
     "Pass 1 \r\n"
     "Drawing Extents   (  16000.0,      0.0)  ->  (1200000000.0,      0.0)\r\n"
     "Pass 2 \r\n"
     "Lines       :    0\r\nArcs        :    0\r\nText Strings:    1",
     {"1200000000.0000", "   0.0000", "16000.0000", "   0.0000", "1319998400.0000", "   0.0000",
      "-119982400.0000", "   0.0000"},
     {"  0\r\nTEXT\r\n  8\r\n0\r\n 10\r\n   0.0000\r\n 20\r\n   0.0000\r\n 40\r\n6\r\n  1\r\n", "A",
      200'000'000, "\r\n"},
     "LBAAAA"},
    // A coordinate of 100 MB of nines: its first 20 digits count, 1e20 as a
    // double, and the rest are read and dropped.
    {"NumberOf100MBDigits",
     {"SP1;PD;PA", "9", 100'000'000, ",5;"},
     "Pass 1 \r\n"
     "Drawing Extents   (  16000.0,      5.0)  ->  (100000000000000000000.0,      5.0)\r\n"
     "Pass 2 \r\n"
     "Lines       :    1\r\nArcs        :    0\r\nText Strings:    0",
     {"100000000000000000000.0000", "   5.0000", "16000.0000", "   5.0000",
      "110000000000000000000.0000", "   5.0000", "-10000000000000000000.0000", "   5.0000"},
     {"  0\r\nLINE\r\n  8\r\nPEN1\r\n 10\r\n   0.0000\r\n 20\r\n   0.0000\r\n"
      " 11\r\n100000000000000000000.0000\r\n 21\r\n   5.0000\r\n",
      "", 0, ""},
     "SP1;PD;PA99999,5;"},
};

void PrintTo(const BigCase& c, std::ostream* out) { *out << c.Name; }

class BigInput : public ::testing::TestWithParam<BigCase> {};

TEST_P(BigInput, ExactOutputInFlatMemory) {
  const BigCase& c = GetParam();
  TempFolder folder;
  WriteBytes(folder / "small.obx", c.SmallPlot);
  // One thread's memory stays flat; a big plot's pass 2 on threads is
  // bounded too (below).
  ChildOptions options = OptionsFor(folder, "small");
  options.Arguments = {"-j", "1", "small"};
  options.MeasuredAlone = true;
  ChildResult small = RunChild(options);
  ASSERT_EQ(small.Failure, "");
  ASSERT_EQ(small.Status, 0) << Visible(small.Console);

  WriteFilled(folder / "big.obx", c.Plot.Head, c.Plot.Fill, c.Plot.Count, c.Plot.Tail);
  FileSnapshot plot = SnapshotOf(folder / "big.obx");
  options.Arguments = {"-j", "1", "big"};
  ChildResult big = RunChild(options);
  ASSERT_EQ(big.Failure, "");
  EXPECT_EQ(big.Status, 0);
  EXPECT_EQ(Visible(big.Console), Visible(c.Console));
  std::string head = DxfPrologueText(c.HeaderNumbers) + std::string(c.Entities.Head);
  std::string tail = std::string(c.Entities.Tail) + std::string(DxfEpilogueText);
  EXPECT_EQ(CompareFilled(folder / "big.dxf", head, c.Entities.Fill, c.Entities.Count, tail), "");
  EXPECT_EQ(SnapshotOf(folder / "big.obx"), plot);

  std::printf(
      "peak memory: %ld KiB with %llu bytes, %ld KiB with %zu\n", big.PeakKiB,
      static_cast<unsigned long long>(c.Plot.Head.size() + c.Plot.Count + c.Plot.Tail.size()),
      small.PeakKiB, c.SmallPlot.size());
  EXPECT_LT(big.PeakKiB, PeakLimitKiB);
  EXPECT_LT(big.PeakKiB, small.PeakKiB + GrowthLimitKiB);

  options.Arguments = {"-j", "4", "big"};
  ChildResult threaded = RunChild(options);
  ASSERT_EQ(threaded.Failure, "");
  EXPECT_EQ(threaded.Status, 0);
  EXPECT_EQ(Visible(threaded.Console), Visible(c.Console));
  EXPECT_EQ(CompareFilled(folder / "big.dxf", head, c.Entities.Fill, c.Entities.Count, tail), "");
  EXPECT_LT(threaded.PeakKiB, 32 * 1024) << "pass 2 on four threads";
}

INSTANTIATE_TEST_SUITE_P(HostileFiles, BigInput, ::testing::ValuesIn(BigCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace obxtodxf
