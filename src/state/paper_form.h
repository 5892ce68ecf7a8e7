#ifndef OBXTODXF_STATE_PAPER_FORM_H_
#define OBXTODXF_STATE_PAPER_FORM_H_

// What the formats of paper (SVG, PDF) share and the DXF has no use for:
// short numbers, a label's characters, dash patterns as on-off lengths,
// the frame of a text and the circle of a bulge. Nothing here does
// trigonometry: the writers hand in sines and cosines from geometry/.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "io/text_sink.h"
#include "state/drawing_output.h"

namespace obxtodxf {

// A real with at most `decimals` places (0 to 6), its trailing zeros and
// a bare point dropped, "-" only for a value that is not 0 as written: the
// count of units of the last place is the product value * 10^decimals
// rounded half away from zero, the same bits on every IEEE machine. NaN
// is 0; a value beyond ShortRealLimit(decimals) is cut to it, far past any
// paper, so that the count stays exact in a double.
inline constexpr std::size_t MaxShortReal = 24;
double ShortRealLimit(int decimals);
char* PutShortReal(char* at, double value, int decimals);
void AppendShortReal(TextSink& out, double value, int decimals);

// The character of a byte of code page 1252. Bytes below 32 and 127 are
// spaces (TextEntity's bytes have none), and the five bytes 1252 leaves
// undefined give 0, which a writer replaces.
char32_t Cp1252Character(unsigned char byte);
// The byte of 1252 for a character, 0 where 1252 has none.
unsigned char Cp1252Byte(char32_t character);

// The byte of WinAnsiEncoding (PDF's code page 1252) for a character, "?"
// where it has none.
unsigned char WinAnsiByte(char32_t character);
// The advance of a byte of WinAnsiEncoding in the standard Helvetica, in
// thousandths of an em (its AFM widths), and of a label's characters.
int HelveticaWidth(unsigned char byte);
std::int64_t HelveticaAdvance(std::string_view bytes);

// Calls each(character) for each character of a label: its bytes as 1252
// characters, `\U+XXXX` (four hex digits) as the character it names.
template <typename Each>
void ForEachLabelCharacter(std::string_view bytes, Each each) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\\' && i + 6 < bytes.size() && bytes[i + 1] == 'U' && bytes[i + 2] == '+') {
      char32_t code = 0;
      bool hex = true;
      for (std::size_t k = i + 3; k < i + 7 && hex; ++k) {
        char c = bytes[k];
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                           : -1;
        hex = digit >= 0;
        code = code * 16 + char32_t(digit < 0 ? 0 : digit);
      }
      if (hex) {
        each(code);
        i += 6;
        continue;
      }
    }
    each(Cp1252Character(static_cast<unsigned char>(bytes[i])));
  }
}

// A dash pattern as on-off lengths, the first one on and their count
// even, with the distance into it where an entity starts: dashes and dots
// next to each other are one dash (a dot is a dash of 0, which round caps
// show as a dot), gaps next to each other one gap, and a pattern that
// starts with a gap starts at its first dash, Offset in. Empty: solid (a
// pattern of dashes alone, or of gaps alone, or none).
struct PaperDashes {
  std::vector<double> Lengths;
  double Offset = 0;
};
PaperDashes PaperDashesOf(const LineTypeEntry& type);

// A text's frame on a sheet whose y points up: Matrix (x' = A u + C v,
// y' = B u + D v) takes the text's own units (u along its baseline, v up,
// one em of the font) to drawing units, through the width factor, the
// slant, the mirror of the generation flags, the rotation and the font
// size; Origin is where the baseline's start lies once the text is placed
// by its vertical alignment (the horizontal one is the writer's: SVG
// anchors the text, PDF shifts by the text's width). The font is Helvetica
// or one of its metrics.
inline constexpr double CapHeightEm = 0.718;
inline constexpr double DescenderEm = 0.207;
struct TextFrame {
  double A = 1, B = 0, C = 0, D = 1;
  Point Origin;
  double FontSize = 1;
};
// rotationSine and rotationCosine of RotationDegrees, slant the tangent of
// ObliqueDegrees.
TextFrame TextFrameOf(const TextEntity& text, double rotationSine, double rotationCosine,
                      double slant);
// The point where a text is placed: AlignAt for any alignment but (0, 0).
inline Point TextPlace(const TextEntity& text) {
  return text.Horizontal == 0 && text.Vertical == 0 ? text.At : text.AlignAt;
}

// The circle of a bulged segment from `from` to `to` (bulge the tangent of
// a quarter of its angle, positive counter-clockwise, not 0): its centre
// and radius.
struct BulgeCircle {
  Point Centre;
  double Radius = 0;
};
BulgeCircle BulgeCircleOf(Point from, Point to, double bulge);

}  // namespace obxtodxf

#endif  // OBXTODXF_STATE_PAPER_FORM_H_
