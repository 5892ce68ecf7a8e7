#include "geometry/arc_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "support/run_fixture.h"

namespace obxtodxf {
namespace {

struct ArcCase {
  std::string_view Command;
  double Dx, Dy, Sweep;
  ArcSolution Expected;  // from the pen at (0, 0), to 5 decimals
};

TEST(SolveArc, FromTheOrigin) {
  const ArcCase Cases[] = {
      {"AR0,10,90", 0, 10, 90, {0, 10, 10, 270, 360, 10, 9.99999}},
      {"AR100,0,90", 100, 0, 90, {100, 0, 100, 180, 270, 99.99994, -100}},
      {"AR1000,0,90", 1000, 0, 90, {1000, 0, 1000, 180, 270, 999.99944, -1000}},
      {"AR-10,10,-90",
       -10,
       10,
       -90,
       {-10, 10, 14.14214, -135.00002, -45.00002, -19.99999, -0.00001}},
      {"AR10,0,360", 10, 0, 360, {10, 0, 10, 180, 540, 0, 0.00002}},
      {"AR0,0,45", 0, 0, 45, {0, 0, 0, 270, 315, 0, 0}},
      {"AR0,0,-45", 0, 0, -45, {0, 0, 0, 225, 270, 0, 0}},
      {"AR0,-10,90", 0, -10, 90, {0, -10, 10, 90, 180, -10, -10}},
      {"AR-10,0,90", -10, 0, 90, {-10, 0, 10, 0, 90, -9.99999, 10}},
      {"AR5,5,720", 5, 5, 720, {5, 5, 7.07107, 225.00002, 945.00002, -0.00002, 0.00002}},
  };
  for (const ArcCase& c : Cases) {
    ArcSolution arc = SolveArc(0, 0, c.Dx, c.Dy, c.Sweep);
    const ArcSolution& e = c.Expected;
    EXPECT_NEAR(arc.CentreX, e.CentreX, 5e-6) << c.Command;
    EXPECT_NEAR(arc.CentreY, e.CentreY, 5e-6) << c.Command;
    EXPECT_NEAR(arc.Radius, e.Radius, 5e-6) << c.Command;
    EXPECT_NEAR(arc.StartAngle, e.StartAngle, 5e-6) << c.Command;
    EXPECT_NEAR(arc.EndAngle, e.EndAngle, 5e-6) << c.Command;
    EXPECT_NEAR(arc.EndX, e.EndX, 5e-6) << c.Command;
    EXPECT_NEAR(arc.EndY, e.EndY, 5e-6) << c.Command;
    EXPECT_LE(arc.StartAngle, arc.EndAngle) << c.Command;
  }
}

TEST(SolveArc, DirectionOfAHorizontalOffsetIsAPlainZero) {
  ArcSolution arc = SolveArc(0, 0, -10, 0, 90);
  EXPECT_EQ(arc.StartAngle, 0);
  EXPECT_FALSE(std::signbit(arc.StartAngle));
}

TEST(SolveArc, UsesTheRoundedDegreesPerRadian) {
  // 180/pi would end exactly below the centre; 57.2958 ends a little short.
  ArcSolution arc = SolveArc(0, 0, 100, 0, 90);
  EXPECT_NE(arc.EndX, 100);
  EXPECT_EQ(arc.EndX, 100 - std::cos((0 + 90) / 57.2958) * 100);
}

TEST(SolveArc, StartsFromThePen) {
  ArcSolution arc = SolveArc(3, 4, 0, 10, 90);
  EXPECT_EQ(arc.CentreX, 3);
  EXPECT_EQ(arc.CentreY, 14);
  EXPECT_NEAR(arc.EndX, 13, 1e-4);
  EXPECT_NEAR(arc.EndY, 14, 1e-4);
}

struct TrackCase {
  std::string_view Name;
  std::string_view Bytes;
  Extents Box;  // to 4 decimals, after halving
};

TEST(TrackArc, ExtremePointsItAdds) {
  const TrackCase Cases[] = {
      {"a quarter ending at 360 adds only its end", "AR0,10,90;", {10, 10, 10, 10}},
      {"a full circle adds the bottom and the right, not the top", "AR10,0,360;", {0, -10, 20, 0}},
      {"through -90 no extreme point is added", "AR-10,10,-90;", {-20, 0, 0, 0}},
      {"a half from the right adds the top", "PA20,0;AR-10,0,180;", {0, 0, 20, 10}},
      {"a half through 180 adds the left", "PA0,10;AR0,-10,180;", {-10, -10, 0, 10}},
      {"pass 1 truncates the offsets", "AR0.9,10.5,90;", {10, 10, 10, 10}},
      {"the sweep keeps its fraction", "AR-10,0,90.5;", {-10.0873, 9.9996, 0, 10}},
  };
  for (const TrackCase& c : Cases) {
    auto run = PassOne(c.Bytes);
    const Extents& box = run->DrawingExtents;
    EXPECT_NEAR(box.MinX, c.Box.MinX, 1e-4) << c.Name;
    EXPECT_NEAR(box.MinY, c.Box.MinY, 1e-4) << c.Name;
    EXPECT_NEAR(box.MaxX, c.Box.MaxX, 1e-4) << c.Name;
    EXPECT_NEAR(box.MaxY, c.Box.MaxY, 1e-4) << c.Name;
  }
}

TEST(TrackArc, EndPointStaysAsThePen) {
  auto run = PassOne("AR0,10,90;PR0,0;");
  EXPECT_NEAR(run->PassOnePoint.X, 20, 1e-4);
  EXPECT_NEAR(run->PassOnePoint.Y, 20, 1e-3);
}

TEST(PlotArc, RecordWhileThePenIsDown) {
  auto run = PassTwo("SP2;PD;AR-10,10,-90;");
  std::vector<std::string> expected = {"  0", "ARC",       "  8", "PEN2",      " 10", " -10.0000",
                                       " 20", "  10.0000", " 40", "  14.1421", " 50", "-135.0000",
                                       " 51", " -45.0000"};
  EXPECT_EQ(DxfLines(SinkText(run->DxfFile)), expected);
  EXPECT_EQ(run->ArcCount, 1);
}

TEST(PlotArc, PenUpMovesWithoutARecord) {
  auto run = PassTwo("AR0,10,90;PD;PA0,0;");
  EXPECT_EQ(run->ArcCount, 0);
  std::vector<std::string> lines = DxfLines(SinkText(run->DxfFile));
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[5], "  10.0000");  // the line starts at the arc's end
  EXPECT_EQ(lines[7], "  10.0000");
}

TEST(PlotArc, FourthParameterIsLeftInTheStream) {
  auto run = PassTwo("PD;AR10,0,90,5;");
  EXPECT_EQ(run->ArcCount, 1);
  EXPECT_EQ(SinkText(run->Console), "Unknown Command 5;\r\n");
}

TEST(PlotArc, ZeroRadiusIsStillWritten) {
  auto run = PassTwo("PD;AR0,0,-30;");
  std::vector<std::string> lines = DxfLines(SinkText(run->DxfFile));
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[9], "   0.0000");
  EXPECT_EQ(lines[11], " 240.0000");
  EXPECT_EQ(lines[13], " 270.0000");
}

}  // namespace
}  // namespace obxtodxf
