#ifndef OBXTODXF_RUN_PIECE_RUN_H_
#define OBXTODXF_RUN_PIECE_RUN_H_

// A pass 2 converted in pieces on several threads. Each piece's output text
// and console text go into chunks of a fixed pool, and the run's thread
// writes them in the pieces' order, so the output and the console get the
// bytes one thread would have written. A piece that ends names the piece
// that follows it, and the pieces between are dropped unwritten. The pool
// bounds the memory whatever the size of the plot.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "io/platform.h"
#include "io/text_sink.h"
#include "state/run_state.h"

namespace obxtodxf {

// 64 chunks of a sink's size: 16 MiB. Two of them are kept for the piece
// being written, so that it never waits for the pieces after it.
inline constexpr std::size_t PieceChunkCount = 64;
inline constexpr std::size_t HeadChunks = 2;

inline constexpr std::size_t NoPiece = ~std::size_t(0);

struct PieceChunk {
  std::unique_ptr<char[]> Bytes;
  std::size_t Used = 0;
  bool Console = false;
  PieceChunk* Next = nullptr;  // the piece's next chunk, or the next free one
};

// What the threads know of one piece; under the run's lock.
struct PieceSlot {
  // Converted and not yet written, in order: a list, so that a slot of the
  // many a big plot has costs a few words.
  PieceChunk* First = nullptr;
  PieceChunk* Last = nullptr;
  std::size_t Chunks = 0;
  bool Taken = false;
  bool Done = false;
  bool Dropped = false;             // passed over by the piece before it, or the run stopped
  std::size_t Successor = NoPiece;  // once Done: the next piece, or NoPiece at the pass's end
  bool ReadFailed = false;
  int ReadError = 0;
  std::int64_t Lines = 0, Arcs = 0, Texts = 0, Unknown = 0;
};

struct PieceRun {
  Monitor Lock;
  std::vector<PieceSlot> Slots;  // as many as there can be pieces
  std::vector<std::unique_ptr<PieceChunk>> Pool;
  std::vector<PieceChunk*> Free;
  std::size_t Head = 0;  // the piece being written
  bool Stopped = false;  // written to the end, or failed: nothing more is wanted
};

// The pool and `pieces` slots; false when memory or a lock cannot be had.
bool StartPieceRun(PieceRun& work, std::size_t pieces);
void EndPieceRun(PieceRun& work);

// Where a piece's sink hands its text: the drain of a TextSink whose
// context is a PieceSink. Waits while the pool is spent; drops the text of
// a piece that is no longer wanted.
struct PieceSink {
  PieceRun* Work = nullptr;
  std::size_t Piece = 0;
  bool Console = false;
};
void DrainIntoPiece(void* sink, std::string_view text);

// True once the piece's output is not wanted: its thread may stop.
bool PieceDropped(PieceRun& work, std::size_t piece);

// A piece is converted: what followed it and what it counted. Under no lock.
void FinishPiece(PieceRun& work, std::size_t piece, const PieceSlot& result);

// The run's thread: writes the pieces from the first, each to its end and
// then its successor, into run.DxfFile and run.Console, adding the counts
// to run's; stops at the end of the pass, a failed write (run.DxfFile.Failed)
// or a failed read (run.PlotFile.Failed, with its Error). Ends with Stopped.
void WritePieces(PieceRun& work, RunState& run);

}  // namespace obxtodxf

#endif  // OBXTODXF_RUN_PIECE_RUN_H_
