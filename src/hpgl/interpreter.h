#ifndef OBXTODXF_HPGL_INTERPRETER_H_
#define OBXTODXF_HPGL_INTERPRETER_H_

// What an HP-GL plotter knows while it plots: its coordinate systems, the
// pen, the label settings and the polygon buffer; and the commands that
// change them and draw. Both passes of the HP-GL mode run the same
// interpreter over the same bytes; only the drawing's pass differs.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "hpgl/drawing.h"
#include "geometry/hpgl_geometry.h"
#include "plotinput/hpgl_reader.h"

namespace obxtodxf {

// The paper where a file does not give its plot size: ISO A4 across, in
// plotter units (40 to the millimetre), the hard-clip limits and the
// default P1 and P2.
inline constexpr double PaperWidth = 11880;
inline constexpr double PaperHeight = 8400;
// Polygon mode keeps at most this many points (32 bytes each, 8 MiB in
// all); past it the points are dropped and the console says how many.
inline constexpr std::size_t MostPolygonPoints = std::size_t(1) << 18;

enum class ScaleKind { None, Anisotropic, Isotropic, PointFactor };

// LT's parameters as given: its drawing-unit pattern follows from them and
// from P1 and P2.
struct LineTypeSetting {
  bool Solid = true;
  int Type = 0;
  double Length = 4;  // percent of the P1-P2 diagonal, or millimetres
  bool InMillimetres = false;
};

// FT, AC and RF's settings, as given: the drawing's fill follows from them
// and from the scaling and the frame at the time of the fill.
struct FillSetting {
  int Type = 1;          // 1 and 2 solid, 3 hatched, 4 cross-hatched, 10 shaded, 11 RF's pattern
  double Spacing = 0;    // of hatching, in current units; 0: 1 % of the P1-P2 diagonal
  double Angle = 0;      // of hatching, degrees from the frame's x axis
  double Shading = 100;  // percent of the pen's colour, the rest white
  int Pattern = 1;       // RF's index, 1 to 8
  Point Anchor{};        // AC, frame units: hatching and patterns start from it
};
inline constexpr int MostFillPatterns = 8;
// An RF pattern's pixel: a dot of a 300 dpi printer, in plotter units.
inline constexpr double PatternCellUnits = 1016.0 / 300;

// The polygon buffer's key: what an EP's outlines or an FP's fill depend on.
inline constexpr std::size_t PolygonKeySize = 29;
using PolygonKey = std::array<std::uint64_t, PolygonKeySize>;

struct PolygonPoint {
  Point At;            // plotter units, in the rotated frame
  double Bulge = 0;    // of the edge to the next point
  bool StartsPart = false;  // the first point of a sub-polygon
};

struct HpglInterpreter {
  HpglReader Reader;
  HpglDrawing Drawing;
  // Coordinate systems: user units -> plotter units in the frame that RO
  // turned, -> plotter units on the paper.
  int Rotation = 0;
  // The plot size (PS) in plotter units on the paper, unturned: the
  // hard-clip limits. Where no PS gave it, lines outside it are kept until
  // an IW sets a window.
  Point PlotSize{PaperWidth, PaperHeight};
  bool PlotSizeGiven = false;
  Point P1{}, P2{PaperWidth, PaperHeight};
  ScaleKind Scaling = ScaleKind::None;
  double ScaleArgs[7] = {};  // SC's parameters as given
  Affine UserToFrame;        // user units to the frame's plotter units
  std::optional<Affine> FrameToUser = Affine{};  // its inverse; nothing when singular
  Affine FrameToPaper;
  Affine FrameToDrawing;     // the frame to the page's drawing units
  Affine UserToDrawing;      // all of it
  std::optional<Similarity> RoundMap;  // of UserToDrawing, when it keeps circles round
  // The pen: where it is (frame plotter units), up or down.
  Point Pen{};
  bool PenDown = false;
  bool Relative = false;
  // Line type: the one in effect and the one LT; put aside.
  LineTypeSetting LineType, SavedLineType;
  // The patterns of line types 0 to 8: the fixed ones, or UL's.
  std::array<PatternElements, 9> LinePatterns{};
  // TL's tick lengths, in percent of P2 - P1 (y for XT, x for YT).
  double TickPlus = 0.5, TickMinus = 0.5;
  // Pen widths and colours.
  bool WidthRelative = false;  // WU1
  double ColourRange[6] = {0, 255, 0, 255, 0, 255};
  // Labels: character size (absolute in centimetres, or relative in percent
  // of P2 - P1), direction, origin, extra space.
  bool SizeRelative = true;
  double CharWidthArg = 0.75, CharHeightArg = 1.5;
  bool DirectionRelative = false;
  double DirectionRun = 1, DirectionRise = 0;
  int LabelOrigin = 1;
  double ExtraSpaces = 0, ExtraLines = 0;
  // DV: the text path (0 right, 1 down, 2 left, 3 up, in the direction of
  // DI or DR) and whether a line feed goes the other way (+90 degrees).
  int TextPath = 0;
  bool LineFeedReversed = false;
  double Slant = 0;  // SL: the tangent of the characters' slant
  // CS's and CA's character sets, and whether SA (or a shift out in a
  // label) selected the alternate one.
  int StandardSet = 0, AlternateSet = 0;
  bool AlternateSelected = false;
  Point LabelStart{};  // where a carriage return goes back to (frame units)
  // BL's buffered label, which PB prints; at most MostBufferedLabel bytes.
  std::string BufferedLabel;
  // SM's symbol, drawn at each point of PA, PR, PU, PD and PE; 0 when none.
  unsigned char Symbol = 0;
  // Polygon mode.
  bool PolygonMode = false;
  bool PartOpen = false;
  bool PartStartsNext = false;  // after PM1: the next point starts a sub-polygon
  std::vector<PolygonPoint> Polygon;
  std::int64_t PolygonPointsDropped = 0;
  // What the last EP or FP drew the buffer with, bit for bit (the pen, its
  // width, the line type, the window, the page and the map to the drawing),
  // while the buffer stays as it was: another EP or FP with all of them the
  // same would write the same outlines again over themselves, and draws
  // nothing. Every change of the buffer clears it.
  // The same for the last FP's fill, with the fill's settings and rule
  // too: an EP after an FP draws the outline, an FP after an FP with all of
  // them the same draws nothing.
  std::optional<PolygonKey> PolygonDrawnWith;
  std::optional<PolygonKey> PolygonFilledWith;
  // Fills.
  FillSetting Fill;
  std::array<FillPattern, MostFillPatterns> FillPatterns;  // RF's; no cells: solid
  std::uint64_t FillPatternsChanged = 0;                   // counts RF commands
  // Unknown commands, by mnemonic.
  std::map<std::uint16_t, std::int64_t> Unknown;
};

// Every setting as IN gives it; the pen at the origin, up. IN keeps the
// plot size PS gave.
void InitializePlotter(HpglInterpreter& plot);
// As a plotter is at the start of a plot, and after a PCL reset: IN's
// settings on the A4 paper of a file that gives no size.
void ResetPlotter(HpglInterpreter& plot);

// Reads and carries out every command of the plot file from the reader's
// position to the end of the data, or until the DXF fails.
void RunHpglCommands(HpglInterpreter& plot);

}  // namespace obxtodxf

#endif  // OBXTODXF_HPGL_INTERPRETER_H_
