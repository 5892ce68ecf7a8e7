#include <cmath>
#include <cstddef>
#include <string_view>

#include "driver/hpgl_commands.h"
#include "driver/hpgl_drawing.h"
#include "geometry/hpgl_geometry.h"

// Labels: LB, BL and PB, and their settings (SI, SR, DI, DR, DV, SL, LO, ES,
// DT), CP and SM's symbols; each run of a label's characters one TEXT in the
// character cell of a plotter's stick font, or a TEXT for each character
// where DXF's text cannot place them (a text path other than to the right,
// extra space between characters).

namespace obxtodxf::hpgl {
namespace {

// A label's line goes out as one TEXT at most this long.
constexpr std::size_t MostTextBytes = 1024;
// BL keeps this many bytes of its label; the rest is dropped.
constexpr std::size_t MostBufferedLabel = 1024;

}  // namespace

// SI (centimetres) and SR (percent of P2 - P1); with no size, SR's default.
void Size(HpglInterpreter& plot, bool relative) {
  double a[2];
  if (Numbers(plot, a, 2) < 2) return DefaultLabelSize(plot);
  plot.SizeRelative = relative;
  plot.CharWidthArg = a[0];
  plot.CharHeightArg = a[1];
}
void AbsoluteSize(HpglInterpreter& plot) { Size(plot, false); }
void RelativeSize(HpglInterpreter& plot) { Size(plot, true); }

void Direction(HpglInterpreter& plot, bool relative) {
  double a[2];
  if (Numbers(plot, a, 2) < 2 || (a[0] == 0 && a[1] == 0)) return DefaultLabelDirection(plot);
  plot.DirectionRelative = relative;
  plot.DirectionRun = a[0];
  plot.DirectionRise = a[1];
}
void AbsoluteDirection(HpglInterpreter& plot) { Direction(plot, false); }
void RelativeDirection(HpglInterpreter& plot) { Direction(plot, true); }

void LabelOriginCommand(HpglInterpreter& plot) {
  double origin = 1;
  Number(plot, origin);
  int n = int(origin);
  if (n == origin && ((n >= 1 && n <= 9) || (n >= 11 && n <= 19))) plot.LabelOrigin = n;
}

void ExtraSpace(HpglInterpreter& plot) {
  double a[2] = {0, 0};
  Numbers(plot, a, 2);
  plot.ExtraSpaces = a[0];
  plot.ExtraLines = a[1];
}

// DV: the path and the line feed's side; anything else leaves both.
void TextPath(HpglInterpreter& plot) {
  double a[2] = {0, 0};
  int count = Numbers(plot, a, 2);
  int path = int(a[0]);
  if (path != a[0] || path < 0 || path > 3) return;
  if (count >= 2 && a[1] != 0 && a[1] != 1) return;
  plot.TextPath = path;
  plot.LineFeedReversed = a[1] == 1;
}

// SL: the tangent of the slant, 0 (upright) when none is given.
void CharacterSlant(HpglInterpreter& plot) {
  double slant = 0;
  Number(plot, slant);
  if (std::isfinite(slant)) plot.Slant = slant;
}

void DefineTerminator(HpglInterpreter& plot) {
  int terminator = NextRawParameterByte(plot.Reader);
  if (terminator < 0) {
    plot.Reader.LabelTerminator = 3;
    plot.Reader.TerminatorPrinted = false;
    return;
  }
  double mode = 1;
  Number(plot, mode);
  plot.Reader.LabelTerminator = static_cast<unsigned char>(terminator);
  plot.Reader.TerminatorPrinted = mode == 0;
}

// The character cell of labels, in frame units: the direction of writing
// and the way up (of DI or DR), the character's size, the step from one
// character to the next along DV's path and a line feed's move.
struct LabelCell {
  Point Along{1, 0};
  Point Up{0, 1};
  double Width = 0, Height = 0;
  Point Step{};      // one character along the path, with ES's extra space
  Point LineFeed{};  // with ES's extra lines
  // A character's cell across the path: 1.5 widths, or one height on a
  // path up or down.
  double CellAcross = 0;
  bool Stacked = false;  // path up or down
};

LabelCell CellOf(const HpglInterpreter& plot) {
  LabelCell cell;
  Point span = Minus(plot.P2, plot.P1);
  if (plot.SizeRelative) {
    cell.Width = plot.CharWidthArg / 100 * span.X;
    cell.Height = plot.CharHeightArg / 100 * span.Y;
  } else {
    cell.Width = plot.CharWidthArg * UnitsPerCentimetre;
    cell.Height = plot.CharHeightArg * UnitsPerCentimetre;
  }
  cell.Width = std::fabs(cell.Width);
  cell.Height = std::fabs(cell.Height);
  Point d{plot.DirectionRun, plot.DirectionRise};
  if (plot.DirectionRelative) d = {d.X / 100 * span.X, d.Y / 100 * span.Y};
  double length = std::sqrt(d.X * d.X + d.Y * d.Y);
  if (length > 0 && std::isfinite(length)) cell.Along = {d.X / length, d.Y / length};
  cell.Up = {-cell.Along.Y, cell.Along.X};
  // Across a character 1.5 widths, up 2 heights: a step along the path is
  // one of them, a line the other.
  double across = 1.5 * cell.Width, high = 2 * cell.Height;
  cell.Stacked = plot.TextPath == 1 || plot.TextPath == 3;
  double step = (cell.Stacked ? high : across) * (1 + plot.ExtraSpaces);
  double line = (cell.Stacked ? across : high) * (1 + plot.ExtraLines);
  Point path = plot.TextPath == 0   ? cell.Along
               : plot.TextPath == 1 ? Times(cell.Up, -1)
               : plot.TextPath == 2 ? Times(cell.Along, -1)
                                    : cell.Up;
  cell.Step = Times(path, step);
  // A line feed is a quarter turn clockwise from the path, or with DV's
  // second parameter 1 counter-clockwise.
  Point feed = plot.LineFeedReversed ? Point{-path.Y, path.X} : Point{path.Y, -path.X};
  cell.LineFeed = Times(feed, line);
  cell.CellAcross = across;
  return cell;
}

double Dot(Point a, Point b) { return a.X * b.X + a.Y * b.Y; }

// Whether the pen after a label is where the next character would go, so
// that the next label goes on where this one ended: LO's alignment puts the
// label's first character at the point (left for the path to the right,
// top for down, right for left, bottom for up). Any other label gives the
// pen back its place before the label.
bool LabelsConcatenate(const HpglInterpreter& plot) {
  int origin = plot.LabelOrigin > 10 ? plot.LabelOrigin - 10 : plot.LabelOrigin;
  int column = (origin - 1) / 3;  // left, centre, right
  int row = (origin - 1) % 3;     // bottom, middle, top
  switch (plot.TextPath) {
    case 0: return column == 0;
    case 1: return row == 2;
    case 2: return column == 2;
    default: return row == 0;
  }
}

// The TEXTs of the characters written from `start` on: one for them all on
// the path to the right with no extra space, else one for each character.
// LO aligns the box of their cells; each cell is a step along the path and
// a character's height up (1.5 widths across a path up or down).
void PutLabelRun(HpglInterpreter& plot, const LabelCell& cell, Point start,
                 std::string_view bytes) {
  if (bytes.empty()) return;
  int origin = plot.LabelOrigin > 10 ? plot.LabelOrigin - 10 : plot.LabelOrigin;
  int column = (origin - 1) / 3;  // left, centre, right
  int row = (origin - 1) % 3;     // bottom, middle, top
  Point anchor = start;
  if (plot.LabelOrigin > 10) {
    // Half a character away from the point.
    double across = column == 0 ? 0.5 : column == 2 ? -0.5 : 0;
    double up = row == 0 ? 0.5 : row == 2 ? -0.5 : 0;
    anchor = Plus(anchor, Plus(Times(cell.Along, across * cell.Width), Times(cell.Up, up * cell.Height)));
  }
  // The cells' box about the first character's corner, along and up.
  double n = double(bytes.size());
  double stepAlong = Dot(cell.Step, cell.Along), stepUp = Dot(cell.Step, cell.Up);
  double last = n - 1;
  double cellAlong = cell.Stacked ? cell.CellAcross : std::fabs(stepAlong);
  double lowAlong = std::min(0.0, last * stepAlong), highAlong = std::max(0.0, last * stepAlong) + cellAlong;
  double lowUp = std::min(0.0, last * stepUp), highUp = std::max(0.0, last * stepUp) + cell.Height;
  double shiftAlong = -(lowAlong + (highAlong - lowAlong) * column / 2);
  double shiftUp = -(lowUp + (highUp - lowUp) * row / 2);
  Point first = Plus(anchor, Plus(Times(cell.Along, shiftAlong), Times(cell.Up, shiftUp)));
  Affine toDrawing = FrameToDrawing(plot);
  Point direction = ApplyToVector(toDrawing, cell.Along);
  HpglText text;
  text.Height = cell.Height * plot.Drawing.UnitScale;
  text.WidthFactor = cell.Height > 0 ? 1.5 * cell.Width / cell.Height : 1;
  text.RotationDegrees = AtanDegrees(direction.Y, direction.X);
  text.ObliqueDegrees = AtanDegrees(plot.Slant, 1);
  auto put = [&](Point corner, double along, std::string_view part) {
    Point corners[4] = {corner, Plus(corner, Times(cell.Along, along)),
                        Plus(Plus(corner, Times(cell.Along, along)), Times(cell.Up, cell.Height)),
                        Plus(corner, Times(cell.Up, cell.Height))};
    for (Point& p : corners) p = Apply(toDrawing, p);
    text.Bytes = part;
    DrawText(plot.Drawing, text, corners);
  };
  if (plot.TextPath == 0 && plot.ExtraSpaces == 0) {
    // DXF aligns the whole run at the point, as LO does.
    text.At = Apply(toDrawing, first);
    text.AlignAt = column == 0 && row == 0 ? text.At : Apply(toDrawing, anchor);
    text.Horizontal = column;
    text.Vertical = row == 0 ? 0 : row == 1 ? 2 : 3;
    return put(first, highAlong, bytes);
  }
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    Point corner = Plus(first, Times(cell.Step, double(k)));
    text.At = text.AlignAt = Apply(toDrawing, corner);
    put(corner, cellAlong, bytes.substr(k, 1));
  }
}

// Where a label's bytes come from: the plot file (LB) or BL's buffer (PB).
// Take copies the next bytes that write a character, Next hands out the one
// after them (-1 at the label's end).
struct FileLabelSource {
  HpglReader& Reader;
  std::size_t Take(char* out, std::size_t most) { return TakeLabelCharacters(Reader, out, most); }
  int Next() { return NextLabelByte(Reader); }
};
struct BufferedLabelSource {
  std::string_view Bytes;
  std::size_t Take(char*, std::size_t) { return 0; }
  int Next() {
    if (Bytes.empty()) return -1;
    auto byte = static_cast<unsigned char>(Bytes.front());
    Bytes.remove_prefix(1);
    return byte;
  }
};

// A label starts where the pen is; a carriage return goes back to the
// carriage-return point, which labels leave alone, so that several labels
// write one line and a CR in a later one returns to the first one's start.
// After it, the pen is where the next character would go when LO and DV
// let labels run on (LabelsConcatenate), else where it was before.
template <class Source>
void DrawLabel(HpglInterpreter& plot, Source& source) {
  LabelCell cell = CellOf(plot);
  char run[MostTextBytes];
  std::size_t length = 0;
  Point before = plot.Pen;
  Point runStart = plot.Pen;
  Point& lineStart = plot.LabelStart;
  auto flush = [&] {
    PutLabelRun(plot, cell, runStart, std::string_view(run, length));
    length = 0;
    runStart = plot.Pen;
  };
  for (;;) {
    // The characters the buffer holds, taken together; the pen still
    // moves by one step for each, as it would one at a time.
    std::size_t count = source.Take(run + length, MostTextBytes - length);
    if (count != 0 && length == 0) runStart = plot.Pen;
    for (std::size_t k = 0; k < count; ++k) plot.Pen = Plus(plot.Pen, cell.Step);
    length += count;
    if (length >= MostTextBytes) {
      flush();
      continue;
    }
    int byte = source.Next();
    if (byte < 0) break;
    if (byte >= 32 && byte != 127) {
      if (length == 0) runStart = plot.Pen;
      run[length++] = char(byte);
      plot.Pen = Plus(plot.Pen, cell.Step);
      if (length >= MostTextBytes) flush();
      continue;
    }
    flush();
    if (byte == '\r') {
      plot.Pen = lineStart;
    } else if (byte == '\n') {
      plot.Pen = Plus(plot.Pen, cell.LineFeed);
      lineStart = Plus(lineStart, cell.LineFeed);
    } else if (byte == '\b') {
      plot.Pen = Minus(plot.Pen, cell.Step);
    }
    runStart = plot.Pen;
  }
  flush();
  if (!LabelsConcatenate(plot)) plot.Pen = before;
}

void Label(HpglInterpreter& plot) {
  FileLabelSource source{plot.Reader};
  DrawLabel(plot, source);
}

// BL keeps its label, terminator and all as LB would print it, for PB.
void BufferLabel(HpglInterpreter& plot) {
  plot.BufferedLabel.clear();
  for (int byte; (byte = NextLabelByte(plot.Reader)) >= 0;) {
    if (plot.BufferedLabel.size() < MostBufferedLabel) plot.BufferedLabel.push_back(char(byte));
  }
}

void PrintBufferedLabel(HpglInterpreter& plot) {
  BufferedLabelSource source{plot.BufferedLabel};
  DrawLabel(plot, source);
}

void CharacterPlot(HpglInterpreter& plot) {
  LabelCell cell = CellOf(plot);
  double a[2];
  EndRun(plot.Drawing);
  if (Numbers(plot, a, 2) < 2) {
    // A carriage return and a line feed: to the carriage-return point, a
    // line on from it, which moves there too.
    plot.Pen = plot.LabelStart = Plus(plot.LabelStart, cell.LineFeed);
    return;
  }
  // Spaces along the path, lines against the line feed.
  plot.Pen = Plus(plot.Pen, Minus(Times(cell.Step, a[0]), Times(cell.LineFeed, a[1])));
  // Lines move the carriage-return point to the pen's line.
  double line = Dot(cell.LineFeed, cell.LineFeed);
  if (a[1] != 0 && line > 0) {
    Point off = Minus(plot.Pen, plot.LabelStart);
    plot.LabelStart = Plus(plot.LabelStart, Times(cell.LineFeed, Dot(off, cell.LineFeed) / line));
  }
}

// SM: a printing character (not ';') is the symbol; anything else ends
// symbol mode.
void SymbolModeCommand(HpglInterpreter& plot) {
  int symbol = NextRawParameterByte(plot.Reader);
  plot.Symbol = symbol > 32 && symbol != 127 ? static_cast<unsigned char>(symbol) : 0;
}

// The symbol is centred on the pen whatever LO is, in the size, direction
// and slant of labels; the pen, its run and the carriage-return point stay.
void DrawSymbol(HpglInterpreter& plot) {
  if (plot.PolygonMode) return;
  LabelCell cell = CellOf(plot);
  char symbol = char(plot.Symbol);
  double along = cell.Width;
  Point corner = Minus(plot.Pen, Plus(Times(cell.Along, cell.Width / 2), Times(cell.Up, cell.Height / 2)));
  Affine toDrawing = FrameToDrawing(plot);
  Point direction = ApplyToVector(toDrawing, cell.Along);
  HpglText text;
  text.Bytes = std::string_view(&symbol, 1);
  text.At = Apply(toDrawing, corner);
  text.AlignAt = PenInDrawing(plot);
  text.Height = cell.Height * plot.Drawing.UnitScale;
  text.WidthFactor = cell.Height > 0 ? 1.5 * cell.Width / cell.Height : 1;
  text.RotationDegrees = AtanDegrees(direction.Y, direction.X);
  text.ObliqueDegrees = AtanDegrees(plot.Slant, 1);
  text.Horizontal = 1;
  text.Vertical = 2;
  Point corners[4] = {corner, Plus(corner, Times(cell.Along, along)),
                      Plus(Plus(corner, Times(cell.Along, along)), Times(cell.Up, cell.Height)),
                      Plus(corner, Times(cell.Up, cell.Height))};
  for (Point& p : corners) p = Apply(toDrawing, p);
  DrawText(plot.Drawing, text, corners);
}

}  // namespace obxtodxf::hpgl
