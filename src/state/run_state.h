#ifndef OBXTODXF_STATE_RUN_STATE_H_
#define OBXTODXF_STATE_RUN_STATE_H_

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "io/byte_source.h"
#include "io/text_sink.h"
#include "state/coordinate.h"

namespace obxtodxf {

class DrawingOutput;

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

// Everything one conversion knows. main() makes one; each test makes its own.
// Counts are 64-bit so that neither the dots nor the summary ever wrap.
struct RunState {
  ByteSource PlotFile;
  TextSink DxfFile;  // the output file, whatever its format
  // Where pass 2 hands what it draws in a format other than the .obx
  // mode's DXF (which it writes itself).
  DrawingOutput* Output = nullptr;
  TextSink Console;
  std::int64_t CommandCount = 0;
  bool PenDown = false;
  Point PassOnePoint;           // pass 1's pen, in doubled units
  CoordinatePair CurrentPoint;  // pass 2's pen, in drawing units
  std::int16_t PenNumber = 0;
  std::string BaseName;  // what the messages name, and the DXF's name without ".dxf"
  std::string PlotName;  // the plot file's name as it was opened
  unsigned char LastTerminator = ' ';
  std::int64_t LineCount = 0;
  std::int64_t ArcCount = 0;
  std::int64_t TextCount = 0;
  std::int64_t UnknownCount = 0;  // the commands pass 2 reported as unknown
  std::string Problem;            // the message a failed run ended with
  // The file it was about, as the system names it, and why the system
  // refused it (LastFailure); "" and 0 where the message says it all.
  std::string ProblemFile;
  int ProblemCode = 0;
  // Where a run among many adds the plot bytes it has read (both passes),
  // for a progress line on another thread.
  std::atomic<std::uint64_t>* BytesRead = nullptr;
  // A .obx plot of ThreadedFrom bytes or more has its pass 2 converted on
  // Jobs threads, in pieces of about PieceBytes (0: the measured defaults);
  // with Jobs 1, as in a run among many, on the run's own thread.
  int Jobs = 1;
  std::uint64_t PieceBytes = 0;
  std::uint64_t ThreadedFrom = 0;
  Extents DrawingExtents;
  Margins LimitMargin;
  std::uint16_t Mnemonic = 0;  // MnemonicOf its two bytes: PA is 0x5041
};

}  // namespace obxtodxf

#endif  // OBXTODXF_STATE_RUN_STATE_H_
