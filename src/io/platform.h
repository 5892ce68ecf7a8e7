#ifndef OBXTODXF_IO_PLATFORM_H_
#define OBXTODXF_IO_PLATFORM_H_

// Everything the program asks of the operating system, in one place.

#include <cstddef>
#include <string>
#include <string_view>

namespace obxtodxf {

// Opens an existing regular file for reading only; -1 when it cannot be
// opened or is not a regular file (a directory, a FIFO, a device).
int OpenPlotFile(const std::string& name);

// An output file as it is written. A regular file, or a name that holds no
// file yet, is written as a new file beside it, which takes the name only
// once it is complete: until then the earlier file stays as it was, and a
// failed or interrupted run leaves nothing behind. Anything else (a FIFO, a
// device) is written directly.
struct OutputFile {
  std::string Name;     // what is replaced: the name, or the end of its symbolic links
  std::string NewName;  // the new file beside it; empty when written directly
};

// Opens the output `name` for writing; -1, with nothing made or changed, when
// it reaches the same file as `plotFd` (a symbolic or hard link), may not be
// written, or no new file can be made beside it. The new file has the
// permission bits of the file it is to replace.
int CreateOutputFile(OutputFile& file, const std::string& name, int plotFd);

// Once its descriptor is closed, the new file takes the output's name; false
// when it cannot, and the new file is removed.
bool ReplaceWithOutput(OutputFile& file);

// Removes the new file, if any: the output's name keeps what it had.
void DiscardOutput(OutputFile& file);

// Reads up to `size` bytes; returns the count, 0 at the end, -1 on failure.
long ReadSome(int fd, unsigned char* into, std::size_t size);
bool WriteAll(int fd, std::string_view bytes);
bool CloseFile(int fd);

// The process-wide settings: binary standard output; descriptors 0 to 2
// open, so that no file of the run takes the place of the console; a broken
// pipe or a file-size limit that is an error of the write and not the end of
// the process; an interruption from the console that removes the new output
// files and ends the process at once with `interruptStatus`, and other ends
// by a signal that remove them first; an allocation failure that does the
// same with a message and `failureStatus`. A signal that was ignored when the
// program started stays ignored.
void PrepareProcess(int interruptStatus, int failureStatus);

}  // namespace obxtodxf

#endif  // OBXTODXF_IO_PLATFORM_H_
