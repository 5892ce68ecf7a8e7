#include "io/text_sink.h"

#include <algorithm>

#include "io/platform.h"

namespace obxtodxf {

void FlushSink(TextSink& out) {
  std::string_view pending(out.Buffer.data(), out.Used);
  out.Used = 0;
  if (out.Failed || pending.empty()) return;
  if (out.Drain) {
    out.Drain(out.DrainContext, pending);
  } else if (out.Fd < 0) {
    out.Memory.append(pending);
  } else if (!WriteAll(out.Fd, pending)) {
    out.Failed = true;
    out.Error = LastFailure();
  }
}

void WriteThrough(TextSink& out, std::string_view text) {
  FlushSink(out);
  if (out.Failed || text.empty()) return;
  if (out.Fd < 0) {
    out.Memory.append(text);
  } else if (!WriteAll(out.Fd, text)) {
    out.Failed = true;
    out.Error = LastFailure();
  }
}

void AppendLong(TextSink& out, std::string_view text) {
  while (!text.empty()) {
    if (out.Used == out.Capacity) FlushSink(out);
    std::size_t part = std::min(text.size(), out.Capacity - out.Used);
    std::memcpy(out.Buffer.data() + out.Used, text.data(), part);
    out.Used += part;
    text.remove_prefix(part);
  }
}

void AppendSpaces(TextSink& out, int count) {
  static constexpr std::string_view Spaces = "                                ";
  while (count > 0) {
    int part = std::min(count, int(Spaces.size()));
    Append(out, Spaces.substr(0, std::size_t(part)));
    count -= part;
  }
}

bool CloseSink(TextSink& out) {
  FlushSink(out);
  if (out.Fd >= 0) {
    if (!CloseFile(out.Fd) && !out.Failed) {
      out.Failed = true;
      out.Error = LastFailure();
    }
    out.Fd = -1;
  }
  return !out.Failed;
}

}  // namespace obxtodxf
