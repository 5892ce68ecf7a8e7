#ifndef OBXTODXF_PLOTINPUT_HPGL_READER_H_
#define OBXTODXF_PLOTINPUT_HPGL_READER_H_

// Reading an HP-GL or HP-GL/2 plot file of any program, plain or inside a
// PCL/PJL job, as a stream of commands and their parameters. The reader
// knows the syntax only; what a command does is the driver's.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "io/byte_source.h"
#include "plotinput/mnemonic_reader.h"
#include "state/decimal.h"

namespace obxtodxf {

// A mnemonic as two upper-case letters, MnemonicOf's number of them.
// Lower-case letters in the file are read as upper case.
constexpr std::uint16_t HpglMnemonic(char first, char second) {
  return MnemonicOf(static_cast<unsigned char>(first), static_cast<unsigned char>(second));
}

enum class HpglEvent {
  Command,  // a mnemonic was read: its parameters follow
  // A PCL reset (ESC E) or the start of a new PJL job (ESC%-12345X): the
  // drawing state returns to its defaults.
  Reset,
  PageEject,  // a form feed or a page command of PCL between HP-GL parts
  End,        // the end of the data
};

// How a command's parameters are read, as the interpreter's table says of
// each command: numbers (and quoted strings); text up to the label
// terminator; a first parameter of one character as it stands; PE's
// encoded polyline.
enum class HpglParameters : std::uint8_t { Numbers, Label, Character, Encoded };

struct HpglReader {
  ByteSource* Source = nullptr;
  bool InPcl = false;                 // between ESC%#A (or a PCL/PJL start) and ESC%#B
  bool InPjl = false;                 // among the "@PJL" lines at a job's start
  // The plot has shown itself HP-GL/2 so far: PCL entered HP-GL/2 (ESC%#B),
  // or the interpreter met a command that only HP-GL/2 has.
  bool Hpgl2 = false;
  unsigned char LabelTerminator = 3;  // DT; ETX by default
  bool TerminatorPrinted = false;     // DT's mode 0
  std::uint16_t Mnemonic = 0;         // the command being read
  // How its parameters are read: the driver sets it once the mnemonic is
  // read, before any of them is (and before the next command is looked for).
  HpglParameters Parameters = HpglParameters::Numbers;
  // Whether the current command's parameters have ended: a ';', a letter,
  // ESC or the end was met (by any of the readers below), or a label's
  // terminator. Once true, the readers below hand out nothing more.
  bool ParametersEnded = true;
  bool RawByteTaken = false;  // NextRawParameterByte has handed out a byte of this command
  // The data bytes of PCL sequences (raster rows, fonts, patterns,
  // transparent data) passed over by their count; PCL's text is not counted.
  std::int64_t SkippedPclBytes = 0;
};

void StartHpglReader(HpglReader& reader, ByteSource& source);

// Passes over whatever is left of the current command's parameters and
// everything up to the next command (separators, PCL escapes and their data,
// PJL lines), and reads its mnemonic into reader.Mnemonic.
HpglEvent NextHpglCommandInGeneral(HpglReader& reader);
// Inline for the usual case: a command read to its end, then at most a ';'
// and the next mnemonic, all in the buffer. A byte is a letter when its
// upper case is one.
inline HpglEvent NextHpglCommand(HpglReader& reader) {
  ByteSource& source = *reader.Source;
  if (reader.ParametersEnded && !reader.InPcl && !reader.InPjl && source.End - source.Next >= 3) {
    const unsigned char* p = source.Next;
    p += *p == ';';
    const unsigned first = p[0] & 0xDFu, second = p[1] & 0xDFu;
    if (first - 'A' < 26 && second - 'A' < 26) {
      reader.Mnemonic =
          MnemonicOf(static_cast<unsigned char>(first), static_cast<unsigned char>(second));
      reader.ParametersEnded = reader.RawByteTaken = false;
      ConsumeTo(source, p + 2);
      return HpglEvent::Command;
    }
  }
  return NextHpglCommandInGeneral(reader);
}

// The next numeric parameter of the current command, in any of the forms
// plotters accept: an optional sign, digits with an optional decimal point
// and fraction (".5", "5.", "-0"), separated by commas, spaces or other
// separators, or by nothing before a sign. The value is the correctly
// rounded double of the decimal text, limited to +-2^30 as plotters limit
// it. False once the parameters end: at ';', at the first letter of the
// next mnemonic, at ESC, at the end; the byte stays unread. False too at a
// byte that begins no number (a quoted string, garbage), which stays for
// SkipQuotedString or NextHpglCommand, and ParametersEnded stays false.
bool NextHpglNumberInGeneral(HpglReader& reader, double& value);

// How many of the 8 bytes of `w` (in the order of memory) are digits
// before the first that is not: each byte is a digit when its high half is
// 3 both as it is and with 6 added; a carry out of a byte reaches only the
// bytes after the first one that is not a digit.
inline unsigned LeadingDigitCount(std::uint64_t w) {
  constexpr std::uint64_t Highs = 0xF0F0F0F0F0F0F0F0u, Threes = 0x3030303030303030u;
  const std::uint64_t notDigit =
      ((w & Highs) ^ Threes) | (((w + 0x0606060606060606u) & Highs) ^ Threes);
  return notDigit == 0 ? 8 : unsigned(std::countr_zero(notDigit)) / 8;
}

// The value of the first `count` bytes of `w`, 1 to 8 digits: each pair of
// digits, then each four, then all eight are put together by one product.
inline std::uint64_t DigitsValue(std::uint64_t w, unsigned count) {
  w -= 0x3030303030303030u;  // no borrow out of a digit byte
  w <<= 8 * (8 - count);     // the bytes past the digits out, zeros in front
  w = w * 10 + (w >> 8);
  w = (((w & 0x000000FF000000FFu) * (100 + (std::uint64_t(1000000) << 32))) +
       (((w >> 16) & 0x000000FF000000FFu) * (1 + (std::uint64_t(10000) << 32)))) >>
      32;
  return w & 0xFFFFFFFFu;
}

// How many bytes a plain number passes over by the byte in front of it: 1
// for a comma or a space (PlainSeparators), for a sign (PlainSigns); one
// load each in place of two comparisons.
inline constexpr std::array<std::uint8_t, 256> PlainSeparators = [] {
  std::array<std::uint8_t, 256> set{};
  set[','] = set[' '] = 1;
  return set;
}();
inline constexpr std::array<std::uint8_t, 256> PlainSigns = [] {
  std::array<std::uint8_t, 256> set{};
  set['-'] = set['+'] = 1;
  return set;
}();

// The usual number of a coordinate list, read where it stands: after at
// most one comma or space, an optional sign, at most 7 whole digits and at
// most 7 decimals, with a byte after them that continues no number, all well
// inside the buffer. Anything else is left to the general way; both give
// the same value (the digits make an exact integer, divided once by a power
// of ten).
inline bool ReadPlainHpglNumberAt(const unsigned char*& at, const unsigned char* end,
                                  double& value) {
  if constexpr (std::endian::native != std::endian::little) return false;
  const unsigned char* p = at;
  if (end - p < 24) return false;
  p += PlainSeparators[*p];
  const bool negative = *p == '-';
  p += PlainSigns[*p];
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  const unsigned whole = LeadingDigitCount(w);
  if (whole == 8) return false;
  std::uint64_t digits = whole == 0 ? 0 : DigitsValue(w, whole);
  p += whole;
  unsigned fraction = 0;
  if (*p == '.') {
    std::memcpy(&w, ++p, 8);
    fraction = LeadingDigitCount(w);
    if (fraction == 8) return false;
    if (fraction != 0) {
      digits = digits * PowersOfTen[fraction] + DigitsValue(w, fraction);
    }
    p += fraction;
  }
  if (whole + fraction == 0 || *p == '.') return false;
  double magnitude = double(digits);
  if (fraction != 0) magnitude /= ExactPowersOfTen[fraction];
  // At most 7 whole digits stay below the plotters' limit of 2^30; 0 - 0
  // is +0, so that "-0" gives 0 as the general way does.
  value = negative ? 0.0 - magnitude : magnitude;
  at = p;
  return true;
}

inline bool ReadPlainHpglNumber(ByteSource& source, double& value) {
  const unsigned char* p = source.Next;
  if (!ReadPlainHpglNumberAt(p, source.End, value)) return false;
  source.Next = p;
  return true;
}

inline bool NextHpglNumber(HpglReader& reader, double& value) {
  if (reader.ParametersEnded) return false;
  ByteSource& source = *reader.Source;
  if (ReadPlainHpglNumber(source, value)) return true;
  // The usual end of the parameters, a ';' or the next mnemonic's letter
  // right after the last number, as the general way ends them.
  if (source.Next != source.End) {
    const unsigned b = *source.Next;
    if (b == ';' || (b | 0x20u) - 'a' < 26) {
      reader.ParametersEnded = true;
      return false;
    }
  }
  return NextHpglNumberInGeneral(reader, value);
}

// The next two numbers, as NextHpglNumber reads them one after the other:
// for coordinate pairs, which the plain way reads with the read position in
// hand from one number to the next.
inline bool NextHpglPair(HpglReader& reader, double& x, double& y) {
  if (!reader.ParametersEnded) {
    ByteSource& source = *reader.Source;
    const unsigned char* p = source.Next;
    if (ReadPlainHpglNumberAt(p, source.End, x)) {
      const bool both = ReadPlainHpglNumberAt(p, source.End, y);
      source.Next = p;
      return both || NextHpglNumber(reader, y);
    }
  }
  return NextHpglNumber(reader, x) && NextHpglNumber(reader, y);
}

// True when another parameter follows (a number, or for the few commands
// that take them, a quoted string or a character); does not consume it.
bool MoreHpglParameters(HpglReader& reader);

// A label's next byte (LB, and the text of commands that take one): -1 at
// the label terminator, which is consumed, or at the end of the data. The
// terminator is handed out first, once, when TerminatorPrinted.
int NextLabelByte(HpglReader& reader);
// The quick way of a label's text: copies into `out`, up to `most`, the
// label's next bytes that the buffer holds and that write a character
// (32 to 126, not the terminator), and returns how many; NextLabelByte
// then hands out the byte that stopped it.
std::size_t TakeLabelCharacters(HpglReader& reader, char* out, std::size_t most);

// The next byte of the current command's parameters as it stands, for a
// command that reads its own syntax: DT's terminator character, SM's symbol,
// PE's encoded data. -1 at ';' (consumed), before an escape or at the end.
int NextRawParameterByte(HpglReader& reader);

// A quoted string parameter ("..." with "" for a quote), as in CO and BP:
// passes over it; false when none is there.
bool SkipQuotedString(HpglReader& reader);

// PE's data: the encoded polyline after the mnemonic up to its ';'. Each
// call hands out one item: a flag or a coordinate (in the number base the
// '7' flag chose), as the plotter decodes them.
enum class PeItem {
  SelectPen,     // ':' and the pen number in Value
  PenUp,         // '<': the next coordinate pair moves with the pen up
  FractionBits,  // '>' and the count of fractional bits in Value
  Absolute,      // '=': the next coordinate pair is absolute
  SevenBit,      // '7': from now on 7-bit (base-32) numbers
  Number,        // one coordinate (x, then y) in Value, with the fraction bits applied
  End,           // the ';' (consumed), an escape or the end of the data
};
struct PeState {
  bool SevenBit = false;
  int FractionBits = 0;
};
PeItem NextPeItem(HpglReader& reader, PeState& state, double& value);

}  // namespace obxtodxf

#endif  // OBXTODXF_PLOTINPUT_HPGL_READER_H_
