#include "state/paper_form.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace obxtodxf {

namespace {

constexpr double PowersOfTen[7] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};

// 0x80 to 0x9F of code page 1252; 0 where it defines none.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The standard Helvetica's AFM widths at each byte of WinAnsiEncoding (the
// bytes below 32 as spaces, 127 and the five that 1252 leaves undefined as
// the bullet, as the encoding shows them).
constexpr short HelveticaWidths[256] = {
    278,  278, 278, 278, 278, 278,  278,  278,  278, 278,  278, 278, 278,  278, 278, 278,  // 00
    278,  278, 278, 278, 278, 278,  278,  278,  278, 278,  278, 278, 278,  278, 278, 278,  // 10
    278,  278, 355, 556, 556, 889,  667,  191,  333, 333,  389, 584, 278,  333, 278, 278,  // 20
    556,  556, 556, 556, 556, 556,  556,  556,  556, 556,  278, 278, 584,  584, 584, 556,  // 30
    1015, 667, 667, 722, 722, 667,  611,  778,  722, 278,  500, 667, 556,  833, 722, 778,  // 40
    667,  778, 722, 667, 611, 722,  667,  944,  667, 667,  611, 278, 278,  278, 469, 556,  // 50
    333,  556, 556, 500, 556, 556,  278,  556,  556, 222,  222, 500, 222,  833, 556, 556,  // 60
    556,  556, 333, 500, 278, 556,  500,  722,  500, 500,  500, 334, 260,  334, 584, 350,  // 70
    556,  350, 222, 556, 333, 1000, 556,  556,  333, 1000, 667, 333, 1000, 350, 611, 350,  // 80
    350,  222, 222, 333, 333, 350,  556,  1000, 333, 1000, 500, 333, 944,  350, 500, 667,  // 90
    278,  333, 556, 556, 556, 556,  260,  556,  333, 737,  370, 556, 584,  333, 737, 333,  // A0
    400,  584, 333, 333, 333, 556,  537,  278,  333, 333,  365, 556, 834,  834, 834, 611,  // B0
    667,  667, 667, 667, 667, 667,  1000, 722,  667, 667,  667, 667, 278,  278, 278, 278,  // C0
    722,  722, 778, 778, 778, 778,  778,  584,  778, 722,  722, 722, 722,  667, 667, 611,  // D0
    556,  556, 556, 556, 556, 556,  889,  500,  556, 556,  556, 556, 278,  278, 278, 278,  // E0
    556,  556, 556, 556, 556, 556,  556,  584,  611, 556,  556, 556, 556,  500, 556, 500,  // F0
};

}  // namespace

int HelveticaWidth(unsigned char byte) { return HelveticaWidths[byte]; }

unsigned char WinAnsiByte(char32_t character) {
  unsigned char byte = Cp1252Byte(character);
  return byte == 0 ? '?' : byte;
}

std::int64_t HelveticaAdvance(std::string_view bytes) {
  std::int64_t thousandths = 0;
  ForEachLabelCharacter(bytes, [&](char32_t c) { thousandths += HelveticaWidth(WinAnsiByte(c)); });
  return thousandths;
}

// 2^53 / 10^decimals: every count below it is a whole number in a double.
double ShortRealLimit(int decimals) { return 9.0e15 / PowersOfTen[std::clamp(decimals, 0, 6)]; }

char* PutShortReal(char* at, double value, int decimals) {
  decimals = std::clamp(decimals, 0, 6);
  double limit = ShortRealLimit(decimals);
  if (!(value == value)) value = 0;
  value = std::clamp(value, -limit, limit);
  double scaled = value * PowersOfTen[decimals];
  std::int64_t count = std::llround(scaled);
  if (count < 0) *at++ = '-';
  std::uint64_t rest = count < 0 ? 0 - std::uint64_t(count) : std::uint64_t(count);
  char digits[24];
  int used = 0;
  do digits[used++] = char('0' + rest % 10);
  while ((rest /= 10) != 0);
  while (used <= decimals) digits[used++] = '0';  // a 0 in front of the point
  int last = 0;                                   // the lowest place written
  while (last < decimals && digits[last] == '0') ++last;
  for (int k = used - 1; k >= decimals; --k) *at++ = digits[k];
  if (last < decimals) {
    *at++ = '.';
    for (int k = decimals - 1; k >= last; --k) *at++ = digits[k];
  }
  return at;
}

void AppendShortReal(TextSink& out, double value, int decimals) {
  char* start = Reserve(out, MaxShortReal);
  Commit(out, PutShortReal(start, value, decimals));
}

char32_t Cp1252Character(unsigned char byte) {
  if (byte < 32 || byte == 127) return U' ';
  if (byte >= 0x80 && byte < 0xA0) return Cp1252High[byte - 0x80];
  return byte;
}

unsigned char Cp1252Byte(char32_t character) {
  if (character >= 32 && character < 127) return static_cast<unsigned char>(character);
  if (character >= 0xA0 && character <= 0xFF) return static_cast<unsigned char>(character);
  for (int k = 0; k < 32; ++k) {
    if (Cp1252High[k] != 0 && Cp1252High[k] == character)
      return static_cast<unsigned char>(0x80 + k);
  }
  return 0;
}

PaperDashes PaperDashesOf(const LineTypeEntry& type) {
  // Runs of one kind as (on, length), merged as they come.
  std::vector<double> runs;
  bool firstOn = true;
  for (double element : type.Elements) {
    bool on = element >= 0;
    double length = std::fabs(element);
    if (!(length < 1e300)) length = 0;  // NaN or infinite
    bool sameAsLast = !runs.empty() && (on == ((runs.size() % 2 == 1) == firstOn));
    if (runs.empty()) firstOn = on;
    if (sameAsLast) {
      runs.back() += length;
    } else {
      runs.push_back(length);
    }
  }
  PaperDashes dashes;
  if (runs.size() < 2) return dashes;  // one kind alone: solid
  if (runs.size() % 2 == 1) {
    // The last run is of the first one's kind: in a repeating pattern they
    // are one, starting the last one's length before the pattern does.
    double tail = runs.back();
    runs.pop_back();
    runs.front() += tail;
    dashes.Offset = tail;
  }
  if (!firstOn) {
    // Start at the first dash: the entity starts the gap's length before it.
    double gap = runs.front();
    std::rotate(runs.begin(), runs.begin() + 1, runs.end());
    double total = 0;
    for (double length : runs) total += length;
    dashes.Offset = total - gap + dashes.Offset;
    if (dashes.Offset >= total) dashes.Offset -= total;
  }
  dashes.Lengths = std::move(runs);
  return dashes;
}

TextFrame TextFrameOf(const TextEntity& text, double rotationSine, double rotationCosine,
                      double slant) {
  TextFrame frame;
  double height = std::fabs(text.Height);
  frame.FontSize = height / CapHeightEm;
  double backward = (text.Generation & 2) != 0 ? -1 : 1;
  double up = (text.Generation & 4) != 0 ? -1 : 1;
  // Rotation x mirror x slant x width factor, then the font size: the slant
  // is the characters' own, whatever their width.
  double s = frame.FontSize;
  frame.A = rotationCosine * backward * text.WidthFactor * s;
  frame.B = rotationSine * backward * text.WidthFactor * s;
  frame.C = (rotationCosine * backward * slant - rotationSine * up) * s;
  frame.D = (rotationSine * backward * slant + rotationCosine * up) * s;
  constexpr double BaselineBelow[4] = {0, -DescenderEm, CapHeightEm / 2, CapHeightEm};
  double v = -BaselineBelow[std::clamp(text.Vertical, 0, 3)];
  Point place = TextPlace(text);
  frame.Origin = {place.X + frame.C * v, place.Y + frame.D * v};
  return frame;
}

BulgeCircle BulgeCircleOf(Point from, Point to, double bulge) {
  double dx = to.X - from.X, dy = to.Y - from.Y;
  // The centre lies on the chord's bisector, (1 - b^2) / 4b chords to the
  // left of it (right for a negative bulge).
  double along = (1 - bulge * bulge) / (4 * bulge);
  BulgeCircle circle;
  circle.Centre = {(from.X + to.X) / 2 - dy * along, (from.Y + to.Y) / 2 + dx * along};
  circle.Radius = std::sqrt(dx * dx + dy * dy) * (1 + bulge * bulge) / (4 * std::fabs(bulge));
  return circle;
}

}  // namespace obxtodxf
