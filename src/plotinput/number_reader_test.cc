#include "plotinput/number_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/run_fixture.h"

namespace obxtodxf {
namespace {

struct TextCase {
  std::string_view Text;
  double Value;
};

TEST(NumberTextValue, ValidAndInvalidTexts) {
  constexpr TextCase Cases[] = {
      {"5", 5},
      {"+5", 5},
      {"005", 5},
      {"-12.5", -12.5},
      {"5.", 5},
      {".5", 0.5},
      {"-.5", -0.5},
      {".", 0},
      {"+.", 0},
      {"-.", 0},
      {"-0", 0},
      {"-0.00", 0},
      {"", 0},
      {"+", 0},
      {"-", 0},
      {"--1", 0},
      {"+-1", 0},
      {"1-2", 0},
      {"5-", 0},
      {"1+", 0},
      {"1.2.3", 0},
      {"..", 0},
      {"0.1", 0.1},
      {"-7.25", -7.25},
      {"12345678901234567890", 12345678901234567890.0},
      {"1234567890123456789.", 1234567890123456789.0},
      {"-.1234567890123456789", -0.1234567890123456789},
      {"9007199254740993", 9007199254740992.0},  // 2^53 + 1 rounds to even
      {"00000000000000000000", 0},
  };
  for (const TextCase& c : Cases) {
    double value = NumberTextValue(c.Text);
    EXPECT_EQ(value, c.Value) << '"' << c.Text << '"';
    EXPECT_FALSE(std::signbit(value) && value == 0) << "negative zero from \"" << c.Text << '"';
  }
}

// The texts that the quotient of two doubles cannot give exactly (20 digits,
// or a value of 2^53 and more) are read in integers of the program's own;
// they must round as a correctly rounded reader of the standard library
// does, ties to even included: random texts of 16 to 20 digits with the
// point anywhere, and integers and decimals that lie exactly halfway
// between two doubles or one unit of the last digit beside it.
TEST(NumberTextValue, LongTextsRoundAsAnExactReaderDoes) {
  std::mt19937_64 random(20261224);
  std::vector<std::string> texts = {"18446744073709551615", "18446744073709551616",
                                    "99999999999999999999", "10000000000000000000",
                                    "9007199254740993",     "9007199254740995",
                                    "9007199254740993.0",   "9007199254740993.001",
                                    "0.000000000000000001", "1.000000000000000001",
                                    "9007199254740992.9",   "900719925474099.35"};
  for (int k = 0; k < 100000; ++k) {
    std::string digits;
    int count = 16 + int(random() % 5);
    for (int i = 0; i < count; ++i) digits += char('0' + random() % 10);
    std::size_t point = random() % (digits.size() + 2);
    if (point > digits.size() || count == 20) {
      texts.push_back(digits);
    } else {
      texts.push_back(digits.substr(0, point) + "." + digits.substr(point));
    }
  }
  for (int k = 0; k < 20000; ++k) {
    // (2m + 1) * 2^(e - 1) lies halfway between m * 2^e and (m + 1) * 2^e.
    std::uint64_t m = (std::uint64_t(1) << 52) | (random() & ((std::uint64_t(1) << 52) - 1));
    int e = 1 + int(random() % 12);
    __extension__ unsigned __int128 tie = (static_cast<unsigned __int128>(2 * m + 1)) << (e - 1);
    std::string text;
    for (; tie != 0; tie /= 10) text += char('0' + int(tie % 10));
    std::reverse(text.begin(), text.end());
    texts.push_back(text);
    if (text.size() < 19) {
      texts.push_back(text + ".0");
      texts.push_back(text.substr(0, text.size() - 2) + "." + text.substr(text.size() - 2));
    }
  }
  int differing = 0;
  for (const std::string& text : texts) {
    ASSERT_LE(text.size(), NumberTextLimit) << text;
    double expected = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), expected);
    ASSERT_EQ(error, std::errc()) << text;
    ASSERT_EQ(end, text.data() + text.size()) << text;
    double value = NumberTextValue(text);
    if (value != expected && ++differing <= 10) {
      ADD_FAILURE() << '"' << text << "\" reads as " << value << ", exactly " << expected;
    }
    std::string signedText = "-";
    signedText += text.substr(0, 19);
    double negative = NumberTextValue(signedText);
    double positive = NumberTextValue(std::string_view(signedText).substr(1));
    EXPECT_EQ(negative, -positive) << text;
  }
  EXPECT_EQ(differing, 0);
}

struct ReadCase {
  std::string_view Bytes;
  double Value;
  unsigned char Terminator;
  std::string_view Rest;  // what the next reader finds
};

TEST(ReadNumber, ValueTerminatorAndPosition) {
  constexpr ReadCase Cases[] = {
      {";", 0, ';', ""},
      {"10,20;", 10, ',', "20;"},
      {"-12.5;", -12.5, ';', ""},
      {"7\rX", 7, ';', "X"},  // a carriage return is recorded as ';'
      {"7\nX", 7, '\n', "X"},
      {"7\x1A", 7, 26, ""},
      {"1 2;", 12, ';', ""},  // a space does not separate parameters
      {"10 20;", 1020, ';', ""},
      {"10-20;", 0, ';', ""},  // a sign inside the run spoils the whole run
      {"1E5;", 1, 'E', "5;"},  // no exponent: the letter ends the number
      {"1234567890123456789012345;", 12345678901234567890.0, ';', ""},
      {"                              7;", 7, ';', ""},  // spaces do not count
      {"12345678901234567890-5;", 12345678901234567890.0, ';', ""},
      {"1234567890123456789-5;", 0, ';', ""},  // the 20th character is the "-"
      {"", 0, ';', ""},                        // the data end before any byte
      {"42", 42, '2', ""},                     // the data end inside the run
      {"  ", 0, ' ', ""},
  };
  for (const ReadCase& c : Cases) {
    auto run = MemoryRun(c.Bytes);
    run->LastTerminator = 'x';
    EXPECT_EQ(ReadNumber(*run), c.Value) << '"' << Visible(c.Bytes) << '"';
    EXPECT_EQ(run->LastTerminator, c.Terminator) << '"' << Visible(c.Bytes) << '"';
    std::string_view rest(reinterpret_cast<const char*>(run->PlotFile.Next),
                          std::size_t(run->PlotFile.End - run->PlotFile.Next));
    EXPECT_EQ(rest, c.Rest) << '"' << Visible(c.Bytes) << '"';
  }
}

// With bytes enough behind a run, the readers take their quick way where
// they can; whichever way they take, they must agree with the text's value.
TEST(ReadNumber, EveryWayGivesTheTextsValue) {
  constexpr std::string_view Texts[] = {"",
                                        "5",
                                        "+5",
                                        "005",
                                        "-12.5",
                                        ".5",
                                        "-.5",
                                        "5.",
                                        ".",
                                        "+.",
                                        "-.",
                                        "-0",
                                        "+0",
                                        "-0.00",
                                        "+",
                                        "-",
                                        "--1",
                                        "1-2",
                                        "5-",
                                        "1.2.3",
                                        "..",
                                        "0.0001",
                                        "16000",
                                        "-16000",
                                        "1234567",
                                        "7.125",
                                        "-0.0001",
                                        "0.03125",
                                        "123456789012345",
                                        "1234567890123456",
                                        "999999999999999",
                                        "12345678.12345",
                                        "12345678901234567890",
                                        "00000000000000000000"};
  constexpr char Terminators[] = {',', ';', '\r', '\n', 'P', 26};
  const std::string behind(32, 'X');
  for (std::string_view text : Texts) {
    double expected = NumberTextValue(text);
    for (char terminator : Terminators) {
      std::string bytes = std::string(text) + terminator + behind;
      auto run = MemoryRun(bytes);
      double value = ReadNumber(*run);
      EXPECT_EQ(value, expected) << '"' << Visible(bytes) << '"';
      EXPECT_FALSE(value == 0 && std::signbit(value)) << '"' << Visible(bytes) << '"';
      EXPECT_EQ(run->LastTerminator, terminator == '\r' ? ';' : terminator)
          << '"' << Visible(bytes) << '"';
      EXPECT_EQ(run->PlotFile.End - run->PlotFile.Next, std::ptrdiff_t(behind.size()))
          << '"' << Visible(bytes) << '"';
      auto scaled = MemoryRun(bytes);
      EXPECT_EQ(ReadScaledNumber(*scaled), 2 * std::trunc(expected))
          << '"' << Visible(bytes) << '"';
      // As a coordinate, counted or not, alone or as the first of a pair.
      auto coordinate = MemoryRun(bytes);
      double read = ValueOf(ReadCoordinate(*coordinate));
      EXPECT_EQ(read, expected) << '"' << Visible(bytes) << '"';
      EXPECT_FALSE(read == 0 && std::signbit(read)) << '"' << Visible(bytes) << '"';
      EXPECT_EQ(coordinate->LastTerminator, run->LastTerminator) << '"' << Visible(bytes) << '"';
      EXPECT_EQ(coordinate->PlotFile.Next, coordinate->PlotFile.End - behind.size());
      std::string pair = std::string(text) + ',' + std::string(text) + terminator + behind;
      auto both = MemoryRun(pair);
      CoordinatePair point = ReadCoordinatePair(*both);
      EXPECT_EQ(ValueOf(point.X), expected) << '"' << Visible(pair) << '"';
      EXPECT_EQ(ValueOf(point.Y), expected) << '"' << Visible(pair) << '"';
      EXPECT_EQ(both->LastTerminator, run->LastTerminator) << '"' << Visible(pair) << '"';
      EXPECT_EQ(both->PlotFile.Next, both->PlotFile.End - behind.size());
    }
  }
}

// A plain run of at most 4 decimals is counted in ten-thousandths, exactly;
// any other parameter is kept as its value.
TEST(ReadCoordinate, CountsPlainRunsOfUpTo4Decimals) {
  struct CountCase {
    std::string_view Text;
    bool Counted;
    std::int64_t TenThousandths;
  };
  constexpr CountCase Cases[] = {
      {"16000", true, 160000000},
      {"-12.5", true, -125000},
      {"0.0001", true, 1},
      {"-0.0001", true, -1},
      {"005", true, 50000},
      {".", true, 0},
      {"-0", true, 0},
      {"1234567.9999", true, 12345679999},
      {"-1234567.9999", true, -12345679999},
      {"7.12345", false, 0},
      {"12345678", false, 0},
      {"1 2", false, 0},
      {"1-2", false, 0},
  };
  const std::string behind(32, 'X');
  for (const CountCase& c : Cases) {
    std::string bytes = std::string(c.Text) + ';' + behind;
    auto run = MemoryRun(bytes);
    Coordinate read = ReadCoordinate(*run);
    EXPECT_EQ(read.Counted, c.Counted) << c.Text;
    EXPECT_EQ(c.Counted ? TenThousandthsOf(read) : 0, c.TenThousandths) << c.Text;
  }
}

TEST(ReadScaledNumber, DoublesTheTruncatedValue) {
  constexpr TextCase Cases[] = {
      {"10.9;", 20},
      {"-3.7;", -6},
      {"0.5;", 0},
      {"-0.5;", 0},
      {"1-;", 0},
      {"3000000000;", 6000000000},  // no 32-bit limit
      {"-2147483648;", -4294967296},
      {"12345678901234567890;", 24691357802469135360.0},
  };
  for (const TextCase& c : Cases) {
    auto run = MemoryRun(c.Text);
    double value = ReadScaledNumber(*run);
    EXPECT_EQ(value, c.Value) << c.Text;
    EXPECT_FALSE(value == 0 && std::signbit(value)) << "negative zero from " << c.Text;
  }
}

}  // namespace
}  // namespace obxtodxf
