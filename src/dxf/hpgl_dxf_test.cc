#include "dxf/hpgl_dxf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/number_format.h"
#include "support/run_fixture.h"

namespace obxtodxf {
namespace {

// The lines, each ended by CR LF.
std::string Joined(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) text.append(line).append("\r\n");
  return text;
}

// What `write` puts in a sink in memory.
template <typename Writer>
std::string Written(Writer write) {
  auto out = std::make_unique<TextSink>();
  write(*out);
  return SinkText(*out);
}

TEST(HpglPrologue, TablesForTwoLayersAndOneLineType) {
  const PenLayer layers[] = {{1, 7}, {12, 1}};
  const LineTypeEntry types[] = {{"HPGL_LT2", "Dashes and a dot", {5, -2.5, 0, -2.5}}};
  DrawingHead head;
  head.DrawingExtents = {0, 0, 1016, 508.5};
  head.Limits = {-10.25, -5, 1026.125, 513};
  head.Layers = layers;
  head.LineTypes = types;
  const std::string expected =
      Joined({"  0", "SECTION",    "  2", "HEADER",     "  9", "$ACADVER",
              "  1", "AC1009",     "  9", "$DWGCODEPAGE", "  3", "ANSI_1252",
              "  9", "$EXTMAX",    " 10", "1016.0000",
              " 20", " 508.5000", "  9", "$EXTMIN",    " 10", "   0.0000",
              " 20", "   0.0000",   "  9", "$LIMMAX",    " 10", "1026.1250",
              " 20", " 513.0000", "  9", "$LIMMIN",    " 10", " -10.2500",
              " 20", "  -5.0000",  "  0", "ENDSEC",     "  0", "SECTION",
              "  2", "TABLES",     "  0", "TABLE",      "  2", "LTYPE",
              " 70", "2",          "  0", "LTYPE",      "  2", "CONTINUOUS",
              " 70", "0",          "  3", "Solid line", " 72", "65",
              " 73", "0",          " 40", "0.0",        "  0", "LTYPE",
              "  2", "HPGL_LT2",   " 70", "0",          "  3", "Dashes and a dot",
              " 72", "65",         " 73", "4",          " 40", "  10.0000",
              " 49", "   5.0000",   " 49", "  -2.5000",  " 49", "   0.0000",
              " 49", "  -2.5000",  "  0", "ENDTAB",     "  0", "TABLE",
              "  2", "LAYER",      " 70", "2",          "  0", "LAYER",
              "  2", "PEN1",       " 70", "0",          " 62", "7",
              "  6", "CONTINUOUS", "  0", "LAYER",      "  2", "PEN12",
              " 70", "0",          " 62", "1",          "  6", "CONTINUOUS",
              "  0", "ENDTAB",     "  0", "TABLE",      "  2", "STYLE",
              " 70", "1",          "  0", "STYLE",      "  2", "STANDARD",
              " 70", "0",          " 40", "0.0",        " 41", "1.0",
              " 50", "0.0",        " 71", "0",          " 42", "0.2",
              "  3", "TXT",        "  0", "ENDTAB",     "  0", "TABLE",
              "  2", "VIEW",       " 70", "0",          "  0", "ENDTAB",
              "  0", "ENDSEC",     "  0", "SECTION",    "  2", "BLOCKS",
              "  0", "ENDSEC",     "  0", "SECTION",    "  2", "ENTITIES"});
  std::string text = Written([&](TextSink& out) { WriteHpglPrologue(out, head); });
  EXPECT_EQ(text, expected) << Visible(text);
}

// A drawing with nothing drawn still has CONTINUOUS, and an empty LAYER table.
TEST(HpglPrologue, NoLayersAndNoLineTypes) {
  std::vector<std::string> lines =
      DxfLines(Written([](TextSink& out) { WriteHpglPrologue(out, DrawingHead{}); }));
  const std::vector<std::string> tables(lines.begin() + 42, lines.begin() + 70);
  const std::vector<std::string> expected = {
      "  0", "TABLE",  "  2", "LTYPE",      " 70", "1",     "  0", "LTYPE", "  2", "CONTINUOUS",
      " 70", "0",      "  3", "Solid line", " 72", "65",    " 73", "0",     " 40", "0.0",
      "  0", "ENDTAB", "  0", "TABLE",      "  2", "LAYER", " 70", "0"};
  EXPECT_EQ(tables, expected);
  EXPECT_EQ(lines[70], "  0");
  EXPECT_EQ(lines[71], "ENDTAB");
  EXPECT_EQ(lines.back(), "ENTITIES");
}

TEST(HpglEpilogue, EndsTheSectionAndTheFile) {
  EXPECT_EQ(Written([](TextSink& out) { WriteHpglEpilogue(out); }),
            Joined({"  0", "ENDSEC", "  0", "EOF"}));
}

struct RecordCase {
  std::string_view Name;
  void (*Write)(TextSink& out);
  std::string Expected;
};

const EntityStyle Plain{3, "", -1};
const EntityStyle Dashed{3, "HPGL_LT1", -1};
const EntityStyle WideDashed{2, "HPGL_LT4", 0.35};
const EntityStyle ZeroWidth{1, "", 0};

TEST(HpglEntities, EachRecord) {
  const RecordCase cases[] = {
      {"an open polyline, solid and without width",
       [](TextSink& out) { BeginPolyline(out, Plain, false); },
       Joined(
           {"  0", "POLYLINE", "  8", "PEN3", " 66", "1", " 10", "0.0", " 20", "0.0", " 70", "0"})},
      {"a closed polyline", [](TextSink& out) { BeginPolyline(out, Plain, true); },
       Joined(
           {"  0", "POLYLINE", "  8", "PEN3", " 66", "1", " 10", "0.0", " 20", "0.0", " 70", "1"})},
      {"a dashed polyline runs its pattern on",
       [](TextSink& out) { BeginPolyline(out, Dashed, false); },
       Joined({"  0", "POLYLINE", "  8", "PEN3", "  6", "HPGL_LT1", " 66", "1", " 10", "0.0", " 20",
               "0.0", " 70", "128"})},
      {"a closed, dashed polyline with a width",
       [](TextSink& out) { BeginPolyline(out, WideDashed, true); },
       Joined({"  0", "POLYLINE", "  8", "PEN2", "  6", "HPGL_LT4", " 66", "1", " 10", "0.0", " 20",
               "0.0", " 70", "129", " 40", "   0.3500", " 41", "   0.3500"})},
      {"a width of 0 is written", [](TextSink& out) { BeginPolyline(out, ZeroWidth, false); },
       Joined({"  0", "POLYLINE", "  8", "PEN1", " 66", "1", " 10", "0.0", " 20", "0.0", " 70", "0",
               " 40", "   0.0000", " 41", "   0.0000"})},
      {"a vertex of a straight segment",
       [](TextSink& out) {
         PutVertex(out, Dashed, {12.5, -0.0000004}, 0);
       },
       Joined({"  0", "VERTEX", "  8", "PEN3", " 10", "  12.5000", " 20", "  -0.0000"})},
      {"a vertex of an arc, clockwise",
       [](TextSink& out) {
         PutVertex(out, Plain, {-1016, 7.0000006}, -0.41421356);
       },
       Joined({"  0", "VERTEX", "  8", "PEN3", " 10", "-1016.0000", " 20", "   7.0000", " 42",
               "  -0.4142"})},
      {"the end of a polyline", [](TextSink& out) { EndPolyline(out, WideDashed); },
       Joined({"  0", "SEQEND", "  8", "PEN2"})},
      {"a solid arc",
       [](TextSink& out) {
         PutArc(out, Plain, {10, 20}, 2.5, 90, 359.9999996);
       },
       Joined({"  0", "ARC", "  8", "PEN3", " 10", "  10.0000", " 20", "  20.0000", " 40",
               "   2.5000", " 50", "  90.0000", " 51", " 360.0000"})},
      {"a dashed arc",
       [](TextSink& out) {
         PutArc(out, Dashed, {-1, -2}, 0.125, 270, 45);
       },
       Joined({"  0", "ARC", "  8", "PEN3", "  6", "HPGL_LT1", " 10", "  -1.0000", " 20",
               "  -2.0000", " 40", "   0.1250", " 50", " 270.0000", " 51", "  45.0000"})},
      {"a solid circle",
       [](TextSink& out) {
         PutCircle(out, Plain, {0, 0}, 1e6);
       },
       Joined({"  0", "CIRCLE", "  8", "PEN3", " 10", "   0.0000", " 20", "   0.0000", " 40",
               "1000000.0000"})},
      {"a dashed circle",
       [](TextSink& out) {
         PutCircle(out, WideDashed, {3, 4}, 5);
       },
       Joined({"  0", "CIRCLE", "  8", "PEN2", "  6", "HPGL_LT4", " 10", "   3.0000", " 20",
               "   4.0000", " 40", "   5.0000"})},
  };
  for (const RecordCase& c : cases) {
    std::string text = Written(c.Write);
    EXPECT_EQ(text, c.Expected) << c.Name << ": " << Visible(text);
  }
}

struct AlignmentCase {
  int Horizontal;
  int Vertical;
  std::vector<std::string_view> Tail;  // after the width factor
};

// A text's line type is never written: its strokes are solid.
TEST(TextEntity, EachAlignment) {
  const AlignmentCase cases[] = {
      {0, 0, {}},
      {1, 0, {" 72", "1", " 11", "   5.0000", " 21", "  -2.2500", " 73", "0"}},
      {2, 0, {" 72", "2", " 11", "   5.0000", " 21", "  -2.2500", " 73", "0"}},
      {0, 1, {" 72", "0", " 11", "   5.0000", " 21", "  -2.2500", " 73", "1"}},
      {0, 2, {" 72", "0", " 11", "   5.0000", " 21", "  -2.2500", " 73", "2"}},
      {1, 2, {" 72", "1", " 11", "   5.0000", " 21", "  -2.2500", " 73", "2"}},
      {2, 3, {" 72", "2", " 11", "   5.0000", " 21", "  -2.2500", " 73", "3"}},
  };
  for (const AlignmentCase& c : cases) {
    TextEntity label;
    label.Bytes = "Ab 1";
    label.At = {1.5, -3};
    label.AlignAt = {5, -2.25};
    label.Height = 0.375;
    label.WidthFactor = 0.8;
    label.RotationDegrees = 30;
    label.Horizontal = c.Horizontal;
    label.Vertical = c.Vertical;
    std::string expected =
        Joined({"  0", "TEXT", "  8", "PEN3", " 10", "   1.5000", " 20", "  -3.0000", " 40",
                "   0.3750", "  1", "Ab 1", " 50", "  30.0000", " 41", "   0.8000"});
    for (std::string_view line : c.Tail) expected.append(line).append("\r\n");
    std::string text = Written([&](TextSink& out) { PutText(out, Dashed, label); });
    EXPECT_EQ(text, expected) << c.Horizontal << "," << c.Vertical << ": " << Visible(text);
  }
}

// The value line of the text of a label made of `bytes`.
std::string LabelLine(std::string_view bytes) {
  TextEntity label;
  label.Bytes = bytes;
  std::vector<std::string> lines =
      DxfLines(Written([&](TextSink& out) { PutText(out, Plain, label); }));
  return lines.size() > 11 ? lines[11] : "";
}

TEST(TextEntity, ControlBytesBecomeSpaces) {
  using namespace std::string_view_literals;
  EXPECT_EQ(LabelLine("a\0b\tc\037d\177e"sv), "a b c d e");
  EXPECT_EQ(LabelLine("\r\nline\r\n"), "  line  ");
  EXPECT_EQ(LabelLine(" ~\x80\xE9\xFF"), " ~\x80\xE9\xFF");  // bytes past ASCII as they are
  EXPECT_EQ(LabelLine(""), "");
}

// A label longer than the sink's buffer goes through it in parts.
TEST(TextEntity, LongLabelWhole) {
  std::string bytes;
  for (std::size_t i = 0; i < TextSink::Capacity + 5000; ++i)
    bytes += char(i % 96 + (i % 7 == 0 ? 0 : 32));
  std::string expected = bytes;
  for (char& c : expected) c = static_cast<unsigned char>(c) < 32 || c == 127 ? ' ' : c;
  EXPECT_EQ(LabelLine(bytes), expected);
}

TEST(HpglLayers, NameOfAnyPen) {
  struct PenCase {
    int Pen;
    std::string_view Layer;
  };
  constexpr PenCase cases[] = {
      {0, "PEN0"},
      {9, "PEN9"},
      {10, "PEN10"},
      {1 << 30, "PEN1073741824"},
      {INT_MAX, "PEN2147483647"},
  };
  for (const PenCase& c : cases) {
    EntityStyle style{c.Pen, "", -1};
    const PenLayer layers[] = {{c.Pen, 5}};
    DrawingHead head;
    head.Layers = layers;
    std::vector<std::string> table =
        DxfLines(Written([&](TextSink& out) { WriteHpglPrologue(out, head); }));
    EXPECT_EQ(table[73], c.Layer) << c.Pen;
    std::vector<std::string> records = DxfLines(Written([&](TextSink& out) {
      BeginPolyline(out, style, false);
      PutVertex(out, style, {1, 2}, 0);
      EndPolyline(out, style);
      PutArc(out, style, {0, 0}, 1, 0, 90);
      PutCircle(out, style, {0, 0}, 1);
      PutText(out, style, TextEntity{});
    }));
    for (std::size_t at : {3u, 15u, 23u, 27u, 41u, 51u})
      EXPECT_EQ(records[at], c.Layer) << c.Pen << " line " << at;
  }
}

// Records built in the buffer stay whole where the buffer fills and is
// emptied between them.
TEST(HpglEntities, VerticesAcrossFlushes) {
  auto out = std::make_unique<TextSink>();
  std::string expected;
  const EntityStyle style{4, "HPGL_LT3", -1};
  for (int i = 0; i < 40000; ++i) {
    double x = i * 0.3 - 5000.1234565, y = 1e6 / (i + 1), bulge = i % 3 == 0 ? 0 : 1.0 / i;
    PutVertex(*out, style, {x, y}, bulge);
    expected += "  0\r\nVERTEX\r\n  8\r\nPEN4\r\n 10\r\n" + RealText(x, HpglRealWidth, HpglDecimals) + "\r\n 20\r\n" +
                RealText(y, HpglRealWidth, HpglDecimals) + "\r\n";
    if (bulge != 0) expected += " 42\r\n" + RealText(bulge, HpglRealWidth, HpglDecimals) + "\r\n";
  }
  ASSERT_GT(expected.size(), 4 * TextSink::Capacity);
  EXPECT_EQ(SinkText(*out), expected);
}

// The drawing's output writes a polyline by the records it made for the
// style of the one before, made again whenever the style changes in any
// part: its bytes are those of the plain writers, in any order of styles.
TEST(DxfDrawingOutput, PolylinesAsThePlainWritersWriteThem) {
  const std::string longName(MostQuickLineType + 1, 'L');
  const std::string longestQuick(MostQuickLineType, 'Q');
  const EntityStyle styles[] = {{1, "", -1},
                                {1, "", 0},
                                {1, "", -0.0},
                                {1, "", 0.35},
                                {10, "", 0.35},
                                {1024, "LT2_100", -1},
                                {1024, "LT3_100", -1},
                                {1024, "LT3_1000", -1},
                                {-7, "LT3_100", 1e9},
                                {2, longName, 0.25},
                                {2, longestQuick, 0.25}};
  std::mt19937 random(1247);
  auto written = std::make_unique<TextSink>();
  auto expected = std::make_unique<TextSink>();
  DxfDrawingOutput output(*written);
  for (int polyline = 0; polyline < 30000; ++polyline) {
    const EntityStyle& style = styles[random() % std::size(styles)];
    const bool closed = random() % 4 == 0;
    output.BeginPolyline(style, closed);
    BeginPolyline(*expected, style, closed);
    for (int k = int(random() % 4); k >= 0; --k) {
      const Point at{double(random() % 200000) / 8 - 10000, double(random() % 1000) * 0.025};
      const double bulge = random() % 3 == 0 ? 0.5 : 0;
      output.PutVertex(at, bulge);
      PutVertex(*expected, style, at, bulge);
    }
    output.EndPolyline();
    EndPolyline(*expected, style);
  }
  const std::string text = SinkText(*written), wanted = SinkText(*expected);
  ASSERT_GT(wanted.size(), 4 * TextSink::Capacity);
  const std::size_t differs = std::size_t(
      std::mismatch(text.begin(), text.end(), wanted.begin(), wanted.end()).first - text.begin());
  EXPECT_EQ(differs, text.size()) << Visible(text.substr(differs, 80)) << " in place of "
                                  << Visible(wanted.substr(differs, 80));
  EXPECT_EQ(text.size(), wanted.size());
}

}  // namespace
}  // namespace obxtodxf
