#ifndef OBXTODXF_IO_TEXT_SINK_H_
#define OBXTODXF_IO_TEXT_SINK_H_

#include <array>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace obxtodxf {

// An output text: a file (Fd >= 0) or a string in memory (Fd < 0) for tests,
// written through a buffer that is emptied when full and at close. Writers
// never check a write: a failed one sets Failed and every later write is
// dropped, so the driver looks at the flag between commands and at close.
struct TextSink {
  // 256 KiB: the kernel takes a DXF file in writes of that size with a fifth
  // less system time than in writes of 64 KiB, and the text still goes out
  // well before each 64 KiB of the plot that the console's dots stand for.
  static constexpr std::size_t Capacity = std::size_t(1) << 18;
  int Fd = -1;
  bool Failed = false;
  int Error = 0;  // why it failed (LastFailure), when the system said
  std::size_t Used = 0;
  std::string Memory;  // what a sink in memory has received
  // Where a sink of one part of the output hands its text, in place of the
  // file or Memory (a thread's share of a run, written later in order).
  void (*Drain)(void* context, std::string_view text) = nullptr;
  void* DrainContext = nullptr;
  std::array<char, Capacity> Buffer;
};

// Hands the buffered text to the file or to Memory.
void FlushSink(TextSink& out);
void AppendLong(TextSink& out, std::string_view text);
// Empties the buffer, then writes `text` straight to the file or Memory:
// the same bytes as Append, without copying them through the buffer.
void WriteThrough(TextSink& out, std::string_view text);
void AppendSpaces(TextSink& out, int count);
// Empties the buffer and closes the file; false when anything failed.
bool CloseSink(TextSink& out);

// Room for at least `size` more bytes, size <= Capacity; Commit marks the
// bytes written there as used, up to `end`, which lies in the buffer at or
// past what is used. Both assert their contracts.
inline char* Reserve(TextSink& out, std::size_t size) {
  assert(size <= TextSink::Capacity);
  if (out.Capacity - out.Used < size) FlushSink(out);
  return out.Buffer.data() + out.Used;
}
inline void Commit(TextSink& out, const char* end) {
  assert(end >= out.Buffer.data() + out.Used && end <= out.Buffer.data() + out.Capacity);
  out.Used = std::size_t(end - out.Buffer.data());
}

inline void Append(TextSink& out, std::string_view text) {
  if (text.size() > out.Capacity - out.Used) return AppendLong(out, text);
  std::memcpy(out.Buffer.data() + out.Used, text.data(), text.size());
  out.Used += text.size();
}
inline void AppendByte(TextSink& out, char byte) {
  if (out.Used == out.Capacity) FlushSink(out);
  out.Buffer[out.Used++] = byte;
}

inline constexpr std::string_view LineEnd = "\r\n";

}  // namespace obxtodxf

#endif  // OBXTODXF_IO_TEXT_SINK_H_
