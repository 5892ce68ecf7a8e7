#ifndef OBXTODXF_PLOTINPUT_NUMBER_READER_H_
#define OBXTODXF_PLOTINPUT_NUMBER_READER_H_

#include <string_view>

#include "driver/run_state.h"
#include "plotinput/mnemonic_reader.h"

namespace obxtodxf {

// The bytes a parameter is made of. The comma, letters (so no exponent) and
// control bytes are not among them and end the parameter.
inline constexpr std::array<bool, 256> NumberCharSet = ByteSet(" +-.0123456789");

// At most this many characters of a run count; the rest are read and dropped.
inline constexpr std::size_t NumberTextLimit = 20;

// The value of a number text of "+", "-", "." and digits: an optional sign,
// digits, an optional point and digits, with at least one digit or the point
// after the sign. Anything else is 0. The value is the double nearest to the
// exact decimal, and a zero is never negative.
double NumberTextValue(std::string_view text);

// Reads one parameter: a run of number characters and the byte that ends it.
// Leaves the position after that byte and records it in LastTerminator (a
// carriage return as ';'; ';' too when the data end before any byte is read).
// Spaces inside the run are ignored. A run that is not a number reads as 0.
double ReadNumber(RunState& run);

// ReadNumber's value truncated toward zero and doubled, exactly, whatever
// its size: pass 1 keeps its coordinates in doubled units.
double ReadScaledNumber(RunState& run);

}  // namespace obxtodxf

#endif  // OBXTODXF_PLOTINPUT_NUMBER_READER_H_
