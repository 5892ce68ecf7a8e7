#ifndef OBXTODXF_BENCH_FLOOR_IO_H_
#define OBXTODXF_BENCH_FLOOR_IO_H_

// The reads and writes of the I/O floor programs: whole files in 1 MiB
// read() and write() calls, nothing else.

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace obxtodxf {

inline constexpr std::size_t FloorChunk = std::size_t(1) << 20;

// Reads the file `name` to its end through `buffer` (FloorChunk bytes),
// adding its last byte of each read to `checksum`, so that nothing can skip
// the reads; false when it cannot be opened or read.
inline bool ReadWhole(const char* name, unsigned char* buffer, std::uint64_t& checksum) {
  int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ssize_t got;
  while ((got = read(fd, buffer, FloorChunk)) > 0) checksum += buffer[got - 1];
  close(fd);
  return got == 0;
}

// Writes `bytes` bytes of `buffer` (FloorChunk bytes, written again and
// again) to `fd`; false when a write fails.
inline bool WriteRepeated(int fd, const unsigned char* buffer, std::uint64_t bytes) {
  while (bytes > 0) {
    std::size_t part = bytes < FloorChunk ? std::size_t(bytes) : FloorChunk;
    ssize_t put = write(fd, buffer, part);
    if (put <= 0) return false;
    bytes -= std::uint64_t(put);
  }
  return true;
}

}  // namespace obxtodxf

#endif  // OBXTODXF_BENCH_FLOOR_IO_H_
