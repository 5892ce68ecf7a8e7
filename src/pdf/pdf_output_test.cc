#include "pdf/pdf_output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_fixture.h"

namespace obxtodxf {
namespace {

const PenLayer Layers[] = {{1, 7, 0x000000}, {2, 1, 0xFF0000}};
const std::vector<LineTypeEntry> LineTypes = {{"DASHED", "", {-1, 4, -2}}};

DrawingHead HeadOf(Extents page, double step, std::int64_t pages) {
  DrawingHead head;
  head.DrawingExtents = {page.MinX, page.MinY, page.MaxX + step * double(pages - 1), page.MaxY};
  head.PageBox = page;
  head.PageStep = step;
  head.PageCount = pages;
  head.Layers = Layers;
  head.LineTypes = LineTypes;
  return head;
}

std::string PdfOf(const DrawingHead& head, const std::function<void(DrawingOutput&)>& draw) {
  TextSink sink;
  PdfOutput out(sink);
  out.Begin(head);
  draw(out);
  out.End();
  return SinkText(sink);
}

// The content streams, in page order.
std::vector<std::string> StreamsOf(const std::string& pdf) {
  std::vector<std::string> streams;
  for (std::size_t at = pdf.find("stream\n"); at != std::string::npos;
       at = pdf.find("stream\n", at + 1)) {
    if (pdf.compare(at - 3, 3, "end") == 0) continue;
    std::size_t end = pdf.find("\nendstream", at);
    streams.push_back(pdf.substr(at + 7, end - at - 7));
  }
  return streams;
}

// The cross-reference table points at each object's "N 0 obj", the trailer
// at the table, and each stream's length object holds its byte count.
void ExpectWellFormed(const std::string& pdf) {
  std::size_t table = pdf.rfind("xref\n0 ");
  ASSERT_NE(table, std::string::npos);
  std::size_t start = std::stoul(pdf.substr(pdf.rfind("startxref\n") + 10));
  EXPECT_EQ(start, table);
  std::istringstream rows(pdf.substr(table + 7));
  int count = 0;
  rows >> count;
  std::string line;
  std::getline(rows, line);
  std::getline(rows, line);
  EXPECT_EQ(line, "0000000000 65535 f ");
  for (int n = 1; n < count; ++n) {
    std::getline(rows, line);
    ASSERT_EQ(line.size(), 19u) << n;  // 20 bytes with the line feed
    std::size_t offset = std::stoul(line.substr(0, 10));
    std::string head = std::to_string(n) + " 0 obj\n";
    EXPECT_EQ(pdf.compare(offset, head.size(), head), 0) << "object " << n;
    // A stream's /Length names the next object, which holds its byte count.
    if (pdf.compare(offset + head.size(), 11, "<< /Length ") == 0) {
      std::size_t streamStart = pdf.find("stream\n", offset) + 7;
      std::size_t streamEnd = pdf.find("\nendstream", streamStart);
      std::string lengthHead = std::to_string(n + 1) + " 0 obj\n";
      std::size_t lengthAt = pdf.find(lengthHead, streamEnd) + lengthHead.size();
      EXPECT_EQ(std::stoul(pdf.substr(lengthAt)), streamEnd - streamStart) << "object " << n;
    }
  }
  EXPECT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");
}

TEST(PdfOutput, CrossReferencesAndLengths) {
  std::string pdf = PdfOf(HeadOf({0, 0, 50, 40}, 60, 2), [](DrawingOutput& out) {
    out.StartPage(0);
    out.PutLine({1, {}, -1}, {1, 2}, {3, 4});
    out.StartPage(1);
    out.PutCircle({2, {}, -1}, {80, 20}, 5);
  });
  ExpectWellFormed(pdf);
  EXPECT_NE(pdf.find("/Kids [7 0 R 10 0 R] /Count 2"), std::string::npos);
  EXPECT_NE(pdf.find("/OCProperties << /OCGs [5 0 R 6 0 R] /D << /Order [5 0 R 6 0 R] >> >>"),
            std::string::npos);
}

// Each page is the page box, its entities shifted back by its steps: page 1
// of a step of 60 mm moves them 60 mm left, in points.
TEST(PdfOutput, PagesOfThePageBox) {
  std::string pdf = PdfOf(HeadOf({0, 0, 50, 40}, 60, 2), [](DrawingOutput& out) {
    out.StartPage(0);
    out.PutPoint({1, {}, -1}, {1, 1});
    out.StartPage(1);
    out.PutPoint({2, {}, -1}, {61, 1});
  });
  std::vector<std::string> streams = StreamsOf(pdf);
  ASSERT_EQ(streams.size(), 2u);
  EXPECT_EQ(streams[0].substr(0, streams[0].find('\n')), "2.834646 0 0 2.834646 0 0 cm 1 J 1 j");
  EXPECT_EQ(streams[1].substr(0, streams[1].find('\n')),
            "2.834646 0 0 2.834646 -170.0787 0 cm 1 J 1 j");
  EXPECT_NE(pdf.find("/MediaBox [0 0 141.7323 113.3858]"), std::string::npos);
  EXPECT_EQ(streams[1].substr(streams[1].find("/OC")),
            "/OC /PEN2 BDC\n1 0 0 RG 1 0 0 rg\n0.35 w\n61 1 m 61 1 l S\nEMC\n");
}

// A page over 200 inches is scaled down to 14400 points.
TEST(PdfOutput, LargestPage) {
  std::string pdf =
      PdfOf(HeadOf({0, 0, 10160, 100}, 0, 1), [](DrawingOutput& out) { out.StartPage(0); });
  EXPECT_NE(pdf.find("/MediaBox [0 0 14400 141.7323]"), std::string::npos);
  EXPECT_NE(pdf.find("1.417323 0 0 1.417323 0 0 cm"), std::string::npos);
}

// Dashes from a pattern that starts with a gap: at its first dash, the gap
// before it as the offset into the pattern.
TEST(PdfOutput, DashesFromTheLineType) {
  std::string pdf = PdfOf(HeadOf({0, 0, 50, 40}, 0, 1), [](DrawingOutput& out) {
    out.StartPage(0);
    out.PutLine({1, "DASHED", -1}, {0, 0}, {10, 0});
    out.PutPoint({1, "DASHED", -1}, {1, 1});
  });
  std::string stream = StreamsOf(pdf)[0];
  EXPECT_NE(stream.find("[4 3] 6 d\n0 0 m 10 0 l S\n[] 0 d\n1 1 m 1 1 l S\n"), std::string::npos)
      << stream;
}

// The curves of an arc lie within 0.01 mm of its circle: every curve of a
// large circle, a bulge and an arc, sampled.
TEST(PdfOutput, CurvesWithinTheTolerance) {
  struct CurveCase {
    Point Centre;
    double Radius;
    int LeastCurves;  // a large circle takes more than its quarter turns
    std::function<void(DrawingOutput&)> Draw;
  };
  const CurveCase cases[] = {{{500, 500},
                              480,
                              5,
                              [](DrawingOutput& out) {
                                out.PutCircle({1, {}, -1}, {500, 500}, 480);
                              }},
                             {{100, 100},
                              3,
                              1,
                              [](DrawingOutput& out) {
                                out.PutArc({1, {}, -1}, {100, 100}, 3, 350, 10);
                              }},
                             // a bulge of a half turn from (0, 0) to (200, 0): centre (100, 0)
                             {{100, 0}, 100, 2, [](DrawingOutput& out) {
                                out.BeginPolyline({1, {}, -1}, false);
                                out.PutVertex({0, 0}, -1);
                                out.PutVertex({200, 0}, 0);
                                out.EndPolyline();
                              }}};
  for (const CurveCase& c : cases) {
    std::string stream = StreamsOf(PdfOf(HeadOf({0, 0, 1000, 1000}, 0, 1), [&](DrawingOutput& out) {
      out.StartPage(0);
      c.Draw(out);
    }))[0];
    std::istringstream in(stream.substr(stream.find(" w\n") + 3));
    std::vector<double> numbers;
    std::string word;
    Point current;
    int curves = 0;
    while (in >> word) {
      if (word == "m") {
        current = {numbers[0], numbers[1]};
      } else if (word == "c") {
        ASSERT_EQ(numbers.size(), 6u);
        for (int k = 0; k <= 16; ++k) {
          double t = k / 16.0, s = 1 - t;
          double x = s * s * s * current.X + 3 * s * s * t * numbers[0] +
                     3 * s * t * t * numbers[2] + t * t * t * numbers[4];
          double y = s * s * s * current.Y + 3 * s * s * t * numbers[1] +
                     3 * s * t * t * numbers[3] + t * t * t * numbers[5];
          EXPECT_NEAR(std::hypot(x - c.Centre.X, y - c.Centre.Y), c.Radius, 0.01);
        }
        current = {numbers[4], numbers[5]};
        ++curves;
      }
      if (word.find_first_not_of("-.0123456789") == std::string::npos) {
        numbers.push_back(std::atof(word.c_str()));
      } else {
        numbers.clear();
      }
    }
    EXPECT_GE(curves, c.LeastCurves) << c.Radius;
  }
}

// However large the circle, its curves stay few: the output stays in
// proportion to the drawing.
TEST(PdfOutput, CurvesOfAHugeCircle) {
  std::string stream = StreamsOf(PdfOf(HeadOf({0, 0, 50, 40}, 0, 1), [](DrawingOutput& out) {
    out.StartPage(0);
    out.PutCircle({1, {}, -1}, {0, 0}, 1e300);
  }))[0];
  std::size_t curves = 0;
  for (std::size_t at = stream.find(" c\n"); at != std::string::npos; at = stream.find(" c\n", at + 1)) {
    ++curves;
  }
  EXPECT_EQ(curves, 256u);
}

TextEntity TextAt(std::string_view bytes, Point at, int horizontal, int vertical) {
  TextEntity text;
  text.Bytes = bytes;
  text.At = at;
  text.AlignAt = at;
  text.Height = 7.18;  // a font size of 10
  text.Horizontal = horizontal;
  text.Vertical = vertical;
  return text;
}

// Texts placed by Helvetica's widths ("Ab": 667 + 556 thousandths), the
// matrix for the turn and mirror, 1252 bytes in octal, and a character
// WinAnsi lacks as "?".
TEST(PdfOutput, Texts) {
  struct TextCase {
    TextEntity Text;
    std::string_view Written;
  };
  TextEntity turned = TextAt("Ab", {10, 10}, 1, 3);
  turned.RotationDegrees = 90;
  TextEntity mirrored = TextAt("(x)", {10, 10}, 0, 0);
  mirrored.Generation = 6;
  const TextCase cases[] = {
      {TextAt("Ab", {10, 10}, 0, 0), "BT /F1 1 Tf 10 0 0 10 10 10 Tm (Ab) Tj ET\n"},
      {TextAt("Ab", {10, 10}, 2, 1), "BT /F1 1 Tf 10 0 0 10 -2.23 12.07 Tm (Ab) Tj ET\n"},
      {TextAt("Ab", {10, 10}, 1, 2), "BT /F1 1 Tf 10 0 0 10 3.885 6.41 Tm (Ab) Tj ET\n"},
      {turned, "BT /F1 1 Tf 0 10 -10 0 17.18 3.885 Tm (Ab) Tj ET\n"},
      {mirrored, "BT /F1 1 Tf -10 0 0 -10 10 10 Tm (\\(x\\)) Tj ET\n"},
      {TextAt("\x80\xE9\\U+00E9\\U+2211\\", {0, 0}, 0, 0),
       "BT /F1 1 Tf 10 0 0 10 0 0 Tm (\\200\\351\\351?\\\\) Tj ET\n"},
  };
  for (const TextCase& c : cases) {
    std::string stream = StreamsOf(PdfOf(HeadOf({0, 0, 50, 40}, 0, 1), [&](DrawingOutput& out) {
      out.StartPage(0);
      out.PutText({1, {}, -1}, c.Text);
    }))[0];
    std::size_t at = stream.find("BT ");
    ASSERT_NE(at, std::string::npos) << c.Written;
    EXPECT_EQ(stream.substr(at, stream.find('\n', at) + 1 - at), c.Written);
  }
}

TEST(PdfOutput, HelveticaWidths) {
  EXPECT_EQ(HelveticaWidth(' '), 278);
  EXPECT_EQ(HelveticaWidth('W'), 944);
  EXPECT_EQ(HelveticaWidth(0x80), 556);  // the euro sign
  EXPECT_EQ(HelveticaWidth(0xE9), 556);
  EXPECT_EQ(HelveticaWidth(0xC6), 1000);  // AE
}

}  // namespace
}  // namespace obxtodxf
