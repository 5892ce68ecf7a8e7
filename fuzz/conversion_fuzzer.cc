// libFuzzer target: converts the fuzzer's bytes as a plot file, in memory,
// and stops at the first run that breaks an invariant of every conversion
// (see tests/hostile/run_invariants.h). The sanitizers catch the rest.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "hostile/run_invariants.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  obxtodxf::MemoryRunOutput run = obxtodxf::ConvertInMemory(bytes);
  std::string problem = obxtodxf::CheckRunInvariants(run.Status, run.Console, run.Dxf);
  if (!problem.empty()) {
    std::fprintf(stderr, "broken invariant: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
