#ifndef OBXTODXF_TESTS_SUPPORT_RUN_FIXTURE_H_
#define OBXTODXF_TESTS_SUPPORT_RUN_FIXTURE_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "driver/run_state.h"
#include "plotinput/byte_source.h"

namespace obxtodxf {

// A RunState reading `bytes` from memory and writing the DXF file and the
// console to memory. The state is large (its buffers), so it lives on the heap.
inline std::unique_ptr<RunState> MemoryRun(std::string_view bytes) {
  auto run = std::make_unique<RunState>();
  StartMemoryBytes(run->PlotFile, bytes);
  return run;
}

// Everything a sink has received, its buffer included.
inline std::string SinkText(const TextSink& sink) {
  return sink.Memory + std::string(sink.Buffer.data(), sink.Used);
}

// Bytes with control characters written as text, for readable failures.
inline std::string Visible(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 32 || c > 126) {
      static constexpr char Hex[] = "0123456789ABCDEF";
      out += "\\x";
      out += Hex[c >> 4];
      out += Hex[c & 15];
    } else {
      out += char(c);
    }
  }
  return out;
}

}  // namespace obxtodxf

#endif  // OBXTODXF_TESTS_SUPPORT_RUN_FIXTURE_H_
