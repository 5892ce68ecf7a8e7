/*
 * Carries converted text from the threads of the pieces to the one thread that writes it, through
 * a fixed set of chunks. DrainIntoPiece queues filled chunks on its piece's slot, WritePieces
 * takes them from the slot at Head and returns them to Free, and the Successor given to
 * FinishPiece decides where Head goes next. One monitor guards the slots, Free, Head and Stopped;
 * a fresh chunk is filled, and a taken one written out, with the monitor left, while the chunk is
 * in no list.
 */
#include "run/piece_run.h"

#include <cstring>
#include <new>

namespace obxtodxf {
namespace {

// Under the lock: the piece's chunks go back to the pool.
void DropPiece(PieceRun& work, PieceSlot& slot) {
  slot.Dropped = true;
  for (PieceChunk* chunk = slot.First; chunk; chunk = chunk->Next) work.Free.push_back(chunk);
  slot.First = slot.Last = nullptr;
  slot.Chunks = 0;
}

void AddChunk(PieceSlot& slot, PieceChunk* chunk) {
  // A chunk from Free may still hold the link of its former list, which would hang foreign chunks
  // on this tail.
  chunk->Next = nullptr;
  (slot.Last ? slot.Last->Next : slot.First) = chunk;
  slot.Last = chunk;
  ++slot.Chunks;
}

// The slot must not be empty. Last is cleared with the final chunk, or DrainIntoPiece would join
// text to a chunk already handed out.
PieceChunk* TakeFirst(PieceSlot& slot) {
  PieceChunk* chunk = slot.First;
  slot.First = chunk->Next;
  if (!slot.First) slot.Last = nullptr;
  --slot.Chunks;
  return chunk;
}

// Under the lock: a chunk for `piece`, when its turn allows one.
PieceChunk* TakeChunk(PieceRun& work, std::size_t piece) {
  if (work.Free.empty()) return nullptr;
  const bool head = piece == work.Head;
  // With 3 free a later piece may take one; with 2 free only the head may, and only while fewer
  // than 2 chunks wait in its slot.
  if (head ? work.Slots[piece].Chunks >= HeadChunks : work.Free.size() <= HeadChunks) {
    return nullptr;
  }
  PieceChunk* chunk = work.Free.back();
  work.Free.pop_back();
  return chunk;
}

}  // namespace

bool StartPieceRun(PieceRun& work, std::size_t pieces) {
  if (!MakeMonitor(work.Lock)) return false;
  work.Slots.resize(pieces);
  for (std::size_t k = 0; k < PieceChunkCount; ++k) {
    auto chunk = std::make_unique<PieceChunk>();
    chunk->Bytes.reset(new (std::nothrow) char[TextSink::Capacity]);
    if (!chunk->Bytes) return false;
    work.Free.push_back(chunk.get());
    work.Pool.push_back(std::move(chunk));
  }
  return true;
}

void EndPieceRun(PieceRun& work) { FreeMonitor(work.Lock); }

void DrainIntoPiece(void* context, std::string_view text) {
  const PieceSink& sink = *static_cast<const PieceSink*>(context);
  PieceRun& work = *sink.Work;
  EnterMonitor(work.Lock);
  PieceChunk* chunk = nullptr;
  for (;;) {
    PieceSlot& slot = work.Slots[sink.Piece];
    if (slot.Dropped || work.Stopped) break;
    // A console's few bytes join the chunk before them where they fit.
    PieceChunk* last = slot.Last;
    if (last && last->Console == sink.Console && TextSink::Capacity - last->Used >= text.size()) {
      std::memcpy(last->Bytes.get() + last->Used, text.data(), text.size());
      last->Used += text.size();
      break;
    }
    chunk = TakeChunk(work, sink.Piece);
    if (chunk) break;
    WaitInMonitor(work.Lock);
  }
  LeaveMonitor(work.Lock);
  if (!chunk) return;
  // Only this piece's thread adds to its chunks, so the copy needs no lock.
  std::memcpy(chunk->Bytes.get(), text.data(), text.size());
  chunk->Used = text.size();
  chunk->Console = sink.Console;
  EnterMonitor(work.Lock);
  PieceSlot& slot = work.Slots[sink.Piece];
  // The piece may have been dropped during the copy, when DropPiece could not find this chunk in
  // the slot, so it goes back to Free here.
  if (slot.Dropped || work.Stopped) {
    work.Free.push_back(chunk);
  } else {
    AddChunk(slot, chunk);
  }
  WakeMonitor(work.Lock);
  LeaveMonitor(work.Lock);
}

bool PieceDropped(PieceRun& work, std::size_t piece) {
  EnterMonitor(work.Lock);
  const bool dropped = work.Slots[piece].Dropped || work.Stopped;
  LeaveMonitor(work.Lock);
  return dropped;
}

// To be called after the piece's last text is drained, since WritePieces leaves a slot that is
// Done and empty. Only the outcome is copied; the queued chunks stay.
void FinishPiece(PieceRun& work, std::size_t piece, const PieceSlot& result) {
  EnterMonitor(work.Lock);
  PieceSlot& slot = work.Slots[piece];
  slot.Done = true;
  slot.Successor = result.Successor;
  slot.ReadFailed = result.ReadFailed;
  slot.ReadError = result.ReadError;
  slot.Lines = result.Lines;
  slot.Arcs = result.Arcs;
  slot.Texts = result.Texts;
  slot.Unknown = result.Unknown;
  WakeMonitor(work.Lock);
  LeaveMonitor(work.Lock);
}

void WritePieces(PieceRun& work, RunState& run) {
  EnterMonitor(work.Lock);
  for (;;) {
    PieceSlot& slot = work.Slots[work.Head];
    if (slot.First) {
      PieceChunk* chunk = TakeFirst(slot);
      LeaveMonitor(work.Lock);
      std::string_view text(chunk->Bytes.get(), chunk->Used);
      WriteThrough(chunk->Console ? run.Console : run.DxfFile, text);
      EnterMonitor(work.Lock);
      work.Free.push_back(chunk);
      WakeMonitor(work.Lock);
      if (run.DxfFile.Failed) break;
      continue;
    }
    if (!slot.Done) {
      WaitInMonitor(work.Lock);
      continue;
    }
    run.LineCount += slot.Lines;
    run.ArcCount += slot.Arcs;
    run.TextCount += slot.Texts;
    run.UnknownCount += slot.Unknown;
    if (slot.ReadFailed) {
      run.PlotFile.Failed = true;
      run.PlotFile.Error = slot.ReadError;
      break;
    }
    if (slot.Successor == NoPiece) break;
    // From Head 3 with Successor 6, pieces 4 and 5 are dropped and their counts are not added.
    for (std::size_t k = work.Head + 1; k < slot.Successor; ++k) DropPiece(work, work.Slots[k]);
    work.Head = slot.Successor;
    WakeMonitor(work.Lock);
  }
  // Threads waiting for a chunk wake, see Stopped and return.
  work.Stopped = true;
  for (PieceSlot& other : work.Slots) DropPiece(work, other);
  WakeMonitor(work.Lock);
  LeaveMonitor(work.Lock);
}

}  // namespace obxtodxf
