#include "hpgl/interpreter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "hpgl/commands.h"
#include "dxf/hpgl_dxf.h"
#include "geometry/extents.h"

namespace obxtodxf {
namespace hpgl {

// The frame's size: the plot's, turned with the rotation.
Point FrameSize(const HpglInterpreter& plot) {
  const Point size = plot.PlotSize;
  return plot.Rotation % 180 == 0 ? size : Point{size.Y, size.X};
}

// RO turns the frame about the plot's corners.
Affine FrameToPaperOf(int rotation, Point size) {
  switch (rotation) {
    case 90: return {0, -1, size.X, 1, 0, 0};
    case 180: return {-1, 0, size.X, 0, -1, size.Y};
    case 270: return {0, 1, 0, -1, 0, size.Y};
    default: return {};
  }
}

// The window as IW; and IN leave it: the hard-clip limits of a plot size
// that PS gave, else none.
void DefaultWindow(HpglInterpreter& plot) {
  if (!plot.PlotSizeGiven) return ClearWindow(plot.Drawing);
  SetWindow(plot.Drawing, {0, 0, plot.PlotSize.X, plot.PlotSize.Y});
}

double Diagonal(const HpglInterpreter& plot) {
  double dx = plot.P2.X - plot.P1.X, dy = plot.P2.Y - plot.P1.Y;
  return std::sqrt(dx * dx + dy * dy);
}

// SC's map from user units to the frame, from its parameters and P1, P2.
Affine ScaleMap(const HpglInterpreter& plot) {
  const double* a = plot.ScaleArgs;
  const Point p1 = plot.P1, p2 = plot.P2;
  Affine map;
  switch (plot.Scaling) {
    case ScaleKind::None:
      return map;
    case ScaleKind::Anisotropic: {
      double sx = (p2.X - p1.X) / (a[1] - a[0]);
      double sy = (p2.Y - p1.Y) / (a[3] - a[2]);
      return {sx, 0, p1.X - a[0] * sx, 0, sy, p1.Y - a[2] * sy};
    }
    case ScaleKind::Isotropic: {
      double sx = (p2.X - p1.X) / (a[1] - a[0]);
      double sy = (p2.Y - p1.Y) / (a[3] - a[2]);
      double s = std::min(std::fabs(sx), std::fabs(sy));
      sx = std::copysign(s, sx);
      sy = std::copysign(s, sy);
      // The room the smaller factor leaves goes left and below by the
      // percentages.
      double spareX = (p2.X - p1.X) - sx * (a[1] - a[0]);
      double spareY = (p2.Y - p1.Y) - sy * (a[3] - a[2]);
      double left = p1.X + spareX * a[5] / 100;
      double bottom = p1.Y + spareY * a[6] / 100;
      return {sx, 0, left - a[0] * sx, 0, sy, bottom - a[2] * sy};
    }
    case ScaleKind::PointFactor:
      return {a[1], 0, p1.X - a[0] * a[1], 0, a[3], p1.Y - a[2] * a[3]};
  }
  return map;
}

DashPattern CurrentDash(const HpglInterpreter& plot) {
  DashPattern dash;
  const LineTypeSetting& lt = plot.LineType;
  if (lt.Solid) return dash;
  dash.Solid = false;
  dash.Type = lt.Type;
  dash.Elements = plot.LinePatterns[std::size_t(lt.Type < 0 ? -lt.Type : lt.Type)];
  double units = lt.InMillimetres ? lt.Length * UnitsPerMillimetre
                                  : lt.Length / 100 * Diagonal(plot);
  dash.Length = units * plot.Drawing.UnitScale;
  if (!(dash.Length > 0) || !std::isfinite(dash.Length)) return DashPattern{};
  return dash;
}

// After any change of P1, P2, the scaling, the rotation or the page.
void Recompute(HpglInterpreter& plot) {
  plot.FrameToPaper = FrameToPaperOf(plot.Rotation, plot.PlotSize);
  plot.UserToFrame = ScaleMap(plot);
  plot.FrameToUser = Inverse(plot.UserToFrame);  // the same bits as computed anew each time
  plot.FrameToDrawing = Compose(plot.Drawing.PaperToDrawing, plot.FrameToPaper);
  plot.UserToDrawing = Compose(plot.FrameToDrawing, plot.UserToFrame);
  plot.RoundMap = SimilarityOf(plot.UserToDrawing);
  DashPattern dash = CurrentDash(plot);
  if (!(dash == plot.Drawing.Dash)) SetDashPattern(plot.Drawing, dash);
}

void DefaultLabelSize(HpglInterpreter& plot) {
  plot.SizeRelative = true;
  plot.CharWidthArg = 0.75;
  plot.CharHeightArg = 1.5;
}

void DefaultLabelDirection(HpglInterpreter& plot) {
  plot.DirectionRelative = false;
  plot.DirectionRun = 1;
  plot.DirectionRise = 0;
}

void DefaultLabels(HpglInterpreter& plot) {
  DefaultLabelSize(plot);
  DefaultLabelDirection(plot);
  plot.LabelOrigin = 1;
  plot.ExtraSpaces = plot.ExtraLines = 0;
  plot.TextPath = 0;
  plot.LineFeedReversed = false;
  plot.Slant = 0;
  plot.Symbol = 0;
  plot.StandardSet = plot.AlternateSet = 0;
  plot.AlternateSelected = false;
  plot.Reader.LabelTerminator = 3;
  plot.Reader.TerminatorPrinted = false;
}

// What DF sets: everything but P1, P2, the rotation, the pen's place and
// the pens' widths and colours.
void SetDefaults(HpglInterpreter& plot) {
  EndRun(plot.Drawing);
  plot.Scaling = ScaleKind::None;
  plot.Relative = false;
  plot.LineType = plot.SavedLineType = {};
  for (int type = 0; type <= 8; ++type) plot.LinePatterns[std::size_t(type)] = DefaultPattern(type);
  plot.TickPlus = plot.TickMinus = 0.5;
  plot.PolygonMode = false;
  plot.Polygon.clear();
  plot.PolygonDrawnWith.reset();
  plot.PolygonFilledWith.reset();
  plot.PartOpen = plot.PartStartsNext = false;
  DefaultWindow(plot);
  DefaultLabels(plot);
  DefaultFill(plot);
  for (double& limit : plot.ColourRange) limit = 0;
  plot.ColourRange[1] = plot.ColourRange[3] = plot.ColourRange[5] = 255;
  Recompute(plot);
}

// --- Moving and drawing -----------------------------------------------

namespace {
// A point into the buffer, or into the count of those dropped once it is
// full.
bool PushPolygonPoint(HpglInterpreter& plot, Point at, bool startsPart) {
  if (plot.Polygon.size() >= MostPolygonPoints) {
    ++plot.PolygonPointsDropped;
    return false;
  }
  plot.Polygon.push_back({at, 0, startsPart});
  plot.PolygonDrawnWith.reset();
  plot.PolygonFilledWith.reset();
  return true;
}
}  // namespace

void StartPart(HpglInterpreter& plot, Point at) {
  plot.PartStartsNext = false;
  if (PushPolygonPoint(plot, at, true)) plot.PartOpen = true;
}

void AddPolygonPoint(HpglInterpreter& plot, Point at) {
  if (!plot.PartOpen) StartPart(plot, plot.Pen);
  PushPolygonPoint(plot, at, false);
}

// The points of a flattened curve: strokes of the pen, or polygon points.
void TakeDrawingPoint(void* context, Point p) {
  auto& c = *static_cast<FlattenContext*>(context);
  if (c.Plot->Drawing.Adaptive) {
    StrokeAlongCurve(c.Plot->Drawing, c.Last, p);
  } else {
    StrokeTo(c.Plot->Drawing, c.Last, p);
  }
  c.Last = p;
}
void TakeFramePoint(void* context, Point p) {
  auto& c = *static_cast<FlattenContext*>(context);
  AddPolygonPoint(*c.Plot, p);
}

// The pen moves to `target` (frame units) up or down.
void MovePen(HpglInterpreter& plot, Point target, bool down) {
  if (!std::isfinite(target.X) || !std::isfinite(target.Y)) return;
  if (plot.PolygonMode) {
    // After PM1 the move to the next point is a pen-up move, whatever the
    // pen's state: it starts the next sub-polygon and is no edge.
    if (down && !plot.PartStartsNext) {
      AddPolygonPoint(plot, target);
    } else {
      plot.PartOpen = false;
      StartPart(plot, target);
    }
  } else if (down) {
    const Affine& toDrawing = FrameToDrawing(plot);
    StrokeTo(plot.Drawing, Apply(toDrawing, plot.Pen), Apply(toDrawing, target));
  } else {
    RaisePen(plot.Drawing);
    EndRun(plot.Drawing);
  }
  plot.Pen = target;
}

// What follows is this file's alone: its commands and the table.
namespace {

// PA, PR, PU and PD's coordinate pairs.
void PlotPairs(HpglInterpreter& plot) {
  double x, y;
  if (plot.PenDown && !plot.PolygonMode && plot.Symbol == 0) {
    // A pen-down run: each stroke starts where the one before it ended, in
    // drawing units as well, so the pen's place is mapped once.
    const Affine& toDrawing = FrameToDrawing(plot);
    HpglDrawing& drawing = plot.Drawing;
    // An output that takes boxes (pass 1's) is handed only the box of a run's
    // points once it has started, and the drawing counts the strokes that
    // pass 2 writes. The frame's plotter units map to drawing units axis by
    // axis (a scale and a turn by a multiple of 90 degrees), each drawing
    // coordinate by one frame coordinate and with rounding that keeps their
    // order, so the box in drawing units is the map of the box in frame
    // units. A stroke is written where its ends differ in drawing units,
    // which two points a hair apart in the frame need not.
    const bool byBox =
        drawing.Output->TakesBoxes() && !drawing.Clipping && !drawing.Adaptive &&
        ((toDrawing.B == 0 && toDrawing.D == 0) || (toDrawing.A == 0 && toDrawing.E == 0));
    bool boxing = false;
    Extents box{};
    Point from = Apply(toDrawing, plot.Pen);
    // Nearly every plot's maps keep the axes; the pairs and the targets kept
    // are finite.
    const bool userAxes = KeepsAxes(plot.UserToFrame), drawingAxes = KeepsAxes(toDrawing);
    while (NextHpglPair(plot.Reader, x, y)) {
      Point target = !userAxes ? TargetOf(plot, plot.Relative, {x, y})
                     : plot.Relative
                         ? Plus(plot.Pen, ApplyToVectorKeepingAxes(plot.UserToFrame, {x, y}))
                         : ApplyKeepingAxes(plot.UserToFrame, {x, y});
      if (!std::isfinite(target.X) || !std::isfinite(target.Y)) continue;
      plot.Pen = target;
      if (boxing) {
        WidenBox(box, target);
        Point to = drawingAxes ? ApplyKeepingAxes(toDrawing, target) : Apply(toDrawing, target);
        if (to.X != from.X || to.Y != from.Y) {
          ++drawing.Counts.Lines;
          ++drawing.Counts.Vertices;
        }
        from = to;
        continue;
      }
      Point to = drawingAxes ? ApplyKeepingAxes(toDrawing, target) : Apply(toDrawing, target);
      StrokeTo(drawing, from, to);
      from = to;
      if (byBox && drawing.RunStarted) {
        boxing = true;
        box = {target.X, target.Y, target.X, target.Y};
      }
    }
    if (boxing) {
      Point low = Apply(toDrawing, {box.MinX, box.MinY});
      Point high = Apply(toDrawing, {box.MaxX, box.MaxY});
      WidenPageBy(drawing, {std::min(low.X, high.X), std::min(low.Y, high.Y),
                            std::max(low.X, high.X), std::max(low.Y, high.Y)});
      drawing.RunLast = Apply(toDrawing, plot.Pen);
    }
    return;
  }
  while (NextHpglPair(plot.Reader, x, y)) {
    MovePen(plot, TargetOf(plot, plot.Relative, {x, y}), plot.PenDown);
    if (plot.Symbol != 0) DrawSymbol(plot);
  }
}

// --- Commands -----------------------------------------------------------

void Initialize(HpglInterpreter& plot) { InitializePlotter(plot); }

void Defaults(HpglInterpreter& plot) { SetDefaults(plot); }

// IP and IR: P1 and P2 in plotter units, or in percent of the frame's
// size; with P1 alone, P2 keeps its place relative to P1; with nothing, the
// frame's corners.
void SetScalingPoints(HpglInterpreter& plot, bool percent) {
  double a[4];
  int count = Numbers(plot, a, 4);
  Point size = FrameSize(plot);
  auto point = [&](double x, double y) {
    return percent ? Point{x / 100 * size.X, y / 100 * size.Y} : Point{x, y};
  };
  if (count == 0) {
    plot.P1 = {0, 0};
    plot.P2 = size;
  } else if (count >= 2) {
    Point p1 = point(a[0], a[1]);
    plot.P2 = count >= 4 ? point(a[2], a[3]) : Plus(plot.P2, Minus(p1, plot.P1));
    plot.P1 = p1;
  } else {
    return;
  }
  // P1 and P2 never coincide in a coordinate: a plotter moves P2 by one unit.
  if (plot.P2.X == plot.P1.X) plot.P2.X += 1;
  if (plot.P2.Y == plot.P1.Y) plot.P2.Y += 1;
  Recompute(plot);
}
void InputP1P2(HpglInterpreter& plot) { SetScalingPoints(plot, false); }
void InputRelative(HpglInterpreter& plot) { SetScalingPoints(plot, true); }

void Scale(HpglInterpreter& plot) {
  double a[7];
  int count = Numbers(plot, a, 7);
  if (count == 0) {
    plot.Scaling = ScaleKind::None;
    return Recompute(plot);
  }
  if (count < 4) return;
  int type = count >= 5 ? int(a[4]) : 0;
  ScaleKind kind = type == 1 ? ScaleKind::Isotropic
                 : type == 2 ? ScaleKind::PointFactor
                             : ScaleKind::Anisotropic;
  if (type < 0 || type > 2) return;
  if (kind == ScaleKind::PointFactor ? (a[1] == 0 || a[3] == 0) : (a[0] == a[1] || a[2] == a[3])) {
    return;  // no map: the command is ignored, as a plotter ignores it
  }
  if (kind == ScaleKind::Isotropic) {
    a[5] = count >= 6 ? a[5] : 50;
    a[6] = count >= 7 ? a[6] : 50;
  }
  std::copy(a, a + 7, plot.ScaleArgs);
  plot.Scaling = kind;
  Recompute(plot);
}

void Rotate(HpglInterpreter& plot) {
  double angle = 0;
  Number(plot, angle);
  int rotation = int(angle);
  if (angle != rotation || rotation % 90 != 0 || rotation < 0 || rotation > 270) return;
  EndRun(plot.Drawing);
  Point paper = Apply(plot.FrameToPaper, plot.Pen);
  plot.Rotation = rotation;
  plot.FrameToPaper = FrameToPaperOf(rotation, plot.PlotSize);
  plot.Pen = Apply(*Inverse(plot.FrameToPaper), paper);
  plot.P1 = {0, 0};
  plot.P2 = FrameSize(plot);
  Recompute(plot);
}

// IW: a window in user units, within the hard-clip limits where PS gave
// them; with fewer than four numbers, the hard-clip limits themselves. A
// file that gives no size may have been made for any paper, and A4 is only
// a guess: nothing of it is cut at A4's edges.
void InputWindow(HpglInterpreter& plot) {
  double a[4];
  int count = Numbers(plot, a, 4);
  // IW; asks for the hard-clip limits: the plot size PS gave, or the A4
  // paper of a file that gives none, which is then cut there as a plotter
  // with that paper cuts it (IN and DF, which every file sends, leave such
  // a file uncut).
  if (count < 4) return SetWindow(plot.Drawing, {0, 0, plot.PlotSize.X, plot.PlotSize.Y});
  Affine toPaper = Compose(plot.FrameToPaper, plot.UserToFrame);
  Point c = Apply(toPaper, {a[0], a[1]}), d = Apply(toPaper, {a[2], a[3]});
  Extents window{std::min(c.X, d.X), std::min(c.Y, d.Y), std::max(c.X, d.X), std::max(c.Y, d.Y)};
  if (plot.PlotSizeGiven) {
    window.MinX = std::max(window.MinX, 0.0);
    window.MinY = std::max(window.MinY, 0.0);
    window.MaxX = std::min(window.MaxX, plot.PlotSize.X);
    window.MaxY = std::min(window.MaxY, plot.PlotSize.Y);
  }
  SetWindow(plot.Drawing, window);
}

// PS: the plot's length and width in plotter units, the width kept where
// it is not given; with neither, the A4 paper of a file that gives no size.
// The x axis runs along the longer side, whichever comes first, as on a
// plotter's paper before RO turns it. As a new paper does, it sets P1 and P2
// and the window to their defaults for it, empties the polygon buffer and
// takes the pen to the frame's origin.
void PlotSizeCommand(HpglInterpreter& plot) {
  double a[2];
  int count = Numbers(plot, a, 2);
  Point size{PaperWidth, PaperHeight};
  if (count >= 1) {
    double width = count >= 2 ? a[1] : plot.PlotSize.Y;
    if (!(a[0] >= 1) || !(width >= 1)) return;
    size = {std::max(a[0], width), std::min(a[0], width)};
  }
  EndRun(plot.Drawing);
  plot.PlotSize = size;
  plot.PlotSizeGiven = count >= 1;
  plot.P1 = {0, 0};
  plot.P2 = FrameSize(plot);
  plot.PolygonMode = false;
  plot.Polygon.clear();
  plot.PolygonDrawnWith.reset();
  plot.PartOpen = false;
  plot.Pen = {0, 0};
  DefaultWindow(plot);
  Recompute(plot);
}

void PlotAbsolute(HpglInterpreter& plot) {
  plot.Relative = false;
  PlotPairs(plot);
}
void PlotRelative(HpglInterpreter& plot) {
  plot.Relative = true;
  PlotPairs(plot);
}
void PenUp(HpglInterpreter& plot) {
  plot.PenDown = false;
  if (!plot.PolygonMode) {
    RaisePen(plot.Drawing);
    EndRun(plot.Drawing);
  }
  PlotPairs(plot);
}
// PD puts the pen down where it is, which leaves a dot there unless a
// stroke goes on from it.
void PenDown(HpglInterpreter& plot) {
  plot.PenDown = true;
  if (!plot.PolygonMode) LowerPen(plot.Drawing, Apply(FrameToDrawing(plot), plot.Pen));
  PlotPairs(plot);
}

void PolylineEncoded(HpglInterpreter& plot) {
  PeState state;
  bool up = false, absolute = false, haveX = false;
  double value = 0, x = 0;
  for (;;) {
    PeItem item = NextPeItem(plot.Reader, state, value);
    switch (item) {
      case PeItem::SelectPen:
        SelectDrawingPen(plot.Drawing, FoldedPen(value));  // PE is HP-GL/2's: pen 0 draws
        break;
      case PeItem::PenUp:
        up = true;
        break;
      case PeItem::Absolute:
        absolute = true;
        break;
      case PeItem::FractionBits:
      case PeItem::SevenBit:
        break;
      case PeItem::Number:
        if (!haveX) {
          x = value;
          haveX = true;
          break;
        }
        haveX = false;
        if (!up && !plot.PenDown && !plot.PolygonMode) {
          LowerPen(plot.Drawing, Apply(FrameToDrawing(plot), plot.Pen));
        }
        plot.PenDown = !up;
        MovePen(plot, TargetOf(plot, !absolute, {x, value}), !up);
        if (plot.Symbol != 0) DrawSymbol(plot);
        up = absolute = false;
        break;
      case PeItem::End:
        return;
    }
  }
}

// SP with no pen puts the pen away. SP0 selects pen 0 in HP-GL/2 (white
// unless PC gives it a colour), and puts the pen away in HP-GL, as long as
// nothing in the plot has shown it to be HP-GL/2.
void SelectPen(HpglInterpreter& plot) {
  double pen = 0;
  if (!Number(plot, pen)) return SelectDrawingPen(plot.Drawing, NoPen);
  int folded = FoldedPen(pen);
  SelectDrawingPen(plot.Drawing, folded == 0 && !plot.Reader.Hpgl2 ? NoPen : folded);
}

void PenWidth(HpglInterpreter& plot) {
  double a[2];
  int count = Numbers(plot, a, 2);
  double width = -1;
  if (count >= 1) {
    double units = plot.WidthRelative ? a[0] / 100 * Diagonal(plot) : a[0] * UnitsPerMillimetre;
    width = std::max(units, 0.0) * plot.Drawing.UnitScale;
  }
  if (count >= 2) {
    SetPenWidth(plot.Drawing, FoldedPen(a[1]), width);
    return;
  }
  for (int pen = 0; pen <= MostPens; ++pen) SetPenWidth(plot.Drawing, pen, width);
}

void WidthUnits(HpglInterpreter& plot) {
  double mode = 0;
  Number(plot, mode);
  plot.WidthRelative = mode == 1;
  for (int pen = 0; pen <= MostPens; ++pen) SetPenWidth(plot.Drawing, pen, -1);
}

void PenColour(HpglInterpreter& plot) {
  double a[4];
  int count = Numbers(plot, a, 4);
  if (count == 0) {
    for (int pen = 0; pen <= MostPens; ++pen) {
      SetPenColour(plot.Drawing, pen, DefaultPenColour(pen));
    }
    return;
  }
  int pen = FoldedPen(a[0]);
  if (count < 4) return SetPenColour(plot.Drawing, pen, DefaultPenColour(pen));
  double rgb[3];
  for (int k = 0; k < 3; ++k) {
    double low = plot.ColourRange[2 * k], high = plot.ColourRange[2 * k + 1];
    rgb[k] = high != low ? (a[k + 1] - low) / (high - low) : 0;
  }
  SetPenRgb(plot.Drawing, pen, rgb);
}

void ColourRange(HpglInterpreter& plot) {
  double a[6];
  if (Numbers(plot, a, 6) == 6) {
    std::copy(a, a + 6, plot.ColourRange);
  } else {
    for (int k = 0; k < 6; ++k) plot.ColourRange[k] = k % 2 == 0 ? 0 : 255;
  }
}

void LineType(HpglInterpreter& plot) {
  double a[3];
  int count = Numbers(plot, a, 3);
  LineTypeSetting& lt = plot.LineType;
  if (count == 0) {
    if (!lt.Solid) plot.SavedLineType = lt;
    lt.Solid = true;
  } else if (a[0] == 99) {
    if (!lt.Solid || plot.SavedLineType.Solid) return;
    lt = plot.SavedLineType;
  } else {
    int type = int(a[0]);
    if (type != a[0] || type < -8 || type > 8) return;
    if (count >= 2 && !(a[1] > 0)) return;
    lt.Solid = false;
    lt.Type = type;
    if (count >= 3) lt.InMillimetres = a[2] == 1;
    if (count >= 2) lt.Length = a[1];
  }
  SetDashPattern(plot.Drawing, CurrentDash(plot));
}

// UL: the pattern of line type 1 to 8 (and of its adaptive type) from up to
// 20 lengths, dash first, in proportion to their sum; with the type alone
// its fixed pattern again, with nothing all of them. A negative length, a
// sum of 0 or a type out of range leaves the patterns as they were.
void UserLineType(HpglInterpreter& plot) {
  double a[MostPatternElements + 1];
  int count = Numbers(plot, a, MostPatternElements + 1);
  if (count == 0) {
    for (int type = 1; type <= 8; ++type) plot.LinePatterns[std::size_t(type)] = DefaultPattern(type);
  } else {
    double index = std::fabs(a[0]);
    int type = int(index);
    if (type != index || type < 1 || type > 8) return;
    PatternElements elements = DefaultPattern(type);
    if (count > 1) {
      double sum = 0;
      for (int k = 1; k < count; ++k) {
        if (!(a[k] >= 0)) return;
        sum += a[k];
      }
      if (!(sum > 0) || !std::isfinite(sum)) return;
      elements = {};
      elements.UserDefined = true;
      elements.Count = count - 1;
      for (int k = 1; k < count; ++k) elements.Percent[std::size_t(k - 1)] = a[k] / sum * 100;
    }
    plot.LinePatterns[std::size_t(type)] = elements;
  }
  DashPattern dash = CurrentDash(plot);
  if (!(dash == plot.Drawing.Dash)) {
    SetDashPattern(plot.Drawing, dash);
    plot.PolygonDrawnWith.reset();
  }
}

// LA: line ends, joins and the miter limit; a DXF polyline has none of its
// own, and a reader draws its ends and joins its own way, so nothing changes.
void LineAttributes(HpglInterpreter& plot) {
  double unused;
  while (Number(plot, unused)) {
  }
}

// TL: the lengths of XT's and YT's ticks on either side of the pen; with
// one number, none on the negative side; with none, 0.5 % on each.
void TickLength(HpglInterpreter& plot) {
  double a[2];
  int count = Numbers(plot, a, 2);
  plot.TickPlus = count >= 1 ? a[0] : 0.5;
  plot.TickMinus = count >= 2 ? a[1] : count == 1 ? 0 : 0.5;
}

// XT and YT: a tick across the pen's place, up and down along the frame's y
// axis (XT) or right and left along its x axis (YT), drawn whether the pen
// is up or down; the pen stays where it was. In polygon mode a tick is not
// part of the polygon, and nothing is drawn.
void Tick(HpglInterpreter& plot, bool alongY) {
  if (plot.PolygonMode) return;
  Point span = Minus(plot.P2, plot.P1);
  double scale = std::fabs(alongY ? span.Y : span.X) / 100;
  Point axis = alongY ? Point{0, 1} : Point{1, 0};
  Point high = Plus(plot.Pen, Times(axis, plot.TickPlus * scale));
  Point low = Minus(plot.Pen, Times(axis, plot.TickMinus * scale));
  const Affine& toDrawing = FrameToDrawing(plot);
  EndRun(plot.Drawing);
  StrokeTo(plot.Drawing, Apply(toDrawing, high), Apply(toDrawing, low));
  EndRun(plot.Drawing);
}
void XTick(HpglInterpreter& plot) { Tick(plot, true); }
void YTick(HpglInterpreter& plot) { Tick(plot, false); }

void AdvancePageCommand(HpglInterpreter& plot) {
  double unused;
  Number(plot, unused);
  AdvancePage(plot.Drawing);
}

// Commands with no effect on the drawing: comments, the job's settings (the
// chord tolerance, as curves are drawn exact; the pen's speed, the quality,
// the media, the cutter, the sort of vectors), messages and the queries of a
// plotter's output.
void Ignore(HpglInterpreter&) {}

using Handler = void (*)(HpglInterpreter& plot);
// What the carriage-return point becomes after a command: it stays, it is
// the pen's place when the command moved the pen, or it is the pen's place
// always (LO, RO and DV).
enum class CarriageReturn : std::uint8_t { Stays, WhenMoved, Always };
// A command's row: its handler (none: a command read and reported as not
// drawn), how its parameters are read, what it does to the carriage-return
// point, and whether HP-GL/2 has it and HP-GL has not (one such command,
// drawn or not, makes the plot HP-GL/2 from there on: pen 0 draws).
struct CommandEntry {
  std::uint16_t Mnemonic = 0;
  Handler Action = nullptr;
  HpglParameters Parameters = HpglParameters::Numbers;
  CarriageReturn Return = CarriageReturn::Stays;
  bool OnlyHpgl2 = false;
};
constexpr HpglParameters NumberList = HpglParameters::Numbers, LabelText = HpglParameters::Label,
                         OneCharacter = HpglParameters::Character,
                         PeEncoded = HpglParameters::Encoded;
constexpr CarriageReturn Stays = CarriageReturn::Stays, WhenMoved = CarriageReturn::WhenMoved,
                         Always = CarriageReturn::Always;
constexpr bool Hpgl2 = true, AnyHpgl = false;

constexpr CommandEntry Commands[] = {
    {HpglMnemonic('A', 'A'), ArcAbsolute, NumberList, WhenMoved, AnyHpgl},
    {HpglMnemonic('A', 'C'), AnchorCorner, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('A', 'D'), nullptr, NumberList, Stays, Hpgl2},
    {HpglMnemonic('A', 'F'), AdvancePageCommand, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('A', 'H'), AdvancePageCommand, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('A', 'R'), ArcRelative, NumberList, WhenMoved, AnyHpgl},
    {HpglMnemonic('A', 'T'), ArcThreePointAbsolute, NumberList, WhenMoved, Hpgl2},
    {HpglMnemonic('B', 'L'), BufferLabel, LabelText, Stays, AnyHpgl},
    {HpglMnemonic('B', 'P'), Ignore, NumberList, Stays, Hpgl2},
    {HpglMnemonic('B', 'R'), BezierRelative, NumberList, WhenMoved, Hpgl2},
    {HpglMnemonic('B', 'Z'), BezierAbsolute, NumberList, WhenMoved, Hpgl2},
    {HpglMnemonic('C', 'A'), AlternateSetCommand, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('C', 'I'), Circle, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('C', 'O'), Ignore, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('C', 'P'), CharacterPlot, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('C', 'R'), ColourRange, NumberList, Stays, Hpgl2},
    {HpglMnemonic('C', 'S'), StandardSetCommand, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('C', 'T'), Ignore, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('D', 'F'), Defaults, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('D', 'I'), AbsoluteDirection, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('D', 'R'), RelativeDirection, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('D', 'T'), DefineTerminator, OneCharacter, Stays, AnyHpgl},
    {HpglMnemonic('D', 'V'), TextPath, NumberList, Always, AnyHpgl},
    {HpglMnemonic('E', 'A'), EdgeRectangleAbsolute, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('E', 'C'), Ignore, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('E', 'P'), EdgePolygon, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('E', 'R'), EdgeRectangleRelative, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('E', 'S'), ExtraSpace, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('E', 'W'), EdgeWedge, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('F', 'P'), FillPolygon, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('F', 'R'), AdvancePageCommand, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('F', 'T'), FillType, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('I', 'N'), Initialize, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('I', 'P'), InputP1P2, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('I', 'R'), InputRelative, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('I', 'W'), InputWindow, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('L', 'A'), LineAttributes, NumberList, Stays, Hpgl2},
    {HpglMnemonic('L', 'B'), Label, LabelText, Stays, AnyHpgl},
    {HpglMnemonic('L', 'O'), LabelOriginCommand, NumberList, Always, AnyHpgl},
    {HpglMnemonic('L', 'T'), LineType, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('M', 'C'), nullptr, NumberList, Stays, Hpgl2},
    {HpglMnemonic('M', 'G'), Ignore, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('M', 'T'), Ignore, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('N', 'P'), Ignore, NumberList, Stays, Hpgl2},
    {HpglMnemonic('N', 'R'), Ignore, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('O', 'E'), Ignore, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('O', 'H'), Ignore, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('O', 'I'), Ignore, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('O', 'P'), Ignore, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('O', 'S'), Ignore, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('P', 'A'), PlotAbsolute, NumberList, WhenMoved, AnyHpgl},
    {HpglMnemonic('P', 'B'), PrintBufferedLabel, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('P', 'C'), PenColour, NumberList, Stays, Hpgl2},
    {HpglMnemonic('P', 'D'), PenDown, NumberList, WhenMoved, AnyHpgl},
    {HpglMnemonic('P', 'E'), PolylineEncoded, PeEncoded, WhenMoved, Hpgl2},
    {HpglMnemonic('P', 'G'), AdvancePageCommand, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('P', 'M'), PolygonModeCommand, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('P', 'P'), nullptr, NumberList, Stays, Hpgl2},
    {HpglMnemonic('P', 'R'), PlotRelative, NumberList, WhenMoved, AnyHpgl},
    {HpglMnemonic('P', 'S'), PlotSizeCommand, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('P', 'U'), PenUp, NumberList, WhenMoved, AnyHpgl},
    {HpglMnemonic('P', 'W'), PenWidth, NumberList, Stays, Hpgl2},
    {HpglMnemonic('Q', 'L'), Ignore, NumberList, Stays, Hpgl2},
    {HpglMnemonic('R', 'A'), FillRectangleAbsolute, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('R', 'F'), RasterFill, NumberList, Stays, Hpgl2},
    {HpglMnemonic('R', 'O'), Rotate, NumberList, Always, AnyHpgl},
    {HpglMnemonic('R', 'R'), FillRectangleRelative, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('R', 'T'), ArcThreePointRelative, NumberList, WhenMoved, Hpgl2},
    {HpglMnemonic('S', 'A'), SelectAlternate, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('S', 'B'), nullptr, NumberList, Stays, Hpgl2},
    {HpglMnemonic('S', 'C'), Scale, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('S', 'D'), nullptr, NumberList, Stays, Hpgl2},
    {HpglMnemonic('S', 'I'), AbsoluteSize, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('S', 'L'), CharacterSlant, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('S', 'M'), SymbolModeCommand, OneCharacter, Stays, AnyHpgl},
    {HpglMnemonic('S', 'P'), SelectPen, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('S', 'R'), RelativeSize, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('S', 'S'), SelectStandard, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('S', 'T'), Ignore, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('S', 'V'), nullptr, NumberList, Stays, Hpgl2},
    {HpglMnemonic('T', 'L'), TickLength, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('T', 'R'), nullptr, NumberList, Stays, Hpgl2},
    {HpglMnemonic('U', 'L'), UserLineType, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('V', 'S'), Ignore, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('W', 'D'), nullptr, LabelText, Stays, AnyHpgl},
    {HpglMnemonic('W', 'G'), FillWedge, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('W', 'U'), WidthUnits, NumberList, Stays, Hpgl2},
    {HpglMnemonic('X', 'T'), XTick, NumberList, Stays, AnyHpgl},
    {HpglMnemonic('Y', 'T'), YTick, NumberList, Stays, AnyHpgl},
};

// Every pair of letters has its place, so that a command's row is found
// with one load.
constexpr std::size_t Letters = 26;
constexpr std::size_t SlotOf(std::uint16_t mnemonic) {
  return std::size_t((mnemonic >> 8) - 'A') * Letters + std::size_t((mnemonic & 0xFF) - 'A');
}
constexpr std::array<CommandEntry, Letters * Letters> CommandTableOf() {
  std::array<CommandEntry, Letters * Letters> table{};
  for (const CommandEntry& entry : Commands) table[SlotOf(entry.Mnemonic)] = entry;
  return table;
}
constexpr std::array<CommandEntry, Letters* Letters> CommandTable = CommandTableOf();

constexpr CommandEntry NoCommand{};

const CommandEntry& Lookup(std::uint16_t mnemonic) {
  const unsigned first = unsigned(mnemonic >> 8) - 'A', second = unsigned(mnemonic & 0xFF) - 'A';
  return first < Letters && second < Letters ? CommandTable[first * Letters + second] : NoCommand;
}

}  // namespace
}  // namespace hpgl

void InitializePlotter(HpglInterpreter& plot) {
  RaisePen(plot.Drawing);
  EndRun(plot.Drawing);
  plot.Rotation = 0;
  plot.FrameToPaper = {};
  plot.P1 = {0, 0};
  plot.P2 = plot.PlotSize;
  plot.Pen = plot.LabelStart = {0, 0};
  plot.PenDown = false;
  plot.WidthRelative = false;
  plot.BufferedLabel.clear();
  for (int pen = 0; pen <= MostPens; ++pen) {
    SetPenWidth(plot.Drawing, pen, -1);
    SetPenColour(plot.Drawing, pen, DefaultPenColour(pen));
  }
  hpgl::SetDefaults(plot);
}

void ResetPlotter(HpglInterpreter& plot) {
  plot.PlotSize = {PaperWidth, PaperHeight};
  plot.PlotSizeGiven = false;
  InitializePlotter(plot);
}

void RunHpglCommands(HpglInterpreter& plot) {
  for (;;) {
    if (plot.Drawing.Output->Failed()) break;
    HpglEvent event = NextHpglCommand(plot.Reader);
    if (event == HpglEvent::End) break;
    if (event == HpglEvent::Reset) {
      AdvancePage(plot.Drawing);
      ResetPlotter(plot);
      continue;
    }
    if (event == HpglEvent::PageEject) {
      AdvancePage(plot.Drawing);
      continue;
    }
    const hpgl::CommandEntry& slot = hpgl::Lookup(plot.Reader.Mnemonic);
    plot.Reader.Parameters = slot.Parameters;
    if (slot.OnlyHpgl2) plot.Reader.Hpgl2 = true;
    if (slot.Action) {
      Point before = plot.Pen;
      slot.Action(plot);
      if (VerticesWritten(plot.Drawing.Counts) > plot.Drawing.StopAt) break;
      bool moved = before.X != plot.Pen.X || before.Y != plot.Pen.Y;
      if ((moved && slot.Return == hpgl::CarriageReturn::WhenMoved) ||
          slot.Return == hpgl::CarriageReturn::Always) {
        plot.LabelStart = plot.Pen;
      }
    } else {
      ++plot.Unknown[plot.Reader.Mnemonic];
    }
  }
  EndRun(plot.Drawing);
}

}  // namespace obxtodxf
