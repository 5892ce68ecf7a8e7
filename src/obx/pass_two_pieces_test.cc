// Pass 2 in pieces on several threads gives the bytes of one thread: the
// DXF, the console with its dots and messages, and the status, whatever
// the pieces' size, so wherever their edges fall.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "obx/obx_mode.h"
#include "support/run_fixture.h"

namespace obxtodxf {
namespace {

using namespace std::string_literals;

struct RunOutput {
  int Status = 0;
  std::string Dxf, Console;
};

RunOutput Convert(std::string_view plot, int jobs, std::uint64_t pieceBytes) {
  auto run = MemoryRun("");
  run->Jobs = jobs;
  run->PieceBytes = pieceBytes;
  run->ThreadedFrom = 1;
  RunOutput out;
  out.Status = ConvertBytes(*run, "PLOT", plot);
  out.Dxf = SinkText(run->DxfFile);
  out.Console = SinkText(run->Console);
  return out;
}

// Each plot is converted with pieces of every size from one byte to one
// longer than the plot (a plot smaller than one piece), so that an edge
// falls right before each command and inside each label and number.
struct PieceCase {
  std::string_view Name;
  std::string Plot;
};

std::string Repeated(std::string_view text, int count) {
  std::string all;
  for (int k = 0; k < count; ++k) all += text;
  return all;
}

TEST(PassTwoInPieces, EveryPieceSizeGivesOneThreadsBytes) {
  const PieceCase Cases[] = {
      {"the drawing commands",
       "IN;SP1;PU;PA10,10;PD;PA20,20,30,5.5;PR5,5,-3,2;LB Hello\r\nWorld\x03PA1,2;SP2;PD;"
       "AR5,5,90;PU;LB tail\x03PR1.5,2.25;PD;PA3,3;"},
      {"uncounted coordinates",
       "SP3;PD;PA1.123456,2.0000001;PR0.1,0.2,0.3,0.4;AR3,4,45;PR1,1;PA 1 2,3 4;PA-0,-0.5;"},
      {"labels with shift bytes and NUL",
       "SP1;PA5,5;LB a\x0e"
       "bc\x0f"
       "d\0e\x03PD;PA6,6;"s},
      {"unknown commands and stray bytes",
       "SP2;PD;\tPA1,1;;PA2,2;XY3;PA3.14159,2.5;zz;PR1,1;P A1,1;PA4,4;\r\n PA5,5;"},
      {"two bytes 26 end the pass", "PD;PA1,1;PA2,2;\x1a\x1aPA5,5;PA6,6;"},
      {"one byte 26", "PD;PA1,1;\x1aPA5,5;PA6,6;\x1a"},
      {"a label with no ETX", "SP1;PD;PA1,1;LB never ends PA2,2;PA3,3;"},
      {"SP with more than one parameter", "SP1,2;PD;PA1,1;SP3.6;PA2,2;SP-1;PA3,3;SP;PA4,4;"},
      {"a command with no end", "PD;PA1,1;ZZ1,1PA1,1"},
      {"parameters missing at the end", "PD;PA1,1;PA2"},
      {"enough commands for the dots", Repeated("PA1,1;PD;PA2,3;PU;", 30)},
      {"nothing at all", ""},
  };
  for (const PieceCase& c : Cases) {
    const RunOutput one = Convert(c.Plot, 1, 0);
    for (std::uint64_t size = 1; size <= c.Plot.size() + 1; ++size) {
      for (int jobs : {2, 4}) {
        const RunOutput pieces = Convert(c.Plot, jobs, size);
        ASSERT_EQ(pieces.Status, one.Status) << c.Name << ", pieces of " << size;
        ASSERT_EQ(Visible(pieces.Console), Visible(one.Console))
            << c.Name << ", pieces of " << size << ", " << jobs << " threads";
        ASSERT_TRUE(pieces.Dxf == one.Dxf)
            << c.Name << ", pieces of " << size << ", " << jobs << " threads";
      }
    }
  }
}

// A plot long enough that the pieces' output fills the pool many times
// over, the threads waiting for the writer: still one thread's bytes.
TEST(PassTwoInPieces, OutputMuchLargerThanThePool) {
  std::string plot = "SP1;PD;";
  for (int k = 0; k < 400000; ++k) {
    plot += "PA" + std::to_string(k % 977) + "," + std::to_string(k % 1013) + ".25;";
    if (k % 5000 == 0) plot += "LB label " + std::to_string(k) + "\x03XY;";
  }
  const RunOutput one = Convert(plot, 1, 0);
  for (std::uint64_t size : {4096, 65536, 1 << 20}) {
    const RunOutput pieces = Convert(plot, 4, size);
    EXPECT_EQ(pieces.Status, one.Status);
    EXPECT_TRUE(pieces.Console == one.Console) << "pieces of " << size;
    EXPECT_TRUE(pieces.Dxf == one.Dxf) << "pieces of " << size;
  }
}

}  // namespace
}  // namespace obxtodxf
