#include "io/byte_source.h"

#include <cstring>

#include "io/platform.h"

namespace obxtodxf {

void StartFileBytes(ByteSource& source, int fd) {
  source.Fd = fd;
  source.Failed = source.Drained = false;
  source.Error = 0;
  source.Filled = 0;
  source.Position = -1;
  source.Next = source.End = source.Buffer.data();
}

void StartFileBytesAt(ByteSource& source, int fd, std::uint64_t offset) {
  StartFileBytes(source, fd);
  source.Position = std::int64_t(offset);
}

void StartMemoryBytes(ByteSource& source, std::string_view bytes) {
  source.Fd = -1;
  source.Failed = source.Drained = false;
  source.Error = 0;
  source.Memory = bytes;
  source.Filled = bytes.size();
  source.Position = -1;
  source.Next = reinterpret_cast<const unsigned char*>(bytes.data());
  source.End = source.Next + bytes.size();
}

bool RefillBytes(ByteSource& source) {
  if (source.BeforeRead) source.BeforeRead(source.BeforeReadContext);
  if (source.Fd < 0 || source.Failed || source.Drained) return false;
  long got = source.Position < 0 ? ReadSome(source.Fd, source.Buffer.data(), source.Buffer.size())
                                 : ReadSomeAt(source.Fd, source.Buffer.data(), source.Buffer.size(),
                                              std::uint64_t(source.Position));
  if (got < 0) {
    source.Failed = true;
    source.Error = LastFailure();
  }
  if (got <= 0) {
    source.Drained = true;
    return false;
  }
  source.Received += std::uint64_t(got);
  if (source.Position >= 0) source.Position += got;
  source.Filled += std::uint64_t(got);
  source.Next = source.Buffer.data();
  source.End = source.Next + got;
  return true;
}

std::uint64_t SkipPast(ByteSource& source, unsigned char stop) {
  std::uint64_t count = 0;
  while (!AtSourceEnd(source)) {
    const void* found = std::memchr(source.Next, stop, std::size_t(source.End - source.Next));
    const unsigned char* end = found ? static_cast<const unsigned char*>(found) : source.End;
    count += std::uint64_t(end - source.Next);
    source.Next = end;
    if (found) {
      ++source.Next;
      break;
    }
  }
  return count;
}

}  // namespace obxtodxf
