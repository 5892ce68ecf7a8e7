#include "dxf/number_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace obxtodxf {
namespace {

struct RealCase {
  double Value;
  int Width;
  int Decimals;
  std::string_view Text;
};

constexpr RealCase RealCases[] = {
    // The DXF form: width 9, 4 decimals.
    {0, 9, 4, "   0.0000"},
    {-2.5, 9, 4, "  -2.5000"},
    {1234.56789, 9, 4, "1234.5679"},
    {-1234.56789, 9, 4, "-1234.5679"},  // wider than 9: written whole
    {0.03125, 9, 4, "   0.0313"},       // a tie goes away from zero
    {-0.03125, 9, 4, "  -0.0313"},
    {0.00004, 9, 4, "   0.0000"},
    {0.00007, 9, 4, "   0.0001"},
    {-0.00001, 9, 4, "  -0.0000"},  // below zero keeps its sign
    {0.99996, 9, 4, "   1.0000"},
    {99999.99996, 9, 4, "100000.0000"},
    {12345678.12345, 9, 4, "12345678.1230"},  // 11 significant digits at most
    {16000, 9, 4, "16000.0000"},
    {-1600, 9, 4, "-1600.0000"},
    {1e15, 9, 4, "1000000000000000.0000"},  // never an exponent
    {10.03125, 9, 4, "  10.0313"},          // exact ties at any magnitude
    // The console form: width 9, 1 decimal.
    {16000, 9, 1, "  16000.0"},
    {1234.56789, 9, 1, "   1234.6"},
    {0.25, 9, 1, "      0.3"},
    {-0.03125, 9, 1, "     -0.0"},
    {617.25, 9, 1, "    617.3"},
    // Other widths and decimals.
    {12.5, 0, 0, "13"},
    {-0.0, 9, 4, "   0.0000"},  // a negative zero is written as zero
    {0.5, 0, 11, "0.50000000000"},
    {1.5, 0, 15, "1.50000000000"},  // more than 11 decimals count as 11
    {99999999999.7, 0, 0, "100000000000"},
    // The longest exact expansion (767 digits) and the least double.
    {0x1.fffffffffffffp-1022, 9, 11, "0.00000000000"},
    {-0x1p-1074, 0, 4, "-0.0000"},
};

TEST(FormatReal, Cases) {
  for (const RealCase& c : RealCases) {
    EXPECT_EQ(RealText(c.Value, c.Width, c.Decimals), c.Text)
        << c.Value << " width " << c.Width << " decimals " << c.Decimals;
  }
}

}  // namespace
}  // namespace obxtodxf

namespace obxtodxf {
namespace {

// The slow, plainly exact reference: printf's digits of the exact binary value
// (glibc prints every one of them), rounded here half away from zero at the
// d-th decimal or the 11th significant digit, whichever comes first.
std::string ReferenceText(double value, int width, int decimals) {
  // m x 2^e has exactly max(0, -e) decimals, so printf rounds nothing away.
  int exponent = 0;
  std::frexp(value, &exponent);
  int places = std::clamp(53 - exponent, 0, 1100);
  static char exact[1500];
  std::snprintf(exact, sizeof exact, "%.*f", places, std::fabs(value));
  std::string digits = exact;
  std::size_t point = digits.find('.');
  std::string whole = digits.substr(0, point);
  std::string fraction = digits.substr(point + 1);
  // all digits, and the power of ten of each position
  std::string all = whole + fraction;
  int firstPower = int(whole.size()) - 1;
  std::size_t lead = all.find_first_not_of('0');
  int keepTo = -decimals;  // lowest power kept
  if (lead != std::string::npos) {
    int leading = firstPower - int(lead);
    keepTo = std::max(keepTo, leading - 10);
  }
  // index of the power keepTo in `all`
  int lastIndex = firstPower - keepTo;
  std::string kept;
  bool roundUp = false;
  if (lastIndex < 0) {
    kept = "0";
  } else {
    kept = all.substr(0, std::size_t(lastIndex) + 1);
    roundUp = std::size_t(lastIndex) + 1 < all.size() && all[std::size_t(lastIndex) + 1] >= '5';
  }
  if (roundUp) {
    int i = int(kept.size()) - 1;
    while (i >= 0 && kept[std::size_t(i)] == '9') kept[std::size_t(i--)] = '0';
    if (i >= 0) {
      ++kept[std::size_t(i)];
    } else {
      kept = std::string(1, '1').append(kept);
    }
  }
  // kept is in units of 10^keepTo; pad it down to 10^-decimals.
  kept.append(std::size_t(keepTo + decimals), '0');
  if (kept.size() < std::size_t(decimals) + 1) {
    kept = std::string(std::size_t(decimals) + 1 - kept.size(), '0').append(kept);
  }
  std::size_t wholeLength = kept.size() - std::size_t(decimals);
  std::size_t firstNonZero = kept.find_first_not_of('0');
  if (firstNonZero == std::string::npos || firstNonZero >= wholeLength) {
    firstNonZero = wholeLength - 1;
  }
  std::string body = value < 0 ? "-" : "";
  body.append(kept, firstNonZero, wholeLength - firstNonZero);
  if (decimals > 0) body.append(".").append(kept, wholeLength);
  std::string text(std::size_t(std::max(0, width - int(body.size()))), ' ');
  text.append(body);
  return text;
}

TEST(FormatReal, ReferenceAgreesWithTheTableCases) {
  for (const RealCase& c : RealCases) {
    int decimals = std::min(c.Decimals, 11);
    EXPECT_EQ(ReferenceText(c.Value, c.Width, decimals), c.Text) << c.Value;
  }
}

// Doubles of every magnitude, values near the places where the digits are
// cut, and exact ties, with every count of decimals.
TEST(FormatReal, AgreesWithTheExactReference) {
  std::mt19937_64 random(20261222);
  std::uniform_int_distribution<int> decimalsOf(0, 11);
  std::uniform_int_distribution<std::uint64_t> bitsOf;
  std::uniform_int_distribution<int> exponentOf(1023 - 60, 1023 + 70);
  auto sink = std::make_unique<TextSink>();
  int failures = 0;
  for (int i = 0; i < 2'000'000 && failures < 10; ++i) {
    double value;
    switch (i % 4) {
      case 0:  // any finite double
        do value = std::bit_cast<double>(bitsOf(random));
        while (!std::isfinite(value));
        break;
      case 1: {  // magnitudes from 1e-18 to 1e21
        std::uint64_t bits = bitsOf(random);
        bits = (bits & 0x800FFFFFFFFFFFFFULL) | (std::uint64_t(exponentOf(random)) << 52);
        value = std::bit_cast<double>(bits);
        break;
      }
      case 2: {  // drawing-like values: a few decimals, some of them ties
        std::int64_t units = std::int64_t(bitsOf(random) % 2'000'000'000) - 1'000'000'000;
        value = double(units) / double(1 << (bitsOf(random) % 12));
        break;
      }
      default: {  // close to a power of ten, where carries and k change
        int power = int(bitsOf(random) % 30) - 15;
        value = std::pow(10.0, power) * (1 - double(int(bitsOf(random) % 5) - 2) * 1e-16);
        if (bitsOf(random) % 2) value = -value;
        break;
      }
    }
    // Every third value in the DXF form, which has quick ways of its own.
    int decimals = i % 3 == 0 ? 4 : decimalsOf(random);
    std::string expected = ReferenceText(value, 9, decimals);
    std::string actual = RealText(value, 9, decimals);
    // The same text padded by PutReal itself, as the records are written.
    sink->Used = 0;
    FormatReal(*sink, value, 9, decimals);
    if (std::string_view(sink->Buffer.data(), sink->Used) != actual) {
      ++failures;
      ADD_FAILURE() << std::hexfloat << value << std::defaultfloat << " with " << decimals
                    << " decimals padded in the sink: "
                    << std::string_view(sink->Buffer.data(), sink->Used) << " instead of "
                    << actual;
    }
    if (actual != expected) {
      ++failures;
      ADD_FAILURE() << std::hexfloat << value << std::defaultfloat << " with " << decimals
                    << " decimals: " << actual << " instead of " << expected;
    }
  }
}

// The widest text of all, -DBL_MAX with 11 decimals, is MaxRealText bytes:
// "-17976931349", 298 zeros, the point and 11 zeros.
std::string WidestText() {
  return "-17976931349" + std::string(298, '0') + "." + std::string(11, '0');
}

TEST(PutReal, StaysInItsRoom) {
  EXPECT_EQ(RealText(-DBL_MAX, 0, 11), WidestText());
  EXPECT_EQ(WidestText().size(), MaxRealText);
  struct RoomCase {
    double Value;
    int Width;
    int Decimals;
  };
  constexpr RoomCase Cases[] = {
      {-DBL_MAX, 0, 11},           {-DBL_MAX, MaxPutWidth, 11},
      {DBL_MAX, MaxPutWidth, 0},   {-0x1.fffffffffffffp-1022, MaxPutWidth, 11},
      {1, MaxPutWidth, 11},        {-99999999999.0, MaxPutWidth, 0},
      {-0.5, MaxPutWidth, 3},      {7, MaxPutWidth, 4},
      {-123456.5, MaxPutWidth, 4},
  };
  constexpr std::size_t Guard = 32;
  for (const RoomCase& c : Cases) {
    std::array<char, MaxRealText + Guard> room;
    room.fill('#');
    char* end = PutReal(room.data(), c.Value, c.Width, c.Decimals);
    EXPECT_EQ(std::string(room.data(), end), RealText(c.Value, c.Width, c.Decimals)) << c.Value;
    EXPECT_EQ(std::string(room.data() + MaxRealText, Guard), std::string(Guard, '#'))
        << c.Value << " width " << c.Width << " decimals " << c.Decimals;
  }
}

// FormatReal's ways through the sink: straight into the buffer, with the
// buffer emptied first when it has less than MaxRealText bytes of room, and
// through a text of its own for widths past MaxPutWidth.
TEST(FormatReal, InTheSinkAtItsEndAndPastThePutWidth) {
  struct SinkCase {
    std::size_t Room;  // what the buffer has left
    double Value;
    int Width;
    int Decimals;
    std::string Text;
  };
  const SinkCase Cases[] = {
      {MaxRealText, -DBL_MAX, 9, 11, WidestText()},
      {MaxRealText - 1, -DBL_MAX, 9, 11, WidestText()},
      {MaxRealText - 1, 2.5, 9, 4, "   2.5000"},
      {MaxRealText, 2.5, MaxPutWidth, 4, std::string(MaxPutWidth - 6, ' ') + "2.5000"},
      {MaxRealText, 2.5, MaxPutWidth + 1, 4, std::string(MaxPutWidth - 5, ' ') + "2.5000"},
      {1, -0.03125, 40, 4, std::string(33, ' ') + "-0.0313"},
      {MaxRealText, -DBL_MAX, 400, 11, std::string(400 - MaxRealText, ' ') + WidestText()},
  };
  auto sink = std::make_unique<TextSink>();  // a sink in memory
  for (const SinkCase& c : Cases) {
    std::string filler(TextSink::Capacity - c.Room, 'x');
    sink->Memory.clear();
    sink->Used = 0;
    Append(*sink, filler);
    FormatReal(*sink, c.Value, c.Width, c.Decimals);
    FlushSink(*sink);
    EXPECT_EQ(sink->Memory, filler + c.Text)
        << c.Value << " width " << c.Width << " with " << c.Room << " bytes of room";
  }
}

struct IntegerCase {
  std::int64_t Value;
  int Width;
  std::string_view Text;
};

TEST(FormatInteger, Cases) {
  constexpr IntegerCase Cases[] = {
      {7, 0, "7"},
      {0, 5, "    0"},
      {123, 5, "  123"},
      {-42, 5, "  -42"},
      {123456, 5, "123456"},
      {-2147483648LL, 0, "-2147483648"},
      {INT64_MIN, 0, "-9223372036854775808"},
      {INT64_MAX, 22, "   9223372036854775807"},
      {-1000000007, 12, " -1000000007"},
  };
  for (const IntegerCase& c : Cases) {
    TextSink sink;
    FormatInteger(sink, c.Value, c.Width);
    EXPECT_EQ(std::string_view(sink.Buffer.data(), sink.Used), c.Text) << c.Value;
  }
}

}  // namespace
}  // namespace obxtodxf
