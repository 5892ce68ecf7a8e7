#include "plotinput/byte_source.h"

#include "driver/platform.h"
#include "plotinput/plot_stream.h"

namespace obxtodxf {

void StartFileBytes(ByteSource& source, int fd) {
  source.Fd = fd;
  source.Failed = source.Drained = false;
  source.Next = source.End = source.Buffer.data();
}

void StartMemoryBytes(ByteSource& source, std::string_view bytes) {
  source.Fd = -1;
  source.Failed = source.Drained = false;
  source.Memory = bytes;
  source.Next = reinterpret_cast<const unsigned char*>(bytes.data());
  source.End = source.Next + bytes.size();
}

bool RefillBytes(ByteSource& source) {
  if (source.Fd < 0 || source.Failed || source.Drained) return false;
  long got = ReadSome(source.Fd, source.Buffer.data(), source.Buffer.size());
  if (got < 0) source.Failed = true;
  if (got <= 0) {
    source.Drained = true;
    return false;
  }
  source.Next = source.Buffer.data();
  source.End = source.Next + got;
  return true;
}

bool FillPlotBuffer(RunState& run) {
  if (run.Console.Used != 0) FlushSink(run.Console);
  return RefillBytes(run.PlotFile);
}

}  // namespace obxtodxf
