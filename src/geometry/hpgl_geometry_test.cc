#include "geometry/hpgl_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string_view>
#include <vector>

#include "io/bit_cast.h"

namespace obxtodxf {
namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
const double Root3Half = std::sqrt(0.75);  // cos 30, correctly rounded
const double Root2Half = std::sqrt(0.5);   // cos 45, correctly rounded

// Checks a result that must be exactly 0 for being +0.0, not -0.0.
void ExpectPlain(double value, std::string_view what) {
  if (value == 0) {
    EXPECT_FALSE(std::signbit(value)) << what << " is -0.0";
  }
}

// ---- Angles ----

struct SinCosCase {
  double Degrees;
  double Sine, Cosine;  // exact
};

TEST(HpglSinCosDegrees, ExactAtTheAxesAndAtThirtyAndFortyFive) {
  // 2^60 * 360 is an exact multiple of a turn: only an exact reduction in
  // degrees (fmod) gives sine 0 there; radians first would give noise.
  const double manyTurns = std::ldexp(360.0, 60);
  const SinCosCase Cases[] = {
      {0, 0, 1},
      {90, 1, 0},
      {180, 0, -1},
      {270, -1, 0},
      {360, 0, 1},
      {450, 1, 0},
      {-90, -1, 0},
      {-180, 0, -1},
      {-270, 1, 0},
      {-360, 0, 1},
      {-0.0, 0, 1},
      {720, 0, 1},
      {manyTurns, 0, 1},
      {30, 0.5, Root3Half},
      {60, Root3Half, 0.5},
      {150, 0.5, -Root3Half},
      {210, -0.5, -Root3Half},
      {330, -0.5, Root3Half},
      {-30, -0.5, Root3Half},
      {45, Root2Half, Root2Half},
      {135, Root2Half, -Root2Half},
      {225, -Root2Half, -Root2Half},
      {-45, -Root2Half, Root2Half},
      {405, Root2Half, Root2Half},
  };
  for (const SinCosCase& c : Cases) {
    double s = 7, k = 7;
    SinCosDegrees(c.Degrees, s, k);
    EXPECT_EQ(s, c.Sine) << c.Degrees;
    EXPECT_EQ(k, c.Cosine) << c.Degrees;
    ExpectPlain(s, "sine");
    ExpectPlain(k, "cosine");
  }
}

// How many units in the last place `value` lies from `truth`.
double UlpsOff(double value, long double truth) {
  double nearest = double(truth);
  double ulp = std::nextafter(std::fabs(nearest), Inf) - std::fabs(nearest);
  return double(std::fabs((long double)value - truth) / ulp);
}

constexpr long double RadiansPerDegreeLong = std::numbers::pi_v<long double> / 180;

// The sine of a double's degrees in long double (64 bits), reduced exactly
// to [-90, 90] first: near 180 the product with pi would lose the result.
long double TrueSinDegrees(long double degrees) {
  long double rest = std::remainder(degrees, 180.0L);
  long double halfTurns = (degrees - rest) / 180;  // a whole number, exactly
  long double sine = std::sin(rest * RadiansPerDegreeLong);
  return std::fmod(halfTurns, 2.0L) == 0 ? sine : -sine;
}

// The series against the long double library (good to 1e-19) over many
// angles: a wrong coefficient or a lost term shows here.
TEST(HpglSinCosDegrees, WithinAnUlpOfTheTrueValues) {
  const long double radiansPerDegree = RadiansPerDegreeLong;
  double worstSine = 0, worstCosine = 0, worstAtan = 0, worstBulge = 0;
  for (int i = -4000; i <= 4000; ++i) {
    double degrees = i * 0.0901;  // -360.4 to 360.4, no special angle
    double s, c;
    SinCosDegrees(degrees, s, c);
    worstSine = std::max(worstSine, UlpsOff(s, TrueSinDegrees(degrees)));
    long double trueCosine = TrueSinDegrees(degrees + 90.0L);
    worstCosine = std::max(worstCosine, UlpsOff(c, trueCosine));
    long double quarter = degrees / 4.0L;
    long double trueBulge = TrueSinDegrees(quarter) / TrueSinDegrees(quarter + 90);
    worstBulge = std::max(worstBulge, UlpsOff(BulgeOf(degrees), trueBulge));
    double y = std::sin(i * 0.37), x = std::cos(i * 0.61);
    long double atan = std::atan2((long double)y, (long double)x) / radiansPerDegree;
    worstAtan = std::max(worstAtan, UlpsOff(AtanDegrees(y, x), atan));
  }
  EXPECT_LE(worstSine, 1);
  EXPECT_LE(worstCosine, 1);
  EXPECT_LE(worstAtan, 2.5);   // rounded again where it leaves the first octant
  EXPECT_LE(worstBulge, 2.5);  // the quotient of a sine and a cosine
}

TEST(HpglSinCosDegrees, SymmetricExactly) {
  // The same bits for angles that are reflections of each other.
  // Values with few bits, so that 180 - x, 90 - x and x + 3600 are exact.
  for (double x : {1.0, 10.0, 37.5, 44.875, 71.25, 89.9990234375}) {
    double s, c, s2, c2;
    SinCosDegrees(x, s, c);
    SinCosDegrees(-x, s2, c2);
    EXPECT_EQ(s2, -s) << x;
    EXPECT_EQ(c2, c) << x;
    SinCosDegrees(180 - x, s2, c2);
    EXPECT_EQ(s2, s) << x;
    EXPECT_EQ(c2, -c) << x;
    SinCosDegrees(90 - x, s2, c2);
    EXPECT_EQ(s2, c) << x;
    EXPECT_EQ(c2, s) << x;
    SinCosDegrees(x + 3600, s2, c2);
    EXPECT_EQ(s2, s) << x;
  }
  double s, c;
  SinCosDegrees(Inf, s, c);
  EXPECT_TRUE(std::isnan(s) && std::isnan(c));
}

TEST(HpglAtanDegrees, AxesDiagonalsAndRange) {
  struct Case {
    double Y, X, Degrees;
  };
  const Case Cases[] = {
      {0, 1, 0},      {1, 0, 90},   {0, -1, 180},   {-0.0, -1, 180},  // never -180
      {-1, 0, -90},   {0, 0, 0},    {-0.0, 0, 0},   {3, 3, 45},         {3, -3, 135},
      {-3, -3, -135}, {-3, 3, -45}, {Inf, Inf, 45}, {-1e-300, -1, 180},  // atan2 rounds to -pi:
                                                                         // kept inside (-180, 180]
  };
  for (const Case& c : Cases) {
    double d = AtanDegrees(c.Y, c.X);
    EXPECT_EQ(d, c.Degrees) << c.Y << "," << c.X;
    ExpectPlain(d, "angle");
  }
  EXPECT_NEAR(AtanDegrees(0.5, Root3Half), 30, 1e-13);
  EXPECT_NEAR(AtanDegrees(-1, -Root3Half * 2), -150, 1e-13);
  EXPECT_TRUE(std::isnan(AtanDegrees(NaN, 1)));
}

// ---- Maps ----

TEST(HpglAffine, ComposeAppliesTheInnerMapFirstAndInverseUndoes) {
  // Exact binary values, so every result is exact.
  const Affine scale{2, 0, 1, 0, 4, -3};      // x' = 2x + 1, y' = 4y - 3
  const Affine turn{0, -1, 0.5, 1, 0, 0.25};  // a quarter turn, then moved
  Point p{1.5, -2};
  Point viaTwo = Apply(turn, Apply(scale, p));
  Point viaOne = Apply(Compose(turn, scale), p);
  EXPECT_EQ(viaOne.X, viaTwo.X);
  EXPECT_EQ(viaOne.Y, viaTwo.Y);
  EXPECT_EQ(viaTwo.X, 11.5);  // scale: (4, -11); turn: (11 + 0.5, 4 + 0.25)
  EXPECT_EQ(viaTwo.Y, 4.25);
  Point v = ApplyToVector(scale, {1, 1});
  EXPECT_EQ(v.X, 2);
  EXPECT_EQ(v.Y, 4);

  std::optional<Affine> undo = Inverse(Compose(turn, scale));
  ASSERT_TRUE(undo);
  Point back = Apply(*undo, viaOne);
  EXPECT_EQ(back.X, p.X);
  EXPECT_EQ(back.Y, p.Y);
  std::optional<Affine> identity = Inverse(Affine{});
  ASSERT_TRUE(identity);
  for (double e : {identity->B, identity->C, identity->D, identity->F}) ExpectPlain(e, "entry");

  EXPECT_FALSE(Inverse(Affine{1, 2, 0, 2, 4, 0}));  // rank 1
  EXPECT_FALSE(Inverse(Affine{0, 0, 5, 0, 0, 5}));
  EXPECT_FALSE(Inverse(Affine{NaN, 0, 0, 0, 1, 0}));
  EXPECT_FALSE(Inverse(Affine{1e-200, 0, 0, 0, 1e-200, 0}));  // the inverse overflows
}

// A map that keeps the axes gives Apply's bits by its quick way for every
// finite point: zeros of both signs among the entries and the coordinates,
// sums that come out zero, and products that overflow.
TEST(HpglAffine, KeepingTheAxesGivesApplysBits) {
  const double entries[] = {0.0, -0.0, 1, -1, 0.025, -0.025, 3.5, 1e308, -1e-300};
  const double coordinates[] = {0.0, -0.0, 1, -1, 40, -40, 1e308, 0.1, 1073741824};
  auto same = [](double a, double b) {
    return BitCast<std::uint64_t>(a) == BitCast<std::uint64_t>(b) ||
           (std::isnan(a) && std::isnan(b));
  };
  for (double a : entries) {
    for (double c : entries) {
      for (double zero : {0.0, -0.0}) {
        const Affine map{a, zero, c, -zero, -a, c};
        ASSERT_TRUE(KeepsAxes(map));
        for (double x : coordinates) {
          for (double y : coordinates) {
            const Point general = Apply(map, {x, y}), quick = ApplyKeepingAxes(map, {x, y});
            EXPECT_TRUE(same(general.X, quick.X) && same(general.Y, quick.Y))
                << a << " " << c << " " << zero << " at " << x << ", " << y;
            const Point generalStep = ApplyToVector(map, {x, y});
            const Point quickStep = ApplyToVectorKeepingAxes(map, {x, y});
            EXPECT_TRUE(same(generalStep.X, quickStep.X) && same(generalStep.Y, quickStep.Y))
                << a << " " << zero << " by " << x << ", " << y;
          }
        }
      }
    }
  }
  EXPECT_FALSE(KeepsAxes(Affine{0, -1, 0, 1, 0, 0}));
}

TEST(HpglSimilarityOf, RotationsMirrorsAndTheRest) {
  struct Case {
    std::string_view Name;
    Affine Map;
    bool Similar;
    double Scale;
    bool Mirrors;
    double Rotation;
  };
  const double c30 = Root3Half, s30 = 0.5;
  const Case Cases[] = {
      {"identity", {}, true, 1, false, 0},
      {"moved only", {1, 0, 7, 0, 1, -9}, true, 1, false, 0},
      {"quarter turn, twice the size", {0, -2, 0, 2, 0, 0}, true, 2, false, 90},
      {"half turn", {-1, 0, 0, 0, -1, 0}, true, 1, false, 180},
      {"30 degrees", {c30, -s30, 0, s30, c30, 0}, true, 1, false, 30},
      {"mirror in x", {1, 0, 0, 0, -1, 0}, true, 1, true, 0},
      {"mirror in y, 3 times", {-3, 0, 0, 0, 3, 0}, true, 3, true, 180},
      {"axes exchanged", {0, 1, 0, 1, 0, 0}, true, 1, true, 90},
      {"turned mirror", {c30, s30, 0, s30, -c30, 0}, true, 1, true, 30},
      {"round within 1e-13", {2, 0, 0, 0, 2 * (1 + 1e-13), 0}, true, 2, false, 0},
      {"anisotropic", {2, 0, 0, 0, 1, 0}, false, 0, false, 0},
      {"off by 1e-11", {2, 0, 0, 0, 2 * (1 + 1e-11), 0}, false, 0, false, 0},
      {"shear", {1, 1, 0, 0, 1, 0}, false, 0, false, 0},
      {"skewed mirror", {1, 0.5, 0, 0.5, -1.2, 0}, false, 0, false, 0},
      {"nothing", {0, 0, 0, 0, 0, 0}, false, 0, false, 0},
      {"NaN", {NaN, 0, 0, 0, NaN, 0}, false, 0, false, 0},
  };
  for (const Case& c : Cases) {
    std::optional<Similarity> s = SimilarityOf(c.Map);
    ASSERT_EQ(s.has_value(), c.Similar) << c.Name;
    if (!s) continue;
    EXPECT_DOUBLE_EQ(s->Scale, c.Scale) << c.Name;
    EXPECT_EQ(s->Mirrors, c.Mirrors) << c.Name;
    EXPECT_NEAR(s->RotationDegrees, c.Rotation, 1e-12) << c.Name;
  }
}

// ---- Clipping ----

struct SegmentCase {
  std::string_view Name;
  Extents Window;
  Point A, B;
  bool Inside;
  Point ClippedA, ClippedB;  // exact
};

TEST(HpglClipSegment, ClosedWindowExactEnds) {
  // The clipped ends lie exactly on the edge that cut them; the others keep
  // their bits. Worked out on the line through A and B.
  const Extents w{0, 0, 10, 10};
  const SegmentCase Cases[] = {
      {"inside", w, {0.1, 0.7}, {9.3, 2.9}, true, {0.1, 0.7}, {9.3, 2.9}},
      {"outside, to the right", w, {11, 0}, {12, 5}, false, {}, {}},
      {"outside, its line crosses", w, {-5, 5}, {-1, 5}, false, {}, {}},
      {"outside, past the corner", w, {-1, 10.5}, {0.6, 12}, false, {}, {}},
      // y = 0.3 + 0.3 (x - 0.1): at x = 10, y = 3.27; only x is exact.
      {"out across the right edge", w, {0.1, 0.3}, {20.1, 6.3}, true, {0.1, 0.3}, {10, 3.27}},
      {"in across the bottom", w, {5, -5}, {5, 5.5}, true, {5, 0}, {5, 5.5}},
      {"through, left to right", w, {-5, 5}, {15, 5}, true, {0, 5}, {10, 5}},
      {"through, right to left", w, {15, 5}, {-5, 5}, true, {10, 5}, {0, 5}},
      {"corner to corner", w, {-2, -2}, {12, 12}, true, {0, 0}, {10, 10}},
      // y = x + 6 enters at x = 0 (y 6) and leaves at y = 10 (x 4).
      {"left edge to top edge", w, {-4, 2}, {6, 12}, true, {0, 6}, {4, 10}},
      {"along the left edge", w, {0, -5}, {0, 15}, true, {0, 0}, {0, 10}},
      {"on the top edge", w, {2, 10}, {8, 10}, true, {2, 10}, {8, 10}},
      {"touches a corner", w, {-1, 9}, {1, 11}, true, {0, 10}, {0, 10}},
      {"a point inside", w, {3, 3}, {3, 3}, true, {3, 3}, {3, 3}},
      {"a point outside", w, {3, 13}, {3, 13}, false, {}, {}},
      {"vertical line window", {5, 0, 5, 10}, {0, 0}, {10, 10}, true, {5, 5}, {5, 5}},
      {"line window, along it", {5, 0, 5, 10}, {5, -5}, {5, 15}, true, {5, 0}, {5, 10}},
      {"line window, missed", {5, 0, 5, 10}, {0, 0}, {4, 4}, false, {}, {}},
      {"point window, hit", {3, 3, 3, 3}, {0, 0}, {6, 6}, true, {3, 3}, {3, 3}},
      {"point window, missed", {3, 3, 3, 3}, {0, 0}, {6, 5}, false, {}, {}},
      {"inverted window", {10, 0, 0, 10}, {5, 5}, {6, 6}, false, {}, {}},
      {"NaN window", {NaN, 0, 10, 10}, {5, 5}, {6, 6}, false, {}, {}},
      {"NaN end", w, {NaN, 5}, {6, 6}, false, {}, {}},
      {"infinite end", w, {5, 5}, {Inf, 5}, false, {}, {}},
      // The difference of the ends overflows.
      {"huge", w, {-1e308, 5}, {1e308, 5}, true, {0, 5}, {10, 5}},
  };
  for (const SegmentCase& c : Cases) {
    Point a = c.A, b = c.B;
    ASSERT_EQ(ClipSegment(c.Window, a, b), c.Inside) << c.Name;
    if (!c.Inside) continue;
    EXPECT_EQ(a.X, c.ClippedA.X) << c.Name;
    EXPECT_EQ(a.Y, c.ClippedA.Y) << c.Name;
    if (c.ClippedB.Y == 3.27) {
      EXPECT_EQ(b.X, 10) << c.Name;
      EXPECT_NEAR(b.Y, 3.27, 1e-14) << c.Name;
      continue;
    }
    EXPECT_EQ(b.X, c.ClippedB.X) << c.Name;
    EXPECT_EQ(b.Y, c.ClippedB.Y) << c.Name;
  }
}

struct ArcCase {
  std::string_view Name;
  Extents Window;
  double Start, Sweep;
  std::vector<ArcPart> Parts;  // start angles modulo 360
};

// The circle of radius 10 about the origin: x = 5 meets it at +-60 degrees
// (cos 60 = 1/2), y = 5 at 30 and 150.
TEST(HpglClipArc, PartsInTheArcsOrder) {
  const Extents big{-20, -20, 20, 20};
  const Extents leftOfFive{-20, -20, 5, 20};
  const Extents corner{-20, -20, 5, 5};  // inside: 150 to 300 degrees
  const Extents strip{-5, -20, 5, 20};   // inside: 60 to 120 and 240 to 300
  const ArcCase Cases[] = {
      {"inside", big, 10.3, 250.7, {{10.3, 250.7}}},
      {"inside, touching every edge", {-10, -10, 10, 10}, 17.1, 360, {{17.1, 360}}},
      {"leaves across one edge, CCW", leftOfFive, 0, 90, {{60, 30}}},
      {"enters across one edge, CW", leftOfFive, 90, -90, {{90, -30}}},
      {"in, out and in, CCW", leftOfFive, -90, 180, {{-90, 30}, {60, 30}}},
      {"in, out and in, CW", leftOfFive, 90, -180, {{90, -30}, {300, -30}}},
      {"circle, two edges", corner, 0, 360, {{150, 150}}},
      {"circle, two edges, across its start", corner, 200, 360, {{150, 150}}},
      {"circle CW, across its start", corner, 200, -360, {{300, -150}}},
      {"circle, a strip", strip, 0, 360, {{60, 60}, {240, 60}}},
      {"circle CW, a strip", strip, 90, -360, {{300, -60}, {120, -60}}},  // 120 to 60 is one
      {"two turns: one is kept", strip, 0, 720, {{60, 60}, {240, 60}}},
      {"outside", {20, 20, 30, 30}, 0, 360, {}},
      {"round the window", {-1, -1, 1, 1}, 0, 360, {}},
      {"touches from outside", {10, -5, 20, 5}, 0, 360, {}},
      {"no sweep, inside", big, 0, 0, {{0, 0}}},
      {"no sweep, outside", leftOfFive, 0, 0, {}},
      {"NaN sweep", big, 0, NaN, {}},
  };
  for (const ArcCase& c : Cases) {
    ArcPart parts[MaxArcParts];
    int count = ClipArc(c.Window, {0, 0}, 10, c.Start, c.Sweep, parts);
    ASSERT_EQ(count, int(c.Parts.size())) << c.Name;
    for (int i = 0; i < count; ++i) {
      double startDifference = std::remainder(parts[i].StartDegrees - c.Parts[i].StartDegrees, 360);
      EXPECT_NEAR(startDifference, 0, 1e-9) << c.Name << " part " << i;
      EXPECT_NEAR(parts[i].SweepDegrees, c.Parts[i].SweepDegrees, 1e-9) << c.Name << " part " << i;
    }
  }
}

TEST(HpglClipArc, KeepsTheBitsOfWhatItDoesNotCut) {
  ArcPart parts[MaxArcParts];
  // Inside: the very arguments come back.
  ASSERT_EQ(ClipArc({-20, -20, 20, 20}, {0.1, 0.2}, 10.3, 0.7, -123.4, parts), 1);
  EXPECT_EQ(parts[0].StartDegrees, 0.7);
  EXPECT_EQ(parts[0].SweepDegrees, -123.4);
  // Cut only at its end: the start is the arc's own, the sweep ends at 60.
  ASSERT_EQ(ClipArc({-20, -20, 5, 20}, {0, 0}, 10, 90.3, -90, parts), 1);
  EXPECT_EQ(parts[0].StartDegrees, 90.3);
  EXPECT_NEAR(parts[0].SweepDegrees, -30.3, 1e-12);
}

// Against the arc sampled densely: a point is in a part exactly when it is
// inside the window (away from the crossings).
TEST(HpglClipArc, PartsCoverWhatIsInside) {
  struct Case {
    Extents Window;
    Point Centre;
    double Radius, Start, Sweep;
  };
  const Case Cases[] = {
      {{-3, -2, 4, 3}, {0.5, 0.25}, 4, 17, 300},  {{-3, -2, 4, 3}, {0.5, 0.25}, 4, 17, -300},
      {{-3, -2, 4, 3}, {0.5, 0.25}, 4, 250, 360}, {{-3, -2, 4, 3}, {0.5, 0.25}, 4, 250, -360},
      {{0, 0, 10, 1}, {5, 0.5}, 3, 0, 360},       {{0, 0, 10, 10}, {0, 0}, 5, -45, 180},
      {{1, 1, 2, 2}, {0, 0}, 2.5, 10, 80},
  };
  for (const Case& c : Cases) {
    ArcPart parts[MaxArcParts];
    int count = ClipArc(c.Window, c.Centre, c.Radius, c.Start, c.Sweep, parts);
    const double sign = c.Sweep < 0 ? -1 : 1;
    for (int k = 0; k <= 3600; ++k) {
      double u = std::fabs(c.Sweep) * k / 3600;
      double degrees = c.Start + sign * u;
      Point p = PointOnCircle(c.Centre, c.Radius, degrees);
      auto distanceOutside = std::max(
          {c.Window.MinX - p.X, p.X - c.Window.MaxX, c.Window.MinY - p.Y, p.Y - c.Window.MaxY});
      if (std::fabs(distanceOutside) < 1e-6) continue;  // at a crossing
      bool inPart = false;
      for (int i = 0; i < count; ++i) {
        // How far along part i the angle lies, in its direction.
        double along = std::fmod(sign * (degrees - parts[i].StartDegrees), 360.0);
        if (along < 0) along += 360;
        if (along <= std::fabs(parts[i].SweepDegrees)) inPart = true;
        EXPECT_EQ(parts[i].SweepDegrees < 0, c.Sweep < 0);
      }
      EXPECT_EQ(inPart, distanceOutside < 0) << c.Start << "," << c.Sweep << " at " << degrees;
    }
  }
}

TEST(HpglWidenByArc, EndsAndTheAxesItPasses) {
  // The circle of radius 3 about (1, 2): its axis points are exactly (4, 2),
  // (1, 5), (-2, 2) and (1, -1); the ends to 5 decimals by hand.
  struct Case {
    double Start, Sweep;
    Extents Box;
  };
  const Case Cases[] = {
      {10, 100, {-0.02606, 2.52094, 3.95442, 5}},      // passes 90
      {10, -100, {1, -1, 4, 2.52094}},                 // passes 0, ends at 270
      {350, 20, {3.95442, 1.47906, 4, 2.52094}},       // passes 360
      {-10, 20, {3.95442, 1.47906, 4, 2.52094}},       // passes 0
      {100, -20, {0.47906, 4.95442, 1.52094, 5}},      // passes 90, CW
      {45, 30, {1.77646, 4.12132, 3.12132, 4.89778}},  // passes none
      {-90, 180, {1, -1, 4, 5}},
      {0, 360, {-2, -1, 4, 5}},
      {123, -720, {-2, -1, 4, 5}},
  };
  for (const Case& c : Cases) {
    Extents box{Inf, Inf, -Inf, -Inf};
    WidenByArc(box, {1, 2}, 3, c.Start, c.Sweep);
    const double got[4] = {box.MinX, box.MinY, box.MaxX, box.MaxY};
    const double want[4] = {c.Box.MinX, c.Box.MinY, c.Box.MaxX, c.Box.MaxY};
    for (int i = 0; i < 4; ++i) {
      // The axis values are exact; the others come from the end angles.
      bool axis = want[i] == -2 || want[i] == -1 || want[i] == 1 || want[i] == 4 || want[i] == 5;
      if (axis) {
        EXPECT_EQ(got[i], want[i]) << c.Start << "," << c.Sweep << " bound " << i;
      } else {
        EXPECT_NEAR(got[i], want[i], 5e-6) << c.Start << "," << c.Sweep << " bound " << i;
      }
    }
  }
  Extents box{0, 0, 1, 1};
  WidenByArc(box, {0, 0}, NaN, 0, 90);
  WidenByArc(box, {0, 0}, 1, NaN, 90);
  EXPECT_EQ(box.MinX, 0);
  EXPECT_EQ(box.MaxY, 1);
}

TEST(HpglPointOnCircle, QuarterTurnEndsExactly) {
  Point p = PointOnCircle({0, 0}, 10, 90);
  EXPECT_EQ(p.X, 0);
  EXPECT_FALSE(std::signbit(p.X));
  EXPECT_EQ(p.Y, 10);
  p = PointOnCircle({2.5, -1}, 4, -180);
  EXPECT_EQ(p.X, -1.5);
  EXPECT_EQ(p.Y, -1);
}

TEST(HpglCircleThrough, CentreOrNothing) {
  struct Case {
    std::string_view Name;
    Point A, B, C;
    bool Found;
    Point Centre;
  };
  const Case Cases[] = {
      {"right angle", {0, 0}, {2, 0}, {0, 2}, true, {1, 1}},
      {"half circle", {1, 0}, {0, 1}, {-1, 0}, true, {0, 0}},
      {"other order", {-1, 0}, {1, 0}, {0, 1}, true, {0, 0}},
      {"far from the origin", {1e6 + 5, 1e6}, {1e6, 1e6 + 5}, {1e6 - 5, 1e6}, true, {1e6, 1e6}},
      {"collinear", {0, 0}, {1, 1}, {2, 2}, false, {}},
      {"all but collinear", {0, 0}, {1, 1e-13}, {2, 0}, false, {}},
      {"first two coincide", {1, 1}, {1, 1}, {3, 0}, false, {}},
      {"last two coincide", {1, 1}, {3, 0}, {3, 0}, false, {}},
      {"all coincide", {4, 4}, {4, 4}, {4, 4}, false, {}},
      {"NaN", {0, 0}, {NaN, 0}, {0, 2}, false, {}},
  };
  for (const Case& c : Cases) {
    std::optional<Point> centre = CircleThrough(c.A, c.B, c.C);
    ASSERT_EQ(centre.has_value(), c.Found) << c.Name;
    if (!centre) continue;
    EXPECT_NEAR(centre->X, c.Centre.X, 1e-9) << c.Name;
    EXPECT_NEAR(centre->Y, c.Centre.Y, 1e-9) << c.Name;
  }
}

// ---- Flattening ----

void Collect(void* context, Point p) { static_cast<std::vector<Point>*>(context)->push_back(p); }

std::vector<Point> ArcPoints(const Affine& map, Point centre, double radius, double start,
                             double sweep, double tolerance) {
  std::vector<Point> points;
  FlattenArc(map, centre, radius, start, sweep, tolerance, PointSink{Collect, &points});
  return points;
}

double DistanceToSegment(Point p, Point a, Point b) {
  double dx = b.X - a.X, dy = b.Y - a.Y;
  double l2 = dx * dx + dy * dy;
  double t = l2 == 0 ? 0 : std::clamp(((p.X - a.X) * dx + (p.Y - a.Y) * dy) / l2, 0.0, 1.0);
  return std::hypot(p.X - (a.X + t * dx), p.Y - (a.Y + t * dy));
}

TEST(HpglFlattenArc, FewestStepsWithinTheTolerance) {
  // A step t strays r (1 - cos(t / 2)): for r = 100 and 0.01,
  // t = 2 acos(0.9999) = 1.620586 degrees, so 90 degrees take 55.54 -> 56
  // steps and 360 take 222.14 -> 223; for r = 10, t = 5.125086: 17.56 -> 18.
  struct Case {
    std::string_view Name;
    Affine Map;
    double Radius, Sweep;
    std::size_t Points;
  };
  const Case Cases[] = {
      {"quarter", {}, 100, 90, 56},
      {"quarter, CW", {}, 100, -90, 56},
      {"full", {}, 100, 360, 223},
      {"small quarter", {}, 10, 90, 18},
      {"scaled ten times", {10, 0, 3, 0, 10, 4}, 10, 90, 56},
      {"turned and scaled", {0, -10, 0, 10, 0, 0}, 10, 90, 56},
      {"squashed: the long axis counts", {1, 0, 0, 0, 0.2, 0}, 100, 90, 56},
      {"sheared", {1, 1, 0, 0, 1, 0}, 100, 90, 71},  // stretch 1.618034: 70.64 -> 71
      {"no sweep", {}, 100, 0, 1},
      {"no radius", {}, 0, 90, 1},
      {"tolerance beyond the circle", {}, 100, 360, 1},
  };
  for (const Case& c : Cases) {
    double tolerance = c.Name == "tolerance beyond the circle" ? 200 : 0.01;
    std::vector<Point> points = ArcPoints(c.Map, {0, 0}, c.Radius, 0, c.Sweep, tolerance);
    EXPECT_EQ(points.size(), c.Points) << c.Name;
  }
}

TEST(HpglFlattenArc, StaysWithinTheToleranceOfTheEllipse) {
  struct Case {
    Affine Map;
    double Radius, Start, Sweep, Tolerance;
  };
  const Case Cases[] = {
      {{1, 0, 5, 0, 0.2, -3}, 100, 10, 300, 0.01},
      {{0.3, 0.8, 0, -0.5, 0.4, 0}, 40, -30, -270, 0.01},
      {{2, 0, 0, 0, 2, 0}, 7.5, 0, 360, 0.05},
  };
  for (const Case& c : Cases) {
    Point start = Apply(c.Map, PointOnCircle({1, 2}, c.Radius, c.Start));
    std::vector<Point> points = ArcPoints(c.Map, {1, 2}, c.Radius, c.Start, c.Sweep, c.Tolerance);
    ASSERT_GE(points.size(), 2u);
    points.insert(points.begin(), start);
    const int n = int(points.size()) - 1;
    double worst = 0;
    for (int i = 0; i < n; ++i) {
      // The true curve between the ends of chord i.
      for (int k = 0; k <= 50; ++k) {
        double degrees = c.Start + c.Sweep * (i + k / 50.0) / n;
        Point q = Apply(c.Map, PointOnCircle({1, 2}, c.Radius, degrees));
        worst = std::max(worst, DistanceToSegment(q, points[i], points[i + 1]));
      }
    }
    EXPECT_LE(worst, c.Tolerance * (1 + 1e-9)) << c.Sweep;
    EXPECT_GT(worst, c.Tolerance / 100) << c.Sweep;  // not needlessly fine
    Point end = Apply(c.Map, PointOnCircle({1, 2}, c.Radius, c.Start + c.Sweep));
    EXPECT_EQ(points.back().X, end.X);
    EXPECT_EQ(points.back().Y, end.Y);
  }
}

TEST(HpglFlattenArc, EndsExactlyAtItsEndAngle) {
  std::vector<Point> points = ArcPoints(Affine{}, {0, 0}, 10, 0, 90, 0.01);
  ASSERT_FALSE(points.empty());
  EXPECT_EQ(points.back().X, 0);
  EXPECT_FALSE(std::signbit(points.back().X));
  EXPECT_EQ(points.back().Y, 10);
  // 18 steps of 5 degrees: the middle one is at 45, exactly.
  ASSERT_EQ(points.size(), 18u);
  EXPECT_EQ(points[8].X, 10 * Root2Half);
  EXPECT_EQ(points[8].Y, 10 * Root2Half);
}

TEST(HpglFlattenArc, BoundedWhateverTheArguments) {
  // At most 65536 steps a turn and 2^20 in all.
  struct Case {
    std::string_view Name;
    double Radius, Sweep, Tolerance;
    std::size_t Points;
  };
  const Case Cases[] = {
      {"NaN tolerance", 100, 90, NaN, 16384},
      {"no tolerance", 100, 90, 0, 16384},
      {"negative tolerance", 100, 360, -1, 65536},
      {"huge radius", 1e300, 90, 0.01, 16384},
      {"infinite radius", Inf, 90, 0.01, 16384},
      {"infinite tolerance", 100, 90, Inf, 1},
      {"NaN radius", NaN, 90, 0.01, 1},
      {"NaN sweep", 100, NaN, 0.01, 1},
      {"infinite sweep", 100, Inf, 0.01, 1},
      {"many turns", 100, 1e9, 0.01, 1u << 20},
  };
  for (const Case& c : Cases) {
    std::vector<Point> points = ArcPoints(Affine{}, {0, 0}, c.Radius, 0, c.Sweep, c.Tolerance);
    EXPECT_EQ(points.size(), c.Points) << c.Name;
  }
}

std::vector<Point> BezierPoints(Point p0, Point p1, Point p2, Point p3, double tolerance) {
  std::vector<Point> points;
  FlattenBezier(p0, p1, p2, p3, tolerance, PointSink{Collect, &points});
  return points;
}

Point OnBezier(const Point (&c)[4], double t) {
  double s = 1 - t;
  double w0 = s * s * s, w1 = 3 * s * s * t, w2 = 3 * s * t * t, w3 = t * t * t;
  return {w0 * c[0].X + w1 * c[1].X + w2 * c[2].X + w3 * c[3].X,
          w0 * c[0].Y + w1 * c[1].Y + w2 * c[2].Y + w3 * c[3].Y};
}

TEST(HpglFlattenBezier, EverySampleNearThePolyline) {
  struct Case {
    std::string_view Name;
    Point Control[4];
    double Tolerance;
  };
  const Case Cases[] = {
      {"arch", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, 0.01},
      {"S", {{0, 0}, {10, 10}, {0, 10}, {10, 0.3}}, 0.01},
      {"loop", {{0, 0}, {30, 10}, {-20, 10}, {10, 0}}, 0.01},
      {"cusp", {{0, 0}, {10, 10}, {0, 10}, {10, 0}}, 0.01},
      // All on one line, but running back past both ends: the distance
      // from the chord's line is 0 while the curve leaves the chord.
      {"overshoot on its line", {{0, 0}, {-5, 0}, {15, 0}, {10, 0}}, 0.01},
      {"closed", {{3, 3}, {10, 0}, {10, 10}, {3, 3}}, 0.02},
      {"large", {{0, 0}, {4000, 9000}, {8000, -3000}, {12000, 500}}, 0.01},
  };
  for (const Case& c : Cases) {
    std::vector<Point> points =
        BezierPoints(c.Control[0], c.Control[1], c.Control[2], c.Control[3], c.Tolerance);
    ASSERT_FALSE(points.empty()) << c.Name;
    EXPECT_GT(points.size(), 2u) << c.Name;
    EXPECT_EQ(points.back().X, c.Control[3].X) << c.Name;
    EXPECT_EQ(points.back().Y, c.Control[3].Y) << c.Name;
    points.insert(points.begin(), c.Control[0]);
    double worst = 0;
    for (int k = 0; k <= 4000; ++k) {
      Point q = OnBezier(c.Control, k / 4000.0);
      double nearest = Inf;
      for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        nearest = std::min(nearest, DistanceToSegment(q, points[i], points[i + 1]));
      }
      worst = std::max(worst, nearest);
    }
    EXPECT_LE(worst, c.Tolerance * (1 + 1e-9)) << c.Name;
  }
}

TEST(HpglFlattenBezier, DegenerateAndBoundedCurves) {
  struct Case {
    std::string_view Name;
    Point Control[4];
    double Tolerance;
    std::size_t Points;
  };
  const Case Cases[] = {
      {"a point", {{0.1, 0.7}, {0.1, 0.7}, {0.1, 0.7}, {0.1, 0.7}}, 0.01, 1},
      {"a point, NaN tolerance", {{0.1, 0.7}, {0.1, 0.7}, {0.1, 0.7}, {0.1, 0.7}}, NaN, 1},
      {"straight", {{0, 0}, {1, 1}, {2, 2}, {3.3, 3.3}}, 0, 1},
      {"curved, no tolerance: 16 levels", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, 0, 65536},
      {"curved, NaN tolerance", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, NaN, 65536},
      {"NaN control point", {{0, 0}, {NaN, 10}, {10, 10}, {10, 0.7}}, 0.01, 1},
      {"infinite end", {{0, 0}, {0, 10}, {10, 10}, {Inf, 0}}, 0.01, 1},
  };
  for (const Case& c : Cases) {
    std::vector<Point> points =
        BezierPoints(c.Control[0], c.Control[1], c.Control[2], c.Control[3], c.Tolerance);
    ASSERT_EQ(points.size(), c.Points) << c.Name;
    EXPECT_EQ(points.back().X, c.Control[3].X) << c.Name;
    EXPECT_EQ(points.back().Y, c.Control[3].Y) << c.Name;
  }
}

TEST(HpglBulgeOf, TanOfAQuarterOfTheSweep) {
  struct Case {
    double Sweep, Bulge;
  };
  const Case Cases[] = {
      {0, 0},
      {180, 1},
      {-180, -1},
      {90, 0.41421356237309503},  // tan 22.5 = sqrt(2) - 1, correctly rounded
      {-90, -0.41421356237309503},
      {360, Inf},  // a whole turn has no bulge
      {-360, -Inf},
      {720, 0},
      {540, -1},  // tan has period 180 in the quarter angle
      {-0.0, 0},
  };
  for (const Case& c : Cases) {
    double b = BulgeOf(c.Sweep);
    EXPECT_EQ(b, c.Bulge) << c.Sweep;
    ExpectPlain(b, "bulge");
  }
  EXPECT_NEAR(BulgeOf(60), 2 - std::sqrt(3.0), 1e-15);  // tan 15
  EXPECT_EQ(BulgeOf(-60), -BulgeOf(60));
  EXPECT_TRUE(std::isnan(BulgeOf(NaN)));
  EXPECT_TRUE(std::isnan(BulgeOf(Inf)));
}

// The box of a whole curve, for pass 1, against the curve sampled densely:
// every sample inside, and the box no larger than the samples' (a sample
// step of 1/20000 of the parameter lies within 1e-6 of each turning point
// of these curves). The near-parabola has control points that make the
// derivative's quadratic term a rounding error, where the textbook roots
// lose the turning point.
TEST(HpglWidenByBezier, BoxOfTheWholeCurve) {
  struct Case {
    const char* Name;
    Point Control[4];
  };
  const Case cases[] = {
      {"arch", {{0, 0}, {0, 100}, {100, 100}, {100, 0}}},
      {"s curve", {{100, 0}, {100, 100}, {200, 0}, {200, -100}}},
      {"loop", {{0, 0}, {200, 100}, {-100, 100}, {100, 0}}},
      // The points of BR0,4000,0,4000,4,0 from (7,7) in plotter units, in
      // millimetres as the drawing has them.
      {"near parabola in mm",
       {{7 * 0.025, 7 * 0.025}, {7 * 0.025, 4007 * 0.025}, {7 * 0.025, 4007 * 0.025},
        {11 * 0.025, 7 * 0.025}}},
      {"near parabola in plotter units", {{1, 1}, {1, 4001}, {1, 4001}, {5, 1}}},
      {"straight", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Extents box{c.Control[0].X, c.Control[0].Y, c.Control[0].X, c.Control[0].Y};
    WidenByBezier(box, c.Control[0], c.Control[1], c.Control[2], c.Control[3]);
    Extents samples{c.Control[0].X, c.Control[0].Y, c.Control[0].X, c.Control[0].Y};
    for (int k = 0; k <= 20000; ++k) {
      Point p = OnBezier(c.Control, k / 20000.0);
      samples = {std::min(samples.MinX, p.X), std::min(samples.MinY, p.Y),
                 std::max(samples.MaxX, p.X), std::max(samples.MaxY, p.Y)};
    }
    constexpr double Slack = 1e-6;
    EXPECT_LE(box.MinX, samples.MinX + 1e-12);
    EXPECT_LE(box.MinY, samples.MinY + 1e-12);
    EXPECT_GE(box.MaxX, samples.MaxX - 1e-12);
    EXPECT_GE(box.MaxY, samples.MaxY - 1e-12);
    EXPECT_GE(box.MinX, samples.MinX - Slack);
    EXPECT_GE(box.MinY, samples.MinY - Slack);
    EXPECT_LE(box.MaxX, samples.MaxX + Slack);
    EXPECT_LE(box.MaxY, samples.MaxY + Slack);
  }
}

}  // namespace
}  // namespace obxtodxf
