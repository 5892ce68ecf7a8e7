// Whole-file cases of the HP-GL mode: tests/golden_hpgl/NAME.plt (or .hpgl,
// .prn) converts with --hpgl and the arguments in NAME.args, if any, to
// exactly NAME.dxf, with exactly NAME.console on the console and the status
// in NAME.exit (0 when there is none), both through the program on files and
// in memory. Each plot file's comment says what it shows and why its result
// is right. Then what only a run on files shows: the DXF's name, the
// messages of a run that cannot start, and the earlier DXF a failed run keeps.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "hpgl/drawing.h"
#include "hpgl/mode.h"
#include "obx/obx_mode.h"
#include "support/child_run.h"
#include "support/run_fixture.h"

namespace obxtodxf {
namespace {

namespace fs = std::filesystem;

struct Golden {
  std::string File;                    // the plot file's name: NAME and its ending
  std::string Plot, Dxf, Console;
  std::vector<std::string> Arguments;  // between --hpgl and the plot file
  int Exit = 0;
};

bool IsPlotFile(const fs::path& path) {
  std::string ending = path.extension().string();
  return ending == ".plt" || ending == ".hpgl" || ending == ".prn";
}

std::vector<std::string> GoldenFiles() {
  std::vector<std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(GOLDEN_HPGL_DIR)) {
    if (IsPlotFile(entry.path())) files.push_back(entry.path().filename().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

Golden LoadGolden(const std::string& file) {
  fs::path plot = fs::path(GOLDEN_HPGL_DIR) / file;
  std::string base = (plot.parent_path() / plot.stem()).string();
  Golden g{file, ReadBytes(plot.string()), ReadBytes(base + ".dxf"), ReadBytes(base + ".console"),
           {}, 0};
  if (fs::exists(base + ".args")) {
    std::istringstream words(ReadBytes(base + ".args"));
    for (std::string word; words >> word;) g.Arguments.push_back(word);
  }
  if (fs::exists(base + ".exit")) g.Exit = std::stoi(ReadBytes(base + ".exit"));
  return g;
}

// The options the arguments of NAME.args give, for the run in memory.
HpglOptions OptionsOf(const std::vector<std::string>& arguments) {
  HpglOptions options;
  for (std::size_t k = 0; k < arguments.size(); ++k) {
    bool units = arguments[k] == "--units" && k + 1 < arguments.size();
    std::string unit = units ? arguments[k + 1] : "";
    if (arguments[k].starts_with("--units=")) unit = arguments[k].substr(8);
    if (!unit.empty()) options.PlotterUnits = unit == "plu";
  }
  return options;
}

std::string FirstDifference(const std::string& got, const std::string& expected) {
  auto at = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end()).first;
  return "the DXF differs; first difference at byte " + std::to_string(at - got.begin());
}

class HpglGoldenTest : public testing::TestWithParam<std::string> {};

TEST_P(HpglGoldenTest, ProgramOnFiles) {
  Golden expected = LoadGolden(GetParam());
  TempFolder folder;
  WriteBytes(folder / expected.File, expected.Plot);
  ChildOptions options = OptionsFor(folder, "--hpgl");
  options.Arguments.insert(options.Arguments.end(), expected.Arguments.begin(),
                           expected.Arguments.end());
  options.Arguments.push_back(expected.File);
  ChildResult result = RunChild(options);
  ASSERT_EQ(result.Failure, "");
  EXPECT_EQ(result.Status, expected.Exit);
  EXPECT_EQ(Visible(result.Console), Visible(expected.Console));
  std::string dxf = ReadBytes(folder / (fs::path(expected.File).stem().string() + ".dxf"));
  EXPECT_TRUE(dxf == expected.Dxf) << FirstDifference(dxf, expected.Dxf);
}

TEST_P(HpglGoldenTest, InMemory) {
  Golden expected = LoadGolden(GetParam());
  auto run = MemoryRun("");
  EXPECT_EQ(ConvertHpglBytes(*run, expected.File, expected.Plot, OptionsOf(expected.Arguments)),
            expected.Exit);
  EXPECT_EQ(Visible(SinkText(run->Console)), Visible(expected.Console));
  std::string dxf = SinkText(run->DxfFile);
  EXPECT_TRUE(dxf == expected.Dxf) << FirstDifference(dxf, expected.Dxf);
}

// The records of a DXF that the limit on a drawing's size counts: VERTEX,
// ARC, CIRCLE, TEXT, POINT, SOLID and LINE.
std::int64_t RecordsCounted(const std::string& dxf) {
  std::int64_t count = 0;
  for (const char* entity : {"VERTEX", "ARC", "CIRCLE", "TEXT", "POINT", "SOLID", "LINE"}) {
    const std::string record = std::string("\r\n  0\r\n") + entity + "\r\n";
    for (std::size_t at = dxf.find(record); at != std::string::npos; at = dxf.find(record, at + 1)) {
      ++count;
    }
  }
  return count;
}

std::string TooLarge(const std::string& plot, std::int64_t limit) {
  return "Too large a drawing: " + plot + " would write more than " + std::to_string(limit) +
         " vertices (--max-vertices N raises it)\r\n";
}

// Pass 1 counts exactly what pass 2 writes: with the limit at the DXF's own
// count of records the file converts to the same bytes, with one less it
// stops after pass 1 naming that count.
TEST_P(HpglGoldenTest, PassOneCountsWhatPassTwoWrites) {
  Golden expected = LoadGolden(GetParam());
  const std::int64_t records = RecordsCounted(expected.Dxf);
  HpglOptions options = OptionsOf(expected.Arguments);
  options.MostVertices = records;
  auto run = MemoryRun("");
  EXPECT_EQ(ConvertHpglBytes(*run, expected.File, expected.Plot, options), expected.Exit);
  EXPECT_TRUE(SinkText(run->DxfFile) == expected.Dxf);
  if (records == 0) return;
  options.MostVertices = records - 1;
  run = MemoryRun("");
  EXPECT_EQ(ConvertHpglBytes(*run, expected.File, expected.Plot, options), ExitFileFailure);
  EXPECT_EQ(Visible(SinkText(run->Console)),
            Visible("Pass 1\r\n" + TooLarge(expected.File, records - 1)));
  EXPECT_EQ(SinkText(run->DxfFile), "") << "nothing written";
}

// An output that records what pass 2 hands it and notes every call that
// breaks the seam's order: Begin first and once, End last, a polyline's
// vertices alone between its begin and its end (at least two of them), each
// page announced in turn before its first entity, no page left empty, every
// style of a layer and a line type the head lists, and every point inside
// the head's extents and its page's box at its step.
class RecordingOutput final : public DrawingOutput {
 public:
  std::vector<std::string> Faults;
  DrawingHead Head;
  std::vector<PenLayer> Layers;
  std::int64_t Entities = 0;

  void Begin(const DrawingHead& head) override {
    Check(Calls++ == 0, "Begin is not the first call");
    Head = head;
    Layers.assign(head.Layers.begin(), head.Layers.end());
    for (const LineTypeEntry& type : head.LineTypes) LineTypes.push_back(type.Name);
  }
  void End() override {
    Call("End");
    Check(!Ended, "End twice");
    Ended = true;
    Check(Page + 1 == Head.PageCount, "pages announced: " + std::to_string(Page + 1) +
                                          ", the head says " + std::to_string(Head.PageCount));
  }
  void StartPage(std::int64_t page) override {
    Call("StartPage");
    Check(page == Page + 1,
          "StartPage(" + std::to_string(page) + ") after page " + std::to_string(Page));
    Check(Page < 0 || PageEntities > 0, "page " + std::to_string(Page) + " left empty");
    Page = page;
    PageEntities = 0;
  }
  void BeginPolyline(const EntityStyle& style, bool) override {
    Entity("BeginPolyline", style);
    InPolyline = true;
    Vertices = 0;
  }
  void PutVertex(Point at, double) override {
    ++Calls;
    Check(InPolyline, "PutVertex outside a polyline");
    Inside(at);
    ++Vertices;
  }
  void EndPolyline() override {
    ++Calls;
    Check(InPolyline, "EndPolyline with none begun");
    Check(Vertices >= 2, "a polyline of " + std::to_string(Vertices) + " vertices");
    InPolyline = false;
  }
  void PutArc(const EntityStyle& style, Point, double radius, double, double) override {
    Entity("PutArc", style);
    Check(radius > 0, "an arc of no radius");
  }
  void PutCircle(const EntityStyle& style, Point centre, double radius) override {
    Entity("PutCircle", style);
    Inside({centre.X - radius, centre.Y - radius});
    Inside({centre.X + radius, centre.Y + radius});
  }
  void PutSolid(const EntityStyle& style, const Point (&corners)[4], int) override {
    Entity("PutSolid", style);
    for (const Point& p : corners) Inside(p);
  }
  void PutLine(const EntityStyle& style, Point from, Point to) override {
    Entity("PutLine", style);
    Inside(from);
    Inside(to);
  }
  void PutPoint(const EntityStyle& style, Point at) override {
    Entity("PutPoint", style);
    Inside(at);
  }
  void PutText(const EntityStyle& style, const TextEntity& text) override {
    Entity("PutText", style);
    Check(!text.Bytes.empty(), "an empty text");
  }

 private:
  void Check(bool holds, const std::string& fault) {
    if (!holds && Faults.size() < 10) Faults.push_back(fault);
  }
  void Call(const char* name) {
    Check(Calls++ > 0, std::string(name) + " before Begin");
    Check(!Ended, std::string(name) + " after End");
    Check(!InPolyline, std::string(name) + " inside a polyline");
  }
  void Entity(const char* name, const EntityStyle& style) {
    Call(name);
    Check(Page >= 0, std::string(name) + " before the first StartPage");
    ++PageEntities;
    ++Entities;
    bool layer = std::any_of(Layers.begin(), Layers.end(),
                             [&](const PenLayer& l) { return l.Pen == style.Pen; });
    Check(layer, std::string(name) + " on pen " + std::to_string(style.Pen) + ", not a layer");
    bool type = style.LineType.empty() ||
                std::find(LineTypes.begin(), LineTypes.end(), style.LineType) != LineTypes.end();
    Check(type, std::string(name) + " of line type " + std::string(style.LineType) +
                    ", not in the table");
  }
  // A point in the sheet's extents, and in its page's box moved by its step
  // (within a rounding of the move).
  void Inside(Point p) {
    const Extents& e = Head.DrawingExtents;
    const double slack = 1e-9 * (1 + std::fabs(e.MaxX) + std::fabs(e.MinX));
    const std::string at = "(" + std::to_string(p.X) + ", " + std::to_string(p.Y) + ")";
    Check(p.X >= e.MinX - slack && p.X <= e.MaxX + slack && p.Y >= e.MinY && p.Y <= e.MaxY,
          at + " outside the extents");
    const double x = p.X - double(Page) * Head.PageStep;
    const Extents& box = Head.PageBox;
    Check(x >= box.MinX - slack && x <= box.MaxX + slack && p.Y >= box.MinY && p.Y <= box.MaxY,
          at + " outside page " + std::to_string(Page) + "'s box");
  }

  std::vector<std::string> LineTypes;
  std::int64_t Calls = 0;
  bool Ended = false;
  std::int64_t Page = -1, PageEntities = 0;
  bool InPolyline = false;
  std::int64_t Vertices = 0;
};

std::string FaultsOf(const RecordingOutput& output) {
  std::string text;
  for (const std::string& fault : output.Faults) text += fault + "; ";
  return text;
}

// Pass 2 hands each golden case's drawing to its output in the seam's order.
TEST_P(HpglGoldenTest, OutputCallsWellFormed) {
  Golden expected = LoadGolden(GetParam());
  if (expected.Exit != 0) GTEST_SKIP() << "pass 2 does not run";
  auto run = MemoryRun("");
  RecordingOutput output;
  EXPECT_EQ(
      DrawHpglBytes(*run, expected.File, expected.Plot, OptionsOf(expected.Arguments), output), 0);
  EXPECT_EQ(output.Faults, std::vector<std::string>{}) << FaultsOf(output);
  EXPECT_EQ(output.Entities == 0,
            expected.Dxf.find("\r\nENTITIES\r\n  0\r\nENDSEC") != std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, HpglGoldenTest, testing::ValuesIn(GoldenFiles()),
                         CaseNameOf);

// What the head tells the formats of paper: each pen's colour on white
// paper as it first drew (the palette, PC's colour, ACI 7 above pen 7 as
// black), the units, the default width, and the pages' box and step.
TEST(HpglOutputHead, PensUnitsAndPages) {
  // Pen 2 draws red before PC changes it; PC3 gives its own colour (the
  // range 0 to 255); PC shows HP-GL/2, so SP0 draws white; pen 262 has ACI
  // 7; pen 4 draws after PC4; has given back the palette's yellow.
  const std::string plot =
      "IN;SP1;PA0,0;PD400,400;PU;SP2;PD;PA1,1;PU;PC2,0,0,255;SP2;PD;PA2,2;PU;"
      "PC3,10,20,30;SP3;PD;PA3,3;PU;SP0;PD;PA4,4;PU;SP262;PD;PA5,5;PU;"
      "PC4,1,2,3;PC4;SP4;PD;PA6,6;PU;PG;SP1;PA0,0;PD800,400;PU;";
  struct Expected {
    int Pen;
    std::uint32_t Rgb;
  };
  const Expected pens[] = {{0, 0xFFFFFF}, {1, 0x000000}, {2, 0xFF0000},
                           {3, 0x0A141E}, {4, 0xFFFF00}, {262, 0x000000}};
  for (bool plu : {false, true}) {
    auto run = MemoryRun("");
    RecordingOutput output;
    HpglOptions options;
    options.PlotterUnits = plu;
    ASSERT_EQ(DrawHpglBytes(*run, "pens.plt", plot, options, output), 0);
    EXPECT_EQ(output.Faults, std::vector<std::string>{}) << FaultsOf(output);
    const DrawingHead& head = output.Head;
    ASSERT_EQ(output.Layers.size(), std::size(pens));
    for (std::size_t k = 0; k < std::size(pens); ++k) {
      EXPECT_EQ(output.Layers[k].Pen, pens[k].Pen);
      EXPECT_EQ(output.Layers[k].Rgb, pens[k].Rgb) << "pen " << pens[k].Pen;
    }
    const double mm = plu ? 40 : 1;  // drawing units in a millimetre
    EXPECT_EQ(head.UnitsPerMillimetre, mm);
    EXPECT_DOUBLE_EQ(head.DefaultPenWidth, 0.35 * mm);
    EXPECT_EQ(head.PageCount, 2);
    // The pages (0,0)-(10,10) and (0,0)-(20,10) mm: a step of the widest
    // and 10 mm.
    EXPECT_DOUBLE_EQ(head.PageBox.MaxX, 20 * mm);
    EXPECT_DOUBLE_EQ(head.PageBox.MaxY, 10 * mm);
    EXPECT_DOUBLE_EQ(head.PageStep, 30 * mm);
    EXPECT_DOUBLE_EQ(head.DrawingExtents.MaxX, 50 * mm);
  }
}

// ---- Arcs of many turns --------------------------------------------------

struct RunOutput {
  std::string Console, Dxf;
};

// A plot converted in memory with the default options; it must convert.
RunOutput ConvertHpgl(const std::string& plot) {
  auto run = MemoryRun("");
  EXPECT_EQ(ConvertHpglBytes(*run, "plot.plt", plot, HpglOptions{}), 0);
  return RunOutput{SinkText(run->Console), SinkText(run->DxfFile)};
}

// A command's row says how its parameters are read and whether it shows the
// plot to be HP-GL/2, drawn or not: WD's text runs to the label terminator
// whatever it holds, and MC (not drawn) lets SP0 select pen 0 as PW does.
TEST(HpglCommandTable, RowsSayHowParametersAreRead) {
  struct Case {
    const char* Plot;
    const char* SamePlot;  // draws the same DXF
    const char* Console;   // in the console of Plot
  };
  const Case cases[] = {
      {"IN;WDPA0,0;PD4000,4000;\x03SP1;PA0,0;PD400,400;", "IN;SP1;PA0,0;PD400,400;",
       "Unsupported Command WD:     1"},
      {"IN;MC1;SP0;PA0,0;PD400,400;", "IN;PW;SP0;PA0,0;PD400,400;",
       "Unsupported Command MC:     1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Plot);
    RunOutput got = ConvertHpgl(c.Plot);
    RunOutput same = ConvertHpgl(c.SamePlot);
    EXPECT_TRUE(got.Dxf == same.Dxf) << FirstDifference(got.Dxf, same.Dxf);
    EXPECT_NE(got.Console.find(c.Console), std::string::npos) << got.Console;
  }
  // Without a sign of HP-GL/2, SP0 puts the pen away.
  EXPECT_NE(ConvertHpgl("IN;SP0;PA0,0;PD400,400;").Console.find("Lines       :    0"),
            std::string::npos);
}

// An arc of more than a turn is drawn as one turn and the rest of the way to
// the end, whatever the map: a sweep of -4503000 degrees (12508 turns and
// -120) draws what -480 draws, to the byte, where each further turn would
// only draw the arc again; flattened under an anisotropic map, 12508 turns
// were a million vertices from one command.
struct ManyTurnsCase {
  const char* Name;
  const char* Setup;  // the map and the mode before the arc
  const char* After;  // what ends the arc's drawing
};

TEST(HpglArcs, MoreThanATurnDrawsOneTurnAndTheRest) {
  const ManyTurnsCase cases[] = {
      {"round, pen down", "IN;PA7000,3000;PD;", "PU;"},
      {"anisotropic, pen down", "IN;SC0,100,0,50;PA70,30;PD;", "PU;"},
      {"round, in a polygon", "IN;PA7000,3000;PM0;", "PM2;EP;"},
      {"anisotropic, in a polygon", "IN;SC0,100,0,50;PA70,30;PM0;", "PM2;EP;"},
  };
  for (const ManyTurnsCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string setup = c.Setup, after = std::string(c.After) + "PD10,10;";
    RunOutput many = ConvertHpgl(setup + "AR-10,0,-4503000;" + after);
    RunOutput one = ConvertHpgl(setup + "AR-10,0,-480;" + after);
    EXPECT_EQ(many.Console, one.Console);
    EXPECT_TRUE(many.Dxf == one.Dxf) << FirstDifference(many.Dxf, one.Dxf);
    EXPECT_LT(many.Dxf.size(), std::size_t(1) << 20);
  }
}

// ---- Adaptive lines ---------------------------------------------------------

// An adaptive line is drawn dash by dash: pass 1 counts every dash the window
// keeps, and a line of a pattern far shorter than itself holds no more than
// MostAdaptivePatterns patterns and its last dash.
struct AdaptiveCase {
  const char* Name;
  const char* Plot;
  std::int64_t Polylines;
};

TEST(HpglAdaptiveLines, DashesCountedAndBounded) {
  const AdaptiveCase cases[] = {
      // 100 km in patterns of 0.0001 mm: 1024 patterns of one dash, and the
      // last half of the first.
      {"many patterns", "IN;LT-2,0.0001,1;PD4000000,0;PU;", 1025},
      // 100 mm, 10 patterns of 10 mm; the window keeps the dashes from 0, 7.5,
      // 17.5, 27.5, 37.5 and 47.5 mm, the last cut at 50.
      {"cut by the window", "IN;IW0,0,2000,400;LT-2,10,1;PD4000,0;PU;", 6},
      // The pen's width and a turned frame change nothing of the dashes' count.
      {"turned and wide", "IN;RO90;PW0.5;LT-2,10,1;PU0,0;PD0,4000;PU;", 11},
  };
  for (const AdaptiveCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto run = MemoryRun("");
    ASSERT_EQ(ConvertHpglBytes(*run, "adaptive.plt", c.Plot, HpglOptions{}), 0);
    const std::string console = SinkText(run->Console), dxf = SinkText(run->DxfFile);
    EXPECT_NE(console.find("Polylines   :" + std::string(5 - std::to_string(c.Polylines).size(), ' ') +
                           std::to_string(c.Polylines)),
              std::string::npos)
        << console;
    HpglOptions tight;
    tight.MostVertices = RecordsCounted(dxf) - 1;
    run = MemoryRun("");
    EXPECT_EQ(ConvertHpglBytes(*run, "adaptive.plt", c.Plot, tight), ExitFileFailure);
  }
}

// ---- Polygons drawn again ------------------------------------------------

// An EP of the buffer the last EP drew, with the same pen, width, line
// type, window, page and rotation, would write the same outlines over
// themselves: it draws nothing, and the file converts to the DXF it gives
// without it; an FP of the buffer the last FP filled, with the same fill
// too, likewise. Whatever changes what the outlines or the fill would be
// draws them again, and an edge and a fill are never the same drawing.
struct DrawnAgainCase {
  const char* Name;
  const char* Between;  // after the first EP or FP
  const char* Again;    // the second EP or FP
  bool Drawn;
  const char* First = "PM2;EP;";  // after the triangle's points
};

TEST(HpglPolygons, AnUnchangedBufferIsDrawnOnce) {
  const std::string setup = "IN;SP1;PA1000,1000;PM0;PD2000,1000,1500,2000;";
  const DrawnAgainCase cases[] = {
      {"nothing between", "", "EP;", false},
      {"a line between", "PU3000,3000;PD3500,3000;PU;", "EP;", false},
      {"the same pen again", "SP1;", "EP;", false},
      {"another pen's width", "PW0.5,2;", "EP;", false},
      {"a colour (the layer keeps its first)", "PC1,255,0,0;", "EP;", false},
      {"the user's scaling (the buffer is in plotter units)", "SC0,10,0,10;", "EP;", false},
      {"another pen", "SP2;", "EP;", true},
      {"the pen's width", "PW0.5;", "EP;", true},
      {"a line type", "LT2;", "EP;", true},
      {"a window", "IW0,0,1500,1500;", "EP;", true},
      {"a new page", "PG;", "EP;", true},
      {"a rotation", "RO90;", "EP;", true},
      {"a new buffer of the same points", "PA1000,1000;PM0;PD2000,1000,1500,2000;PM2;", "EP;", true},
      {"a point more", "PM0;PD2000,1000,1500,2000,1000,2000;PM2;", "FP;", true},
      {"a point more, drawn in polygon mode", "PD1000,2000;PM2;", "EP;", true, "EP;"},
      {"a fill after the edge", "", "FP;", true},
      {"an edge after the fill", "", "EP;", true, "PM2;FP;"},
      {"a fill after the fill", "", "FP;", false, "PM2;FP;"},
      {"a fill after the fill, an edge between", "EP;", "FP;", false, "PM2;FP;"},
      {"a fill after the fill, another pen's colour", "PC2,0,0,255;", "FP;", false, "PM2;FP;"},
      {"the other rule", "", "FP1;", true, "PM2;FP;"},
      {"another fill type", "FT3;", "FP;", true, "PM2;FP;"},
      {"another hatching's anchor", "AC10,10;", "FP;", true, "PM2;FT3;FP;"},
      {"a new pattern", "RF1,2,2,1,0,0,1;", "FP;", true, "PM2;FT11,1;FP;"},
      {"the pen's colour, shaded", "PC1,255,0,0;", "FP;", true, "PM2;FT10,50;FP;"},
  };
  for (const DrawnAgainCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string without = setup + c.First + c.Between;
    RunOutput once = ConvertHpgl(without), twice = ConvertHpgl(without + c.Again);
    ASSERT_GT(RecordsCounted(once.Dxf), 0);
    if (c.Drawn) {
      EXPECT_GT(RecordsCounted(twice.Dxf), RecordsCounted(once.Dxf));
    } else {
      EXPECT_TRUE(once.Dxf == twice.Dxf) << FirstDifference(twice.Dxf, once.Dxf);
    }
  }
}

// What the limit counts adds up every kind of record, and stops at the
// largest count rather than wrap round, however large the counts are.
TEST(HpglLimit, VerticesWrittenAddsUpAndSaturates) {
  constexpr std::int64_t Most = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t Big = std::int64_t(1) << 60;
  struct Case {
    HpglCounts Counts;
    std::int64_t Written;
  };
  auto counts = [](std::int64_t vertices, std::int64_t arcs, std::int64_t circles,
                   std::int64_t texts, std::int64_t points) {
    HpglCounts c;
    c.Vertices = vertices, c.Arcs = arcs, c.Circles = circles, c.Texts = texts, c.Points = points;
    c.Lines = c.Polylines = 99;  // not records the limit counts
    return c;
  };
  const Case cases[] = {
      {counts(0, 0, 0, 0, 0), 0},
      {counts(10, 2, 3, 4, 5), 24},
      {counts(Big, 1, 0, 0, 1), Big + 2},
      {counts(Big, Big, Big, Big, Big), 5 * Big},
      {counts(Most, 0, 0, 0, 1), Most},
      {counts(1, Most / 2, Most / 2, 1, 1), Most},
      {counts(Most, Most, Most, Most, Most), Most},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VerticesWritten(c.Counts), c.Written)
        << c.Counts.Vertices << " " << c.Counts.Arcs << " " << c.Counts.Points;
  }
}

// ---- Dots and pen 0 --------------------------------------------------------

std::int64_t Occurrences(const std::string& text, const std::string& part) {
  std::int64_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// A pen put down leaves a dot where nothing goes on from its point before it
// goes up: whatever lifts it (PU, a pen change, a new page, the plot's end)
// draws the dot, and whatever draws from the point covers it.
struct DotCase {
  const char* Plot;  // after "IN;SP1;PU1000,1000;"
  std::int64_t Dots;
};

TEST(HpglDots, APenPutDownThatDrawsNothingLeavesADot) {
  const DotCase cases[] = {
      {"PD;PU;", 1},
      {"PD;", 1},  // down at the end of the plot
      {"PD1000,1000;PU;", 1},
      {"PD;PD;PA1000,1000;PU;", 1},
      {"PD;PG;", 1},
      {"PD;SP2;PU;", 1},
      {"PD;CI100;PU;", 1},  // a circle about the pen leaves the centre
      {"PD;EA1000,1000;PU;", 1},  // a rectangle of no size is the one dot
      {"PD;RA1000,1000;PU;", 1},  // a fill of no area covers nothing
      {"PD;PA2000,1000;PU;", 0},
      {"PD2000,1000,1000,1000;PU;", 0},  // a run back to its start
      {"PD;LT2;PW0.5;PA2000,1000;PU;", 0},  // settings between do not lift the pen
      {"PD;AA1000,0,90;PU;", 0},
      {"PD;EA2000,2000;PU;", 0},
      {"PD;WG500,0,90;PU;", 0},
      {"PD;BZ1000,2000,2000,2000,2000,1000;PU;", 0},
      {"PD;PA2000,1000;PD;PU;", 0},  // the run already ends where the pen goes down
      {"PM0;PD;PD2000,1000;PM2;PU;", 0},  // the pen draws nothing in polygon mode
      {"IW2000,2000,3000,3000;PD;PU;", 0},  // outside the window
      {"SP;PD;PU;", 0},
  };
  for (const DotCase& c : cases) {
    SCOPED_TRACE(c.Plot);
    auto run = MemoryRun("");
    const std::string plot = std::string("IN;SP1;PU1000,1000;") + c.Plot;
    ASSERT_EQ(ConvertHpglBytes(*run, "dots.plt", plot, HpglOptions{}), 0);
    const std::string console = SinkText(run->Console);
    EXPECT_EQ(Occurrences(SinkText(run->DxfFile), "\r\nPOINT\r\n"), c.Dots);
    if (c.Dots > 0) {
      EXPECT_NE(console.find("Points      :    " + std::to_string(c.Dots) + "\r\n"),
                std::string::npos) << console;
    } else {
      EXPECT_EQ(console.find("Points"), std::string::npos) << console;
    }
  }
}

// SP0 puts the pen away in a plot that has shown nothing of HP-GL/2, and
// selects pen 0 from the first sign on: PCL's entry into HP-GL/2 or a
// command that only HP-GL/2 has, drawn or not.
struct PenZeroCase {
  const char* Before;  // in front of "SP0;PU0,0;PD400,0;PU;"
  bool Drawn;
};

TEST(HpglPenZero, DrawsOnceThePlotIsHpgl2) {
  const PenZeroCase cases[] = {
      {"IN;", false},
      {"IN;IP;SC0,100,0,100;LT2;SI0.2,0.3;DF;", false},
      {"IN;SP;PM0;PD400,400,0,400;PM2;EP;", false},  // a polygon with the pen put away
      {"\x1b%1BIN;", true},
      {"BP;IN;", true},
      {"IN;PW0.35;", true},
      {"IN;NP8;", true},
      {"IN;TR0;", true},  // not drawn, but HP-GL/2's
      {"IN;WU0;", true},
      {"IN;SP0;PU0,0;PD400,400;PU;PC1,0,0,0;", true},  // a sign after an earlier SP0
  };
  for (const PenZeroCase& c : cases) {
    SCOPED_TRACE(c.Before);
    auto run = MemoryRun("");
    const std::string plot = std::string(c.Before) + "SP0;PU0,0;PD400,0;PU;";
    ASSERT_EQ(ConvertHpglBytes(*run, "pen0.plt", plot, HpglOptions{}), 0);
    const std::string dxf = SinkText(run->DxfFile);
    EXPECT_EQ(Occurrences(dxf, "\r\nPOLYLINE\r\n  8\r\nPEN0\r\n"), c.Drawn ? 1 : 0);
    EXPECT_EQ(dxf.find("\r\n  8\r\nPEN0\r\n") != std::string::npos, c.Drawn);
  }
}

// ---- Pages and the window -----------------------------------------------

// The points a DXF's VERTEX records hold that lie outside its header's
// extents, as "x,y".
std::vector<std::string> VerticesOutsideExtents(const std::string& dxf) {
  std::vector<std::pair<std::string, std::string>> groups;
  std::istringstream lines(dxf);
  std::string code, value;
  while (std::getline(lines, code) && std::getline(lines, value)) {
    auto trim = [](std::string text) {
      text.erase(0, text.find_first_not_of(" \r"));
      text.erase(text.find_last_not_of(" \r") + 1);
      return text;
    };
    groups.emplace_back(trim(code), trim(value));
  }
  double low[2] = {0, 0}, high[2] = {0, 0};
  for (std::size_t k = 0; k + 2 < groups.size(); ++k) {
    if (groups[k].first != "9") continue;
    double* corner = groups[k].second == "$EXTMIN" ? low : groups[k].second == "$EXTMAX" ? high : nullptr;
    if (corner == nullptr) continue;
    corner[0] = std::stod(groups[k + 1].second);
    corner[1] = std::stod(groups[k + 2].second);
  }
  std::vector<std::string> outside;
  std::string entity;
  for (std::size_t k = 0; k + 1 < groups.size(); ++k) {
    if (groups[k].first == "0") entity = groups[k].second;
    if (entity != "VERTEX" || groups[k].first != "10") continue;
    double x = std::stod(groups[k].second), y = std::stod(groups[k + 1].second);
    if (x < low[0] || x > high[0] || y < low[1] || y > high[1]) {
      outside.push_back(groups[k].second + "," + groups[k + 1].second);
    }
  }
  return outside;
}

// Pass 1 learns the extents with every page in one place, pass 2 writes
// each page a step further right: both draw and clip each page where pass 1
// does, so that a line the window cuts on a later page (here the edges of
// wedges on the window's edge) is cut alike in both passes and stays inside
// the extents. Drawn with the page's step added, pass 2 kept an edge that
// pass 1 had cut away. Found by the fuzzer.
TEST(HpglPages, WhatTheWindowKeepsOnALaterPageLiesInsideTheExtents) {
  const char* const plots[] = {
      "IN;EA0,0;FR;SC0,10,0,10;IW20,0,6000,60;PU6000,2;EW10,0,90;EA20,1;",
      "IN;SC0,100,0,50;EA20,1;FR;IW20,20,6000,60;PU6000,20;EW10,0,90;EW1,0,100;",
  };
  for (const char* plot : plots) {
    SCOPED_TRACE(plot);
    auto run = MemoryRun("");
    ASSERT_EQ(ConvertHpglBytes(*run, "pages.plt", plot, HpglOptions{}), 0);
    std::string dxf = SinkText(run->DxfFile);
    ASSERT_NE(dxf.find("VERTEX"), std::string::npos);
    EXPECT_EQ(VerticesOutsideExtents(dxf), std::vector<std::string>{});
  }
}

// ---- On files only -------------------------------------------------------

const std::string Road = "IN;SP1;PU0,0;PD400,0;";

RunOutput RoadInMemory(const std::string& plotName) {
  auto run = MemoryRun("");
  EXPECT_EQ(ConvertHpglBytes(*run, plotName, Road, HpglOptions{}), 0);
  return {SinkText(run->Console), SinkText(run->DxfFile)};
}

ChildOptions HpglRun(const TempFolder& folder, std::vector<std::string> arguments) {
  ChildOptions options = OptionsFor(folder, "--hpgl");
  options.Arguments.insert(options.Arguments.end(), arguments.begin(), arguments.end());
  return options;
}

// Where the DXF goes: the plot file's ending (from the last dot of its own
// name) replaced by ".dxf", or ".dxf" added; or the name given after it.
struct DxfNameCase {
  const char* Name;
  std::vector<std::string> Folders;  // made empty first
  std::string Plot;                  // the plot file, made with Road in it
  std::vector<std::string> Arguments;
  std::string Dxf;
};

const DxfNameCase DxfNameCases[] = {
    {"EndingReplaced", {}, "chart.plt", {"chart.plt"}, "chart.dxf"},
    {"LastEndingOnly", {}, "chart.v2.hpgl", {"chart.v2.hpgl"}, "chart.v2.dxf"},
    {"NoEnding", {}, "chart", {"chart"}, "chart.dxf"},
    {"DotInTheFolderOnly", {"job.d"}, "job.d/chart", {"job.d/chart"}, "job.d/chart.dxf"},
    {"LeadingDotIsNoEnding", {}, ".plt", {".plt"}, ".plt.dxf"},
    {"InAFolder", {"plots"}, "plots/chart.prn", {"plots/chart.prn"}, "plots/chart.dxf"},
    {"ExplicitDxfFile", {"out"}, "chart.plt", {"chart.plt", "out/drawing.dxf"}, "out/drawing.dxf"},
    {"UnitsBeforeTheName", {}, "chart.plt", {"--units", "mm", "chart.plt"}, "chart.dxf"},
    {"VertexLimitBeyond64Bits", {}, "chart.plt",
     {"--max-vertices", "99999999999999999999999", "chart.plt"}, "chart.dxf"},
    {"DashDashEndsTheOptions", {}, "-chart.plt", {"--", "-chart.plt"}, "-chart.dxf"},
};

void PrintTo(const DxfNameCase& c, std::ostream* out) { *out << c.Name; }

class HpglDxfName : public testing::TestWithParam<DxfNameCase> {};

TEST_P(HpglDxfName, DxfGoesWhereTheArgumentsSay) {
  const DxfNameCase& c = GetParam();
  TempFolder folder;
  for (const std::string& name : c.Folders) fs::create_directory(folder / name);
  WriteBytes(folder / c.Plot, Road);
  ChildResult result = RunChild(HpglRun(folder, c.Arguments));
  ASSERT_EQ(result.Failure, "");
  EXPECT_EQ(result.Status, 0);
  RunOutput expected = RoadInMemory(c.Plot);
  EXPECT_EQ(Visible(result.Console), Visible(expected.Console));
  EXPECT_EQ(ReadBytes(folder / c.Dxf), expected.Dxf);
  // Nothing else made beside the plot file and the DXF.
  std::size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder.Path())) {
    files += entry.is_regular_file();
  }
  EXPECT_EQ(files, 2u);
}

INSTANTIATE_TEST_SUITE_P(Files, HpglDxfName, testing::ValuesIn(DxfNameCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(HpglFiles, MissingPlotFile) {
  TempFolder folder;
  WriteBytes(folder / "chart.dxf", "keep me");
  ChildResult result = RunChild(HpglRun(folder, {"chart.plt"}));
  ASSERT_EQ(result.Failure, "");
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Console, "Error opening chart.plt\r\n");
  EXPECT_EQ(ReadBytes(folder / "chart.dxf"), "keep me");
  EXPECT_EQ(Entries(folder.Path()), Names{"chart.dxf"});
}

// A wrong command line: its problem, the help, status 2, and no file made.
struct UsageCase {
  const char* Name;
  std::vector<std::string> Arguments;
  std::string Problem;
};

const UsageCase UsageCases[] = {
    {"NoPlotFile", {}, "--hpgl takes a plot file and, if wanted, the output file's name"},
    {"ThreeNames",
     {"a.plt", "a.dxf", "b.dxf"},
     "--hpgl takes a plot file and, if wanted, the output file's name"},
    {"UnknownUnit", {"--units", "cm", "a.plt"}, "--units takes mm or plu"},
    {"UnitMissing", {"a.plt", "--units"}, "--units takes mm or plu"},
    {"UnknownOption", {"--scale", "a.plt"}, "unrecognized option '--scale'"},
    {"MaxVerticesMissing",
     {"a.plt", "--max-vertices"},
     "--max-vertices takes a whole number of vertices"},
    {"MaxVerticesEmpty",
     {"--max-vertices=", "a.plt"},
     "--max-vertices takes a whole number of vertices"},
    {"MaxVerticesNegative",
     {"--max-vertices", "-5", "a.plt"},
     "--max-vertices takes a whole number of vertices"},
    {"MaxVerticesNotANumber",
     {"--max-vertices=1e6", "a.plt"},
     "--max-vertices takes a whole number of vertices"},
    {"UnknownFormat", {"--to", "png", "a.plt"}, "--to takes dxf, svg or pdf"},
    {"FormatMissing", {"a.plt", "--to"}, "--to takes dxf, svg or pdf"},
    {"FormatInUpperCase", {"--to=SVG", "a.plt"}, "--to takes dxf, svg or pdf"},
};

void PrintTo(const UsageCase& c, std::ostream* out) { *out << c.Name; }

class HpglUsage : public testing::TestWithParam<UsageCase> {};

TEST_P(HpglUsage, WhatIsWrongOnStandardError) {
  const UsageCase& c = GetParam();
  TempFolder folder;
  WriteBytes(folder / "a.plt", Road);
  ChildResult result = RunChild(HpglRun(folder, c.Arguments));
  ASSERT_EQ(result.Failure, "");
  EXPECT_EQ(result.Status, 2);
  EXPECT_EQ(result.Console, "");
  EXPECT_EQ(result.Errors,
            "obxtodxf: " + c.Problem + "\nTry 'obxtodxf --help' for more information.\n");
  EXPECT_EQ(Entries(folder.Path()), Names{"a.plt"}) << "nothing created";
}

INSTANTIATE_TEST_SUITE_P(Files, HpglUsage, testing::ValuesIn(UsageCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- The size of the drawing -------------------------------------------

// Four circles under an anisotropic map, each flattened into 65536 points of
// the polygon buffer, which keeps 262144: 59 bytes that fill it.
const std::string FullBuffer = "IN;SC0,1,0,2;PM0;CI100000;CI100000;CI100000;CI100000;PM2;";

std::string Times(const std::string& text, int times) {
  std::string all;
  for (int k = 0; k < times; ++k) all += text;
  return all;
}

// The vertices of the full buffer drawn once, from the DXF.
std::int64_t FullBufferVertices() {
  auto run = MemoryRun("");
  EXPECT_EQ(ConvertHpglBytes(*run, "full.plt", FullBuffer + "EP;", HpglOptions{}), 0);
  return RecordsCounted(SinkText(run->DxfFile));
}

// A hundred EPs of the full buffer, 357 bytes, wrote 1.67 GB. Drawn once it
// is a quarter of a million vertices, below the limit; with --max-vertices
// below that count the run stops after pass 1, with status 1, and the
// earlier DXF is as it was; at the count it converts.
TEST(HpglFiles, RepeatedFullBufferAndTheVertexLimit) {
  const std::string plot = FullBuffer + Times("EP;", 100);
  ASSERT_EQ(plot.size(), 357u);
  const std::int64_t vertices = FullBufferVertices();
  EXPECT_GT(vertices, 250000);
  TempFolder folder;
  WriteBytes(folder / "bomb.plt", plot);
  WriteBytes(folder / "bomb.dxf", "an earlier drawing");
  const FileSnapshot earlier = SnapshotOf(folder / "bomb.dxf");

  ChildResult refused =
      RunChild(HpglRun(folder, {"--max-vertices", std::to_string(vertices - 1), "bomb.plt"}));
  ASSERT_EQ(refused.Failure, "");
  EXPECT_EQ(refused.Status, 1);
  EXPECT_EQ(Visible(refused.Console), Visible("Pass 1\r\n" + TooLarge("bomb.plt", vertices - 1)));
  EXPECT_EQ(SnapshotOf(folder / "bomb.dxf"), earlier) << Describe(SnapshotOf(folder / "bomb.dxf"));
  EXPECT_EQ(Entries(folder.Path()), (Names{"bomb.dxf", "bomb.plt"}));

  auto inMemory = MemoryRun("");
  ASSERT_EQ(ConvertHpglBytes(*inMemory, "bomb.plt", plot, HpglOptions{}), 0);
  const std::string dxf = SinkText(inMemory->DxfFile);
  EXPECT_EQ(RecordsCounted(dxf), vertices) << "each EP after the first draws nothing";
  for (const std::string& limit : {"--max-vertices=" + std::to_string(vertices), std::string()}) {
    SCOPED_TRACE(limit.empty() ? "the default limit" : limit);
    std::vector<std::string> arguments{"bomb.plt"};
    if (!limit.empty()) arguments.insert(arguments.begin(), limit);
    ChildResult converted = RunChild(HpglRun(folder, arguments));
    ASSERT_EQ(converted.Failure, "");
    EXPECT_EQ(converted.Status, 0);
    EXPECT_EQ(Visible(converted.Console), Visible(SinkText(inMemory->Console)));
    EXPECT_TRUE(ReadBytes(folder / "bomb.dxf") == dxf);
  }
}

// With another pen for each EP, nothing is drawn twice: a hundred full
// buffers are 26 million vertices, over the default limit of 2^20 and 64 a
// byte of plot. The run stops before the DXF is made, on a file as in
// memory.
TEST(HpglFiles, DrawingOverTheDefaultLimitMakesNoDxf) {
  const std::string plot = FullBuffer + Times("SP2;EP;SP1;EP;", 50);
  const std::int64_t limit = (std::int64_t(1) << 20) + 64 * std::int64_t(plot.size());
  const std::string expected = "Pass 1\r\n" + TooLarge("pens.plt", limit);
  TempFolder folder;
  WriteBytes(folder / "pens.plt", plot);
  ChildResult result = RunChild(HpglRun(folder, {"pens.plt"}));
  ASSERT_EQ(result.Failure, "");
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(Visible(result.Console), Visible(expected));
  EXPECT_EQ(Entries(folder.Path()), Names{"pens.plt"}) << "no DXF, no new file left";
  auto run = MemoryRun("");
  EXPECT_EQ(ConvertHpglBytes(*run, "pens.plt", plot, HpglOptions{}), ExitFileFailure);
  EXPECT_EQ(Visible(SinkText(run->Console)), Visible(expected));
}

// With the pen put away, no fill draws, whatever its type (shading looked up
// the colour of a pen that was not there; found by the fuzzer).
TEST(HpglFills, NoPenFillsNothing) {
  const char* const fills[] = {"FT10,50;RR400,400;", "FT3,100,45;RA2000,2000;", "WG500,0,90;",
                               "FT11,1;RF1,2,2,1,0,0,1;RR400,400;",
                               "PM0;PD2000,1000,2000,2000;PM2;FP;"};
  for (const char* fill : fills) {
    SCOPED_TRACE(fill);
    auto run = MemoryRun("");
    ASSERT_EQ(ConvertHpglBytes(*run, "nopen.plt", std::string("IN;SP;PU1000,1000;") + fill,
                               HpglOptions{}),
              0);
    EXPECT_EQ(RecordsCounted(SinkText(run->DxfFile)), 0);
  }
}

// A fill of tens of millions of pieces from a few bytes (hatching 0.01 mm
// apart over a square of 250 m, crossed: 50 million LINEs) stops making
// them once they pass the limit, on the default limit as on one given, and
// says the drawing is larger than the limit, not by how much.
TEST(HpglFiles, AFillPastTheLimitStopsAtIt) {
  const std::string plot = "IN;SP1;FT4,0.0001,30;PU0,0;RA10000000,10000000;";
  const std::int64_t defaultLimit = (std::int64_t(1) << 20) + 64 * std::int64_t(plot.size());
  for (std::int64_t limit : {std::int64_t(-1), std::int64_t(5000)}) {
    SCOPED_TRACE(limit);
    HpglOptions options;
    options.MostVertices = limit;
    const std::int64_t shown = limit < 0 ? defaultLimit : limit;
    auto run = MemoryRun("");
    EXPECT_EQ(ConvertHpglBytes(*run, "fine.plt", plot, options), ExitFileFailure);
    EXPECT_EQ(Visible(SinkText(run->Console)), Visible("Pass 1\r\n" + TooLarge("fine.plt", shown)));
    EXPECT_EQ(SinkText(run->DxfFile), "");
  }
}

// The plot file vanishes between the passes: the run fails, and the DXF it
// began never replaces the earlier one, nor stays beside it.
TEST(HpglFiles, FailedRunKeepsTheEarlierDxf) {
  TempFolder folder;
  WriteBytes(folder / "chart.plt", Road);
  WriteBytes(folder / "chart.dxf", "an earlier drawing");
  const FileSnapshot earlier = SnapshotOf(folder / "chart.dxf");
  std::string console = RoadInMemory("chart.plt").Console;
  std::string beforePassTwo = console.substr(0, console.find("Pass 2"));
  ChildOptions options = HpglRun(folder, {"chart.plt"});
  options.ConsoleBeforeHold = beforePassTwo;
  options.WhileHeld = [&] { fs::remove(folder / "chart.plt"); };
  ChildResult result = RunChild(options);
  ASSERT_EQ(result.Failure, "");
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(Visible(result.Console),
            Visible(beforePassTwo + "Pass 2\r\nError reopening chart.plt\r\n"));
  EXPECT_EQ(SnapshotOf(folder / "chart.dxf"), earlier) << Describe(SnapshotOf(folder / "chart.dxf"));
  EXPECT_EQ(Entries(folder.Path()), Names{"chart.dxf"});
}

// The plot file is replaced between the passes by a few bytes that draw a
// full polygon buffer again and again: pass 2 writes no more than pass 1
// counted, and gives the run up as it passes that.
TEST(HpglFiles, PlotThatGrowsBetweenThePassesIsGivenUp) {
  TempFolder folder;
  WriteBytes(folder / "chart.plt", Road);
  WriteBytes(folder / "chart.dxf", "an earlier drawing");
  const FileSnapshot earlier = SnapshotOf(folder / "chart.dxf");
  std::string console = RoadInMemory("chart.plt").Console;
  std::string beforePassTwo = console.substr(0, console.find("Pass 2"));
  std::string bomb = "IN;SC0,1,0,2;PM0;CI100000;CI100000;CI100000;CI100000;PM2;";
  for (int k = 0; k < 4; ++k) bomb += "SP2;EP;SP1;EP;";
  ChildOptions options = HpglRun(folder, {"chart.plt"});
  options.ConsoleBeforeHold = beforePassTwo;
  options.WhileHeld = [&] { WriteBytes(folder / "chart.plt", bomb); };
  ChildResult result = RunChild(options);
  ASSERT_EQ(result.Failure, "");
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(Visible(result.Console),
            Visible(beforePassTwo + "Pass 2\r\nError reading chart.plt\r\n"));
  EXPECT_EQ(SnapshotOf(folder / "chart.dxf"), earlier);
  EXPECT_EQ(Entries(folder.Path()), (Names{"chart.dxf", "chart.plt"}));
}

}  // namespace
}  // namespace obxtodxf
