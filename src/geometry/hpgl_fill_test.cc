#include "geometry/hpgl_fill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace obxtodxf {
namespace {

using Ring = std::vector<Point>;

std::vector<FillEdge> EdgesOf(const std::vector<Ring>& rings, bool clip = false) {
  std::vector<FillEdge> edges;
  for (const Ring& ring : rings) {
    for (std::size_t k = 0; k < ring.size(); ++k) {
      edges.push_back({ring[k], ring[(k + 1) % ring.size()], clip});
    }
  }
  return edges;
}

// Inside by the rule, counted directly: the edges a ray to the right crosses.
bool InsideByRule(const std::vector<FillEdge>& edges, FillRule rule, Point p) {
  int winding = 0, clipWinding = 0;
  bool anyClip = false;
  for (const FillEdge& e : edges) {
    anyClip |= e.Clip;
    Point a = e.From, b = e.To;
    if ((a.Y <= p.Y) == (b.Y <= p.Y)) continue;
    double x = a.X + (p.Y - a.Y) * (b.X - a.X) / (b.Y - a.Y);
    if (x <= p.X) continue;
    (e.Clip ? clipWinding : winding) += b.Y > a.Y ? 1 : -1;
  }
  bool inside = rule == FillRule::EvenOdd ? (winding & 1) != 0 : winding != 0;
  return inside && (!anyClip || clipWinding != 0);
}

// A sample point on an edge is on the inside's border: neither answer is wrong.
bool OnAnEdge(const std::vector<FillEdge>& edges, Point p) {
  for (const FillEdge& e : edges) {
    double dx = e.To.X - e.From.X, dy = e.To.Y - e.From.Y;
    double t = ((p.X - e.From.X) * dx + (p.Y - e.From.Y) * dy) / (dx * dx + dy * dy);
    t = std::clamp(t, 0.0, 1.0);
    if (std::hypot(e.From.X + t * dx - p.X, e.From.Y + t * dy - p.Y) < 1e-9) return true;
  }
  return false;
}

std::vector<Trapezoid> Trapezoids(std::vector<FillEdge> edges, FillRule rule) {
  std::vector<Trapezoid> pieces;
  FillTrapezoids(edges, rule,
                 {[](void* context, const Trapezoid& t) {
                    static_cast<std::vector<Trapezoid>*>(context)->push_back(t);
                    return true;
                  },
                  &pieces});
  return pieces;
}

double AreaOf(const std::vector<Trapezoid>& pieces) {
  double area = 0;
  for (const Trapezoid& t : pieces) {
    area += (t.Top - t.Bottom) * ((t.BottomRight - t.BottomLeft) + (t.TopRight - t.TopLeft)) / 2;
  }
  return area;
}

// How many trapezoids hold the point (strictly inside one).
int PiecesHolding(const std::vector<Trapezoid>& pieces, Point p) {
  int count = 0;
  for (const Trapezoid& t : pieces) {
    if (!(p.Y > t.Bottom && p.Y < t.Top)) continue;
    double f = (p.Y - t.Bottom) / (t.Top - t.Bottom);
    double left = t.BottomLeft + (t.TopLeft - t.BottomLeft) * f;
    double right = t.BottomRight + (t.TopRight - t.BottomRight) * f;
    if (p.X > left && p.X < right) ++count;
  }
  return count;
}

const Ring Square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
const Ring HoleSameWay = {{3, 3}, {7, 3}, {7, 7}, {3, 7}};
const Ring HoleOtherWay = {{3, 3}, {3, 7}, {7, 7}, {7, 3}};
// A five-pointed star drawn in one stroke: its middle is wound twice.
const Ring Star = {{5, 10}, {7.9389, 0.9549}, {0.2447, 6.5451}, {9.7553, 6.5451}, {2.0611, 0.9549}};
const Ring BowTie = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};

struct FillCase {
  const char* Name;
  std::vector<Ring> Rings;
  FillRule Rule;
  double Area;  // the inside's exact area; negative: not checked
  std::vector<Ring> Window = {};
};

// The trapezoids cover exactly the inside: every sample point lies in one
// trapezoid when the rule puts it inside and in none when outside, and the
// areas add up to the inside's.
TEST(HpglFillTrapezoids, CoverTheInsideOnceByEitherRule) {
  const FillCase cases[] = {
      {"a square", {Square}, FillRule::EvenOdd, 100},
      {"a hole drawn the same way, even-odd", {Square, HoleSameWay}, FillRule::EvenOdd, 84},
      {"a hole drawn the same way, non-zero: no hole", {Square, HoleSameWay}, FillRule::NonZero, 100},
      {"a hole drawn the other way, non-zero", {Square, HoleOtherWay}, FillRule::NonZero, 84},
      {"a star, even-odd: its middle empty", {Star}, FillRule::EvenOdd, -1},
      {"a star, non-zero: its middle filled", {Star}, FillRule::NonZero, -1},
      {"a bow tie crossing itself", {BowTie}, FillRule::EvenOdd, 50},
      {"two squares overlapping, even-odd", {Square, {{5, 5}, {15, 5}, {15, 15}, {5, 15}}},
       FillRule::EvenOdd, 150},
      {"two squares overlapping, non-zero", {Square, {{5, 5}, {15, 5}, {15, 15}, {5, 15}}},
       FillRule::NonZero, 175},
      {"a square in a window", {Square}, FillRule::EvenOdd, 24, {{{-1, 4}, {6, 4}, {6, 8}, {-1, 8}}}},
      {"a bow tie in a window", {BowTie}, FillRule::NonZero, 4, {{{0, 0}, {10, 0}, {10, 2}, {0, 2}}}},
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<FillEdge> edges = EdgesOf(c.Rings);
    std::vector<FillEdge> window = EdgesOf(c.Window, true);
    edges.insert(edges.end(), window.begin(), window.end());
    std::vector<Trapezoid> pieces = Trapezoids(edges, c.Rule);
    if (c.Area >= 0) {
      EXPECT_NEAR(AreaOf(pieces), c.Area, 1e-9);
    }
    int wrong = 0;
    for (double y = -0.95; y < 16; y += 0.37) {
      for (double x = -0.95; x < 16; x += 0.41) {
        int holding = PiecesHolding(pieces, {x, y});
        wrong += holding != (InsideByRule(edges, c.Rule, {x, y}) ? 1 : 0);
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// Outlines of random points, crossing themselves and each other many times,
// on a grid (ends at one height, edges through others' ends, edges along
// each other) and off it: the trapezoids hold every sample point the rule
// puts inside once, and none outside.
TEST(HpglFillTrapezoids, CoverTheInsideOfRandomOutlines) {
  std::uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return double(seed >> 8) / double(1u << 24);
  };
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    const bool grid = round % 2 == 0;
    std::vector<Ring> rings(1 + round % 3);
    for (Ring& ring : rings) {
      int n = 3 + int(next() * 25);
      for (int k = 0; k < n; ++k) {
        double x = next() * 16, y = next() * 16;
        if (grid) {
          x = std::floor(x);
          y = std::floor(y);
        }
        ring.push_back({x, y});
      }
    }
    for (FillRule rule : {FillRule::EvenOdd, FillRule::NonZero}) {
      std::vector<FillEdge> edges = EdgesOf(rings);
      if (round % 5 == 0) {
        std::vector<FillEdge> window = EdgesOf({{{2.45, 1.55}, {13.45, 1.55}, {13.45, 12.45}, {2.45, 12.45}}}, true);
        edges.insert(edges.end(), window.begin(), window.end());
      }
      std::vector<Trapezoid> pieces = Trapezoids(edges, rule);
      int wrong = 0;
      for (double y = 0.013; y < 16; y += 0.173) {
        for (double x = 0.017; x < 16; x += 0.191) {
          if (OnAnEdge(edges, {x, y})) continue;
          wrong += PiecesHolding(pieces, {x, y}) != (InsideByRule(edges, rule, {x, y}) ? 1 : 0);
        }
      }
      EXPECT_EQ(wrong, 0) << (rule == FillRule::EvenOdd ? "even-odd" : "non-zero");
    }
  }
}

// The star's two rules differ exactly by its middle, a pentagon.
TEST(HpglFillTrapezoids, TheStarsMiddleIsTheDifferenceOfTheRules) {
  double evenOdd = AreaOf(Trapezoids(EdgesOf({Star}), FillRule::EvenOdd));
  double nonZero = AreaOf(Trapezoids(EdgesOf({Star}), FillRule::NonZero));
  EXPECT_GT(nonZero - evenOdd, 5);
  EXPECT_EQ(PiecesHolding(Trapezoids(EdgesOf({Star}), FillRule::EvenOdd), {5, 5}), 0);
  EXPECT_EQ(PiecesHolding(Trapezoids(EdgesOf({Star}), FillRule::NonZero), {5, 5}), 1);
}

// Neighbouring edges that go on together make one tall trapezoid, not one
// for each band between the ends: a circle of n points is about n pieces,
// and a rectangle one.
TEST(HpglFillTrapezoids, AShapeOfNEdgesIsAboutNPieces) {
  EXPECT_EQ(Trapezoids(EdgesOf({Square}), FillRule::EvenOdd).size(), 1u);
  Ring circle;
  const int n = 4096;
  for (int k = 0; k < n; ++k) {
    double a = 2 * 3.14159265358979323846 * (k + 0.25) / n;
    circle.push_back({1000 * std::cos(a), 1000 * std::sin(a)});
  }
  std::vector<Trapezoid> pieces = Trapezoids(EdgesOf({circle}), FillRule::EvenOdd);
  EXPECT_LE(pieces.size(), std::size_t(n));
  EXPECT_NEAR(AreaOf(pieces), n / 2.0 * 1000 * 1000 * std::sin(2 * 3.14159265358979323846 / n), 1e-3);
}

// Lines that bound nothing (horizontal, not finite) are dropped.
TEST(HpglFillTrapezoids, NothingFromEdgesThatBoundNothing) {
  const double inf = INFINITY;
  EXPECT_TRUE(Trapezoids({{{0, 0}, {10, 0}}, {{10, 0}, {0, 0}}}, FillRule::EvenOdd).empty());
  EXPECT_TRUE(Trapezoids({{{0, 0}, {inf, 5}}, {{inf, 5}, {0, 0}}}, FillRule::EvenOdd).empty());
  EXPECT_TRUE(Trapezoids({}, FillRule::NonZero).empty());
}

std::vector<HatchPiece> Hatch(std::vector<FillEdge> edges, FillRule rule, double spacing) {
  std::vector<HatchPiece> pieces;
  HatchLines(edges, rule, spacing,
             {[](void* context, const HatchPiece& p) {
                static_cast<std::vector<HatchPiece>*>(context)->push_back(p);
                return true;
              },
              &pieces});
  return pieces;
}

std::string Text(const std::vector<HatchPiece>& pieces) {
  std::string text;
  for (const HatchPiece& p : pieces) {
    char line[64];
    std::snprintf(line, sizeof line, "y%g:%g-%g ", p.Y, p.Left, p.Right);
    text += line;
  }
  return text;
}

struct HatchCase {
  const char* Name;
  std::vector<Ring> Rings;
  FillRule Rule;
  double Spacing;
  std::string Pieces;
};

// A line at the lower edge is drawn, at the upper one not; a hole cuts a
// line in two by even-odd and not by non-zero when drawn the same way.
TEST(HpglHatchLines, PiecesOfTheLinesInside) {
  const HatchCase cases[] = {
      {"a square", {Square}, FillRule::EvenOdd, 2.5, "y0:0-10 y2.5:0-10 y5:0-10 y7.5:0-10 "},
      {"a square with a hole", {Square, HoleSameWay}, FillRule::EvenOdd, 4,
       "y0:0-10 y4:0-3 y4:7-10 y8:0-10 "},
      {"the hole filled by non-zero", {Square, HoleSameWay}, FillRule::NonZero, 4,
       "y0:0-10 y4:0-10 y8:0-10 "},
      {"a square off the lines", {{{0, 1}, {10, 1}, {10, 3}, {0, 3}}}, FillRule::EvenOdd, 2.5,
       "y2.5:0-10 "},
      // The lowest line meets the edges only at the two lower corners.
      {"a bow tie", {BowTie}, FillRule::EvenOdd, 5, "y5:0-5 y5:5-10 "},
      {"a tiny triangle far up", {{{0, 1e6}, {1, 1e6}, {1, 1e6 + 1}}}, FillRule::EvenOdd, 0.5,
       "y1e+06:0-1 y1e+06:0.5-1 "},
      {"no room between the lines", {{{0, 1.2}, {1, 1.2}, {1, 1.8}}}, FillRule::EvenOdd, 1, ""},
  };
  for (const HatchCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Text(Hatch(EdgesOf(c.Rings), c.Rule, c.Spacing)), c.Pieces);
  }
}

}  // namespace
}  // namespace obxtodxf
