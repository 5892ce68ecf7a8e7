#ifndef OBXTODXF_GEOMETRY_HPGL_GEOMETRY_H_
#define OBXTODXF_GEOMETRY_HPGL_GEOMETRY_H_

// The geometry of the HP-GL mode: the maps between the user's units, the
// plotter's and the paper's, clipping to the window, and the curves that a
// plotter draws and a DXF cannot hold as they are. Angles are in degrees,
// counter-clockwise when positive; every result depends on nothing but its
// arguments, so that the same plot gives the same bytes everywhere.

#include <optional>

#include "state/run_state.h"

namespace obxtodxf {

// x' = A x + B y + C,  y' = D x + E y + F.
struct Affine {
  double A = 1, B = 0, C = 0;
  double D = 0, E = 1, F = 0;
};
// Inline: every coordinate pair of a plot goes through them.
inline Point Apply(const Affine& map, Point p) {
  return {map.A * p.X + map.B * p.Y + map.C + 0.0, map.D * p.X + map.E * p.Y + map.F + 0.0};
}
// Without the translation.
inline Point ApplyToVector(const Affine& map, Point v) {
  return {map.A * v.X + map.B * v.Y + 0.0, map.D * v.X + map.E * v.Y + 0.0};
}
// The same bits for a map that keeps the axes (B and D zeros of either
// sign) and a finite point, which the pairs of a coordinate list are: B y
// and D x are zeros, which change a sum only where it is a zero itself, and
// the + 0.0 makes every zero +0.
inline bool KeepsAxes(const Affine& map) { return map.B == 0 && map.D == 0; }
inline Point ApplyKeepingAxes(const Affine& map, Point p) {
  return {map.A * p.X + map.C + 0.0, map.E * p.Y + map.F + 0.0};
}
inline Point ApplyToVectorKeepingAxes(const Affine& map, Point v) {
  return {map.A * v.X + 0.0, map.E * v.Y + 0.0};
}
Affine Compose(const Affine& outer, const Affine& inner);  // inner first
// The inverse map; nothing when the map is singular or an entry of the
// inverse would not be finite.
std::optional<Affine> Inverse(const Affine& map);

// A map that keeps circles round: every length times Scale, and a mirror
// image when Mirrors (a sweep then changes its sign). Nothing for any other
// map (anisotropic scaling, shear), within a relative 1e-12, nor for one that
// shrinks everything to a point. Scale is the length of the x axis's image.
struct Similarity {
  double Scale = 1;
  bool Mirrors = false;
  double RotationDegrees = 0;  // of the x axis's image
};
std::optional<Similarity> SimilarityOf(const Affine& map);

// Sine and cosine of an angle in degrees, exact at every multiple of 90
// (no -0.0 or 6e-17 where a plotter has 0), correctly rounded at 30 and 45,
// within an ulp elsewhere; the same bits on every machine. NaN for an
// infinite or NaN angle.
void SinCosDegrees(double degrees, double& sine, double& cosine);
// atan2 in degrees, in (-180, 180], within 2 ulps; exact on the axes and
// the diagonals, 0 (not -0.0) for (0, 0).
double AtanDegrees(double y, double x);

// Clips the segment a-b to the window (Liang-Barsky); false when nothing of
// it lies inside, else a and b are the ends of what does. A point on the
// window's edge is inside. An end inside keeps its bits; a new end lies
// exactly on the edge that cut it. A window whose minimum exceeds its
// maximum (or is NaN) holds nothing; one of no width or height holds a line.
bool ClipSegment(const Extents& window, Point& a, Point& b);

// The parts of a circular arc inside the window, in the arc's own order,
// each as its start angle and sweep (the sweep's sign as the arc's). At most
// MaxArcParts parts; returns the count (0 when nothing is inside, or the arc
// only touches the window). An arc inside comes back as it was given; else
// the first part starts at startDegrees when the arc starts inside, and the
// other parts at angles in [0, 360). A circle's part across its start is one
// part; an arc of more than a turn that the window cuts is clipped as one turn.
struct ArcPart {
  double StartDegrees = 0;
  double SweepDegrees = 0;
};
inline constexpr int MaxArcParts = 8;
int ClipArc(const Extents& window, Point centre, double radius, double startDegrees,
            double sweepDegrees, ArcPart (&parts)[MaxArcParts]);

// Widens the box by the arc: its ends and the points at 0, 90, 180 and 270
// degrees it passes through (exactly the centre plus or minus the radius).
void WidenByArc(Extents& box, Point centre, double radius, double startDegrees,
                double sweepDegrees);

// The point at `degrees` on the circle.
Point PointOnCircle(Point centre, double radius, double degrees);

// The centre of the circle through three points; nothing when they lie on
// one line (within a relative 1e-12) or two of them coincide.
std::optional<Point> CircleThrough(Point a, Point b, Point c);

// A receiver of the points of a flattened curve, after its first.
struct PointSink {
  void (*Take)(void* context, Point p) = nullptr;
  void* Context = nullptr;
  void operator()(Point p) const { Take(Context, p); }
};

// The arc of a circle in user units under a map that need not keep it
// round, as the points of a polyline whose segments stray no more than
// `tolerance` (in the map's units) from the true curve: the end point is
// always the last one, computed from the angle, not accumulated. The fewest
// equal steps for the map's largest stretch times the radius, but at most
// 65536 a turn and 2^20 in all (a tolerance of 0 or NaN gives the most).
void FlattenArc(const Affine& map, Point centre, double radius, double startDegrees,
                double sweepDegrees, double tolerance, PointSink out);

// A cubic Bezier curve from p0 through the control points p1 and p2 to p3,
// flattened the same way (p3 is the last point): halved until each piece's
// control points lie within the tolerance of its chord, at most 16 times. A
// curve with a non-finite point gives p3 alone.
void FlattenBezier(Point p0, Point p1, Point p2, Point p3, double tolerance, PointSink out);

// Widens the box by the whole of that curve: its ends and the points where
// it turns back in x or in y (the roots of its derivative), for a pass that
// needs the curve's extent but not its points.
void WidenByBezier(Extents& box, Point p0, Point p1, Point p2, Point p3);

// The bulge of a polyline vertex whose segment to the next is an arc of
// `sweepDegrees` (counter-clockwise when positive): tan(sweep / 4), exact
// for 0, +-180 and correctly rounded for +-90; infinite for a whole turn,
// which no bulge describes.
double BulgeOf(double sweepDegrees);

}  // namespace obxtodxf

#endif  // OBXTODXF_GEOMETRY_HPGL_GEOMETRY_H_
