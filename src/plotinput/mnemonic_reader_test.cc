#include "plotinput/mnemonic_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/run_fixture.h"

namespace obxtodxf {
namespace {

std::string MnemonicText(std::uint16_t mnemonic) {
  return {FirstByteOf(mnemonic), SecondByteOf(mnemonic)};
}

std::string_view Rest(const RunState& run) {
  return {reinterpret_cast<const char*>(run.PlotFile.Next),
          std::size_t(run.PlotFile.End - run.PlotFile.Next)};
}

struct MnemonicCase {
  std::string_view Bytes;
  std::string_view PassOne;  // the mnemonic each variant reads
  std::string_view PassTwo;
};

TEST(ReadMnemonic, WhatEachPassPassesOver) {
  using namespace std::string_view_literals;
  const MnemonicCase Cases[] = {
      {"PA1;", "PA", "PA"},
      {"  \rPD;", "PD", "PD"},
      {"\r\nPD;", "PD", "PD"},  // line breaks between commands
      {"\tPD;", "PD", "\tP"},   // a tab only in pass 1
      {";PD;", "PD", ";P"},     // so is ";"
      {"\x01PD"sv, "PD", "\x01P"sv},
      {"P A1,1;", "P ", "P "},  // nothing is passed over inside a pair
      {"pa", "pa", "pa"},
      {"\xC8\xC9", "\xC8\xC9", "\xC8\xC9"},  // bytes above 127 are commands
      {"\x1A\x1APA", "PA", "\x1A\x1A"},      // pass 1 passes over the end mark
      {"\x1A\x1A", "\x1A\x1A", "\x1A\x1A"},  // ... and meets it only at the end
      {"   ", " \x1A", " ?"},                // all passed over: the last byte read
      {"\r\n", "\n\x1A", "\n?"},
      {"\n", "\n\x1A", "\n?"},
      {"X", "X\x1A", "X?"},  // the data end after the first byte
      {"\x1A", "\x1A\x1A", "\x1A?"},
  };
  for (const MnemonicCase& c : Cases) {
    auto one = MemoryRun(c.Bytes);
    ReadMnemonic(*one, PassOneMnemonic);
    EXPECT_EQ(Visible(MnemonicText(one->Mnemonic)), Visible(c.PassOne)) << Visible(c.Bytes);
    auto two = MemoryRun(c.Bytes);
    ReadMnemonic(*two, PassTwoMnemonic);
    EXPECT_EQ(Visible(MnemonicText(two->Mnemonic)), Visible(c.PassTwo)) << Visible(c.Bytes);
  }
}

TEST(ReadMnemonic, DotAfterEveryTenthCall) {
  const std::string bytes(25 * 2, 'X');  // the run reads them where they stand
  auto run = MemoryRun(bytes);
  std::string dots;
  for (int i = 1; i <= 25; ++i) {
    ReadMnemonic(*run, PassTwoMnemonic);
    dots = SinkText(run->Console);
    EXPECT_EQ(dots, std::string(std::size_t(i / 10), '.')) << "after call " << i;
  }
  EXPECT_EQ(run->CommandCount, 25);
}

TEST(SkipCommand, ConsumesThroughTheFirstEnd) {
  struct SkipCase {
    std::string_view Bytes;
    std::string_view Rest;
  };
  constexpr SkipCase Cases[] = {
      {"1,2;PD;", "PD;"}, {"1,2\r\nPD;", "\nPD;"},  // the line feed is left for the next mnemonic
      {";PD;", "PD;"},    {"no end at all", ""},
      {"", ""},           {"\x1A\x1A;X", "X"},  // bytes 26 inside a command are ordinary
  };
  for (const SkipCase& c : Cases) {
    auto run = MemoryRun(c.Bytes);
    SkipCommand(*run);
    EXPECT_EQ(Visible(Rest(*run)), Visible(c.Rest)) << Visible(c.Bytes);
  }
}

}  // namespace
}  // namespace obxtodxf
