#include "hpgl/drawing.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>

#include "geometry/extents.h"

namespace obxtodxf {
namespace {

bool Finite(Point p) { return std::isfinite(p.X) && std::isfinite(p.Y); }
bool Same(Point a, Point b) { return a.X == b.X && a.Y == b.Y; }

// Something is drawn on the page: the first thing announces the page.
void NotePage(HpglDrawing& drawing) {
  if (drawing.PageDrawn) return;
  drawing.PageDrawn = true;
  drawing.Output->StartPage(drawing.Page);
}

bool Inside(const Extents& window, Point p) {
  return p.X >= window.MinX && p.X <= window.MaxX && p.Y >= window.MinY && p.Y <= window.MaxY;
}

EntityStyle StyleNow(const HpglDrawing& drawing) {
  EntityStyle style;
  style.Pen = drawing.Pen;
  style.Width = drawing.Pens[std::size_t(drawing.Pen)].Width;
  if (drawing.DashIndex >= 0) style.LineType = drawing.LineTypes[std::size_t(drawing.DashIndex)].Name;
  return style;
}

// The fixed patterns in percent of the pattern's length, dash first; 0 is a
// dot. Type 0 (a dot at each end of a line) is drawn as a dot and a gap.
constexpr double Percent[9][8] = {
    {0, 100}, {0, 100}, {50, 50}, {70, 30}, {80, 10, 0, 10},
    {70, 10, 10, 10}, {50, 10, 10, 10, 10, 10}, {70, 10, 0, 10, 0, 10},
    {50, 10, 0, 10, 10, 10, 0, 10}};
constexpr int ElementCount[9] = {2, 2, 2, 2, 4, 4, 6, 6, 8};

// The name says the type and the length in thousandths; a pattern of UL's is
// "UL" and its place among the line types, as two may share both.
LineTypeEntry LineTypeOf(const DashPattern& dash, std::size_t place) {
  int type = dash.Type < 0 ? -dash.Type : dash.Type;
  LineTypeEntry lineType;
  lineType.Name = dash.Elements.UserDefined ? "UL" : "LT";
  if (dash.Type < 0) lineType.Name += "A";
  lineType.Name += std::to_string(type) + "_" +
                   std::to_string(std::int64_t(std::llround(dash.Length * 1000)));
  if (dash.Elements.UserDefined) {
    lineType.Name += '_';
    lineType.Name += std::to_string(place + 1);
  }
  lineType.Description = "HP-GL line type " + std::to_string(dash.Type);
  if (dash.Elements.UserDefined) lineType.Description += " of UL";
  for (int k = 0; k < dash.Elements.Count; ++k) {
    double element = dash.Elements.Percent[std::size_t(k)] / 100 * dash.Length;
    lineType.Elements.push_back(k % 2 == 0 ? element : -element);  // gaps at odd places
  }
  return lineType;
}

// The pattern's place among those used: pass 1 adds it at its first use,
// up to MostLineTypes; past them, and for any pattern pass 1 did not see,
// the line is drawn solid. Out of line, as NoteUse is not.
[[gnu::noinline]] void LookUpDash(HpglDrawing& drawing) {
  drawing.DashIndex = -1;
  if (drawing.Dash.Solid) return;
  for (std::size_t k = 0; k < drawing.Patterns.size(); ++k) {
    if (drawing.Patterns[k] == drawing.Dash) {
      drawing.DashIndex = int(k);
      return;
    }
  }
  if (drawing.Patterns.size() >= drawing.MostPatterns) return;
  drawing.DashIndex = int(drawing.Patterns.size());
  drawing.Patterns.push_back(drawing.Dash);
  drawing.LineTypes.push_back(LineTypeOf(drawing.Dash, drawing.Patterns.size() - 1));
}

// A pen's layer takes its colours from its first use.
[[gnu::noinline]] void NoteFirstUse(PenSetting& pen, int number) {
  pen.Used = true;
  pen.FirstColour = pen.Colour;
  pen.FirstRgb = DefaultPenRgb(number);
  if (pen.RgbGiven) {
    pen.FirstRgb = 0;
    for (double c : pen.Rgb) pen.FirstRgb = pen.FirstRgb << 8 | std::uint32_t(std::lround(c * 255));
  }
}

// Each entity notes its style as it starts: the pen's layer and the line
// type are listed in the tables.
void NoteUse(HpglDrawing& drawing) {
  if (drawing.DashIndex == -2) LookUpDash(drawing);
  PenSetting& pen = drawing.Pens[std::size_t(drawing.Pen)];
  if (!pen.Used) NoteFirstUse(pen, drawing.Pen);
}

// The angle in [0, 360) for an ARC's group 50 and 51.
double Normalized(double degrees) {
  double a = std::fmod(degrees, 360.0);
  if (a < 0) a += 360.0;
  if (a >= 360.0) a -= 360.0;
  return a + 0.0;
}

void PutArcEntity(HpglDrawing& drawing, Point centre, double radius, double start, double sweep) {
  NotePage(drawing);
  ++drawing.Counts.Arcs;
  DrawingOutput& out = *drawing.Output;
  if (out.TakesBoxes()) {
    // The box from the arc's own angles, before they are normalized.
    Extents box{centre.X, centre.Y, centre.X, centre.Y};
    WidenByArc(box, centre, radius, start, sweep);
    return out.PutBox(box);
  }
  double from = sweep >= 0 ? start : start + sweep;
  double to = sweep >= 0 ? start + sweep : start;
  out.PutArc(StyleNow(drawing), OnSheet(drawing, centre), radius, Normalized(from), Normalized(to));
}

// The arc that a bulged edge from p to q stands for.
void ArcOfBulge(Point p, Point q, double bulge, Point& centre, double& radius, double& start,
                double& sweep) {
  double dx = q.X - p.X, dy = q.Y - p.Y;
  double chord = std::sqrt(dx * dx + dy * dy);
  sweep = 4 * AtanDegrees(bulge, 1);
  double offset = (1 - bulge * bulge) / (4 * bulge);  // times the chord, to the left
  centre = {(p.X + q.X) / 2 - dy * offset, (p.Y + q.Y) / 2 + dx * offset};
  double sine, cosine;
  SinCosDegrees(sweep / 2, sine, cosine);
  radius = chord / (2 * std::fabs(sine));
  start = AtanDegrees(p.Y - centre.Y, p.X - centre.X);
}

void Segment(HpglDrawing& drawing, Point a, Point b) {
  if (!drawing.RunStarted || !Same(drawing.RunLast, a)) {
    EndRun(drawing);
    drawing.RunStarted = true;
    ++drawing.Counts.Polylines;
    ++drawing.Counts.Vertices;
    NoteUse(drawing);
    NotePage(drawing);
    if (drawing.Measured) {
      WidenBox(*drawing.Measured, OnSheet(drawing, a));
    } else {
      drawing.Output->BeginPolyline(StyleNow(drawing), false);
      drawing.Output->PutVertex(OnSheet(drawing, a), 0);
    }
  }
  ++drawing.Counts.Lines;
  ++drawing.Counts.Vertices;
  if (drawing.Measured) {
    WidenBox(*drawing.Measured, OnSheet(drawing, b));
  } else {
    drawing.Output->PutVertex(OnSheet(drawing, b), 0);
  }
  drawing.RunLast = b;
}

// A straight stroke as the pattern does not change it: cut at the window.
void PlainStroke(HpglDrawing& drawing, Point from, Point to) {
  if (Same(from, to)) return;
  if (!drawing.Clipping) return Segment(drawing, from, to);
  Point a = from, b = to;
  if (!ClipSegment(drawing.Window, a, b)) return EndRun(drawing);
  if (Same(a, b)) return;
  Segment(drawing, a, b);
  if (!Same(b, to)) EndRun(drawing);
}

// The whole patterns an adaptive line of `length` holds: round(length /
// pattern), at least one, at most MostAdaptivePatterns.
std::int64_t AdaptivePatterns(const HpglDrawing& drawing, double length) {
  const double wanted = std::round(length / drawing.Dash.Length);
  return wanted < 1                                 ? 1
         : wanted > double(MostAdaptivePatterns) ? MostAdaptivePatterns
                                                  : std::int64_t(wanted);
}

// Calls dash(from, to) for each dash of an adaptive line of `patterns`
// whole patterns, its places in patterns from 0 to `patterns`: the pattern
// shifted by half its first dash, so that the line starts and ends with half
// of it.
template <typename Dash>
void ForEachAdaptiveDash(const PatternElements& elements, std::int64_t patterns, Dash dash) {
  const double count = double(patterns);
  const double half = elements.Percent[0] / 200;  // of a pattern
  for (std::int64_t k = 0; k <= patterns; ++k) {
    double place = double(k) - half;
    for (int e = 0; e < elements.Count; ++e) {
      const double size = elements.Percent[std::size_t(e)] / 100;
      const double from = std::max(place, 0.0), to = std::min(place + size, count);
      if (e % 2 == 0 && to > from) dash(from, to);
      if (k == patterns) break;  // the end: half the first dash
      place += size;
    }
  }
}

// An adaptive line: its pattern stretched or shrunk so that the line holds
// whole patterns, round(length / pattern) of them (at least one, at most
// MostAdaptivePatterns), shifted by half the first dash, so that the line
// starts and ends with half of it and a corner between two lines has a
// whole one. Each dash is drawn solid, as no line type fits one line.
void AdaptiveStroke(HpglDrawing& drawing, Point from, Point to) {
  const PatternElements& elements = drawing.Dash.Elements;
  const double dx = to.X - from.X, dy = to.Y - from.Y;
  const double length = std::sqrt(dx * dx + dy * dy);
  if (!std::isfinite(length) || !(drawing.Dash.Length > 0) || elements.Count == 0) {
    return PlainStroke(drawing, from, to);
  }
  const std::int64_t patterns = AdaptivePatterns(drawing, length);
  const double count = double(patterns);
  // A place along the line in patterns, from 0 to count.
  auto at = [&](double place) {
    if (place <= 0) return from;
    if (place >= count) return to;
    double fraction = place / count;
    return Point{from.X + dx * fraction, from.Y + dy * fraction};
  };
  EndRun(drawing);
  const int index = drawing.DashIndex;
  drawing.DashIndex = -1;
  ForEachAdaptiveDash(elements, patterns,
                      [&](double a, double b) { PlainStroke(drawing, at(a), at(b)); });
  EndRun(drawing);
  drawing.DashIndex = index;
}

// An arc or a circle of an adaptive type: a line as a straight one is, its
// length along the curve, each dash an ARC of its own (a dash of a whole
// turn a CIRCLE).
void AdaptiveArc(HpglDrawing& drawing, Point centre, double radius, double start, double sweep) {
  const PatternElements& elements = drawing.Dash.Elements;
  const double length = radius * std::fabs(sweep) * (3.14159265358979323846 / 180);
  drawing.Adaptive = false;
  if (!std::isfinite(length) || elements.Count == 0) {
    DrawArc(drawing, centre, radius, start, sweep);
    drawing.Adaptive = true;
    return;
  }
  const std::int64_t patterns = AdaptivePatterns(drawing, length);
  const double count = double(patterns);
  const int index = drawing.DashIndex;
  drawing.DashIndex = -1;
  ForEachAdaptiveDash(elements, patterns, [&](double from, double to) {
    DrawArc(drawing, centre, radius, start + sweep * (from / count), sweep * ((to - from) / count));
  });
  drawing.DashIndex = index;
  drawing.Adaptive = true;
}

}  // namespace

PatternElements DefaultPattern(int type) {
  PatternElements elements;
  if (type < 0 || type > 8) return elements;
  elements.Count = ElementCount[type];
  for (int k = 0; k < elements.Count; ++k) elements.Percent[std::size_t(k)] = Percent[type][k];
  return elements;
}


int DefaultPenColour(int pen) {
  // White, black, red, green, yellow, blue, magenta, cyan; black and white
  // are both the reader's contrast colour.
  constexpr int Palette[8] = {7, 7, 1, 3, 2, 5, 6, 4};
  if (pen < 8) return Palette[pen < 0 ? 0 : pen];
  return pen <= 255 ? pen : (pen - 1) % 255 + 1;
}

std::uint32_t DefaultPenRgb(int pen) {
  constexpr std::uint32_t Palette[8] = {0xFFFFFF, 0x000000, 0xFF0000, 0x00FF00,
                                        0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF};
  if (pen < 8) return Palette[pen < 0 ? 0 : pen];
  const int colour = DefaultPenColour(pen);
  if (colour == 7) return 0;  // the contrast colour, black on paper
  double rgb[3];
  AciColourRgb(colour, rgb);
  std::uint32_t packed = 0;
  for (double c : rgb) packed = packed << 8 | std::uint32_t(std::lround(c * 255));
  return packed;
}

int FoldedPen(double pen) {
  if (!(pen >= 1)) return 0;
  if (pen > double(1 << 30)) pen = double(1 << 30);
  std::int64_t n = std::int64_t(pen);
  return n <= MostPens ? int(n) : int((n - 1) % MostPens + 1);
}

void StartDrawing(HpglDrawing& drawing, DrawingOutput& output, double unitScale) {
  drawing = HpglDrawing{};
  drawing.Output = &output;
  drawing.Measured = output.MeasuredBox();
  drawing.UnitScale = unitScale;
  drawing.Tolerance = unitScale == 1 ? 0.4 : 0.01;  // 0.01 mm, in plotter units or millimetres
  drawing.PaperToDrawing = {unitScale, 0, 0, 0, unitScale, 0};
  for (int pen = 0; pen <= MostPens; ++pen) {
    drawing.Pens[std::size_t(pen)].Colour = DefaultPenColour(pen);
  }
}

void DrawAgain(HpglDrawing& drawing, DrawingOutput& output) {
  const double step = drawing.PageStep;
  std::vector<DashPattern> patterns = std::move(drawing.Patterns);
  std::vector<LineTypeEntry> lineTypes = std::move(drawing.LineTypes);
  StartDrawing(drawing, output, drawing.UnitScale);
  drawing.Patterns = std::move(patterns);
  drawing.LineTypes = std::move(lineTypes);
  drawing.MostPatterns = drawing.Patterns.size();
  drawing.PageStep = step;
}

Point ToDrawing(const HpglDrawing& drawing, Point paper) {
  return Apply(drawing.PaperToDrawing, paper);
}

void WidenPageBy(HpglDrawing& drawing, const Extents& box) {
  if (drawing.PageDrawn) drawing.Output->PutBox(box);
}

void EndRun(HpglDrawing& drawing) {
  if (drawing.RunStarted && !drawing.Measured) drawing.Output->EndPolyline();
  drawing.RunStarted = false;
}

void StrokeToInGeneral(HpglDrawing& drawing, Point from, Point to) {
  if (drawing.Pen < 0 || !Finite(from) || !Finite(to)) return EndRun(drawing);
  if (Same(from, to)) return;
  drawing.DotPending = false;  // the stroke leaves the point the pen went down at
  if (drawing.Adaptive) return AdaptiveStroke(drawing, from, to);
  PlainStroke(drawing, from, to);
}

void StrokeAlongCurve(HpglDrawing& drawing, Point from, Point to) {
  const bool adaptive = drawing.Adaptive;
  drawing.Adaptive = false;
  StrokeTo(drawing, from, to);
  drawing.Adaptive = adaptive;
}

void DrawArc(HpglDrawing& drawing, Point centre, double radius, double startDegrees,
             double sweepDegrees) {
  EndRun(drawing);
  if (drawing.Pen < 0 || !Finite(centre) || !std::isfinite(radius) || radius <= 0 ||
      !std::isfinite(startDegrees) || !std::isfinite(sweepDegrees) || sweepDegrees == 0) {
    return;
  }
  if (std::fabs(sweepDegrees) >= 360) return DrawCircle(drawing, centre, radius);
  if (drawing.Adaptive) return AdaptiveArc(drawing, centre, radius, startDegrees, sweepDegrees);
  NoteUse(drawing);
  if (!drawing.Clipping) return PutArcEntity(drawing, centre, radius, startDegrees, sweepDegrees);
  ArcPart parts[MaxArcParts];
  int count = ClipArc(drawing.Window, centre, radius, startDegrees, sweepDegrees, parts);
  for (int k = 0; k < count; ++k) {
    PutArcEntity(drawing, centre, radius, parts[k].StartDegrees, parts[k].SweepDegrees);
  }
}

void DrawCircle(HpglDrawing& drawing, Point centre, double radius) {
  EndRun(drawing);
  if (drawing.Pen < 0 || !Finite(centre) || !std::isfinite(radius) || radius <= 0) return;
  if (drawing.Adaptive) return AdaptiveArc(drawing, centre, radius, 0, 360);
  NoteUse(drawing);
  Extents box{centre.X - radius, centre.Y - radius, centre.X + radius, centre.Y + radius};
  if (drawing.Clipping && !(Inside(drawing.Window, {box.MinX, box.MinY}) &&
                            Inside(drawing.Window, {box.MaxX, box.MaxY}))) {
    ArcPart parts[MaxArcParts];
    int count = ClipArc(drawing.Window, centre, radius, 0, 360, parts);
    for (int k = 0; k < count; ++k) {
      PutArcEntity(drawing, centre, radius, parts[k].StartDegrees, parts[k].SweepDegrees);
    }
    return;
  }
  NotePage(drawing);
  ++drawing.Counts.Circles;
  drawing.Output->PutCircle(StyleNow(drawing), OnSheet(drawing, centre), radius);
}

void DrawOutline(HpglDrawing& drawing, const OutlineVertex* vertices, std::size_t count) {
  EndRun(drawing);
  if (drawing.Pen < 0 || count < 2) return;
  DrawingOutput& out = *drawing.Output;
  const bool boxes = out.TakesBoxes();
  bool inside = true;
  Extents box{vertices[0].At.X, vertices[0].At.Y, vertices[0].At.X, vertices[0].At.Y};
  for (std::size_t k = 0; k < count; ++k) {
    const OutlineVertex& v = vertices[k];
    if (!Finite(v.At) || !std::isfinite(v.Bulge)) return;
    WidenBox(box, v.At);
    // An output that writes needs the box of the arcs only to see whether
    // the window cuts the outline.
    if (v.Bulge != 0 && (boxes || drawing.Clipping)) {
      Point centre;
      double radius, start, sweep;
      ArcOfBulge(v.At, vertices[(k + 1) % count].At, v.Bulge, centre, radius, start, sweep);
      WidenByArc(box, centre, radius, start, sweep);
    }
  }
  if (drawing.Clipping) {
    inside = Inside(drawing.Window, {box.MinX, box.MinY}) &&
             Inside(drawing.Window, {box.MaxX, box.MaxY});
  }
  if (!inside || drawing.Adaptive) {
    // What the window cuts off breaks the outline into open pieces; in an
    // adaptive type each edge is a line of its own.
    for (std::size_t k = 0; k < count; ++k) {
      Point p = vertices[k].At, q = vertices[(k + 1) % count].At;
      if (vertices[k].Bulge == 0) {
        StrokeTo(drawing, p, q);
        continue;
      }
      Point centre;
      double radius, start, sweep;
      ArcOfBulge(p, q, vertices[k].Bulge, centre, radius, start, sweep);
      DrawArc(drawing, centre, radius, start, sweep);
    }
    return EndRun(drawing);
  }
  NoteUse(drawing);
  NotePage(drawing);
  ++drawing.Counts.Polylines;
  drawing.Counts.Lines += std::int64_t(count);
  drawing.Counts.Vertices += std::int64_t(count);
  if (boxes) return out.PutBox(box);
  out.BeginPolyline(StyleNow(drawing), true);
  for (std::size_t k = 0; k < count; ++k) {
    out.PutVertex(OnSheet(drawing, vertices[k].At), vertices[k].Bulge);
  }
  out.EndPolyline();
}

namespace {

struct FillContext {
  HpglDrawing* Drawing;
  EntityStyle Style;
  int Colour;
  // Hatching: the sweep's frame (lines along its x axis) to the drawing.
  double Cosine = 1, Sine = 0;
  Point Anchor{};
  // Cells: the cell being filled, in drawing units.
  Extents Cell{};
};

bool Going(const HpglDrawing& drawing) { return VerticesWritten(drawing.Counts) <= drawing.StopAt; }

void PutSolidPiece(FillContext& c, const Point (&corners)[4]) {
  HpglDrawing& drawing = *c.Drawing;
  NotePage(drawing);
  ++drawing.Counts.Solids;
  Point onSheet[4];
  for (int k = 0; k < 4; ++k) onSheet[k] = OnSheet(drawing, corners[k]);
  drawing.Output->PutSolid(c.Style, onSheet, c.Colour);
}

bool TakeTrapezoid(void* context, const Trapezoid& t) {
  auto& c = *static_cast<FillContext*>(context);
  Point corners[4] = {{t.BottomLeft, t.Bottom}, {t.BottomRight, t.Bottom}, {t.TopLeft, t.Top},
                      {t.TopRight, t.Top}};
  PutSolidPiece(c, corners);
  return Going(*c.Drawing);
}

bool TakeHatchPiece(void* context, const HatchPiece& piece) {
  auto& c = *static_cast<FillContext*>(context);
  HpglDrawing& drawing = *c.Drawing;
  auto back = [&](double x, double y) {
    return Point{c.Anchor.X + c.Cosine * x - c.Sine * y + 0.0,
                 c.Anchor.Y + c.Sine * x + c.Cosine * y + 0.0};
  };
  Point a = back(piece.Left, piece.Y), b = back(piece.Right, piece.Y);
  if (Same(a, b)) return true;
  NotePage(drawing);
  ++drawing.Counts.HatchLines;
  drawing.Output->PutLine(c.Style, OnSheet(drawing, a), OnSheet(drawing, b));
  return Going(drawing);
}

// The window's outline, counter-clockwise, in the sweep's frame.
void AddWindowEdges(const HpglDrawing& drawing, std::vector<FillEdge>& edges,
                    const FillContext& c) {
  if (!drawing.Clipping) return;
  const Extents& w = drawing.Window;
  Point corners[4] = {{w.MinX, w.MinY}, {w.MaxX, w.MinY}, {w.MaxX, w.MaxY}, {w.MinX, w.MaxY}};
  for (Point& p : corners) {
    double x = p.X - c.Anchor.X, y = p.Y - c.Anchor.Y;
    p = {c.Cosine * x + c.Sine * y + 0.0, -c.Sine * x + c.Cosine * y + 0.0};
  }
  for (int k = 0; k < 4; ++k) edges.push_back({corners[k], corners[(k + 1) % 4], true});
}

// One set of parallel lines at `degrees`, one of them through the anchor.
void HatchAt(FillContext& c, const std::vector<FillEdge>& shape, const FillStyle& style,
             double degrees, std::vector<FillEdge>& work) {
  SinCosDegrees(degrees, c.Sine, c.Cosine);
  c.Anchor = style.Anchor;
  work.clear();
  for (const FillEdge& e : shape) {
    auto turn = [&](Point p) {
      double x = p.X - c.Anchor.X, y = p.Y - c.Anchor.Y;
      return Point{c.Cosine * x + c.Sine * y + 0.0, -c.Sine * x + c.Cosine * y + 0.0};
    };
    work.push_back({turn(e.From), turn(e.To)});
  }
  AddWindowEdges(*c.Drawing, work, c);
  HatchLines(work, style.Rule, style.Spacing, {TakeHatchPiece, &c});
}

// The cells of a pattern: each trapezoid of the shape, row by row of the
// cells, each run of inked cells in the row cut out of it.
struct CellContext {
  FillContext* Fill;
  const FillStyle* Style;
  bool Swapped;  // the sweep's x and y are the drawing's y and x
  // Each pattern row's runs of ink, [from, to) in cells.
  std::vector<std::vector<std::pair<int, int>>> Runs;
};

// The convex polygon `p` (at most 8 corners) cut to x >= bound (keep > 0)
// or x <= bound (keep < 0).
int CutAt(const Point* p, int n, double bound, int keep, Point* out) {
  int m = 0;
  for (int k = 0; k < n; ++k) {
    Point a = p[k], b = p[(k + 1) % n];
    bool inA = keep > 0 ? a.X >= bound : a.X <= bound;
    bool inB = keep > 0 ? b.X >= bound : b.X <= bound;
    if (inA) out[m++] = a;
    if (inA != inB) out[m++] = {bound, a.Y + (b.Y - a.Y) * ((bound - a.X) / (b.X - a.X))};
  }
  return m;
}

void PutCellPolygon(CellContext& c, const Point* p, int n) {
  // Quadrilaterals fanned from the first corner; a triangle repeats its last.
  for (int k = 1; k + 1 < n; k += 2) {
    // In SOLID's order, the third corner before the fourth across from it.
    Point corners[4] = {p[0], p[k], p[std::min(k + 2, n - 1)], p[k + 1]};
    if (c.Swapped) {
      for (Point& q : corners) q = {q.Y, q.X};
    }
    PutSolidPiece(*c.Fill, corners);
  }
}

bool TakeCellTrapezoid(void* context, const Trapezoid& t) {
  auto& c = *static_cast<CellContext*>(context);
  const FillPattern& pattern = *c.Style->Pattern;
  const double cell = c.Style->CellSize;
  Point anchor = c.Style->Anchor;
  if (c.Swapped) anchor = {anchor.Y, anchor.X};
  const double lowest = std::floor((t.Bottom - anchor.Y) / cell);
  for (double row = lowest;; row += 1) {
    double y0 = std::max(t.Bottom, anchor.Y + row * cell);
    double y1 = std::min(t.Top, anchor.Y + (row + 1) * cell);
    if (!(y0 < t.Top)) break;
    if (!(y1 > y0)) continue;
    // The pattern's lowest row lies on the anchor.
    double period = std::fmod(row, double(pattern.Height));
    if (period < 0) period += pattern.Height;
    const auto& runs = c.Runs[std::size_t(pattern.Height - 1 - int(period))];
    if (runs.empty()) continue;
    auto xAt = [&](double left, double right, double y) {
      double f = (y - t.Bottom) / (t.Top - t.Bottom);
      return left + (right - left) * f;
    };
    Point slice[4] = {{xAt(t.BottomLeft, t.TopLeft, y0), y0},
                      {xAt(t.BottomRight, t.TopRight, y0), y0},
                      {xAt(t.BottomRight, t.TopRight, y1), y1},
                      {xAt(t.BottomLeft, t.TopLeft, y1), y1}};
    double minX = std::min(slice[0].X, slice[3].X), maxX = std::max(slice[1].X, slice[2].X);
    const double span = pattern.Width * cell;
    double first = std::floor((minX - anchor.X) / span);
    for (double tile = first; anchor.X + tile * span < maxX; tile += 1) {
      for (const auto& [from, to] : runs) {
        double xa = anchor.X + tile * span + from * cell, xb = anchor.X + tile * span + to * cell;
        if (xb <= minX || xa >= maxX) continue;
        Point cutA[8], cutB[8];
        int n = CutAt(slice, 4, xa, 1, cutA);
        n = CutAt(cutA, n, xb, -1, cutB);
        if (n >= 3) PutCellPolygon(c, cutB, n);
        if (!Going(*c.Fill->Drawing)) return false;
      }
    }
  }
  return true;
}

}  // namespace

void DrawFill(HpglDrawing& drawing, std::vector<FillEdge>& edges, const FillStyle& style) {
  EndRun(drawing);
  if (drawing.Pen < 0 || edges.empty() || !Going(drawing)) return;
  NoteUse(drawing);
  FillContext c{&drawing, StyleNow(drawing), style.Colour};
  if (style.Kind == FillKind::Solid) {
    c.Style.LineType = {};
    AddWindowEdges(drawing, edges, c);
    return FillTrapezoids(edges, style.Rule, {TakeTrapezoid, &c});
  }
  if (style.Kind == FillKind::Hatched || style.Kind == FillKind::CrossHatched) {
    std::vector<FillEdge> work;
    work.reserve(edges.size() + 4);
    HatchAt(c, edges, style, style.AngleDegrees, work);
    if (style.Kind == FillKind::CrossHatched && Going(drawing)) {
      HatchAt(c, edges, style, style.AngleDegrees + 90, work);
    }
    return;
  }
  // Cells.
  const FillPattern& pattern = *style.Pattern;
  if (!(style.CellSize > 0) || pattern.Width <= 0 || pattern.Height <= 0) return;
  CellContext cells{&c, &style, style.RowsAlongY, {}};
  bool anyInk = false;
  cells.Runs.resize(std::size_t(pattern.Height));
  for (int row = 0; row < pattern.Height; ++row) {
    const std::uint8_t* ink = &pattern.Ink[std::size_t(row) * std::size_t(pattern.Width)];
    for (int x = 0; x < pattern.Width;) {
      if (!ink[x]) {
        ++x;
        continue;
      }
      int from = x;
      while (x < pattern.Width && ink[x]) ++x;
      cells.Runs[std::size_t(row)].emplace_back(from, x);
      anyInk = true;
    }
  }
  if (!anyInk) return;
  AddWindowEdges(drawing, edges, c);
  if (cells.Swapped) {
    for (FillEdge& e : edges) {
      e.From = {e.From.Y, e.From.X};
      e.To = {e.To.Y, e.To.X};
    }
  }
  FillTrapezoids(edges, style.Rule, {TakeCellTrapezoid, &cells});
}

void LowerPen(HpglDrawing& drawing, Point at) {
  if (drawing.Pen < 0 || !Finite(at)) return;
  if (drawing.RunStarted && Same(drawing.RunLast, at)) return;
  drawing.DotPending = true;
  drawing.DotAt = at;
}

void DrawDot(HpglDrawing& drawing, Point at) {
  EndRun(drawing);
  if (drawing.Pen < 0 || !Finite(at)) return;
  if (drawing.Clipping && !Inside(drawing.Window, at)) return;
  NoteUse(drawing);
  NotePage(drawing);
  ++drawing.Counts.Points;
  drawing.Output->PutPoint(StyleNow(drawing), OnSheet(drawing, at));
}

void DrawText(HpglDrawing& drawing, const TextEntity& text, Point cellCorners[4]) {
  EndRun(drawing);
  if (drawing.Pen < 0 || text.Bytes.empty() || !Finite(text.At) || !Finite(text.AlignAt)) {
    return;
  }
  if (drawing.Clipping && !Inside(drawing.Window, text.AlignAt)) return;
  NoteUse(drawing);
  NotePage(drawing);
  ++drawing.Counts.Texts;
  DrawingOutput& out = *drawing.Output;
  if (out.TakesBoxes()) {
    // The box of the characters' cells, which the TEXT does not give.
    bool any = false;
    Extents box{};
    for (int k = 0; k < 4; ++k) {
      const Point p = cellCorners[k];
      if (!Finite(p)) continue;
      if (!any) box = {p.X, p.Y, p.X, p.Y};
      WidenBox(box, p);
      any = true;
    }
    if (any) out.PutBox(box);
    return;
  }
  TextEntity onSheet = text;
  onSheet.At = OnSheet(drawing, text.At);
  onSheet.AlignAt = OnSheet(drawing, text.AlignAt);
  out.PutText(StyleNow(drawing), onSheet);
}

void SetWindow(HpglDrawing& drawing, const Extents& paperWindow) {
  EndRun(drawing);
  drawing.Clipping = true;
  Point a = ToDrawing(drawing, {paperWindow.MinX, paperWindow.MinY});
  Point b = ToDrawing(drawing, {paperWindow.MaxX, paperWindow.MaxY});
  drawing.Window = {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

void ClearWindow(HpglDrawing& drawing) {
  EndRun(drawing);
  drawing.Clipping = false;
}

void SelectDrawingPen(HpglDrawing& drawing, int pen) {
  RaisePen(drawing);
  EndRun(drawing);
  drawing.Pen = pen;
}

void SetDashPattern(HpglDrawing& drawing, const DashPattern& dash) {
  EndRun(drawing);
  drawing.Dash = dash;
  drawing.Adaptive = !dash.Solid && dash.Type < 0;
  drawing.DashIndex = dash.Solid ? -1 : -2;
}

void SetPenWidth(HpglDrawing& drawing, int pen, double width) {
  EndRun(drawing);
  drawing.Pens[std::size_t(pen)].Width = width;
}

void SetPenColour(HpglDrawing& drawing, int pen, int colour) {
  EndRun(drawing);
  PenSetting& setting = drawing.Pens[std::size_t(pen)];
  setting.Colour = colour;
  setting.RgbGiven = false;
  // The pen's own colour, as IN gives it: white, black, red, green, yellow,
  // blue, magenta, cyan, and the ACI colour of its number above 7.
  constexpr double Palette[8][3] = {{1, 1, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0},
                                    {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
  if (pen < 8) {
    for (int k = 0; k < 3; ++k) setting.Rgb[k] = Palette[pen < 0 ? 0 : pen][k];
  } else {
    AciColourRgb(DefaultPenColour(pen), setting.Rgb);
  }
}

void SetPenRgb(HpglDrawing& drawing, int pen, const double (&rgb)[3]) {
  EndRun(drawing);
  PenSetting& setting = drawing.Pens[std::size_t(pen)];
  setting.Colour = NearestAciColour(rgb[0], rgb[1], rgb[2]);
  setting.RgbGiven = true;
  for (int k = 0; k < 3; ++k) setting.Rgb[k] = std::clamp(std::isnan(rgb[k]) ? 0.0 : rgb[k], 0.0, 1.0);
}

void AdvancePage(HpglDrawing& drawing) {
  RaisePen(drawing);
  EndRun(drawing);
  if (!drawing.PageDrawn) return;
  drawing.PageDrawn = false;
  ++drawing.Page;
  drawing.PageOffset = double(drawing.Page) * drawing.PageStep;
}

void FinishDrawing(HpglDrawing& drawing) {
  RaisePen(drawing);
  EndRun(drawing);
}

std::int64_t PageCount(const HpglDrawing& drawing) {
  return drawing.Page + (drawing.PageDrawn ? 1 : 0);
}

}  // namespace obxtodxf
