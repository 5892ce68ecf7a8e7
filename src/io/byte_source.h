#ifndef OBXTODXF_IO_BYTE_SOURCE_H_
#define OBXTODXF_IO_BYTE_SOURCE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace obxtodxf {

// The plot file through a 64 KiB buffer, or bytes in memory (Fd < 0) for
// tests. Next..End is what the buffer still holds; only the operations
// below move them.
struct ByteSource {
  const unsigned char* Next = nullptr;
  const unsigned char* End = nullptr;
  int Fd = -1;
  bool Failed = false;   // sticky: after a failed read the data end
  int Error = 0;         // why the read failed (LastFailure); 0 for a reading given up
  bool Drained = false;  // the file's end was met in this reading
  std::uint64_t Received = 0;  // bytes read from the file and not yet taken
  std::uint64_t Filled = 0;    // bytes brought into the buffer (or given) in this reading
  // Where a reading from an offset reads next (StartFileBytesAt); -1 for a
  // reading at the descriptor's own position.
  std::int64_t Position = -1;
  // Called whenever the buffer is to be refilled, for whoever must let its
  // own buffered text out before the reading goes on.
  void (*BeforeRead)(void* context) = nullptr;
  void* BeforeReadContext = nullptr;
  std::string_view Memory;
  std::array<unsigned char, 1 << 16> Buffer;
};

// Reads the source from its first byte: a file already opened, or `bytes`,
// which must outlive the reading.
void StartFileBytes(ByteSource& source, int fd);
void StartMemoryBytes(ByteSource& source, std::string_view bytes);
// Reads the open file from `offset` on, leaving the descriptor's position
// alone, so that threads can each read a part of one file.
void StartFileBytesAt(ByteSource& source, int fd, std::uint64_t offset);

// Refills an empty buffer; false at the end of the data or after a failure.
bool RefillBytes(ByteSource& source);

// The bytes read from the file since the last call, over every reading: for
// whoever counts the progress of a run.
inline std::uint64_t TakeReceived(ByteSource& source) {
  std::uint64_t received = source.Received;
  source.Received = 0;
  return received;
}

// The bytes this reading has passed over: the same for a file and for the
// same bytes in memory.
inline std::uint64_t BytesTaken(const ByteSource& source) {
  return source.Filled - std::uint64_t(source.End - source.Next);
}

// Ends the reading as a failed read would: for a reading given up.
inline void StopReading(ByteSource& source) {
  source.Failed = true;
  source.Next = source.End;
}

// True when the read position has reached the end of the data.
inline bool AtSourceEnd(ByteSource& source) {
  return source.Next == source.End && !RefillBytes(source);
}

// The byte at the read position; only while AtSourceEnd is false.
inline unsigned char ReadSourceByte(ByteSource& source) { return *source.Next++; }

// The bytes the buffer holds from the read position on, for a reader that
// looks ahead without refilling; ConsumeTo takes them up to `next`, one of
// them or the end.
inline std::span<const unsigned char> BufferedBytes(const ByteSource& source) {
  return {source.Next, source.End};
}
inline void ConsumeTo(ByteSource& source, const unsigned char* next) { source.Next = next; }

// Passes over the bytes up to and including the next `stop` (or the other
// stop byte), refilling as it goes; at the end of the data it stops there.
// The first returns how many bytes came before the stop.
std::uint64_t SkipPast(ByteSource& source, unsigned char stop);
inline void SkipPast(ByteSource& source, unsigned char stop, unsigned char otherStop) {
  do {
    while (source.Next != source.End) {
      unsigned char b = *source.Next++;
      if (b == stop || b == otherStop) return;
    }
  } while (!AtSourceEnd(source));
}

}  // namespace obxtodxf

#endif  // OBXTODXF_IO_BYTE_SOURCE_H_
