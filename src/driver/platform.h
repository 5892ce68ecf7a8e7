#ifndef OBXTODXF_DRIVER_PLATFORM_H_
#define OBXTODXF_DRIVER_PLATFORM_H_

// Everything the program asks of the operating system, in one place.

#include <cstddef>
#include <string>
#include <string_view>

namespace obxtodxf {

// Opens an existing regular file for reading only; -1 when it cannot be
// opened or is not a regular file (a directory, a FIFO, a device).
int OpenPlotFile(const std::string& name);

// Creates or empties the output file. Nothing is emptied, and -1 comes back,
// when the name reaches the same file as `plotFd` (a symbolic or hard link).
int CreateDxfFile(const std::string& name, int plotFd);

// Reads up to `size` bytes; returns the count, 0 at the end, -1 on failure.
long ReadSome(int fd, unsigned char* into, std::size_t size);
bool WriteAll(int fd, std::string_view bytes);
bool CloseFile(int fd);

// The process-wide settings: binary standard output, a broken pipe that is
// an error of the write and not the end of the process, and an interruption
// from the console that ends the process at once with `interruptStatus`.
void PrepareProcess(int interruptStatus);

}  // namespace obxtodxf

#endif  // OBXTODXF_DRIVER_PLATFORM_H_
