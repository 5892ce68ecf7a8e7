#include "plotinput/plain_pairs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

#include "dxf/dxf_form.h"
#include "dxf/record_parts.h"
#include "plotinput/number_reader.h"
#include "support/run_fixture.h"

namespace obxtodxf {
namespace {

// Runs of every form the number reader knows, the quick way's among them:
// digits with and without zeros in front, signs, points, spaces inside,
// lone signs and points, runs too long for it, and runs that are no number.
std::string RandomRun(std::mt19937_64& random) {
  constexpr std::string_view Odd[] = {"",     "-",     "+",   ".",   "-.",  "-0", "-0.0",   "--1",
                                      "1-2",  "1.2.3", "1 2", " 12", "12 ", "+7", "007",    "0.5",
                                      "-0.5", ".5",    "5.",  "-5.", "0",   "00", "-.0001", "1e5"};
  auto digits = [&](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += char('0' + random() % 10);
    return text;
  };
  switch (random() % 8) {
    case 0:
      return std::string(Odd[random() % std::size(Odd)]);
    case 1:  // any length, zeros in front allowed
      return digits(int(random() % 10));
    case 2: {
      std::string text = random() % 2 ? "-" : "";
      text += digits(int(1 + random() % 8));
      text += '.';
      return text += digits(int(random() % 7));
    }
    default: {
      std::string text = random() % 4 == 0 ? "-" : "";
      text += std::to_string(random() % (std::uint64_t(1) << (random() % 26)));
      if (random() % 5 == 0) text += '.';
      if (text.back() == '.') text += digits(int(random() % 6));
      return text;
    }
  }
}

char RandomTerminator(std::mt19937_64& random) {
  constexpr char Terminators[] = {',', ',', ',', ';', '\r', '\n', 'P', 'X', 3, 26, '\t', '/'};
  return Terminators[random() % std::size(Terminators)];
}

// Wherever the quick way takes a pair, it finds what the number reader finds
// at the same bytes: the same coordinates, the same doubled values of pass
// 1, the same last terminator and the same position; and each coordinate's
// spelled text is the writer's text of the reader's coordinate.
TEST(QuickPair, AgreesWithTheNumberReader) {
  std::mt19937_64 random(29);
  int taken = 0;
  // Three readings, each started anew on the bytes of every case.
  auto quick = MemoryRun("");
  auto exact = MemoryRun("");
  auto scaled = MemoryRun("");
  for (int i = 0; i < 200000; ++i) {
    std::string x = RandomRun(random);
    std::string y = RandomRun(random);
    std::string bytes = x + RandomTerminator(random) + y + RandomTerminator(random);
    // Sometimes too few bytes behind, for the room's test.
    bytes += std::string(random() % 8 == 0 ? random() % 24 : 24, 'Z');
    for (RunState* run : {quick.get(), exact.get(), scaled.get()}) {
      StartMemoryBytes(run->PlotFile, bytes);
      run->LastTerminator = ' ';
    }
    QuickPair pair;
    if (!FindQuickPair(quick->PlotFile, pair)) continue;
    ++taken;
    ASSERT_GE(bytes.size(), QuickPairRoom) << Visible(bytes);
    ConsumeQuickPair(*quick, pair);
    SpelledCoordinate sx = SpellQuickRun(pair.X);
    SpelledCoordinate sy = SpellQuickRun(pair.Y);

    CoordinatePair read = ReadCoordinatePair(*exact);
    for (auto [spelled, coordinate] : {std::pair{sx, read.X}, std::pair{sy, read.Y}}) {
      // The reader counts a run it finds with room behind it; one near the
      // end of the data it keeps as its value, which has the same text.
      if (coordinate.Counted) {
        EXPECT_EQ(spelled.Value.Key, coordinate.Key) << Visible(bytes);
      }
      EXPECT_EQ(ValueOf(spelled.Value), ValueOf(coordinate)) << Visible(bytes);
      char fromSpelling[32], fromReader[MaxRealText + 16];
      char* spelledEnd = StoreDxfForm(fromSpelling, DxfFormOf(spelled));
      char* readerEnd = coordinate.Counted
                            ? StoreDxfForm(fromReader, DxfFormOf(TenThousandthsOf(coordinate)))
                            : PutValue(fromReader, ValueOf(coordinate));
      EXPECT_EQ(std::string(fromSpelling, spelledEnd), std::string(fromReader, readerEnd))
          << Visible(bytes);
    }
    EXPECT_EQ(quick->LastTerminator, exact->LastTerminator) << Visible(bytes);
    EXPECT_EQ(quick->PlotFile.Next, exact->PlotFile.Next) << Visible(bytes);

    double doubledX = ReadScaledNumber(*scaled);
    double doubledY = ReadScaledNumber(*scaled);
    EXPECT_EQ(QuickRunDoubled(pair.X), doubledX) << Visible(bytes);
    EXPECT_EQ(QuickRunDoubled(pair.Y), doubledY) << Visible(bytes);
    EXPECT_FALSE(std::signbit(QuickRunDoubled(pair.X)) && doubledX == 0) << Visible(bytes);
  }
  // Pass 1's variant takes more pairs, and finds the reader's values too.
  for (int i = 0; i < 200000; ++i) {
    std::string bytes = RandomRun(random) + RandomTerminator(random) + RandomRun(random) +
                        RandomTerminator(random) + std::string(QuickPairRoom, 'Z');
    QuickPair pair;
    if (!FindQuickPairAt<false>(reinterpret_cast<const unsigned char*>(bytes.data()), pair)) {
      continue;
    }
    StartMemoryBytes(scaled->PlotFile, bytes);
    double doubledX = ReadScaledNumber(*scaled);
    double doubledY = ReadScaledNumber(*scaled);
    EXPECT_EQ(QuickRunDoubled(pair.X), doubledX) << Visible(bytes);
    EXPECT_EQ(QuickRunDoubled(pair.Y), doubledY) << Visible(bytes);
    EXPECT_FALSE(std::signbit(QuickRunDoubled(pair.Y)) && doubledY == 0) << Visible(bytes);
    EXPECT_EQ(reinterpret_cast<const char*>(pair.Terminator) + 1,
              reinterpret_cast<const char*>(scaled->PlotFile.Next))
        << Visible(bytes);
  }
  // Most random pairs are not plain; enough of them are to mean something.
  EXPECT_GT(taken, 20000);
}

// The usual pair's spelling and values straight from the classes are the
// quick pair's, where it takes one; it takes the pairs of digits alone,
// which are most.
TEST(QuickPair, DigitsPairsAreSpelledAsTheQuickPairs) {
  std::mt19937_64 random(41);
  int taken = 0;
  for (int i = 0; i < 200000; ++i) {
    std::string bytes = RandomRun(random) + RandomTerminator(random) + RandomRun(random) +
                        RandomTerminator(random) + std::string(QuickPairRoom, 'Z');
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    SpelledCoordinate x, y;
    DigitsPair digits;
    QuickPair pair;
    bool quick = FindQuickPairAt(p, pair);
    if (!FindDigitsPairAt(p, digits)) {
      EXPECT_FALSE(quick && pair.X.Point == nullptr && pair.Y.Point == nullptr &&
                   !pair.X.Negative && !pair.Y.Negative)
          << Visible(bytes);
      continue;
    }
    ++taken;
    ASSERT_TRUE(quick) << Visible(bytes);
    EXPECT_EQ(p + digits.EndY, pair.Terminator) << Visible(bytes);
    EXPECT_EQ(DigitsPairX(p, digits), QuickWholePart(pair.X)) << Visible(bytes);
    EXPECT_EQ(DigitsPairY(p, digits), QuickWholePart(pair.Y)) << Visible(bytes);
    SpellDigitsPair(p, digits, x, y);
    for (auto [spelled, run] : {std::pair{x, pair.X}, std::pair{y, pair.Y}}) {
      char fromDigits[32], fromQuick[32];
      char* digitsEnd = StoreDxfForm(fromDigits, DxfFormOf(spelled));
      char* quickEnd = StoreDxfForm(fromQuick, DxfFormOf(SpellQuickRun(run)));
      EXPECT_EQ(std::string(fromDigits, digitsEnd), std::string(fromQuick, quickEnd))
          << Visible(bytes);
    }
  }
  EXPECT_GT(taken, 10000);
}

// The keys of digits order them as their values, and a number's key is
// that of its digits.
TEST(DigitsKey, OrdersAsTheValues) {
  std::mt19937_64 random(3);
  auto number = [&] { return std::uint32_t(random() % (std::uint64_t(1) << (random() % 24))); };
  for (int i = 0; i < 100000; ++i) {
    std::uint32_t a = number(), b = number();
    std::string textA = std::to_string(a) + std::string(8, 'Z');
    std::string textB = std::to_string(b) + std::string(8, 'Z');
    auto key = [](const std::string& text, std::uint32_t value) {
      return DigitsKey(reinterpret_cast<const unsigned char*>(text.data()),
                       unsigned(std::to_string(value).size()));
    };
    ASSERT_EQ(key(textA, a) < key(textB, b), a < b) << a << " " << b;
    ASSERT_EQ(key(textA, a), WholeNumberKey(a)) << a;
  }
}

// What the quick way takes and what it leaves to the number reader: a run
// whose text is not its count's spelling ("007", "-0"), or which the
// reader would not count or count differently, is left.
TEST(QuickPair, TakesOnlyRunsSpelledAsTheirCount) {
  struct Case {
    std::string_view Text;
    bool Taken;
  };
  constexpr Case Cases[] = {
      {"123,456;", true},
      {"0,16000,", true},
      {"-5,7.25;", true},
      {"1.,2\r", true},
      {"1234567,-123456;", true},
      {"0.0001,-0.5000;", false},
      {"0.0001,5X", true},
      {"007,1;", false},
      {"1,00;", false},
      {"-0,1;", false},
      {"-0.5,1;", false},
      {"1 2,3;", false},
      {"+5,1;", false},
      {"12345678,1;", false},
      {"1.23456,1;", false},
      {".5,1;", false},
      {",1;", false},
      {"1,;", false},
      {"1.2.3,4;", false},
      {"1-,4;", false},
      {"123456,123456;", true},
      {"1234567,1234567;", true},
      {"12345,12345,", true},
  };
  for (const Case& c : Cases) {
    std::string bytes = std::string(c.Text) + std::string(QuickPairRoom, 'Z');
    QuickPair pair;
    EXPECT_EQ(FindQuickPairAt(reinterpret_cast<const unsigned char*>(bytes.data()), pair), c.Taken)
        << c.Text;
  }
  // A pair whose terminators do not both lie in the 16 bytes classified.
  std::string wide = "1234567.1234,1234567.1234;" + std::string(QuickPairRoom, 'Z');
  QuickPair pair;
  EXPECT_FALSE(FindQuickPairAt(reinterpret_cast<const unsigned char*>(wide.data()), pair));
  // Fewer bytes than the room: left to the number reader, whose reading
  // may refill the buffer.
  auto run = MemoryRun("1,2;");
  EXPECT_FALSE(FindQuickPair(run->PlotFile, pair));
}

// The classes by SSE2, where it is built, are those of the loop every other
// platform uses.
TEST(ClassifyBytes, MatchesThePortableLoop) {
  std::mt19937_64 random(5);
  constexpr std::string_view Likely = "0123456789 +-.,;\r\n/:";
  for (int i = 0; i < 100000; ++i) {
    unsigned char window[16];
    for (unsigned char& b : window) {
      b = random() % 2 ? static_cast<unsigned char>(Likely[random() % Likely.size()])
                       : static_cast<unsigned char>(random());
    }
    ByteClasses fast = ClassifyBytes(window);
    ByteClasses portable = ClassifyBytesPortably(window);
    ASSERT_EQ(fast.Digits, portable.Digits);
    ASSERT_EQ(fast.NumberChars, portable.NumberChars);
  }
}

}  // namespace
}  // namespace obxtodxf
