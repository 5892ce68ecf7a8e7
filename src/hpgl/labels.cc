#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string_view>

#include "hpgl/commands.h"
#include "hpgl/drawing.h"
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

// Roman-8, the 8-bit set of HP's plotters and printers: the characters of
// the bytes 160 to 255 (255 is none).
constexpr char16_t RomanEight[96] = {
    0x00A0, 0x00C0, 0x00C2, 0x00C8, 0x00CA, 0x00CB, 0x00CE, 0x00CF, 0x00B4, 0x02CB, 0x02C6, 0x00A8,
    0x02DC, 0x00D9, 0x00DB, 0x20A4, 0x00AF, 0x00DD, 0x00FD, 0x00B0, 0x00C7, 0x00E7, 0x00D1, 0x00F1,
    0x00A1, 0x00BF, 0x00A4, 0x00A3, 0x00A5, 0x00A7, 0x0192, 0x00A2, 0x00E2, 0x00EA, 0x00F4, 0x00FB,
    0x00E1, 0x00E9, 0x00F3, 0x00FA, 0x00E0, 0x00E8, 0x00F2, 0x00F9, 0x00E4, 0x00EB, 0x00F6, 0x00FC,
    0x00C5, 0x00EE, 0x00D8, 0x00C6, 0x00E5, 0x00ED, 0x00F8, 0x00E6, 0x00C4, 0x00EC, 0x00D6, 0x00DC,
    0x00C9, 0x00EF, 0x00DF, 0x00D4, 0x00C1, 0x00C3, 0x00E3, 0x00D0, 0x00F0, 0x00CD, 0x00CC, 0x00D3,
    0x00D2, 0x00D5, 0x00F5, 0x0160, 0x0161, 0x00DA, 0x0178, 0x00FF, 0x00DE, 0x00FE, 0x00B7, 0x00B5,
    0x00B6, 0x00BE, 0x2014, 0x00BC, 0x00BD, 0x00AA, 0x00BA, 0x00AB, 0x25A0, 0x00BB, 0x00B1, 0x0000};

// The national 7-bit sets of ISO 646: the characters they put in place of
// ASCII's # $ @ [ \ ] ^ ` { | } ~ (0 where ASCII's stays).
constexpr char NationalPlaces[] = "#$@[\\]^`{|}~";
struct NationalSet {
  int Number;  // CS's and CA's
  char16_t Places[12];
};
constexpr NationalSet NationalSets[] = {
    // Swedish, Norwegian, German
    {30, {0, 0x00A4, 0, 0x00C4, 0x00D6, 0x00C5, 0, 0, 0x00E4, 0x00F6, 0x00E5, 0x203E}},
    {32, {0, 0, 0, 0x00C6, 0x00D8, 0x00C5, 0, 0, 0x00E6, 0x00F8, 0x00E5, 0x203E}},
    {33, {0, 0, 0x00A7, 0x00C4, 0x00D6, 0x00DC, 0, 0, 0x00E4, 0x00F6, 0x00FC, 0x00DF}},
    // French, British, Italian, Spanish
    {34, {0x00A3, 0, 0x00E0, 0x00B0, 0x00E7, 0x00A7, 0, 0, 0x00E9, 0x00F9, 0x00E8, 0x00A8}},
    {35, {0x00A3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x203E}},
    {36, {0x00A3, 0, 0x00A7, 0x00B0, 0x00E7, 0x00E9, 0, 0x00F9, 0x00E0, 0x00F2, 0x00E8, 0x00EC}},
    {37, {0x00A3, 0, 0x00A7, 0x00A1, 0x00D1, 0x00BF, 0, 0, 0x00B0, 0x00F1, 0x00E7, 0}},
};

// The character a label's byte prints in character set `set`; 0 for none
// (a byte of 128 to 159, or 255), which is written as a space. Every set
// reads the bytes 160 to 254 as Roman-8, as HP-GL/2's default font does,
// but set 14 (ISO 8859-1), which reads them as they are; set 7, Roman-8's
// extensions, puts Roman-8's upper half at the bytes 33 to 126.
char32_t CharacterOf(int set, unsigned char byte) {
  if (byte >= 128) {
    if (byte < 160) return 0;
    return set == 14 ? char32_t(byte) : char32_t(RomanEight[byte - 160]);
  }
  if (set == 7 && byte >= 33 && byte <= 126) return RomanEight[byte + 128 - 160];
  for (const NationalSet& national : NationalSets) {
    if (national.Number != set) continue;
    for (int k = 0; k < 12; ++k) {
      if (NationalPlaces[k] == char(byte) && national.Places[k] != 0) return national.Places[k];
    }
  }
  return byte;
}

// Code page 1252's bytes 128 to 159 (0 where it has none).
constexpr char16_t Windows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// A character as the DXF's TEXT holds it, in the code page its header names
// (1252), or as \U+XXXX where 1252 lacks it; returns the end.
char* PutCharacter(char* at, char32_t character) {
  if (character == 0) character = ' ';
  if (character < 128 || (character >= 160 && character < 256)) {
    *at++ = char(character);
    return at;
  }
  for (int k = 0; k < 32; ++k) {
    if (Windows1252[k] == character) {
      *at++ = char(128 + k);
      return at;
    }
  }
  static constexpr char Hex[] = "0123456789ABCDEF";
  at = std::copy_n("\\U+", 3, at);
  for (int shift = 12; shift >= 0; shift -= 4) *at++ = Hex[(character >> shift) & 0xF];
  return at;
}
// The most bytes PutCharacter writes for one character.
constexpr std::size_t MostCharacterText = 7;

// The set that labels print in now: CS's, or CA's after SA or a shift out.
int CurrentSet(const HpglInterpreter& plot) {
  return plot.AlternateSelected ? plot.AlternateSet : plot.StandardSet;
}

// A label's bytes as the TEXT writes them: as they are where the set keeps
// them (ASCII in a set that has it), else put into `out` (MostCharacterText
// for each byte).
std::string_view LabelText(const HpglInterpreter& plot, std::string_view bytes, char* out) {
  int set = CurrentSet(plot);
  bool national = std::any_of(std::begin(NationalSets), std::end(NationalSets),
                              [&](const NationalSet& n) { return n.Number == set; });
  if (set != 7 && !national &&
      std::none_of(bytes.begin(), bytes.end(), [](char byte) { return byte & 0x80; })) {
    return bytes;
  }
  char* end = out;
  for (char byte : bytes) {
    end = PutCharacter(end, CharacterOf(set, static_cast<unsigned char>(byte)));
  }
  return {out, std::size_t(end - out)};
}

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

// CS and CA: the standard and the alternate character set (0 with none);
// SS and SA select one of them for the labels that follow.
void SetCharacterSet(HpglInterpreter& plot, int& set) {
  double number = 0;
  Number(plot, number);
  if (number == std::floor(number) && number >= 0 && number <= 32767) set = int(number);
}
void StandardSetCommand(HpglInterpreter& plot) { SetCharacterSet(plot, plot.StandardSet); }
void AlternateSetCommand(HpglInterpreter& plot) { SetCharacterSet(plot, plot.AlternateSet); }
void SelectStandard(HpglInterpreter& plot) { plot.AlternateSelected = false; }
void SelectAlternate(HpglInterpreter& plot) { plot.AlternateSelected = true; }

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
  // A negative width mirrors labels right to left, a negative height top
  // to bottom: Along and Up (and with them the steps) point the other way,
  // Direction stays DI's, and the TEXT says so by its generation flags.
  Point Direction{1, 0};
  int Generation = 0;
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
  const bool mirrorAlong = cell.Width < 0, mirrorUp = cell.Height < 0;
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
  cell.Direction = cell.Along;
  auto mirror = [&](Point axis) {
    auto flip = [&](Point v) { return Minus(v, Times(axis, 2 * (v.X * axis.X + v.Y * axis.Y))); };
    cell.Step = flip(cell.Step);
    cell.LineFeed = flip(cell.LineFeed);
  };
  if (mirrorAlong) {
    mirror(cell.Along);
    cell.Along = Times(cell.Along, -1);
    cell.Generation |= 2;  // backward
  }
  if (mirrorUp) {
    mirror(cell.Up);
    cell.Up = Times(cell.Up, -1);
    cell.Generation |= 4;  // upside down
  }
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
    case 0:
      return column == 0;
    case 1:
      return row == 2;
    case 2:
      return column == 2;
    default:
      return row == 0;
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
  double lowAlong = std::min(0.0, last * stepAlong),
         highAlong = std::max(0.0, last * stepAlong) + cellAlong;
  double lowUp = std::min(0.0, last * stepUp), highUp = std::max(0.0, last * stepUp) + cell.Height;
  double shiftAlong = -(lowAlong + (highAlong - lowAlong) * column / 2);
  double shiftUp = -(lowUp + (highUp - lowUp) * row / 2);
  Point first = Plus(anchor, Plus(Times(cell.Along, shiftAlong), Times(cell.Up, shiftUp)));
  Affine toDrawing = FrameToDrawing(plot);
  Point direction = ApplyToVector(toDrawing, cell.Direction);
  TextEntity text;
  text.Height = cell.Height * plot.Drawing.UnitScale;
  text.WidthFactor = cell.Height > 0 ? 1.5 * cell.Width / cell.Height : 1;
  text.RotationDegrees = AtanDegrees(direction.Y, direction.X);
  if (plot.Slant != 0) text.ObliqueDegrees = AtanDegrees(plot.Slant, 1);
  text.Generation = cell.Generation;
  char textBytes[MostTextBytes * MostCharacterText];
  auto put = [&](Point corner, double along, std::string_view part) {
    text.Bytes = LabelText(plot, part, textBytes);
    Point corners[4] = {corner, Plus(corner, Times(cell.Along, along)),
                        Plus(Plus(corner, Times(cell.Along, along)), Times(cell.Up, cell.Height)),
                        Plus(corner, Times(cell.Up, cell.Height))};
    for (Point& p : corners) p = Apply(toDrawing, p);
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
    } else if (byte == 14 || byte == 15) {
      // Shift out and shift in: the alternate set and the standard one.
      plot.AlternateSelected = byte == 14;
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
  char symbol[MostCharacterText];
  double along = cell.Width;
  Point corner =
      Minus(plot.Pen, Plus(Times(cell.Along, cell.Width / 2), Times(cell.Up, cell.Height / 2)));
  Affine toDrawing = FrameToDrawing(plot);
  Point direction = ApplyToVector(toDrawing, cell.Direction);
  TextEntity text;
  char byte = char(plot.Symbol);
  text.Bytes = LabelText(plot, {&byte, 1}, symbol);
  text.At = Apply(toDrawing, corner);
  text.AlignAt = PenInDrawing(plot);
  text.Height = cell.Height * plot.Drawing.UnitScale;
  text.WidthFactor = cell.Height > 0 ? 1.5 * cell.Width / cell.Height : 1;
  text.RotationDegrees = AtanDegrees(direction.Y, direction.X);
  if (plot.Slant != 0) text.ObliqueDegrees = AtanDegrees(plot.Slant, 1);
  text.Generation = cell.Generation;
  text.Horizontal = 1;
  text.Vertical = 2;
  Point corners[4] = {corner, Plus(corner, Times(cell.Along, along)),
                      Plus(Plus(corner, Times(cell.Along, along)), Times(cell.Up, cell.Height)),
                      Plus(corner, Times(cell.Up, cell.Height))};
  for (Point& p : corners) p = Apply(toDrawing, p);
  DrawText(plot.Drawing, text, corners);
}

}  // namespace obxtodxf::hpgl
