#ifndef OBXTODXF_TESTS_SUPPORT_RUN_FIXTURE_H_
#define OBXTODXF_TESTS_SUPPORT_RUN_FIXTURE_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "obx/obx_mode.h"
#include "geometry/extents.h"
#include "io/byte_source.h"
#include "state/run_state.h"

namespace obxtodxf {

// A RunState reading `bytes` from memory and writing the DXF file and the
// console to memory. The state is large (its buffers), so it lives on the heap.
inline std::unique_ptr<RunState> MemoryRun(std::string_view bytes) {
  auto run = std::make_unique<RunState>();
  StartMemoryBytes(run->PlotFile, bytes);
  return run;
}

// A golden case's file name as a test's name: every byte that is not a
// letter or a digit becomes "_" ("road.obx" is "road_obx").
inline std::string CaseNameOf(const testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
  return name;
}

// Everything a sink has received, its buffer included.
inline std::string SinkText(const TextSink& sink) {
  return sink.Memory + std::string(sink.Buffer.data(), sink.Used);
}

// Pass 1 alone on `bytes`, with the extents finished.
inline std::unique_ptr<RunState> PassOne(std::string_view bytes) {
  auto run = MemoryRun(bytes);
  ResetExtents(*run);
  RunPassOne(*run);
  FinishExtents(*run);
  return run;
}

// Pass 2 alone on `bytes`: the entities in DxfFile, the messages in Console.
inline std::unique_ptr<RunState> PassTwo(std::string_view bytes) {
  auto run = MemoryRun(bytes);
  RunPassTwo(*run);
  return run;
}

// The lines of a DXF text, without their CR LF ends.
inline std::vector<std::string> DxfLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    std::size_t end = text.find("\r\n");
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(std::min(text.size(), end + 2));
  }
  return lines;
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
