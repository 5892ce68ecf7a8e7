#ifndef OBXTODXF_PLOTINPUT_BYTE_SOURCE_H_
#define OBXTODXF_PLOTINPUT_BYTE_SOURCE_H_

#include <array>
#include <string_view>

namespace obxtodxf {

// The plot file through a 64 KiB buffer, or bytes in memory (Fd < 0) for
// tests. Next..End is what the buffer still holds.
struct ByteSource {
  const unsigned char* Next = nullptr;
  const unsigned char* End = nullptr;
  int Fd = -1;
  bool Failed = false;   // sticky: after a failed read the data end
  bool Drained = false;  // the file's end was met in this reading
  std::string_view Memory;
  std::array<unsigned char, 1 << 16> Buffer;
};

// Reads the source from its first byte: a file already opened, or `bytes`,
// which must outlive the reading.
void StartFileBytes(ByteSource& source, int fd);
void StartMemoryBytes(ByteSource& source, std::string_view bytes);

// Refills an empty buffer; false at the end of the data or after a failure.
bool RefillBytes(ByteSource& source);

}  // namespace obxtodxf

#endif  // OBXTODXF_PLOTINPUT_BYTE_SOURCE_H_
