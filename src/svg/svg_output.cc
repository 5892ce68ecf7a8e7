#include "svg/svg_output.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "geometry/hpgl_geometry.h"
#include "state/aci_colour.h"

namespace obxtodxf {

namespace {

// Millimetres, and drawing units in general, to 4 places: a tenth of a
// micrometre on paper.
constexpr int Decimals = 4;
// The width of a pen of width 0: a dot of a 300 dpi printer, the thinnest
// line such a plotter draws (SVG draws nothing at 0).
constexpr double HairlineMillimetres = 25.4 / 300;
// The slant of a text stops short of a right angle, as CAD programs stop it.
constexpr double MostObliqueDegrees = 85;

template <std::size_t N>
char* PutLiteral(char* at, const char (&text)[N]) {
  std::memcpy(at, text, N - 1);
  return at + N - 1;
}

char* PutColour(char* at, std::uint32_t rgb) {
  constexpr char Hex[] = "0123456789abcdef";
  *at++ = '#';
  for (int shift = 20; shift >= 0; shift -= 4) *at++ = Hex[(rgb >> shift) & 15];
  return at;
}

void AppendReal(TextSink& out, double value) { AppendShortReal(out, value, Decimals); }

// Room for a pen's group head: its name twice, a colour and a width.
constexpr std::size_t GroupHeadRoom = 96 + 2 * 24 + MaxShortReal;

void AppendCharacter(TextSink& out, char32_t c) {
  // What 1252 leaves undefined, and what XML cannot hold, as "?", as PDF
  // writes it.
  if (c == 0 || (c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF) c = U'?';
  if (c < 32) c = U' ';
  if (c == 0xAD) c = U'-';  // a soft hyphen prints, as on a plotter and in PDF
  char* at = Reserve(out, 8);
  switch (c) {
    case U'&':
      at = PutLiteral(at, "&amp;");
      break;
    case U'<':
      at = PutLiteral(at, "&lt;");
      break;
    case U'>':
      at = PutLiteral(at, "&gt;");
      break;
    default:
      if (c < 0x80) {
        *at++ = char(c);
      } else if (c < 0x800) {
        *at++ = char(0xC0 | (c >> 6));
        *at++ = char(0x80 | (c & 0x3F));
      } else {
        *at++ = char(0xE0 | (c >> 12));
        *at++ = char(0x80 | ((c >> 6) & 0x3F));
        *at++ = char(0x80 | (c & 0x3F));
      }
  }
  Commit(out, at);
}

std::string DashAttributes(const LineTypeEntry& type) {
  PaperDashes dashes = PaperDashesOf(type);
  if (dashes.Lengths.empty()) return "";
  TextSink text;
  Append(text, " stroke-dasharray=\"");
  for (std::size_t k = 0; k < dashes.Lengths.size(); ++k) {
    if (k > 0) AppendByte(text, ',');
    AppendReal(text, dashes.Lengths[k]);
  }
  AppendByte(text, '"');
  if (dashes.Offset != 0) {
    Append(text, " stroke-dashoffset=\"");
    AppendReal(text, dashes.Offset);
    AppendByte(text, '"');
  }
  return std::string(text.Buffer.data(), text.Used);
}

}  // namespace

void SvgOutput::Begin(const DrawingHead& head) {
  Extents box = head.DrawingExtents;
  double unit = head.UnitsPerMillimetre > 0 ? head.UnitsPerMillimetre : 1;
  // No extents (minima above maxima) is a sheet at the origin; a sheet is
  // at least a millimetre each way.
  if (!(box.MaxX >= box.MinX)) box.MinX = box.MaxX = 0;
  if (!(box.MaxY >= box.MinY)) box.MinY = box.MaxY = 0;
  double width = std::max(box.MaxX - box.MinX, unit);
  double height = std::max(box.MaxY - box.MinY, unit);
  hairline_ = HairlineMillimetres * unit;
  penWidth_ = head.DefaultPenWidth > 0 ? head.DefaultPenWidth : hairline_;
  layers_.assign(head.Layers.begin(), head.Layers.end());
  lineTypes_.clear();
  for (const LineTypeEntry& type : head.LineTypes) {
    lineTypes_.push_back({type.Name, DashAttributes(type)});
  }
  Append(out_,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"");
  AppendReal(out_, width / unit);
  Append(out_, "mm\" height=\"");
  AppendReal(out_, height / unit);
  Append(out_, "mm\" viewBox=\"");
  AppendReal(out_, box.MinX);
  AppendByte(out_, ' ');
  AppendReal(out_, -(box.MinY + height));
  AppendByte(out_, ' ');
  AppendReal(out_, width);
  AppendByte(out_, ' ');
  AppendReal(out_, height);
  Append(out_,
         "\">\n<g fill=\"none\" stroke-linecap=\"round\" stroke-linejoin=\"round\" "
         "font-family=\"Helvetica, Arial, sans-serif\">\n");
}

void SvgOutput::End() {
  if (polylineOpen_) EndPolyline();
  if (inGroup_) Append(out_, "</g>\n");
  inGroup_ = false;
  Append(out_, "</g>\n</svg>\n");
}

// The pages lie side by side on the one sheet, as the entities' places have
// them already.
void SvgOutput::StartPage(std::int64_t) {}

std::uint32_t SvgOutput::PenRgb(int pen) const {
  auto layer = std::lower_bound(layers_.begin(), layers_.end(), pen,
                                [](const PenLayer& l, int p) { return l.Pen < p; });
  return layer != layers_.end() && layer->Pen == pen ? layer->Rgb : 0;
}

void SvgOutput::EnterPen(int pen) {
  if (inGroup_ && groupPen_ == pen) return;
  if (inGroup_) Append(out_, "</g>\n");
  inGroup_ = true;
  groupPen_ = pen;
  bool first = std::find(named_.begin(), named_.end(), pen) == named_.end();
  if (first) named_.push_back(pen);
  Append(out_, "<g");
  if (first) {
    Append(out_, " id=\"PEN");
    AppendShortReal(out_, pen, 0);
    AppendByte(out_, '"');
  }
  Append(out_, " class=\"PEN");
  AppendShortReal(out_, pen, 0);
  Append(out_, "\" stroke=\"");
  char* at = Reserve(out_, GroupHeadRoom);
  at = PutLiteral(PutColour(at, PenRgb(pen)), "\" stroke-width=\"");
  at = PutShortReal(at, penWidth_, Decimals);
  Commit(out_, PutLiteral(at, "\">\n"));
}

void SvgOutput::OpenElement(std::string_view element, const EntityStyle& style) {
  EnterPen(style.Pen);
  Append(out_, element);
  if (style.Width >= 0) {
    Append(out_, " stroke-width=\"");
    AppendReal(out_, style.Width > 0 ? style.Width : hairline_);
    AppendByte(out_, '"');
  }
  if (!style.LineType.empty()) {
    for (const LineTypeText& type : lineTypes_) {
      if (type.Name == style.LineType) {
        Append(out_, type.Attributes);
        break;
      }
    }
  }
}

void SvgOutput::PutPlace(Point at) {
  char* p = Reserve(out_, 2 * MaxShortReal + 2);
  p = PutShortReal(p, at.X, Decimals);
  *p++ = ' ';
  Commit(out_, PutShortReal(p, -at.Y, Decimals));
}

// SVG's y points down, so a counter-clockwise arc on the sheet (a positive
// bulge) turns from SVG's y axis towards its x axis: sweep flag 0.
void SvgOutput::PutBulgeTo(Point from, Point to, double bulge) {
  double dx = to.X - from.X, dy = to.Y - from.Y;
  double chord = std::sqrt(dx * dx + dy * dy);
  if (!(chord > 0) || !std::isfinite(bulge)) {
    Append(out_, " L");
    return PutPlace(to);
  }
  double radius = chord * (1 + bulge * bulge) / (4 * std::fabs(bulge));
  Append(out_, " A");
  char* p = Reserve(out_, 2 * MaxShortReal + 16);
  p = PutShortReal(p, radius, Decimals);
  *p++ = ' ';
  p = PutShortReal(p, radius, Decimals);
  *p++ = ' ';
  *p++ = '0';
  *p++ = ' ';
  *p++ = std::fabs(bulge) > 1 ? '1' : '0';
  *p++ = ' ';
  *p++ = bulge > 0 ? '0' : '1';
  *p++ = ' ';
  Commit(out_, p);
  PutPlace(to);
}

void SvgOutput::BeginPolyline(const EntityStyle& style, bool closed) {
  if (polylineOpen_) EndPolyline();
  polylineOpen_ = true;
  closed_ = closed;
  vertices_ = 0;
  polylineStyle_ = style;
  polylineType_.assign(style.LineType);
  polylineStyle_.LineType = polylineType_;
}

void SvgOutput::PutVertex(Point at, double bulge) {
  if (!polylineOpen_) return;
  if (vertices_ == 0) {
    OpenElement("<path", polylineStyle_);
    Append(out_, " d=\"");
    AppendByte(out_, 'M');
    PutPlace(at);
    first_ = at;
  } else if (lastBulge_ == 0) {
    Append(out_, " L");
    PutPlace(at);
  } else {
    PutBulgeTo(last_, at, lastBulge_);
  }
  ++vertices_;
  last_ = at;
  lastBulge_ = bulge;
}

void SvgOutput::EndPolyline() {
  if (!polylineOpen_) return;
  polylineOpen_ = false;
  if (vertices_ == 0) return;
  if (closed_ && vertices_ > 1) {
    if (lastBulge_ != 0) PutBulgeTo(last_, first_, lastBulge_);
    Append(out_, " Z");
  }
  Append(out_, "\"/>\n");
}

void SvgOutput::PutArc(const EntityStyle& style, Point centre, double radius, double startDegrees,
                       double endDegrees) {
  // Counter-clockwise from the start: an end a whole number of turns away
  // (but not the start itself) is the full circle, as DXF readers draw it.
  double turned = endDegrees - startDegrees;
  if (!(turned != 0) || !std::isfinite(turned) || !(radius > 0)) return;
  double sweep = std::fmod(turned, 360.0);
  if (sweep < 0) sweep += 360;
  bool full = sweep == 0;
  if (full) sweep = 360;
  double sine, cosine;
  SinCosDegrees(startDegrees, sine, cosine);
  Point from{centre.X + radius * cosine, centre.Y + radius * sine};
  OpenElement("<path", style);
  Append(out_, " d=\"M");
  PutPlace(from);
  // An SVG arc of 360 degrees is none: a full circle is two halves.
  double halves[2] = {full ? 180 : sweep, 180};
  for (int k = 0; k < (full ? 2 : 1); ++k) {
    double end = startDegrees + (k == 0 ? halves[0] : 360);
    SinCosDegrees(end, sine, cosine);
    Append(out_, " A");
    char* p = Reserve(out_, 2 * MaxShortReal + 16);
    p = PutShortReal(p, radius, Decimals);
    *p++ = ' ';
    p = PutShortReal(p, radius, Decimals);
    p = PutLiteral(p, " 0 ");
    *p++ = halves[k] > 180 ? '1' : '0';
    p = PutLiteral(p, " 0 ");
    Commit(out_, p);
    PutPlace({centre.X + radius * cosine, centre.Y + radius * sine});
  }
  Append(out_, "\"/>\n");
}

void SvgOutput::PutCircle(const EntityStyle& style, Point centre, double radius) {
  if (!(radius > 0)) return;  // SVG rejects a negative radius; 0 draws nothing
  OpenElement("<circle", style);
  Append(out_, " cx=\"");
  AppendReal(out_, centre.X);
  Append(out_, "\" cy=\"");
  AppendReal(out_, -centre.Y);
  Append(out_, "\" r=\"");
  AppendReal(out_, radius);
  Append(out_, "\"/>\n");
}

// The corners in SOLID's order go round as 1, 2, 4, 3.
void SvgOutput::PutSolid(const EntityStyle& style, const Point (&corners)[4], int colour) {
  EnterPen(style.Pen);
  Append(out_, "<path fill=\"");
  char* at = Reserve(out_, 8);
  Commit(out_, PutColour(at, colour == 0 ? PenRgb(style.Pen) : AciColourOnPaper(colour)));
  Append(out_, "\" stroke=\"none\" d=\"M");
  PutPlace(corners[0]);
  constexpr int Order[3] = {1, 3, 2};
  for (int k : Order) {
    Append(out_, " L");
    PutPlace(corners[k]);
  }
  Append(out_, " Z\"/>\n");
}

void SvgOutput::PutLine(const EntityStyle& style, Point from, Point to) {
  OpenElement("<path", style);
  Append(out_, " d=\"M");
  PutPlace(from);
  Append(out_, " L");
  PutPlace(to);
  Append(out_, "\"/>\n");
}

// A path of no length, which round caps show as a dot of the pen's width.
void SvgOutput::PutPoint(const EntityStyle& style, Point at) {
  EnterPen(style.Pen);
  Append(out_, "<path d=\"M");
  PutPlace(at);
  Append(out_, " L");
  PutPlace(at);
  Append(out_, "\"/>\n");
}

// The text's frame as a transform of its own, the font's size outside it
// (renderers lay text out in the size they are given), the vertical
// alignment in the frame's origin and the horizontal one as the anchor.
void SvgOutput::PutText(const EntityStyle& style, const TextEntity& text) {
  double sine, cosine, slantSine, slantCosine;
  SinCosDegrees(text.RotationDegrees, sine, cosine);
  SinCosDegrees(std::clamp(text.ObliqueDegrees, -MostObliqueDegrees, MostObliqueDegrees), slantSine,
                slantCosine);
  TextFrame frame = TextFrameOf(text, sine, cosine, slantSine / slantCosine);
  double size = frame.FontSize;
  if (!(size > 0) || !std::isfinite(size)) return;
  EnterPen(style.Pen);
  Append(out_, "<text transform=\"matrix(");
  const double terms[6] = {frame.A / size, -frame.B / size, -frame.C / size,
                           frame.D / size, frame.Origin.X,  -frame.Origin.Y};
  for (int k = 0; k < 6; ++k) {
    if (k > 0) AppendByte(out_, ' ');
    AppendReal(out_, terms[k]);
  }
  Append(out_, ")\" font-size=\"");
  AppendReal(out_, size);
  AppendByte(out_, '"');
  if ((text.Horizontal == 1 || text.Horizontal == 2) && (text.Generation & 2) != 0) {
    // rsvg-convert moves a backward text the wrong way from its anchor, so
    // a backward one is moved by Helvetica's widths, as PDF moves it.
    double advance = double(HelveticaAdvance(text.Bytes)) / 1000 * size;
    Append(out_, " x=\"");
    AppendReal(out_, -advance * (text.Horizontal == 1 ? 0.5 : 1));
    AppendByte(out_, '"');
  } else if (text.Horizontal == 1) {
    Append(out_, " text-anchor=\"middle\"");
  } else if (text.Horizontal == 2) {
    Append(out_, " text-anchor=\"end\"");
  }
  Append(out_, " fill=\"");
  char* at = Reserve(out_, 8);
  Commit(out_, PutColour(at, PenRgb(style.Pen)));
  Append(out_, "\" stroke=\"none\" xml:space=\"preserve\">");
  ForEachLabelCharacter(text.Bytes, [this](char32_t c) { AppendCharacter(out_, c); });
  Append(out_, "</text>\n");
}

}  // namespace obxtodxf
