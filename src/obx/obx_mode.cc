#include "obx/obx_mode.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "dxf/dxf_frame.h"
#include "dxf/entity_writer.h"
#include "dxf/number_format.h"
#include "geometry/arc_geometry.h"
#include "geometry/extents.h"
#include "io/byte_source.h"
#include "io/platform.h"
#include "obx/drawing_commands.h"
#include "obx/paper_commands.h"
#include "obx/pass_one_commands.h"
#include "obx/pen_moves.h"
#include "plotinput/mnemonic_reader.h"
#include "plotinput/number_reader.h"
#include "plotinput/plot_stream.h"
#include "run/piece_run.h"

namespace obxtodxf {
namespace {

using Handler = void (*)(RunState& run);
struct DispatchEntry {
  std::uint16_t Mnemonic;
  Handler Action;
};

// Pass 1 follows the pen for the extents; every other command is skipped.
constexpr DispatchEntry PassOneTable[] = {
    {MnemonicOf('P', 'A'), TrackAbsolute},
    {MnemonicOf('P', 'R'), TrackRelative},
    {MnemonicOf('A', 'R'), TrackArc},
    {MnemonicOf('L', 'B'), TrackLabel},
};

// Pass 2 draws; the commands it ignores are skipped without a word, and any
// other pair is reported.
constexpr DispatchEntry PassTwoTable[] = {
    {MnemonicOf('P', 'A'), PlotAbsolute}, {MnemonicOf('P', 'R'), PlotRelative},
    {MnemonicOf('P', 'U'), RaisePen},     {MnemonicOf('P', 'D'), LowerPen},
    {MnemonicOf('S', 'P'), SelectPen},    {MnemonicOf('L', 'B'), EmitText},
    {MnemonicOf('A', 'R'), PlotArc},      {MnemonicOf('C', 'A'), SkipCommand},
    {MnemonicOf('S', 'C'), SkipCommand},  {MnemonicOf('S', 'R'), SkipCommand},
    {MnemonicOf('V', 'S'), SkipCommand},  {MnemonicOf('I', 'N'), SkipCommand},
    {MnemonicOf('I', 'P'), SkipCommand},  {MnemonicOf('D', 'I'), SkipCommand},
    {MnemonicOf('S', 'I'), SkipCommand},
};

// The same for the formats of paper, the drawing commands handing their
// entities to the run's output.
constexpr DispatchEntry PaperPassTwoTable[] = {
    {MnemonicOf('P', 'A'), DrawAbsolute}, {MnemonicOf('P', 'R'), DrawRelative},
    {MnemonicOf('P', 'U'), RaisePen},     {MnemonicOf('P', 'D'), LowerPen},
    {MnemonicOf('S', 'P'), SelectPen},    {MnemonicOf('L', 'B'), DrawLabel},
    {MnemonicOf('A', 'R'), DrawArc},      {MnemonicOf('C', 'A'), SkipCommand},
    {MnemonicOf('S', 'C'), SkipCommand},  {MnemonicOf('S', 'R'), SkipCommand},
    {MnemonicOf('V', 'S'), SkipCommand},  {MnemonicOf('I', 'N'), SkipCommand},
    {MnemonicOf('I', 'P'), SkipCommand},  {MnemonicOf('D', 'I'), SkipCommand},
    {MnemonicOf('S', 'I'), SkipCommand},
};

template <std::size_t N>
Handler Lookup(const DispatchEntry (&table)[N], std::uint16_t mnemonic) {
  for (const DispatchEntry& entry : table) {
    if (entry.Mnemonic == mnemonic) return entry.Action;
  }
  return nullptr;
}

void ReportUnknown(RunState& run) {
  ++run.UnknownCount;
  Append(run.Console, "Unknown Command ");
  AppendByte(run.Console, FirstByteOf(run.Mnemonic));
  AppendByte(run.Console, SecondByteOf(run.Mnemonic));
  Say(run, LineEnd);
  SkipCommand(run);
}

// Pass 2's loop, over one of its tables.
template <std::size_t N>
void DispatchPassTwo(RunState& run, const DispatchEntry (&table)[N]) {
  run.CommandCount = 0;
  while (!AtPlotEnd(run) && !run.DxfFile.Failed) {
    ReadMnemonic(run, PassTwoMnemonic);
    if (run.Mnemonic == EndMnemonic) break;
    Handler action = Lookup(table, run.Mnemonic);
    (action ? action : ReportUnknown)(run);
  }
}

// Where pass 2 stands between two commands: the offset of the byte it reads
// next and everything it keeps from one command to the next. The counts of
// the summary are not among them: each piece counts its own.
struct Checkpoint {
  std::uint64_t Offset = 0;
  std::int64_t CommandCount = 0;  // for the dots
  CoordinatePair CurrentPoint;
  std::int16_t PenNumber = 0;
  bool PenDown = false;
  unsigned char LastTerminator = ' ';
};

Checkpoint StateAt(const RunState& run, std::uint64_t offset) {
  return {offset,        run.CommandCount, run.CurrentPoint,
          run.PenNumber, run.PenDown,      run.LastTerminator};
}

bool SameState(const Checkpoint& a, const Checkpoint& b) {
  // A coordinate counted on one side and a value on the other (a run read
  // at the end of one buffer and inside another) is the same pen when the
  // values' bits agree: its text and every sum made from it are the same.
  auto same = [](const Coordinate& x, const Coordinate& y) {
    return BitCast<std::uint64_t>(ValueOf(x)) == BitCast<std::uint64_t>(ValueOf(y));
  };
  return a.Offset == b.Offset && a.CommandCount == b.CommandCount &&
         same(a.CurrentPoint.X, b.CurrentPoint.X) && same(a.CurrentPoint.Y, b.CurrentPoint.Y) &&
         a.PenNumber == b.PenNumber && a.PenDown == b.PenDown &&
         a.LastTerminator == b.LastTerminator;
}

void Restore(RunState& run, const Checkpoint& at) {
  run.CommandCount = at.CommandCount;
  run.CurrentPoint = at.CurrentPoint;
  run.PenNumber = at.PenNumber;
  run.PenDown = at.PenDown;
  run.LastTerminator = at.LastTerminator;
}

// Pass 2's handlers as far as they move pass 2's state, writing nothing:
// what the scan for checkpoints runs. Each consumes what its twin does; where
// one ever differs, the pieces find it out (ConvertPiece) and nothing
// written changes.
void FollowAbsolute(RunState& run) {
  run.LastTerminator = ' ';
  do run.CurrentPoint = ReadCoordinatePair(run);
  while (run.LastTerminator != ';');
}

void FollowRelative(RunState& run) {
  ForEachRelativeMove(run, [&](const CoordinatePair& to) { run.CurrentPoint = to; });
}

void FollowArc(RunState& run) { MoveToArcEnd(run, ReadArc(run)); }

void FollowLabel(RunState& run) { SkipPast(run.PlotFile, 3); }

constexpr DispatchEntry FollowTable[] = {
    {MnemonicOf('P', 'A'), FollowAbsolute}, {MnemonicOf('P', 'R'), FollowRelative},
    {MnemonicOf('P', 'U'), RaisePen},       {MnemonicOf('P', 'D'), LowerPen},
    {MnemonicOf('S', 'P'), SelectPen},      {MnemonicOf('L', 'B'), FollowLabel},
    {MnemonicOf('A', 'R'), FollowArc},
};

// The plot size from which pass 2 runs in pieces, and their size, as
// measured (README, Performance); at most MostCheckpoints pieces, so that a
// plot of any size keeps their list small. More threads than MostWorkers
// would hold more than the memory allowed.
constexpr std::uint64_t DefaultThreadedFrom = std::uint64_t(8) << 20;
constexpr std::uint64_t DefaultPieceBytes = std::uint64_t(256) << 10;
constexpr std::size_t MostCheckpoints = 16384;
constexpr int MostWorkers = 16;
constexpr std::uint64_t NoOffset = ~std::uint64_t(0);

struct PassTwoPieces;

// One thread's share: its own run state, its sinks draining into its piece.
struct PieceWorker {
  PassTwoPieces* Pieces = nullptr;
  std::unique_ptr<RunState> Run;
  PieceSink Dxf, Console;
  std::size_t Piece = 0;
  std::size_t Next = 0;  // the checkpoint the piece may end at
  std::uint64_t Base = 0;
  std::uint64_t Stop = NoOffset;  // its offset, NoOffset while it is not known
};

// Pass 2 in pieces: the checkpoints that a scan finds during pass 1 (and on
// into pass 2), and the threads that convert the pieces between them.
struct PassTwoPieces {
  PieceRun Work;
  std::vector<Checkpoint> Points;  // Points[k] starts piece k; piece 0 starts at First
  std::atomic<std::size_t> Published{0};
  bool ScanDone = false;  // under Work.Lock
  std::atomic<bool> Cancelled{false};
  std::uint64_t PieceBytes = 0;
  std::unique_ptr<RunState> Scan;
  Threads ScanThread;
  Checkpoint First;
  int Fd = -1;  // pass 2's plot file; the bytes in Memory without one
  std::string_view Memory;
  std::size_t NextPiece = 0;  // under Work.Lock
  std::vector<PieceWorker> Workers;
  std::atomic<std::size_t> Claimed{0};
};

void ScanRefill(void* context) {
  auto& pieces = *static_cast<PassTwoPieces*>(context);
  if (pieces.Cancelled.load(std::memory_order_relaxed)) StopReading(pieces.Scan->PlotFile);
}

// The scan: pass 2's reading of the plot, recording a checkpoint at the
// first command boundary after every PieceBytes.
void FindCheckpoints(void* context) {
  auto& pieces = *static_cast<PassTwoPieces*>(context);
  RunState& run = *pieces.Scan;
  std::uint64_t next = 0;
  while (!AtPlotEnd(run)) {
    const std::uint64_t at = BytesTaken(run.PlotFile);
    if (at >= next) {
      const std::size_t count = pieces.Published.load(std::memory_order_relaxed);
      if (count == pieces.Points.size()) break;
      pieces.Points[count] = StateAt(run, at);
      EnterMonitor(pieces.Work.Lock);
      pieces.Published.store(count + 1, std::memory_order_release);
      WakeMonitor(pieces.Work.Lock);
      LeaveMonitor(pieces.Work.Lock);
      next = at + pieces.PieceBytes;
    }
    ReadMnemonic(run, PassTwoMnemonic);
    if (run.Mnemonic == EndMnemonic) break;
    Handler action = Lookup(FollowTable, run.Mnemonic);
    (action ? action : SkipCommand)(run);
  }
  EnterMonitor(pieces.Work.Lock);
  pieces.ScanDone = true;
  WakeMonitor(pieces.Work.Lock);
  LeaveMonitor(pieces.Work.Lock);
}

// The first checkpoint after the worker's own at `from` or later.
std::uint64_t NextStop(PieceWorker& worker, std::uint64_t from) {
  const PassTwoPieces& pieces = *worker.Pieces;
  const std::size_t count = pieces.Published.load(std::memory_order_acquire);
  while (worker.Next < count && pieces.Points[worker.Next].Offset < from) ++worker.Next;
  return worker.Next < count ? pieces.Points[worker.Next].Offset : NoOffset;
}

// Before each refill of a piece's plot buffer: its dots go to its chunks as
// one thread's go out, a piece no longer wanted stops, and a checkpoint
// published meanwhile becomes the piece's stop.
void PieceRefill(void* context) {
  auto& worker = *static_cast<PieceWorker*>(context);
  RunState& run = *worker.Run;
  if (run.Console.Used != 0) FlushSink(run.Console);
  if (PieceDropped(worker.Pieces->Work, worker.Piece)) return StopReading(run.PlotFile);
  if (worker.Stop == NoOffset)
    worker.Stop = NextStop(worker, worker.Base + BytesTaken(run.PlotFile));
}

// Pass 2 from the piece's checkpoint to the first command boundary that is a
// later checkpoint with the very state recorded there: from there on the
// next piece, started from that state, writes what this one would. Past
// every checkpoint where the state differs, it goes on.
void ConvertPiece(PieceWorker& worker) {
  PassTwoPieces& pieces = *worker.Pieces;
  RunState& run = *worker.Run;
  const Checkpoint& start = worker.Piece == 0 ? pieces.First : pieces.Points[worker.Piece];
  Restore(run, start);
  run.LineCount = run.ArcCount = run.TextCount = run.UnknownCount = 0;
  run.DxfFile.Used = run.Console.Used = 0;
  worker.Dxf.Piece = worker.Console.Piece = worker.Piece;
  if (pieces.Fd >= 0) {
    StartFileBytesAt(run.PlotFile, pieces.Fd, start.Offset);
  } else {
    StartMemoryBytes(run.PlotFile, pieces.Memory.substr(std::min<std::uint64_t>(
                                       start.Offset, pieces.Memory.size())));
  }
  run.PlotFile.BeforeRead = PieceRefill;
  run.PlotFile.BeforeReadContext = &worker;
  worker.Base = start.Offset;
  worker.Next = worker.Piece + 1;
  worker.Stop = NextStop(worker, start.Offset + 1);
  PieceSlot result;
  for (;;) {
    const std::uint64_t at = worker.Base + BytesTaken(run.PlotFile);
    if (at >= worker.Stop) {
      if (at == worker.Stop && SameState(StateAt(run, at), pieces.Points[worker.Next])) {
        result.Successor = worker.Next;
        break;
      }
      worker.Stop = NextStop(worker, at + 1);
      continue;
    }
    if (AtPlotEnd(run)) break;
    ReadMnemonic(run, PassTwoMnemonic);
    if (run.Mnemonic == EndMnemonic) break;
    Handler action = Lookup(PassTwoTable, run.Mnemonic);
    (action ? action : ReportUnknown)(run);
  }
  // The dots first, as one thread's go out before the output they stand for.
  FlushSink(run.Console);
  FlushSink(run.DxfFile);
  result.ReadFailed = run.PlotFile.Failed;
  result.ReadError = run.PlotFile.Error;
  result.Lines = run.LineCount;
  result.Arcs = run.ArcCount;
  result.Texts = run.TextCount;
  result.Unknown = run.UnknownCount;
  FinishPiece(pieces.Work, worker.Piece, result);
}

// The next piece to convert, once its checkpoint and the next are known;
// NoPiece when none is left.
std::size_t TakePiece(PassTwoPieces& pieces) {
  PieceRun& work = pieces.Work;
  EnterMonitor(work.Lock);
  std::size_t piece = NoPiece;
  while (!work.Stopped) {
    const std::size_t k = pieces.NextPiece;
    const std::size_t count = pieces.Published.load(std::memory_order_relaxed);
    if (k >= std::max<std::size_t>(count, 1) && pieces.ScanDone) break;
    if (k < std::max<std::size_t>(count, 1) && (k + 1 < count || pieces.ScanDone)) {
      ++pieces.NextPiece;
      if (work.Slots[k].Dropped) continue;
      work.Slots[k].Taken = true;
      piece = k;
      break;
    }
    WaitInMonitor(work.Lock);
  }
  LeaveMonitor(work.Lock);
  return piece;
}

void ConvertPieces(void* context) {
  auto& pieces = *static_cast<PassTwoPieces*>(context);
  PieceWorker& worker = pieces.Workers[pieces.Claimed.fetch_add(1)];
  for (std::size_t piece; (piece = TakePiece(pieces)) != NoPiece;) {
    worker.Piece = piece;
    ConvertPiece(worker);
  }
}

// The scan starts beside pass 1, on its own reading of the plot, when the
// plot is big enough to gain; nullptr when pass 2 stays on the run's thread.
std::unique_ptr<PassTwoPieces> StartCheckpoints(RunState& run) {
  const bool inMemory = run.PlotFile.Fd < 0;
  const std::uint64_t size = inMemory ? run.PlotFile.Memory.size() : FileSizeOf(run.PlotFile.Fd);
  const std::uint64_t from = run.ThreadedFrom != 0 ? run.ThreadedFrom : DefaultThreadedFrom;
  if (run.Jobs < 2 || size < from) return nullptr;
  auto pieces = std::make_unique<PassTwoPieces>();
  pieces->PieceBytes = std::max<std::uint64_t>(
      run.PieceBytes != 0 ? run.PieceBytes : DefaultPieceBytes, size / (MostCheckpoints - 1) + 1);
  const std::size_t points =
      std::size_t(std::min<std::uint64_t>(MostCheckpoints, size / pieces->PieceBytes + 2));
  pieces->Points.resize(points);
  if (!StartPieceRun(pieces->Work, points)) {
    EndPieceRun(pieces->Work);
    return nullptr;
  }
  pieces->Scan = std::make_unique<RunState>();
  RunState& scan = *pieces->Scan;
  scan.Console.Failed = scan.DxfFile.Failed = true;  // the scan writes nothing
  scan.PenNumber = run.PenNumber;
  if (inMemory) {
    StartMemoryBytes(scan.PlotFile, run.PlotFile.Memory);
  } else {
    const int fd = OpenPlotFile(run.PlotName);
    if (fd < 0) {
      EndPieceRun(pieces->Work);
      return nullptr;
    }
    StartFileBytes(scan.PlotFile, fd);
  }
  scan.PlotFile.BeforeRead = ScanRefill;
  scan.PlotFile.BeforeReadContext = pieces.get();
  if (StartThreads(pieces->ScanThread, 1, FindCheckpoints, pieces.get()) != 1) {
    if (scan.PlotFile.Fd >= 0) CloseFile(scan.PlotFile.Fd);
    EndPieceRun(pieces->Work);
    return nullptr;
  }
  return pieces;
}

void EndCheckpoints(PassTwoPieces& pieces) {
  pieces.Cancelled = true;
  JoinThreads(pieces.ScanThread);
  if (pieces.Scan->PlotFile.Fd >= 0) CloseFile(pieces.Scan->PlotFile.Fd);
  EndPieceRun(pieces.Work);
}

// Pass 2 of the DXF in pieces on the run's Jobs threads, this one writing
// them in order; on this thread alone where no other can be started.
void RunPassTwoInPieces(RunState& run, PassTwoPieces& pieces) {
  pieces.First = StateAt(run, 0);
  pieces.First.CommandCount = 0;
  pieces.Fd = run.PlotFile.Fd;
  pieces.Memory = run.PlotFile.Memory;
  const int wanted = std::min(run.Jobs, MostWorkers);
  pieces.Workers.resize(std::size_t(wanted));
  for (PieceWorker& worker : pieces.Workers) {
    worker.Pieces = &pieces;
    worker.Run = std::make_unique<RunState>();
    worker.Dxf = {&pieces.Work, 0, false};
    worker.Console = {&pieces.Work, 0, true};
    worker.Run->DxfFile.Drain = DrainIntoPiece;
    worker.Run->DxfFile.DrainContext = &worker.Dxf;
    worker.Run->Console.Drain = DrainIntoPiece;
    worker.Run->Console.DrainContext = &worker.Console;
  }
  Threads threads;
  if (StartThreads(threads, wanted, ConvertPieces, &pieces) == 0) {
    pieces.Cancelled = true;
    RunPassTwo(run);
    return;
  }
  WritePieces(pieces.Work, run);
  JoinThreads(threads);
}

// The .obx mode's passes around the one run's: pass 1 follows the pen for
// the extents, pass 2 writes the DXF, in pieces on several threads where
// the plot is big enough.
class ObxMode final : public TwoPassMode {
 public:
  explicit ObxMode(OutputFormat format) : format_(format) {}
  ~ObxMode() override {
    if (pieces_) EndCheckpoints(*pieces_);
  }

  void PassOne(RunState& run) override {
    ResetExtents(run);
    Say(run, "Pass 1 ");
    if (format_ == OutputFormat::Dxf) pieces_ = StartCheckpoints(run);
    RunPassOne(run);
  }
  bool AfterPassOne(RunState& run) override {
    Say(run, LineEnd);
    FinishExtents(run);
    WriteExtentsLine(run.Console, run.DrawingExtents);
    return true;
  }
  bool PassTwo(RunState& run) override {
    run.PenDown = false;
    run.PassOnePoint = {};
    run.CurrentPoint = {};
    run.LineCount = run.ArcCount = run.TextCount = run.UnknownCount = 0;
    if (format_ != OutputFormat::Dxf) return PaperPassTwo(run);
    WriteDxfPrologue(run);
    if (pieces_) {
      RunPassTwoInPieces(run, *pieces_);
    } else {
      RunPassTwo(run);
    }
    if (run.PlotFile.Failed) return false;
    WriteDxfEpilogue(run);
    return true;
  }
  void WriteSummary(RunState& run) override {
    TextSink& console = run.Console;
    Append(console, "\r\nLines       :");
    FormatInteger(console, run.LineCount, 5);
    Append(console, "\r\nArcs        :");
    FormatInteger(console, run.ArcCount, 5);
    Append(console, "\r\nText Strings:");
    FormatInteger(console, run.TextCount, 5);
    FlushSink(console);
  }

 private:
  bool PaperPassTwo(RunState& run) {
    std::unique_ptr<DrawingOutput> output = MakePaperOutput(format_, run.DxfFile);
    PenLayer layers[PaperLayerCount];
    FillPaperLayers(layers);
    DrawingHead head = PaperHeadOf(run);
    head.Layers = layers;
    output->Begin(head);
    output->StartPage(0);
    run.Output = output.get();
    RunPaperPassTwo(run);
    run.Output = nullptr;
    if (run.PlotFile.Failed) return false;
    output->End();
    return true;
  }

  const OutputFormat format_;
  std::unique_ptr<PassTwoPieces> pieces_;
};

// The names of the messages: the base name with ".OBX" and ".DXF", as the
// console has always shown them.
RunNames NamesOf(const RunState& run, OutputFormat format) {
  std::string ending(EndingOf(format));
  RunNames names;
  names.PlotShown = run.BaseName + ".OBX";
  names.OutputFile = run.BaseName + ending;
  for (char& c : ending) c = char(std::toupper((unsigned char)c));
  names.OutputShown = run.BaseName + ending;
  names.PlotFile = run.PlotName;
  names.PassTwoBanner = "Pass 2 ";
  names.ReopenMessage = " Error reopening ";
  return names;
}

}  // namespace

void RunPassOne(RunState& run) {
  run.CommandCount = 0;
  while (!AtPlotEnd(run)) {
    ReadMnemonic(run, PassOneMnemonic);
    if (run.Mnemonic == EndMnemonic) break;
    Handler action = Lookup(PassOneTable, run.Mnemonic);
    (action ? action : SkipCommand)(run);
  }
}

void RunPassTwo(RunState& run) { DispatchPassTwo(run, PassTwoTable); }

void RunPaperPassTwo(RunState& run) { DispatchPassTwo(run, PaperPassTwoTable); }

int ConversionRun(RunState& run, std::string_view baseName, OutputFormat format) {
  run.BaseName = baseName;
  run.PlotName = run.BaseName + ".obx";
  int plotFd = OpenPlotFile(run.PlotName);
  const int openFailure = LastFailure();
  // A name that is a plot file itself, as Windows hands over a plot dropped
  // onto the program and a shell completes it: where NAME.obx is not there,
  // NAME ending in ".obx" in any case is read, and the DXF and the messages
  // take the name without that ending.
  if (plotFd < 0 && !NameExists(run.PlotName) && HasPlotEnding(baseName)) {
    plotFd = OpenPlotFile(std::string(baseName));
    if (plotFd >= 0) {
      run.PlotName = baseName;
      run.BaseName = baseName.substr(0, baseName.size() - 4);
    }
  }
  if (plotFd < 0) {
    SayProblem(run, "Error opening ", run.BaseName + ".OBX", run.BaseName + ".obx", openFailure);
    return ExitFileFailure;
  }
  StartFileBytes(run.PlotFile, plotFd);
  ObxMode mode(format);
  return RunTwoPasses(run, mode, NamesOf(run, format));
}

int ConvertBytes(RunState& run, std::string_view baseName, std::string_view plotBytes,
                 OutputFormat format) {
  run.BaseName = baseName;
  StartMemoryBytes(run.PlotFile, plotBytes);
  ObxMode mode(format);
  return RunTwoPasses(run, mode, NamesOf(run, format));
}

}  // namespace obxtodxf
