#ifndef OBXTODXF_IO_BIT_CAST_H_
#define OBXTODXF_IO_BIT_CAST_H_

// std::bit_cast where the standard library has it; the WebAssembly build's
// (emscripten's libc++ 14) does not, and gets the compiler's built-in that
// std::bit_cast is made of elsewhere. Same bits, usable in constant
// expressions, on every platform.

#include <bit>
#include <type_traits>

namespace obxtodxf {

template <class To, class From>
constexpr To BitCast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
                std::is_trivially_copyable_v<From>);
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<To>(from);
#else
  return __builtin_bit_cast(To, from);
#endif
}

}  // namespace obxtodxf

#endif  // OBXTODXF_IO_BIT_CAST_H_
