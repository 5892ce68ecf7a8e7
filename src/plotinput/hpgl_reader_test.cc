#include "plotinput/hpgl_reader.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io/byte_source.h"

namespace obxtodxf {
namespace {

using namespace std::literals;

constexpr double Limit = 1073741824.0;  // 2^30

std::string Shortest(double value) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

std::string Flagged(char flag, double value) {
  std::string text(1, flag);
  text += Shortest(value);
  return text;
}

// The next command, its parameters read by their kind as the interpreter's
// table gives it for the commands of these tests (WD too, which it does not
// draw but reads as a label).
HpglEvent NextCommand(HpglReader& reader) {
  HpglEvent event = NextHpglCommand(reader);
  if (event != HpglEvent::Command) return event;
  const std::uint16_t m = reader.Mnemonic;
  reader.Parameters =
      m == HpglMnemonic('L', 'B') || m == HpglMnemonic('B', 'L') || m == HpglMnemonic('W', 'D')
          ? HpglParameters::Label
      : m == HpglMnemonic('D', 'T') || m == HpglMnemonic('S', 'M') ? HpglParameters::Character
      : m == HpglMnemonic('P', 'E')                                ? HpglParameters::Encoded
                                                                   : HpglParameters::Numbers;
  return event;
}

// Reads the source as a driver would and writes down what the reader hands
// out: "PA(10,20)" for a command and its numbers, "LB'text'" for a label,
// "DT'#'(0)" for DT's character and mode (which it applies, as the driver
// does), "PE[...]" for PE's items, "<reset>" and "<eject>" for the events,
// and "{n}" for the PCL data bytes passed over. ZZ, QQ and WD are commands
// it does not know: it reads nothing of them. "<stuck>" when the calls
// outnumber the bytes, which a reader that always moves on cannot do.
std::string Trace(ByteSource& source, std::size_t size) {
  auto reader = std::make_unique<HpglReader>();
  StartHpglReader(*reader, source);
  std::string out;
  std::size_t calls = 0;
  auto stuck = [&] { return ++calls > 4 * size + 16; };
  for (HpglEvent event; (event = NextCommand(*reader)) != HpglEvent::End;) {
    if (stuck()) return out + "<stuck>";
    if (event == HpglEvent::Reset) {
      out += "<reset>";
      continue;
    }
    if (event == HpglEvent::PageEject) {
      out += "<eject>";
      continue;
    }
    std::uint16_t m = reader->Mnemonic;
    out += char(m >> 8);
    out += char(m & 0xFF);
    if (m == HpglMnemonic('Z', 'Z') || m == HpglMnemonic('Q', 'Q') || m == HpglMnemonic('W', 'D')) {
      continue;
    }
    if (m == HpglMnemonic('L', 'B')) {
      out += '\'';
      for (int b; (b = NextLabelByte(*reader)) >= 0 && !stuck();) out += char(b);
      out += '\'';
    } else if (m == HpglMnemonic('D', 'T') || m == HpglMnemonic('S', 'M')) {
      int b = NextRawParameterByte(*reader);
      out += '\'';
      if (b >= 0) out += char(b);
      out += '\'';
      if (m == HpglMnemonic('D', 'T')) {
        double mode = 1;
        if (b >= 0 && MoreHpglParameters(*reader)) NextHpglNumber(*reader, mode);
        reader->LabelTerminator = b >= 0 ? static_cast<unsigned char>(b) : 3;
        reader->TerminatorPrinted = mode == 0;
        out += '(';
        out += Shortest(mode);
        out += ')';
      }
    } else if (m == HpglMnemonic('P', 'E')) {
      PeState state;
      std::vector<std::string> items;
      double value = 0;
      for (PeItem item; (item = NextPeItem(*reader, state, value)) != PeItem::End && !stuck();) {
        switch (item) {
          case PeItem::SelectPen:
            items.push_back(Flagged(':', value));
            break;
          case PeItem::PenUp:
            items.push_back("<");
            break;
          case PeItem::FractionBits:
            items.push_back(Flagged('>', value));
            break;
          case PeItem::Absolute:
            items.push_back("=");
            break;
          case PeItem::SevenBit:
            items.push_back("7");
            break;
          default:
            items.push_back(Shortest(value));
        }
      }
      out += '[';
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (i != 0) out += ',';
        out += items[i];
      }
      out += ']';
    } else {
      out += '(';
      bool first = true;
      for (double value; !stuck();) {
        if (NextHpglNumber(*reader, value)) {
          if (std::isnan(value) || std::fabs(value) > Limit) out += "<out of range>";
          if (!first) out += ',';
          out += Shortest(value);
        } else if (SkipQuotedString(*reader)) {
          if (!first) out += ',';
          out += "\"\"";
        } else {
          break;
        }
        first = false;
      }
      out += ')';
    }
  }
  if (reader->SkippedPclBytes != 0) {
    out += '{';
    out += std::to_string(reader->SkippedPclBytes);
    out += '}';
  }
  return out;
}

std::string TraceOf(std::string_view bytes) {
  auto source = std::make_unique<ByteSource>();
  StartMemoryBytes(*source, bytes);
  return Trace(*source, bytes.size());
}

struct TraceCase {
  std::string_view Bytes;
  std::string_view Trace;
};

void ExpectTraces(std::span<const TraceCase> cases) {
  for (const TraceCase& c : cases) {
    EXPECT_EQ(TraceOf(c.Bytes), c.Trace) << '"' << c.Bytes << '"';
  }
}

TEST(HpglReader, CommandsAndNumbers) {
  static constexpr TraceCase Cases[] = {
      {"IN;PA10,20;PD;", "IN()PA(10,20)PD()"},
      {"  in ; pa 10 20 ;\r\npd30,40pu", "IN()PA(10,20)PD(30,40)PU()"},
      {"Pa\t1,\r\n2 ,3", "PA(1,2,3)"},
      {"PA10-20+30", "PA(10,-20,30)"},  // a sign starts the next number
      {"PA+.5,-3.,5.,-.25", "PA(0.5,-3,5,-0.25)"},
      {"PA-,+,.;", "PA(0,0,0)"},  // a sign or point alone is 0
      {"PA1.2.3", "PA(1.2,0.3)"},
      {"PA-0,-0.0", "PA(0,0)"},
      {"PD1e5;PU;", "PD(1)PU()"},  // no exponent: "e5" is garbage
      {"PA1PD2", "PA(1)PD(2)"},    // a letter ends the parameters
      {"PD;;;,,PU", "PD()PU()"},
      {"PA99999999999,-1073741825", "PA(1073741824,-1073741824)"},
      // Garbage between commands, a lone letter among it, and a letter at the end.
      {"x;PA1;\x00\xff#1 2P1PU;q"sv, "PA(1)PU()"},
      {"P", ""},
      {"", ""},
      // Parameters that are not numbers end the reading of numbers.
      {"PA1,:2;PU;", "PA(1)PU()"},
  };
  ExpectTraces(Cases);
}

TEST(HpglReader, UnreadCommandsArePassedOver) {
  static constexpr TraceCase Cases[] = {
      {"ZZ1,2,\"a;PA\"\"x\",3;PA5;", "ZZPA(5)"},  // quoted strings with ';' and letters
      {"ZZ1,2PA5", "ZZPA(5)"},
      {"ZZ1,#%&*!2;PD;", "ZZPD()"},
      {"ZZ\"never closed;PA1;", "ZZ"},
      {"QQ1\x1b%0APA1;", "QQ"},         // an escape ends a command
      {"WDab;PA1,2\x03PU;", "WDPU()"},  // text up to the label terminator
      {"CO\"a\"\"b;PA\";PA1;CO;", "CO(\"\")PA(1)CO()"},
      {"BP1,\"title\",2,1;PU;", "BP(1,\"\",2,1)PU()"},
  };
  ExpectTraces(Cases);
}

TEST(HpglReader, LabelsAndTerminators) {
  static constexpr TraceCase Cases[] = {
      {"LBHello\x03PA1;", "LB'Hello'PA(1)"},
      {"LBa;b\r\nc\bPA\x03;PU;", "LB'a;b\r\nc\bPA'PU()"},  // raw bytes, ';' included
      {"lbx\x03", "LB'x'"},
      {"LBnot ended", "LB'not ended'"},
      {"DT#;LBab#;LBc\x03#PU;", "DT'#'(1)LB'ab'LB'c\x03'PU()"},
      {"DT*,0;LBcd*;PU;LBe*", "DT'*'(0)LB'cd*'PU()LB'e*'"},  // mode 0: handed out once
      {"DT*,0;DT;LBef\x03;", "DT'*'(0)DT''(1)LB'ef'"},
      {"DT\x07LBab\x07PA1;", "DT'\x07'(1)LB'ab'PA(1)"},  // no ';' after the character
      {"DT ;LBa b;", "DT' '(1)LB'a'"},                   // a space is a terminator too
      {"DT", "DT''(1)"},
      {"SM*;PA1;SM;PD2;", "SM'*'PA(1)SM''PD(2)"},
  };
  ExpectTraces(Cases);
}

// What the driver leaves unread of a command is passed over by its kind.
TEST(HpglReader, PartlyReadCommands) {
  struct Case {
    std::string_view Bytes;
    int Taken;  // label bytes, PE items or numbers read
    std::uint16_t Next;
  };
  static constexpr Case Cases[] = {
      {"LBabc;PD\x03PU;", 2, HpglMnemonic('P', 'U')},
      {"PE\xc3PA\xc3;PU;", 1, HpglMnemonic('P', 'U')},
      {"PA1,2,3,4;PD;", 1, HpglMnemonic('P', 'D')},
  };
  for (const Case& c : Cases) {
    auto source = std::make_unique<ByteSource>();
    StartMemoryBytes(*source, c.Bytes);
    HpglReader reader;
    StartHpglReader(reader, *source);
    ASSERT_EQ(NextCommand(reader), HpglEvent::Command);
    PeState state;
    double value;
    for (int i = 0; i < c.Taken; ++i) {
      if (reader.Mnemonic == HpglMnemonic('L', 'B')) {
        EXPECT_GE(NextLabelByte(reader), 0);
      } else if (reader.Mnemonic == HpglMnemonic('P', 'E')) {
        EXPECT_EQ(NextPeItem(reader, state, value), PeItem::Number);
      } else {
        EXPECT_TRUE(NextHpglNumber(reader, value));
      }
    }
    ASSERT_EQ(NextCommand(reader), HpglEvent::Command) << c.Bytes;
    EXPECT_EQ(reader.Mnemonic, c.Next) << c.Bytes;
  }
}

TEST(HpglReader, MoreParametersLooksAhead) {
  auto source = std::make_unique<ByteSource>();
  StartMemoryBytes(*source, "PA 10 , \"x\" ;DT ;DTA");
  HpglReader reader;
  StartHpglReader(reader, *source);
  double value;
  ASSERT_EQ(NextCommand(reader), HpglEvent::Command);
  EXPECT_TRUE(MoreHpglParameters(reader));
  EXPECT_TRUE(NextHpglNumber(reader, value));
  EXPECT_TRUE(MoreHpglParameters(reader));  // the quoted string
  EXPECT_FALSE(NextHpglNumber(reader, value));
  EXPECT_TRUE(SkipQuotedString(reader));
  EXPECT_FALSE(MoreHpglParameters(reader));
  EXPECT_TRUE(reader.ParametersEnded);
  ASSERT_EQ(NextCommand(reader), HpglEvent::Command);
  EXPECT_TRUE(MoreHpglParameters(reader));  // DT's space
  EXPECT_EQ(NextRawParameterByte(reader), ' ');
  EXPECT_FALSE(MoreHpglParameters(reader));
  ASSERT_EQ(NextCommand(reader), HpglEvent::Command);
  EXPECT_TRUE(MoreHpglParameters(reader));  // a letter as DT's character
  EXPECT_EQ(NextRawParameterByte(reader), 'A');
  EXPECT_FALSE(MoreHpglParameters(reader));
  EXPECT_EQ(NextCommand(reader), HpglEvent::End);
}

struct NumberCase {
  std::string Text;
  double Value;
};

// Each text as PA's one parameter, against the double the compiler makes of
// the same decimal (correctly rounded, ties to even).
TEST(HpglReader, NumbersAreCorrectlyRounded) {
  const std::string halfway = "1.00000000000000011102230246251565404236316680908203125";
  const std::vector<NumberCase> cases = {
      {"0.1", 0.1},
      {"0.3", 0.3},  // 3 * 0.1 would give 0.30000000000000004
      {"123.456", 123.456},
      {"-7.0000001", -7.0000001},
      {"1073741823.75", 1073741823.75},
      {"1073741824.5", Limit},
      {"-1e", -1},
      {"123456789.0123456789", 123456789.0123456789},  // 19 digits, not below 2^53
      {"0.12345678901234567890123", 0.12345678901234567890123},
      {"0.000000000000000000000000001", 1e-27},
      {"00000000000000000000000000000042.5", 42.5},
      {"0000000000000000000000000000000000", 0},
      {"-.00000000000000000000000000000000", 0},
      {"1.0000000000000002220446049250313080847263336181640625", 1 + 0x1p-52},
      // Halfway between 1 and the next double: to even, unless a digit
      // beyond the first 800 says it lies above.
      {halfway, 1},
      {halfway + std::string(850, '0'), 1},
      {halfway + std::string(850, '0') + "1", 1 + 0x1p-52},
      {"0." + std::string(100000, '0') + "1", 0},
      {std::string(5000, '9'), Limit},
  };
  for (const NumberCase& c : cases) {
    std::string bytes = "PA" + c.Text + ";";
    auto source = std::make_unique<ByteSource>();
    StartMemoryBytes(*source, bytes);
    HpglReader reader;
    StartHpglReader(reader, *source);
    ASSERT_EQ(NextCommand(reader), HpglEvent::Command);
    double value = -1;
    ASSERT_TRUE(NextHpglNumber(reader, value)) << c.Text.substr(0, 60);
    EXPECT_EQ(value, c.Value) << c.Text.substr(0, 60);
    EXPECT_FALSE(std::signbit(value) && value == 0) << c.Text.substr(0, 60);
    EXPECT_FALSE(NextHpglNumber(reader, value));
    EXPECT_TRUE(reader.ParametersEnded);
  }
}

// The values of the encoded numbers, worked out by hand. A value v is sent
// as 2v (2|v|+1 when negative) in base 64, least significant digit first:
// digits below the last are 63 + d, the last is 191 + d (in 7-bit mode,
// base 32 with 63 + d and 95 + d).
//   10525 -> 21050 = 5*4096 + 8*64 + 58 -> 'y' (121), 'G' (71), 0xC4 (196);
//     with 7 fraction bits (14 -> 0xCD), 10525 / 128 = 82.2265625.
//   -5 -> 11 -> 0xCA; / 128 = -0.0390625.   pen 2 -> 4 -> 0xC3.
//   7-bit: 1000 -> 2000 = 1*1024 + 30*32 + 16 -> 'O' (79), ']' (93), '`' (96);
//     -1000 -> 2001 -> 'P', ']', '`'.  pen 2 -> 4 -> 'c' (99).
//   fraction bits -2 -> 5 -> 0xC4; -1 -> 3 -> 0xC2, times 4 = -4.
//   fraction bits 40 -> 80 = 1*64 + 16 -> 'O', 0xC0: limited to 26.
TEST(HpglReader, PolylineEncoded) {
  static constexpr TraceCase Cases[] = {
      {"PE>\xcdyG\xc4\xca;", "PE[>7,82.2265625,-0.0390625]"},
      {"PE>\xcd y\r\nG\x7f\x90\xc4 \xca;PU;", "PE[>7,82.2265625,-0.0390625]PU()"},
      {"PE:\xc3<=\xbf\xbf\xc4\xc4;", "PE[:2,<,=,0,0,-2,-2]"},
      {"PE\xbc\xbd\xbf\xbf\xba\xc3;", "PE[<,=,0,0,:2]"},  // flags with the eighth bit
      {"PE7O]`P]`:c;", "PE[7,1000,-1000,:2]"},
      {"PE7\xcf\xdd\xe0;", "PE[7,1000]"},  // 7-bit mode drops the eighth bit
      {"PE\xb7O]`;", "PE[7,1000]"},
      {"PE>\xc4\xc2;", "PE[>-2,-4]"},
      {"PE>O\xc0\xc2;", "PE[>26,-1.4901161193847656e-08]"},
      {"PEy:\xc3;", "PE[:2]"},  // a number cut short by a flag is dropped
      {"PE:;PU;", "PE[]PU()"},  // and so is a flag without its value
      {"PEyG;", "PE[]"},
      {"PE0!\xc3;", "PE[2]"},  // bytes of no meaning are passed over
      {"PE~~~~~~~~~~~~~~~~~~~~\xfe;", "PE[-1073741824]"},
      {"PE\xc3\x1b%0APA1;", "PE[2]"},  // an escape ends it
      {"PE;PE", "PE[]PE[]"},
  };
  ExpectTraces(Cases);
  // Data that end inside a number drop it, though the memory behind their
  // end holds the rest of it: nothing past the end is read.
  static constexpr struct {
    std::string_view Bytes;
    std::size_t Length;
    std::string_view Trace;
  } CutShort[] = {
      {"PE\xc3yG\xc4;", 5, "PE[2]"},
      {"PE7cO]`;", 6, "PE[7,2]"},
  };
  for (const auto& c : CutShort) {
    EXPECT_EQ(TraceOf(c.Bytes.substr(0, c.Length)), c.Trace) << c.Bytes;
  }
}

TEST(HpglReader, PclAndPjlWrapping) {
  static const TraceCase Cases[] = {
      {"\x1b%-12345X@PJL JOB\r\n@PJL ENTER LANGUAGE=PCL\r\n\x1b"
       "E\x1b%1BIN;PA1,2;\x1b%0A\x1b"
       "E\x1b%-12345X",
       "<reset><reset>IN()PA(1,2)<reset><reset>"},
      {"@PJL ENTER LANGUAGE = hpgl2\nIN;PD1,1;", "IN()PD(1,1)"},
      {"@PJL JOB\r\n@PJL SET X=1\r\nIN;", "IN()"},
      {"@PJL JOB\r\n\x1b%1BIN;", "IN()"},
      {"\x1b%-12345X@PJL\n\x1b"
       "E\x1b%1BIN;",
       "<reset><reset>IN()"},
      // Raster rows that hold letters and escapes, passed over by their count.
      {"\x1b"
       "E\x1b*r1A\x1b*b8WPA1;\x1b"
       "E%B\x1b*rB\x1b%0BPD2;",
       "<reset>PD(2){8}"},
      {"\x1b*b2m4WPD1;\x1b%1BPU;", "PU(){4}"},  // a field before the data's
      {"\x1b)s6W\x1b%1BPD\x1b(s2w\x1b%1B\x1b%1BPU;", "PU(){8}"},
      {"\x1b&p3XPD;\x1b&n2WPA\x1b%1BPU;", "PU(){5}"},
      {"\x1b*b2VPD\x1b*b1W\x1b\x1b%1BPU;", "PU(){3}"},
      {"\x1b*b999999999999WPD1;\x1b%1BPU;", "{11}"},  // no more than the data hold
      {"\x1b*b-5W\x1b%1BPU;", "PU()"},
      {"\x1b*c3.7Wabc\x1b%1BPU;", "PU(){3}"},  // the whole part counts
      // Page ejects in PCL; a form feed in HP-GL is a separator.
      {"\x1b"
       "E\x1b%1BPA1;\x1b%0A\f\x1b&l0H\x1b&l1H\x1b&l1o0H\x1b%1BPA2;\fPA3;",
       "<reset>PA(1)<eject><eject><eject>PA(2)PA(3)"},
      {"\x1b"
       "EHello PA world\x1b%1BPA1;",
       "<reset>PA(1)"},
      {"\x1b\x39\x1b=\x1b%1BPA1;", "PA(1)"},  // two-character sequences
      {"PA1\x1b\x39PD2;", "PA(1)PD(2)"},
      {"PA1;\x1b"
       "EPA2;",
       "PA(1)<reset>"},
      {"PA1,2\x1b", "PA(1,2)"},
      {"\x1b%-1BPA1;\x1b%1APA2;\x1b%BPA3;", "PA(1)PA(3)"},
      // A plotter's device control, ESC . and its numbers up to ':', in HP-GL.
      {"\x1b.(;\x1b.I81;;17:\x1b.N;19:IN;PA1;\x1b.)", "IN()PA(1)"},
  };
  ExpectTraces(Cases);
}

// Numbers, labels, PE data and escapes read the same when the buffer ends
// anywhere inside them: the data lie in a file behind a neutral start whose
// length puts the 64 KiB boundary at each of their bytes in turn.
TEST(HpglReader, ReadsTheSameAcrossBufferBoundaries) {
  struct Case {
    std::string Start;  // repeated to fill the first buffer
    std::string Data;
  };
  const Case cases[] = {
      {" ",
       "PA1234.5678,-0.00012345678901234567890123,+.5-7;PD12345678901234567890.5;"
       "LBlabel\x03PE>\xcdyG\xc4\xca;PE7O]`P]`:c;ZZ\"a;b\";PU"},
      {"\x1b"
       "E",
       "\x1b*b11WPA\x1b%1B\x1bPDab\x1b%1BPA-12.5,3;\x1b&l0H\x1b%0A\f\x1b%-12345X@PJL A\r\n"
       "@PJL ENTER LANGUAGE=HPGL2\r\nPD1,2;"},
  };
  char name[] = "/tmp/hpgl_reader_testXXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  unlink(name);
  for (const Case& c : cases) {
    for (std::size_t k = 0; k <= c.Data.size(); ++k) {
      std::string bytes = c.Start;
      while (bytes.size() < (1u << 16) - k) bytes += ' ';
      bytes += c.Data;
      ASSERT_EQ(ftruncate(fd, 0), 0);
      ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
      ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
      auto source = std::make_unique<ByteSource>();
      StartFileBytes(*source, fd);
      std::string fromFile = Trace(*source, bytes.size());
      EXPECT_EQ(fromFile, TraceOf(bytes)) << "boundary at byte " << k << " of " << c.Data;
    }
  }
  close(fd);
}

// Any bytes are read to their end: no call holds the reading, and every
// number stays within the plotter's limits.
TEST(HpglReader, AnyBytesAreReadToTheEnd) {
  std::mt19937 random(5150);
  const std::string alphabet = "PAEDLBTU;,.-+0123456789\x1b%&*()bWVX\"\x03\f\r\n @:<>=7~\xc3\xff";
  for (int round = 0; round < 2000; ++round) {
    std::string bytes(random() % 200, '\0');
    for (char& b : bytes) {
      b = random() % 3 ? alphabet[random() % alphabet.size()] : char(random() % 256);
    }
    std::string trace = TraceOf(bytes);
    EXPECT_EQ(trace.find("<stuck>"), std::string::npos) << bytes;
    EXPECT_EQ(trace.find("<out of range>"), std::string::npos) << bytes;
  }
}

}  // namespace
}  // namespace obxtodxf

namespace obxtodxf {
namespace {

// The plain way (a number well inside the buffer) and the general way (the
// same number at the very end of the data, where the plain way declines)
// must give the same value and take the same bytes, for every form a
// coordinate list may hold.
TEST(HpglReaderPlainNumbers, AgreeWithTheGeneralWay) {
  std::mt19937_64 random(20261224);
  auto pick = [&](int n) { return int(random() % unsigned(n)); };
  for (int round = 0; round < 200000; ++round) {
    std::string text;
    if (pick(4) == 0) text += pick(2) ? "," : " ";
    int sign = pick(4);
    if (sign == 1) text += '-';
    if (sign == 2) text += '+';
    for (int k = pick(10); k > 0; --k) text += char('0' + pick(10));
    if (pick(3) == 0) {
      text += '.';
      for (int k = pick(10); k > 0; --k) text += char('0' + pick(10));
    }
    const std::string tail = pick(2) ? "," : ";";
    std::string inside = text + tail + std::string(40, ';');
    std::string atEnd = text;

    ByteSource plainSource;
    StartMemoryBytes(plainSource, inside);
    HpglReader plain;
    StartHpglReader(plain, plainSource);
    ByteSource generalSource;
    StartMemoryBytes(generalSource, atEnd);
    HpglReader general;
    StartHpglReader(general, generalSource);
    // Both readers stand inside a command's parameters.
    plain.ParametersEnded = general.ParametersEnded = false;

    double plainValue = -1, generalValue = -1;
    bool plainRead = NextHpglNumber(plain, plainValue);
    bool generalRead = NextHpglNumber(general, generalValue);
    ASSERT_EQ(plainRead, generalRead) << "'" << text << "'";
    if (!plainRead) continue;
    ASSERT_EQ(std::signbit(plainValue), std::signbit(generalValue)) << "'" << text << "'";
    ASSERT_EQ(plainValue, generalValue) << "'" << text << "'";
    ASSERT_EQ(std::size_t(plainSource.Next - reinterpret_cast<const unsigned char*>(inside.data())),
              std::size_t(generalSource.Next - reinterpret_cast<const unsigned char*>(atEnd.data())))
        << "'" << text << "'";
  }
}

// A coordinate list as drivers and hand-made files write it, read pair by
// pair (the plain way with the read position in hand, falling back to the
// general way), gives the numbers and the end the general way gives read one
// by one: the values with their signs, where the list stops, and whether
// the parameters ended.
TEST(HpglReaderPlainNumbers, PairsAgreeWithTheGeneralWay) {
  std::mt19937_64 random(20270101);
  auto pick = [&](int n) { return int(random() % unsigned(n)); };
  constexpr std::string_view Separators[] = {",", ",", ",", " ", ", ", "\r\n", ""};
  constexpr std::string_view Ends[] = {";", "PU", "pd", "\x1b%0A", "", "\"x\"", ";;"};
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (int k = pick(12); k >= 0; --k) {
      if (!text.empty()) {
        std::string_view separator = Separators[pick(std::size(Separators))];
        text += separator;
      }
      const int sign = pick(6);
      if (sign == 1) text += '-';
      if (sign == 2) text += '+';
      for (int d = 1 + pick(pick(4) == 0 ? 12 : 5); d > 0; --d) text += char('0' + pick(10));
      if (pick(5) == 0) {
        text += '.';
        for (int d = pick(9); d > 0; --d) text += char('0' + pick(10));
      }
    }
    text += Ends[pick(std::size(Ends))];
    text += std::string(pick(2) ? 40 : 0, ';');

    ByteSource pairSource, oneSource;
    StartMemoryBytes(pairSource, text);
    StartMemoryBytes(oneSource, text);
    HpglReader pairs, one;
    StartHpglReader(pairs, pairSource);
    StartHpglReader(one, oneSource);
    pairs.ParametersEnded = one.ParametersEnded = false;
    std::vector<double> byPairs, byOne;
    double x, y;
    while (NextHpglPair(pairs, x, y)) {
      byPairs.push_back(x);
      byPairs.push_back(y);
    }
    while (true) {
      double first, second;
      if (!NextHpglNumberInGeneral(one, first) || !NextHpglNumberInGeneral(one, second)) break;
      byOne.push_back(first);
      byOne.push_back(second);
    }
    ASSERT_EQ(byPairs.size(), byOne.size()) << "'" << text << "'";
    for (std::size_t k = 0; k < byOne.size(); ++k) {
      ASSERT_EQ(byPairs[k], byOne[k]) << "'" << text << "' number " << k;
      ASSERT_EQ(std::signbit(byPairs[k]), std::signbit(byOne[k])) << "'" << text << "'";
    }
    EXPECT_EQ(pairSource.Next - oneSource.Next, 0) << "'" << text << "'";
    EXPECT_EQ(pairs.ParametersEnded, one.ParametersEnded) << "'" << text << "'";
  }
}

}  // namespace
}  // namespace obxtodxf
