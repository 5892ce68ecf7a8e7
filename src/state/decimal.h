#ifndef OBXTODXF_STATE_DECIMAL_H_
#define OBXTODXF_STATE_DECIMAL_H_

// What the readers and the writers of decimal text share: the digit test and
// the powers of ten, exact as integers and as doubles.

#include <cstdint>

namespace obxtodxf {

// A char is passed as it is: a negative one turns into a large unsigned,
// which is no digit.
constexpr bool IsDigit(unsigned b) { return b - '0' < 10; }

// 10^k for k up to 19, every power an unsigned 64-bit word holds.
inline constexpr std::uint64_t PowersOfTen[] = {1ULL,
                                                10ULL,
                                                100ULL,
                                                1000ULL,
                                                10000ULL,
                                                100000ULL,
                                                1000000ULL,
                                                10000000ULL,
                                                100000000ULL,
                                                1000000000ULL,
                                                10000000000ULL,
                                                100000000000ULL,
                                                1000000000000ULL,
                                                10000000000000ULL,
                                                100000000000000ULL,
                                                1000000000000000ULL,
                                                10000000000000000ULL,
                                                100000000000000000ULL,
                                                1000000000000000000ULL,
                                                10000000000000000000ULL};

// 10^k for k up to 22, every power of ten a double holds exactly.
inline constexpr double ExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace obxtodxf

#endif  // OBXTODXF_STATE_DECIMAL_H_
