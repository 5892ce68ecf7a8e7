#ifndef OBXTODXF_PLOTINPUT_NUMBER_READER_H_
#define OBXTODXF_PLOTINPUT_NUMBER_READER_H_

#include <cstdint>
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

// The powers of ten that a double holds exactly.
inline constexpr double ExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                              1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                              1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20};

// ReadNumber for every run: the text collected byte by byte, then converted.
double ReadNumberSlowly(RunState& run);

// Reads one parameter: a run of number characters and the byte that ends it.
// Leaves the position after that byte and records it in LastTerminator (a
// carriage return as ';'; ';' too when the data end before any byte is read).
// Spaces inside the run are ignored. A run that is not a number reads as 0.
inline double ReadNumber(RunState& run) {
  // The quick way, inline, for a run as drivers write it: an optional sign,
  // digits, an optional point and digits, then a byte that is not a number
  // character, all in the buffer. It gives NumberTextValue's value. Any other
  // run (spaces, a second sign or point, more than 15 digits, the buffer's
  // end) is left untouched for the slow way.
  constexpr std::ptrdiff_t room = 24;  // a sign, 16 digits, a point and the byte after
  ByteSource& source = run.PlotFile;
  if (source.End - source.Next >= room) {
    const unsigned char* p = source.Next;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    const unsigned char* limit = p + 16;
    std::uint64_t whole = 0;
    const unsigned char* first = p;
    unsigned digit;
    while (p < limit && (digit = unsigned(*p) - '0') <= 9) {
      whole = whole * 10 + digit;
      ++p;
    }
    const unsigned char* point = p;
    int fractionDigits = 0;
    if (*p == '.') {
      ++p;
      while (p < limit && (digit = unsigned(*p) - '0') <= 9) {
        whole = whole * 10 + digit;
        ++p;
      }
      fractionDigits = int(p - point - 1);
    }
    int digits = int(point - first) + fractionDigits;
    if (digits <= 15 && !NumberCharSet[*p]) {
      run.LastTerminator = *p == '\r' ? ';' : *p;
      source.Next = p + 1;
      double magnitude = double(whole);
      if (fractionDigits != 0) magnitude /= ExactPowersOfTen[fractionDigits];
      return negative && whole != 0 ? -magnitude : magnitude;  // a zero is never negative
    }
  }
  return ReadNumberSlowly(run);
}

// ReadNumber's value truncated toward zero and doubled, exactly, whatever
// its size: pass 1 keeps its coordinates in doubled units.
double ReadScaledNumber(RunState& run);

}  // namespace obxtodxf

#endif  // OBXTODXF_PLOTINPUT_NUMBER_READER_H_
