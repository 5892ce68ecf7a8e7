// Whole conversions in memory on bytes no plotter writes: every two-byte
// mnemonic, NUL and bytes above 127 anywhere, random bytes. Every run must
// end with a complete DXF (run_invariants.h); some runs are known exactly.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "hostile/run_invariants.h"
#include "support/run_fixture.h"

namespace obxtodxf {
namespace {

using namespace std::string_view_literals;

#define EXPECT_INVARIANTS(run, input) \
  EXPECT_EQ(CheckRunInvariants((run).Status, (run).Console, (run).Dxf), "") << Visible(input)

// The two-byte commands of pass 2; pass 1 follows four of them.
constexpr std::string_view PassTwoCommands[] = {"PA", "PR", "PU", "PD", "SP", "LB", "AR", "CA",
                                                "SC", "SR", "VS", "IN", "IP", "DI", "SI"};

bool IsPassTwoCommand(std::string_view pair) {
  for (std::string_view command : PassTwoCommands) {
    if (pair == command) return true;
  }
  return pair == "\x1A\x1A";  // the end mark
}

// Each pair stands first in "XY;PD;PA5,5;". Pass 1 passes over a first byte
// from 0 to 32 or ";" and then reads the second byte with ";" or the "PD"
// behind; either way the pair is skipped and PA5,5 is the drawing. Pass 2
// passes over the space, CR and LF only: any other first byte makes the pair
// its command, reported when unknown, and the skip ends at the ";" behind it.
TEST(HostileBytes, EveryTwoByteMnemonicInBothPasses) {
  const MemoryRunOutput plain = ConvertInMemory("PD;PA5,5;");
  int exact = 0;
  for (int first = 0; first < 256; ++first) {
    for (int second = 0; second < 256; ++second) {
      const std::string pair = {char(first), char(second)};
      const std::string input = pair + ";PD;PA5,5;";
      const MemoryRunOutput run = ConvertInMemory(input);
      EXPECT_INVARIANTS(run, input);
      if (first == ' ' || first == '\r' || first == '\n' || IsPassTwoCommand(pair)) continue;
      ++exact;
      ASSERT_EQ(Visible(run.Console),
                Visible("Pass 1 \r\n"
                        "Drawing Extents   (      5.0,      5.0)  ->  (      5.0,      5.0)\r\n"
                        "Pass 2 Unknown Command " +
                        pair +
                        "\r\n"
                        "\r\nLines       :    1\r\nArcs        :    0\r\nText Strings:    0"));
      ASSERT_EQ(run.Dxf, plain.Dxf) << Visible(input);
    }
  }
  EXPECT_EQ(exact, 65536 - 3 * 256 - 16);
}

// A plot file that draws with every command, and a byte put into it, or in
// place of one of its bytes, at each position in turn.
TEST(HostileBytes, NulAndHighBytesAnywhere) {
  constexpr std::string_view Plot =
      "IN;SP1;PD;PA10,10;PR5,-5,2.5,1;AR0,10,90;AR-3,4,-45;LBLabel\x03"
      "PU;PA20,20;SP2;PD;PR1,1;LBAB\x0Exy\x0F"
      "C\x03SC0,100,0,100;PU;"sv;
  constexpr char Hostile[] = {'\x00', '\x80', '\xFF', '\x1A', '\x03'};
  for (char hostile : Hostile) {
    for (std::size_t at = 0; at <= Plot.size(); ++at) {
      std::string inserted(Plot);
      inserted.insert(at, 1, hostile);
      const MemoryRunOutput withByte = ConvertInMemory(inserted);
      EXPECT_INVARIANTS(withByte, inserted);
      if (at == Plot.size()) continue;
      std::string replaced(Plot);
      replaced[at] = hostile;
      const MemoryRunOutput instead = ConvertInMemory(replaced);
      EXPECT_INVARIANTS(instead, replaced);
    }
  }
}

// The entity records of a run: the DXF lines between the frame and the end.
std::string EntityText(const std::string& dxf) {
  std::size_t at = 0;
  for (int line = 0; line < 200 && at != std::string::npos; ++line) at = dxf.find("\r\n", at) + 2;
  std::size_t end = dxf.size() - DxfEpilogueText.size();
  return at <= end ? dxf.substr(at, end - at) : "(no entities: " + Visible(dxf) + ")";
}

TEST(HostileBytes, NulAndHighBytesKeepTheirMeaning) {
  struct Case {
    std::string_view Plot;
    std::string_view Entities;
    std::string_view PassTwoConsole;  // between "Pass 2 " and the summary
  };
  const Case Cases[] = {
      // A label copies high bytes unchanged; a NUL, which readers take for
      // the end of the file or of the text, becomes a space.
      {"LBa\x00z\xFF\x80\x03"sv,
       "  0\r\nTEXT\r\n  8\r\n0\r\n 10\r\n   0.0000\r\n 20\r\n   0.0000\r\n"
       " 40\r\n6\r\n  1\r\na z\xFF\x80\r\n"sv,
       ""},
      // A NUL ends a parameter like any byte outside the number characters.
      {"PD;PA1\x00"
       "2;"sv,
       "  0\r\nLINE\r\n  8\r\n0\r\n 10\r\n   0.0000\r\n 20\r\n   0.0000\r\n"
       " 11\r\n   1.0000\r\n 21\r\n   2.0000\r\n",
       ""},
      // A high byte ahead of a command is the first byte of a mnemonic in
      // both passes; pass 2 reports it, and its skip eats "D;".
      {"\xFFPD;PA3,4;", "", "Unknown Command \xFFP\r\n"},
      // NUL is passed over ahead of a command only in pass 1.
      {"PD;\x00PA3,4;PA5,6;"sv,
       "  0\r\nLINE\r\n  8\r\n0\r\n 10\r\n   0.0000\r\n 20\r\n   0.0000\r\n"
       " 11\r\n   5.0000\r\n 21\r\n   6.0000\r\n",
       "Unknown Command \x00P\r\n"sv},
  };
  for (const Case& c : Cases) {
    const MemoryRunOutput run = ConvertInMemory(c.Plot);
    EXPECT_INVARIANTS(run, c.Plot);
    EXPECT_EQ(Visible(EntityText(run.Dxf)), Visible(c.Entities)) << Visible(c.Plot);
    std::size_t passTwo = run.Console.find("Pass 2 ") + 7;
    std::size_t summary = run.Console.rfind("\r\nLines");
    EXPECT_EQ(Visible(run.Console.substr(passTwo, summary - passTwo)), Visible(c.PassTwoConsole))
        << Visible(c.Plot);
  }
}

// Random plot files from three alphabets: every byte; the bytes that plot
// commands are made of; and whole pieces of commands.
TEST(HostileBytes, RandomBytes) {
  constexpr std::string_view CommandBytes = "PARUDSLBCINV0123456789+-., ;\r\n\x03\x0E\x0F\x1A"sv;
  constexpr std::string_view Pieces[] = {
      "PA",  "PR",   "PU;",  "PD;",  "SP",   "AR",       "LB",
      "CA;", "SC",   "IN;",  "1",    "-",    ".",        ",",
      ";",   "\r\n", "\x03", "\x0E", "\x0F", "\x1A\x1A", "99999999999999999999",
      "360", " "};
  std::mt19937_64 random(20240611);
  for (int i = 0; i < 3000; ++i) {
    std::size_t length = std::size_t(random() % 3000);
    std::string input;
    switch (i % 3) {
      case 0:
        for (std::size_t k = 0; k < length; ++k) input += char(random());
        break;
      case 1:
        for (std::size_t k = 0; k < length; ++k)
          input += CommandBytes[random() % CommandBytes.size()];
        break;
      default:
        while (input.size() < length) input += Pieces[random() % std::size(Pieces)];
    }
    const MemoryRunOutput run = ConvertInMemory(input);
    EXPECT_INVARIANTS(run, input);
  }
}

}  // namespace
}  // namespace obxtodxf
