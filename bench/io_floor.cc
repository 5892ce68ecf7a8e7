// obxtodxf_io_floor PLOT DXF BYTES: what a conversion cannot do without, and
// nothing more. Reads PLOT twice and writes BYTES bytes to DXF, with 1 MiB
// read() and write() calls: the time the disk and the kernel need, against
// which the converter is measured.

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

constexpr std::size_t Chunk = std::size_t(1) << 20;

bool ReadWhole(const char* name, unsigned char* buffer, std::uint64_t& checksum) {
  int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ssize_t got;
  while ((got = read(fd, buffer, Chunk)) > 0) checksum += buffer[got - 1];
  close(fd);
  return got == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t bytes = 0;
  std::string_view count = argc == 4 ? argv[3] : "";
  if (count.empty() ||
      std::from_chars(count.data(), count.data() + count.size(), bytes).ec != std::errc()) {
    std::fprintf(stderr, "usage: %s PLOT DXF BYTES\n", argv[0]);
    return 2;
  }
  auto buffer = std::make_unique<unsigned char[]>(Chunk);
  std::uint64_t checksum = 0;
  for (int pass = 0; pass < 2; ++pass) {
    if (!ReadWhole(argv[1], buffer.get(), checksum)) {
      std::perror(argv[1]);
      return 1;
    }
  }
  // Text-like bytes, so that no layer below can treat the file as sparse.
  std::memset(buffer.get(), ' ', Chunk);
  buffer[0] = static_cast<unsigned char>(checksum);
  int fd = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    std::perror(argv[2]);
    return 1;
  }
  while (bytes > 0) {
    std::size_t part = bytes < Chunk ? std::size_t(bytes) : Chunk;
    ssize_t put = write(fd, buffer.get(), part);
    if (put <= 0) {
      std::perror(argv[2]);
      return 1;
    }
    bytes -= std::uint64_t(put);
  }
  return close(fd) == 0 ? 0 : 1;
}
