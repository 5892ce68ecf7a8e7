#ifndef OBXTODXF_STATE_RUN_STATE_H_
#define OBXTODXF_STATE_RUN_STATE_H_

#include <array>
#include <cstdint>
#include <string>

#include "io/byte_source.h"
#include "io/text_sink.h"

namespace obxtodxf {

struct Point {
  double X = 0;
  double Y = 0;
};

struct Extents {
  double MinX = 0;
  double MinY = 0;
  double MaxX = 0;
  double MaxY = 0;
};

struct Margins {
  double MarginX = 0;
  double MarginY = 0;
};

// The DXF text of one coordinate, kept so that the same value is copied
// rather than made again. Length 0 holds nothing.
struct RememberedText {
  std::uint64_t Bits = 0;  // of the double whose text this is
  std::size_t Length = 0;
  std::array<char, 16> Text;
};

// Slots for the texts of LINE coordinates, chosen by the value's bits: 128
// KiB, so that the table stays in the processor's cache.
inline constexpr int RememberedTextBits = 12;

// Everything one conversion knows. main() makes one; each test makes its own.
// Counts are 64-bit so that neither the dots nor the summary ever wrap.
struct RunState {
  ByteSource PlotFile;
  TextSink DxfFile;
  TextSink Console;
  std::int64_t CommandCount = 0;
  bool PenDown = false;
  Point PassOnePoint;  // pass 1's pen, in doubled units
  Point CurrentPoint;  // pass 2's pen, in drawing units
  std::int16_t PenNumber = 0;
  std::string BaseName;
  unsigned char LastTerminator = ' ';
  std::int64_t LineCount = 0;
  std::int64_t ArcCount = 0;
  std::int64_t TextCount = 0;
  Extents DrawingExtents;
  Margins LimitMargin;
  std::uint16_t Mnemonic = 0;  // first byte in the low half: PA is 0x4150
  std::array<RememberedText, std::size_t(1) << RememberedTextBits> LineTexts;
};

}  // namespace obxtodxf

#endif  // OBXTODXF_STATE_RUN_STATE_H_
