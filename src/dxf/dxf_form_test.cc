#include "dxf/dxf_form.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "dxf/number_format.h"

namespace obxtodxf {
namespace {

// The DXF form of a count, stored where the 16 bytes after it would show a
// store past its room.
std::string DxfFormTextOf(std::int64_t count) {
  char buffer[32];
  std::memset(buffer, '#', sizeof buffer);
  char* end = StoreDxfForm(buffer, DxfFormOf(count));
  EXPECT_EQ(std::string(buffer + 16, 16), std::string(16, '#')) << count;
  return std::string(buffer, end);
}

// A count's text is the one FormatReal gives its value, the nearest double
// to count / 10^4, with width 9 and 4 decimals.
TEST(DxfForm, IsFormatRealsTextOfTheValue) {
  constexpr std::int64_t Edges[] = {0,          1,           9,           10,          9999,
                                    10000,      99999,       100000,      9999999,     10000000,
                                    99999999,   100000000,   123456789,   999999999,   1000000000,
                                    9999999999, 10000000000, 99999999999, 12345678901, 50000};
  for (std::int64_t edge : Edges) {
    for (std::int64_t count : {edge, -edge}) {
      EXPECT_EQ(DxfFormTextOf(count), RealText(double(count) / 1e4, 9, 4)) << count;
    }
  }
  std::mt19937_64 random(11);
  for (int i = 0; i < 200000; ++i) {
    std::int64_t limit = std::int64_t(1) << (random() % 37);  // every length up to 10^11
    std::int64_t count = std::int64_t(random() % std::uint64_t(limit)) * (random() % 2 ? 1 : -1);
    ASSERT_EQ(DxfFormTextOf(count), RealText(double(count) / 1e4, 9, 4)) << count;
  }
  // Counts of any size up to the limit, and those of drawings in plotter
  // units, the most common.
  std::mt19937_64 other(1987);
  std::uniform_int_distribution<std::int64_t> anyCount(-99999999999, 99999999999);
  std::uniform_int_distribution<std::int64_t> smallCount(-20000000, 20000000);
  for (int i = 0; i < 100000; ++i) {
    std::int64_t count = i % 2 ? anyCount(other) : smallCount(other);
    ASSERT_EQ(DxfFormTextOf(count), RealText(double(count) / 1e4, 9, 4)) << count;
  }
}

}  // namespace
}  // namespace obxtodxf
