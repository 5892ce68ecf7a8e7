// obxtodxf_io_floor PLOT DXF BYTES: what a conversion cannot do without, and
// nothing more. Reads PLOT twice and writes BYTES bytes to DXF, with read()
// and write() calls of FloorChunk bytes through a page-aligned buffer: the
// time the disk and the kernel need, against which the converter is measured.

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "floor_io.h"

int main(int argc, char** argv) {
  using namespace obxtodxf;
  std::uint64_t bytes = 0;
  std::string_view count = argc == 4 ? argv[3] : "";
  if (count.empty() ||
      std::from_chars(count.data(), count.data() + count.size(), bytes).ec != std::errc()) {
    std::fprintf(stderr, "usage: %s PLOT DXF BYTES\n", argv[0]);
    return 2;
  }
  const std::size_t chunk = FloorChunkBytes();
  FloorBuffer buffer = PageAlignedBuffer(chunk);
  std::uint64_t checksum = 0;
  for (int pass = 0; pass < 2; ++pass) {
    if (!ReadWhole(argv[1], buffer.get(), chunk, checksum)) {
      std::perror(argv[1]);
      return 1;
    }
  }
  // Text-like bytes, so that no layer below can treat the file as sparse.
  std::memset(buffer.get(), ' ', chunk);
  buffer[0] = static_cast<unsigned char>(checksum);
  int fd = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    std::perror(argv[2]);
    return 1;
  }
  if (!WriteRepeated(fd, buffer.get(), chunk, bytes)) {
    std::perror(argv[2]);
    return 1;
  }
  return close(fd) == 0 ? 0 : 1;
}
