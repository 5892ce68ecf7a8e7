#include "obx/pass_one_commands.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "geometry/arc_geometry.h"
#include "geometry/extents.h"
#include "plotinput/number_reader.h"
#include "plotinput/plain_pairs.h"
#include "plotinput/plot_stream.h"

namespace obxtodxf {
namespace {

void IncludePoint(RunState& run, double x, double y) {
  run.PassOnePoint = {x, y};
  UpdateExtents(run);
}

// The keys (DigitsKey) of the whole numbers a PA pair may have and leave a
// box as it is: those with key - Low <= Span, unsigned. A pair outside them
// widens the box the exact way.
struct InnerKeys {
  std::uint64_t LowX = 0;
  std::uint64_t SpanX = 0;
  std::uint64_t LowY = 0;
  std::uint64_t SpanY = 0;
};

// The keys of the numbers n with `minimum` <= 2n <= `maximum`, or of fewer.
void KeysBetween(double minimum, double maximum, std::uint64_t& low, std::uint64_t& span) {
  constexpr double Largest = 1e7;  // above every run of 7 digits
  std::uint64_t high;
  // A NaN is passed by no point, so it holds no number back.
  if (!(minimum > 0)) {
    low = 0;
  } else {
    low = WholeNumberKey(std::uint32_t(minimum >= 2 * Largest ? Largest : std::ceil(minimum / 2)));
  }
  if (!(maximum < 2 * Largest)) {
    high = ~std::uint64_t(0);
  } else if (maximum < 0) {
    high = 0;
  } else {
    high = WholeNumberKey(std::uint32_t(std::floor(maximum / 2)));
  }
  // None: every key but 0, which no run has, lies outside.
  if (low > high) low = high = 0;
  span = high - low;
}

// The keys of the last box asked for: a PA command mostly finds the box the
// one before it left. One a thread: the keys depend on the box alone.
struct KnownKeys {
  bool Known = false;
  Extents Box;
  InnerKeys Keys;
};
thread_local KnownKeys LastKeys;

InnerKeys InnerKeysOf(const Extents& box) {
  KnownKeys& last = LastKeys;
  if (!last.Known || std::memcmp(&last.Box, &box, sizeof box) != 0) {
    last.Known = true;
    last.Box = box;
    KeysBetween(box.MinX, box.MaxX, last.Keys.LowX, last.Keys.SpanX);
    KeysBetween(box.MinY, box.MaxY, last.Keys.LowY, last.Keys.SpanY);
  }
  return last.Keys;
}

Point DoubledPoint(const unsigned char* p, const DigitsPair& pair) {
  return {double(2 * DigitsPairX(p, pair)), double(2 * DigitsPairY(p, pair))};
}

}  // namespace

void TrackArc(RunState& run) {
  double dx = ReadScaledNumber(run);
  double dy = ReadScaledNumber(run);
  double sweep = ReadNumber(run);
  ArcSolution arc = SolveArc(run.PassOnePoint.X, run.PassOnePoint.Y, dx, dy, sweep);
  double s = arc.StartAngle;
  double e = arc.EndAngle;
  if (s < 90 && 90 < e) IncludePoint(run, arc.CentreX, arc.CentreY + arc.Radius);
  if (s < 180 && 180 < e) IncludePoint(run, arc.CentreX - arc.Radius, arc.CentreY);
  if (s < 270 && 270 < e) IncludePoint(run, arc.CentreX, arc.CentreY - arc.Radius);
  if ((s < 0 && 0 < e) || (s < 360 && 360 < e)) {
    IncludePoint(run, arc.CentreX + arc.Radius, arc.CentreY);
  }
  IncludePoint(run, arc.EndX, arc.EndY);
}

void TrackAbsolute(RunState& run) {
  // Pairs are read straight from the plot buffer, the box and the pen kept
  // in locals until the command ends, and the position too while the pairs
  // are quick; any other pair is read by the number reader.
  Extents box = run.DrawingExtents;
  Point pen = run.PassOnePoint;
  ByteSource& plot = run.PlotFile;
  do {
    const unsigned char* next = plot.Next;
    bool ended = false;
    QuickPair pair;
    InnerKeys inner = InnerKeysOf(box);
    const unsigned char* keyed = nullptr;  // where the last pair was keyed
    DigitsPair keyedDigits;
    while (!ended && std::size_t(plot.End - next) >= QuickPairRoom) {
      const unsigned char* terminator;
      DigitsPair digits;
      if (FindDigitsPairAt(next, digits)) {
        // Inside the box's keys, a pair widens nothing and is not converted.
        std::uint64_t keyX = DigitsKey(next, digits.EndX);
        std::uint64_t keyY = DigitsKey(next + digits.EndX + 1, digits.EndY - digits.EndX - 1);
        if ((keyX - inner.LowX > inner.SpanX) | (keyY - inner.LowY > inner.SpanY)) {
          WidenBox(box, DoubledPoint(next, digits));
          inner = InnerKeysOf(box);
        }
        keyed = next;
        keyedDigits = digits;
        terminator = next + digits.EndY;
      } else if (FindQuickPairAt<false>(next, pair)) {
        pen = {QuickRunDoubled(pair.X), QuickRunDoubled(pair.Y)};
        WidenBox(box, pen);
        keyed = nullptr;
        terminator = pair.Terminator;
      } else {
        break;
      }
      next = terminator + 1;
      ended = *terminator == ';' || *terminator == '\r';
    }
    if (keyed != nullptr) pen = DoubledPoint(keyed, keyedDigits);
    if (next != plot.Next) {
      run.LastTerminator = ended ? ';' : next[-1];
      ConsumeTo(plot, next);
      if (ended) break;
    }
    PlainRun x, y;
    if (ScanPlainPair(plot, x, y)) {
      ConsumePlainRun(run, y);  // and x before it
      pen = {PlainRunDoubled(x), PlainRunDoubled(y)};
    } else {
      pen.X = ReadScaledNumber(run);
      pen.Y = ReadScaledNumber(run);
    }
    WidenBox(box, pen);
  } while (run.LastTerminator != ';');
  run.DrawingExtents = box;
  run.PassOnePoint = pen;
}

void TrackRelative(RunState& run) {
  run.LastTerminator = ' ';
  do {
    double x = ReadScaledNumber(run);
    double y = ReadScaledNumber(run);
    run.PassOnePoint.X += x;
    run.PassOnePoint.Y += y;
    UpdateExtents(run);
  } while (run.LastTerminator != ';');
}

void TrackLabel(RunState& run) {
  // The ETX is consumed and not counted.
  std::uint64_t count = SkipPast(run.PlotFile, 3);
  run.PassOnePoint.X += double(12 * std::int64_t(count));
  UpdateExtents(run);
}

}  // namespace obxtodxf
