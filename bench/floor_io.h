#ifndef OBXTODXF_BENCH_FLOOR_IO_H_
#define OBXTODXF_BENCH_FLOOR_IO_H_

// The reads and writes of the I/O floor programs: whole files in read() and
// write() calls of FloorChunk bytes through page-aligned buffers, nothing
// else. A buffer that starts off a page boundary makes the kernel's copies
// slower (about 1.35 times for the same calls), so that a floor without the
// alignment is no floor.

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace obxtodxf {

// The calls' size by default; the one that measured fastest here for both
// programs, among 64 KiB to 4 MiB (OBXTODXF_FLOOR_CHUNK sets each).
inline constexpr std::size_t FloorChunk = std::size_t(1) << 18;
inline constexpr std::size_t PageBytes = 4096;

struct FreeBuffer {
  void operator()(unsigned char* p) const { std::free(p); }
};
using FloorBuffer = std::unique_ptr<unsigned char[], FreeBuffer>;

// A buffer of `bytes` (a multiple of PageBytes) that starts on a page.
inline FloorBuffer PageAlignedBuffer(std::size_t bytes) {
  return FloorBuffer(static_cast<unsigned char*>(std::aligned_alloc(PageBytes, bytes)));
}

// The chunk a program was told (OBXTODXF_FLOOR_CHUNK, in bytes, a multiple of
// PageBytes from 4 KiB to 64 MiB), else FloorChunk.
inline std::size_t FloorChunkBytes() {
  const char* told = std::getenv("OBXTODXF_FLOOR_CHUNK");
  if (told == nullptr) return FloorChunk;
  std::size_t bytes = std::strtoull(told, nullptr, 10);
  return bytes >= PageBytes && bytes <= (std::size_t(64) << 20) && bytes % PageBytes == 0
             ? bytes
             : FloorChunk;
}

// Reads the file `name` to its end through `buffer` (`chunk` bytes), adding
// its last byte of each read to `checksum`, so that nothing can skip the
// reads; false when it cannot be opened or read.
inline bool ReadWhole(const char* name, unsigned char* buffer, std::size_t chunk,
                      std::uint64_t& checksum) {
  int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ssize_t got;
  while ((got = read(fd, buffer, chunk)) > 0) checksum += buffer[got - 1];
  close(fd);
  return got == 0;
}

// Writes `bytes` bytes of `buffer` (`chunk` bytes, written again and again)
// to `fd`; false when a write fails.
inline bool WriteRepeated(int fd, const unsigned char* buffer, std::size_t chunk,
                          std::uint64_t bytes) {
  while (bytes > 0) {
    std::size_t part = bytes < chunk ? std::size_t(bytes) : chunk;
    ssize_t put = write(fd, buffer, part);
    if (put <= 0) return false;
    bytes -= std::uint64_t(put);
  }
  return true;
}

}  // namespace obxtodxf

#endif  // OBXTODXF_BENCH_FLOOR_IO_H_
