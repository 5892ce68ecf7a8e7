#include "plotinput/hpgl_reader.h"

// HP-GL's syntax, read in constant memory: a command is two letters and its
// parameters, ended by ';', by the next command's first letter or by an
// escape. Around and inside it a PCL job may wrap the plot: PCL's text and
// escape sequences (with the data some of them carry, passed over by their
// byte count), PJL's "@PJL" lines after a universal exit, and ESC%#B and
// ESC%#A that switch between the two languages. Every reader here takes at
// least one byte or reports the end, so no input can hold the reading.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "plotinput/number_reader.h"

namespace obxtodxf {
namespace {

constexpr unsigned char Escape = 27;
constexpr unsigned char FormFeed = 12;

// Plotters limit every number to +-2^30.
constexpr double NumberLimit = 1073741824.0;

constexpr bool IsLetter(unsigned b) { return (b | 0x20) - 'a' < 26; }
constexpr unsigned char UpperCase(unsigned char b) { return static_cast<unsigned char>(b & 0xDF); }

constexpr std::array<bool, 256> ParameterSeparators = ByteSet(" ,\t\r\n");
constexpr std::array<bool, 256> NumberStarts = ByteSet("+-.0123456789");

// The bytes that end a gap between commands: a mnemonic's first letter or an
// escape.
constexpr std::array<bool, 256> HpglGapEnds = [] {
  std::array<bool, 256> set{};
  for (unsigned b = 0; b < 256; ++b) set[b] = IsLetter(b) || b == Escape;
  return set;
}();

// The byte at the read position, not taken; -1 at the end of the data.
int PeekByte(ByteSource& source) { return AtSourceEnd(source) ? -1 : *source.Next; }

// Takes the byte at the read position, which the buffer holds.
void TakeByte(ByteSource& source) { ConsumeTo(source, source.Next + 1); }

// Takes the bytes of `set` from the read position on, refilling as it goes.
void SkipBytesOf(ByteSource& source, const std::array<bool, 256>& set) {
  do {
    const unsigned char* p = source.Next;
    while (p != source.End && set[*p]) ++p;
    ConsumeTo(source, p);
    if (p != source.End) return;
  } while (!AtSourceEnd(source));
}

// Takes the bytes up to the first of `stops`, which stays unread.
void SkipUntil(ByteSource& source, const std::array<bool, 256>& stops) {
  do {
    const unsigned char* p = source.Next;
    while (p != source.End && !stops[*p]) ++p;
    ConsumeTo(source, p);
    if (p != source.End) return;
  } while (!AtSourceEnd(source));
}

// Takes up to `count` bytes, fewer at the end of the data; returns how many.
std::int64_t SkipCount(ByteSource& source, std::int64_t count) {
  std::int64_t skipped = 0;
  while (skipped < count && !AtSourceEnd(source)) {
    std::int64_t step = std::min<std::int64_t>(count - skipped, source.End - source.Next);
    ConsumeTo(source, source.Next + step);
    skipped += step;
  }
  return skipped;
}

// ---- Numbers ----

constexpr std::uint64_t ExactIntegerLimit = std::uint64_t(1) << 53;

double Limited(bool negative, double magnitude) {
  if (magnitude == 0) return 0;  // never -0
  magnitude = magnitude < NumberLimit ? magnitude : NumberLimit;  // never NaN here
  return negative ? -magnitude : magnitude;
}

// A number text of any length taken digit by digit in constant room: its
// first KeptDigits significant digits, whether a later one is not 0, and the
// power of ten the kept digits, as an integer, are scaled by. So many digits
// decide the rounding of any double: a value halfway between two doubles
// has fewer than 770 significant digits.
constexpr int KeptDigits = 800;
struct DecimalDigits {
  bool Negative = false;
  bool Point = false;
  bool Sticky = false;
  int Kept = 0;
  std::int64_t Exponent = 0;
  std::int64_t WholeDigits = 0;  // significant digits before the point
  char Digits[KeptDigits];
};

void AddDigit(DecimalDigits& d, unsigned digit) {
  if (d.Kept == 0 && digit == 0) {
    d.Exponent -= d.Point;  // a leading zero
    return;
  }
  d.WholeDigits += !d.Point;
  if (d.Kept < KeptDigits) {
    d.Digits[d.Kept++] = char('0' + digit);
    d.Exponent -= d.Point;
  } else {
    d.Sticky |= digit != 0;
    d.Exponent += !d.Point;
  }
}

// The correctly rounded value of the text, limited.
double DecimalValue(const DecimalDigits& d) {
  if (d.Kept == 0) return 0;
  if (d.WholeDigits > 10) return Limited(d.Negative, NumberLimit);  // at least 10^10
  // Here the exponent is at most 0: no whole digit was dropped.
  if (d.Kept <= 19 && d.Exponent >= -22) {
    std::uint64_t digits = 0;
    for (int i = 0; i < d.Kept; ++i) digits = digits * 10 + unsigned(d.Digits[i] - '0');
    if (digits <= ExactIntegerLimit) {
      // Both operands are exact, so the one division rounds correctly.
      return Limited(d.Negative, double(digits) / ExactPowersOfTen[-d.Exponent]);
    }
  }
  if (d.Kept <= 20 && d.Exponent >= -20) {
    // The digits as a plain decimal of at most 20 digits, which the exact
    // reader of the number reader takes.
    char text[24];
    int length = 0;
    int fraction = int(-d.Exponent);
    int whole = d.Kept - fraction;
    for (int i = 0; i < whole; ++i) text[length++] = d.Digits[i];
    text[length++] = '.';
    for (int i = whole; i < 0; ++i) text[length++] = '0';
    for (int i = std::max(whole, 0); i < d.Kept; ++i) text[length++] = d.Digits[i];
    return Limited(d.Negative, NumberTextValue(std::string_view(text, std::size_t(length))));
  }
  // The rare long form: the digits and a power of ten, with no point, so
  // that no locale comes into it. A 1 after the kept digits stands for the
  // later ones that are not 0, which is all the rounding needs of them.
  char text[KeptDigits + 1 + 16];
  int length = 0;
  for (int i = 0; i < d.Kept; ++i) text[length++] = d.Digits[i];
  std::int64_t exponent = d.Exponent;
  if (d.Sticky) {
    text[length++] = '1';
    --exponent;
  }
  exponent = std::max<std::int64_t>(exponent, -100000);  // far below the least double
  text[length++] = 'e';
  text[length++] = '-';
  char digits[8];
  int count = 0;
  for (std::int64_t rest = -exponent; rest != 0 || count == 0; rest /= 10) {
    digits[count++] = char('0' + rest % 10);
  }
  while (count != 0) text[length++] = digits[--count];
  text[length] = 0;
  return Limited(d.Negative, std::strtod(text, nullptr));
}

// A number read byte by byte, for one that the buffer does not hold whole or
// that is too long for the quick way.
double ReadNumberByBytes(ByteSource& source) {
  DecimalDigits d;
  int b = PeekByte(source);
  if (b == '+' || b == '-') {
    d.Negative = b == '-';
    TakeByte(source);
  }
  while ((b = PeekByte(source)) >= 0) {
    if (IsDigit(unsigned(b))) {
      AddDigit(d, unsigned(b - '0'));
    } else if (b == '.' && !d.Point) {
      d.Point = true;
    } else {
      break;
    }
    TakeByte(source);
  }
  return DecimalValue(d);
}

// The quick way for the numbers of a drawing: one that the buffer holds whole,
// with at most 19 digits that make an integer below 2^53. False, with nothing
// taken, for any other.
bool ReadNumberInBuffer(ByteSource& source, double& value) {
  const unsigned char* p = source.Next;
  const unsigned char* end = source.End;
  bool negative = *p == '-';
  p += *p == '-' || *p == '+';
  std::uint64_t digits = 0;
  const unsigned char* first = p;
  while (p != end && IsDigit(*p)) digits = digits * 10 + unsigned(*p++ - '0');
  std::ptrdiff_t count = p - first;
  std::ptrdiff_t fraction = 0;
  if (p != end && *p == '.') {
    const unsigned char* point = ++p;
    while (p != end && IsDigit(*p)) digits = digits * 10 + unsigned(*p++ - '0');
    fraction = p - point;
    count += fraction;
  }
  if (p == end || count > 19 || digits > ExactIntegerLimit) return false;
  value = Limited(negative, double(digits) / ExactPowersOfTen[fraction]);
  ConsumeTo(source, p);
  return true;
}

// ---- Passing over a command's rest ----

// Takes a quoted string at the read position: up to its closing quote, the
// doubled quote of a quote inside it included, or to the end of the data.
void SkipQuoted(ByteSource& source) {
  TakeByte(source);
  while (true) {
    SkipPast(source, '"');
    if (PeekByte(source) != '"') return;
    TakeByte(source);
  }
}

// Passes over what is left of a command that the driver did not finish: a
// label to its terminator, PE's data to its ';', any other command's
// parameters up to ';' (taken), a letter or an escape.
void FinishParameters(HpglReader& reader) {
  ByteSource& source = *reader.Source;
  if (reader.ParametersEnded) {
    if (PeekByte(source) == ';') TakeByte(source);
    return;
  }
  reader.ParametersEnded = true;
  if (reader.Parameters == HpglParameters::Label) {
    SkipPast(source, reader.LabelTerminator);
    return;
  }
  bool encoded = reader.Parameters == HpglParameters::Encoded;
  static constexpr std::array<bool, 256> EncodedStops = ByteSet(";\x1b");
  static constexpr std::array<bool, 256> ParameterStops = [] {
    std::array<bool, 256> set = HpglGapEnds;
    set[';'] = set['"'] = true;
    return set;
  }();
  while (true) {
    SkipUntil(source, encoded ? EncodedStops : ParameterStops);
    int b = PeekByte(source);
    if (b == ';') TakeByte(source);
    if (b != '"') return;
    SkipQuoted(source);
  }
}

// ---- PJL ----

// Takes one "@PJL" line; the job's language follows an ENTER LANGUAGE line,
// which is the last of them: HP-GL for HPGL or HPGL2, PCL for any other.
void ReadPjlLine(HpglReader& reader) {
  ByteSource& source = *reader.Source;
  constexpr std::string_view Enter = "@PJLENTERLANGUAGE=";
  char start[Enter.size() + 4];  // the line's start, upper case, without its spaces
  std::size_t length = 0;
  int b;
  while ((b = PeekByte(source)) >= 0) {
    TakeByte(source);
    if (b == '\n') break;
    if (b != ' ' && b != '\t' && length < sizeof start) {
      start[length++] = char(b >= 'a' && b <= 'z' ? b - 32 : b);
    }
  }
  std::string_view line(start, length);
  if (line.starts_with(Enter)) {
    reader.InPjl = false;
    reader.InPcl = !line.substr(Enter.size()).starts_with("HPGL");
  }
}

// Among the PJL lines: passes over one line or the blanks between them. Any
// other byte ends them; without an ENTER LANGUAGE line, the data show the
// language: PCL from an escape, HP-GL from anything else.
void ReadPjl(HpglReader& reader) {
  ByteSource& source = *reader.Source;
  int b = *source.Next;
  if (b == '@') {
    ReadPjlLine(reader);
  } else if (b == ' ' || b == '\t' || b == '\r' || b == '\n') {
    TakeByte(source);
  } else {
    reader.InPjl = false;
    reader.InPcl = b == Escape;
  }
}

// ---- Escapes ----

constexpr bool IsParameterizedCharacter(int b) { return b >= 0x21 && b <= 0x2F; }
constexpr bool IsGroupCharacter(int b) { return b >= 0x60 && b <= 0x7E; }
constexpr bool IsParameterCharacter(int b) { return b >= 0x40 && b <= 0x7E && b != 0x5F; }

// A value field's integer part, saturated; its sign and decimals are taken.
std::int64_t ReadPclValue(ByteSource& source) {
  int b = PeekByte(source);
  bool negative = b == '-';
  if (b == '-' || b == '+') TakeByte(source);
  std::int64_t value = 0;
  bool point = false;
  while ((b = PeekByte(source)) >= 0 && (IsDigit(unsigned(b)) || (b == '.' && !point))) {
    TakeByte(source);
    if (b == '.') point = true;
    if (!point && IsDigit(unsigned(b))) {
      value = std::min<std::int64_t>(value * 10 + (b - '0'), std::int64_t(1) << 50);
    }
  }
  return negative ? -value : value;
}

// Whether a field's value counts the data bytes after it: raster rows and
// planes, fonts, characters, patterns, palettes and the like, and
// transparent print data.
constexpr bool CarriesData(int parameterized, int group, int parameter) {
  return parameter == 'W' || (parameterized == '*' && group == 'b' && parameter == 'V') ||
         (parameterized == '&' && group == 'p' && parameter == 'X');
}

// A parameterized sequence after its ESC: the parameterized character, an
// optional group character, and value fields each ended by a parameter
// character, lower case when another field follows. Switches the language
// at ESC%#A and ESC%#B; true, with the event, at a universal exit
// (ESC%-12345X) and a page eject (ESC&l0H).
bool ReadParameterizedEscape(HpglReader& reader, HpglEvent& event) {
  ByteSource& source = *reader.Source;
  int parameterized = ReadSourceByte(source);
  int group = PeekByte(source);
  if (IsGroupCharacter(group)) {
    TakeByte(source);
  } else {
    group = 0;
  }
  bool eject = false;
  while (true) {
    std::int64_t value = ReadPclValue(source);
    int b = PeekByte(source);
    if (!IsParameterCharacter(b)) break;  // a broken sequence ends before the byte
    TakeByte(source);
    int parameter = UpperCase(static_cast<unsigned char>(b));
    if (CarriesData(parameterized, group, parameter) && value > 0) {
      reader.SkippedPclBytes += SkipCount(source, value);
    }
    if (parameterized == '%' && group == 0) {
      if (parameter == 'A') reader.InPcl = true;
      if (parameter == 'B') reader.InPcl = false, reader.Hpgl2 = true;
      if (parameter == 'X') {
        reader.InPcl = reader.InPjl = true;
        event = HpglEvent::Reset;
        return true;
      }
    }
    eject |= parameterized == '&' && group == 'l' && parameter == 'H' && value == 0;
    if (b < 0x60) break;
  }
  if (eject) event = HpglEvent::PageEject;
  return eject;
}

// A plotter's device-control instruction, ESC . and a character, and the
// numbers after it up to its ':'.
void SkipDeviceControl(ByteSource& source) {
  TakeByte(source);
  int b = PeekByte(source);
  if (b < 0x21 || b > 0x7E) return;
  TakeByte(source);
  static constexpr std::array<bool, 256> DeviceParameters = ByteSet("0123456789;");
  SkipBytesOf(source, DeviceParameters);
  if (PeekByte(source) == ':') TakeByte(source);
}

// An escape sequence, at its ESC: true, with the event, for a reset (ESC E),
// a universal exit and a page eject. An ESC that begins no sequence is taken
// alone.
bool ReadEscape(HpglReader& reader, HpglEvent& event) {
  ByteSource& source = *reader.Source;
  TakeByte(source);
  int b = PeekByte(source);
  if (b == 'E') {
    TakeByte(source);
    reader.InPcl = true;
    reader.InPjl = false;
    event = HpglEvent::Reset;
    return true;
  }
  if (b == '.') {
    SkipDeviceControl(source);
  } else if (IsParameterizedCharacter(b)) {
    return ReadParameterizedEscape(reader, event);
  } else if (b >= 0x30 && b <= 0x7E) {
    TakeByte(source);  // a two-character sequence
  }
  return false;
}

// ---- PE ----

// In PE's data these bytes mean nothing: control bytes, the space, DEL,
// 128 to 160 and 255.
constexpr bool IsPeIgnored(unsigned b) {
  return b <= 32 || b == 127 || (b >= 128 && b <= 160) || b == 255;
}

// A digit's value (0 to 63 or 0 to 31) and whether it is a number's last,
// most significant digit; -1 for a byte that is no digit. In 7-bit mode the
// byte has lost its eighth bit already.
int PeDigit(unsigned b, bool sevenBit, bool& last) {
  if (sevenBit) {
    last = b >= 95;
    return b >= 63 && b <= 126 ? int(b - (last ? 95 : 63)) : -1;
  }
  last = b >= 191;
  if (b >= 63 && b <= 126) return int(b - 63);
  return b >= 191 && b <= 254 ? int(b - 191) : -1;
}

// The bytes that PE's data hands out as they stand, in either mode (the
// byte as 7-bit mode has cut it): neither ignored nor ';'. An escape is
// among the ignored ones.
constexpr std::array<bool, 256> PeMeaningful = [] {
  std::array<bool, 256> set{};
  for (unsigned b = 0; b < 256; ++b) set[b] = !IsPeIgnored(b) && b != ';';
  return set;
}();

int NextPeByteInGeneral(HpglReader& reader, const PeState& state);

// The next byte of PE's data that means something, taken; -1 at the end of
// the data, at ';' (taken) or before an escape. The usual byte, one that
// means something at the read position, is taken here.
int NextPeByte(HpglReader& reader, const PeState& state) {
  ByteSource& source = *reader.Source;
  if (source.Next != source.End) {
    unsigned b = *source.Next;
    if (state.SevenBit) b &= 0x7F;
    if (PeMeaningful[b]) {
      TakeByte(source);
      return int(b);
    }
  }
  return NextPeByteInGeneral(reader, state);
}

int NextPeByteInGeneral(HpglReader& reader, const PeState& state) {
  ByteSource& source = *reader.Source;
  while (!AtSourceEnd(source)) {
    unsigned b = *source.Next;
    if (b == Escape) break;
    if (state.SevenBit) b &= 0x7F;
    TakeByte(source);
    if (b == ';') break;
    if (!IsPeIgnored(b)) return int(b);
  }
  reader.ParametersEnded = true;
  return -1;
}

// An encoded number from its first digit `b`: its least significant digit
// first, up to the one in the last range. The low bit of the whole is the
// sign. False when another byte comes first; `b` is then that byte.
bool ReadPeNumber(HpglReader& reader, const PeState& state, int& b, bool& negative,
                  double& magnitude) {
  const int bits = state.SevenBit ? 5 : 6;
  std::uint64_t whole = 0;
  int shift = 0;
  bool saturated = false;
  bool last = false;
  int digit;
  while ((digit = PeDigit(unsigned(b), state.SevenBit, last)) >= 0) {
    if (shift + bits <= 62) {
      whole |= std::uint64_t(digit) << shift;
      shift += bits;
    } else {
      saturated |= digit != 0;
    }
    if (last) {
      negative = (whole & 1) != 0;
      magnitude = saturated ? std::ldexp(1.0, 62) : double(whole >> 1);  // beyond any limit
      return true;
    }
    b = NextPeByte(reader, state);
  }
  return false;
}

// The usual number, read where it stands: its digits from the read position
// up to its last one, all in the buffer, with no other byte among them and
// no more of them than the whole holds without saturating (10 in base 64,
// 12 in base 32). Takes them and gives the whole, the sign in its low bit;
// anything else is left to ReadPeNumber, and nothing is taken.
template <bool SevenBit>
bool ReadPeNumberInBuffer(ByteSource& source, std::uint64_t& whole) {
  constexpr int Bits = SevenBit ? 5 : 6;
  constexpr unsigned Mask = SevenBit ? 0x7F : 0xFF;
  constexpr unsigned Range = 1u << Bits;
  constexpr unsigned LastStart = SevenBit ? 95 : 191;
  const unsigned char* p = source.Next;
  const unsigned char* end = p + std::min<std::ptrdiff_t>(source.End - p, 62 / Bits);
  std::uint64_t sum = 0;
  for (int shift = 0; p != end; ++p, shift += Bits) {
    const unsigned b = *p & Mask;
    if (b - 63 < Range) {
      sum |= std::uint64_t(b - 63) << shift;
    } else if (b - LastStart < Range) {
      whole = sum | std::uint64_t(b - LastStart) << shift;
      ConsumeTo(source, p + 1);
      return true;
    } else {
      return false;
    }
  }
  return false;
}

// A coordinate's value: its magnitude scaled by the fraction bits, limited.
double PeCoordinate(const PeState& state, bool negative, double magnitude) {
  return Limited(negative,
                 state.FractionBits == 0 ? magnitude : std::ldexp(magnitude, -state.FractionBits));
}

// The items the quick way leaves: flags, bytes of no meaning, and a number
// that is not whole in the buffer or holds other bytes. Apart from the
// quick way, so that the usual number costs no more than its loop.
[[gnu::noinline]] PeItem NextPeItemInGeneral(HpglReader& reader, PeState& state, double& value) {
  int b = NextPeByte(reader, state);
  while (b >= 0) {
    bool negative = false;
    double magnitude = 0;
    bool last;
    if (PeDigit(unsigned(b), state.SevenBit, last) >= 0) {
      if (ReadPeNumber(reader, state, b, negative, magnitude)) {
        value = PeCoordinate(state, negative, magnitude);
        return PeItem::Number;
      }
      continue;  // a number cut short is dropped; b is the byte that cut it
    }
    switch (b & 0x7F) {
      case '<':
        return PeItem::PenUp;
      case '=':
        return PeItem::Absolute;
      case '7':
        state.SevenBit = true;
        return PeItem::SevenBit;
      case ':':
      case '>': {
        int flag = b & 0x7F;
        b = NextPeByte(reader, state);
        // A flag without its value is dropped.
        if (b < 0 || PeDigit(unsigned(b), state.SevenBit, last) < 0) continue;
        if (!ReadPeNumber(reader, state, b, negative, magnitude)) continue;
        value = Limited(negative, magnitude);
        if (flag == ':') return PeItem::SelectPen;
        state.FractionBits = int(std::fmax(-26, std::fmin(26, value)));
        value = state.FractionBits;
        return PeItem::FractionBits;
      }
      default:
        b = NextPeByte(reader, state);  // a byte of no meaning in PE
    }
  }
  return PeItem::End;
}

}  // namespace

void StartHpglReader(HpglReader& reader, ByteSource& source) {
  reader = HpglReader{};
  reader.Source = &source;
  if (AtSourceEnd(source)) return;
  std::span<const unsigned char> ahead = BufferedBytes(source);
  std::string_view start(reinterpret_cast<const char*>(ahead.data()),
                         std::min<std::size_t>(ahead.size(), 4));
  reader.InPjl = start == "@PJL";
  // A plotter's device control (ESC .) begins many a plain HP-GL file.
  reader.InPcl = reader.InPjl || (ahead[0] == Escape && (ahead.size() < 2 || ahead[1] != '.'));
}

HpglEvent NextHpglCommandInGeneral(HpglReader& reader) {
  ByteSource& source = *reader.Source;
  FinishParameters(reader);
  while (!AtSourceEnd(source)) {
    if (reader.InPjl) {
      ReadPjl(reader);
      continue;
    }
    unsigned char b = *source.Next;
    if (b == Escape) {
      HpglEvent event;
      if (ReadEscape(reader, event)) return event;
    } else if (reader.InPcl) {
      static constexpr std::array<bool, 256> PclTextEnds = ByteSet("\x1b\f");
      SkipUntil(source, PclTextEnds);
      if (PeekByte(source) == FormFeed) {
        TakeByte(source);
        return HpglEvent::PageEject;
      }
    } else if (IsLetter(b)) {
      TakeByte(source);
      int second = PeekByte(source);
      if (second >= 0 && IsLetter(unsigned(second))) {
        TakeByte(source);
        reader.Mnemonic =
            HpglMnemonic(char(UpperCase(b)), char(UpperCase(static_cast<unsigned char>(second))));
        reader.ParametersEnded = reader.RawByteTaken = false;
        return HpglEvent::Command;
      }
      // A lone letter is garbage, and the byte after it is read anew.
    } else {
      SkipUntil(source, HpglGapEnds);
    }
  }
  return HpglEvent::End;
}

bool NextHpglNumberInGeneral(HpglReader& reader, double& value) {
  if (reader.ParametersEnded) return false;
  ByteSource& source = *reader.Source;
  SkipBytesOf(source, ParameterSeparators);
  if (source.Next == source.End) {
    reader.ParametersEnded = true;
    return false;
  }
  unsigned char b = *source.Next;
  if (!NumberStarts[b]) {
    reader.ParametersEnded = b == ';' || b == Escape || IsLetter(b);
    return false;
  }
  if (!ReadNumberInBuffer(source, value)) value = ReadNumberByBytes(source);
  return true;
}

bool MoreHpglParameters(HpglReader& reader) {
  if (reader.ParametersEnded) return false;
  ByteSource& source = *reader.Source;
  if (reader.Parameters == HpglParameters::Character && !reader.RawByteTaken) {
    int b = PeekByte(source);  // any character, the space included
    reader.ParametersEnded = b < 0 || b == ';' || b == Escape;
    return !reader.ParametersEnded;
  }
  SkipBytesOf(source, ParameterSeparators);
  int b = PeekByte(source);
  if (b >= 0 && (NumberStarts[unsigned(b)] || b == '"')) return true;
  reader.ParametersEnded = b < 0 || b == ';' || b == Escape || IsLetter(unsigned(b));
  return false;
}

int NextLabelByte(HpglReader& reader) {
  if (reader.ParametersEnded) return -1;
  ByteSource& source = *reader.Source;
  if (AtSourceEnd(source)) {
    reader.ParametersEnded = true;
    return -1;
  }
  unsigned char b = ReadSourceByte(source);
  if (b != reader.LabelTerminator) return b;
  reader.ParametersEnded = true;
  return reader.TerminatorPrinted ? b : -1;
}

std::size_t TakeLabelCharacters(HpglReader& reader, char* out, std::size_t most) {
  if (reader.ParametersEnded) return 0;
  ByteSource& source = *reader.Source;
  const unsigned char* p = source.Next;
  const unsigned char* end = p + std::min<std::size_t>(most, std::size_t(source.End - p));
  const unsigned terminator = reader.LabelTerminator;
  while (p != end && *p - 32u < 95u && *p != terminator) *out++ = char(*p++);
  std::size_t count = std::size_t(p - source.Next);
  ConsumeTo(source, p);
  return count;
}

int NextRawParameterByte(HpglReader& reader) {
  if (reader.ParametersEnded) return -1;
  ByteSource& source = *reader.Source;
  int b = PeekByte(source);
  if (b < 0 || b == ';' || b == Escape) {
    if (b == ';') TakeByte(source);
    reader.ParametersEnded = true;
    return -1;
  }
  TakeByte(source);
  reader.RawByteTaken = true;
  return b;
}

bool SkipQuotedString(HpglReader& reader) {
  if (reader.ParametersEnded) return false;
  ByteSource& source = *reader.Source;
  SkipBytesOf(source, ParameterSeparators);
  if (PeekByte(source) != '"') return false;
  SkipQuoted(source);
  return true;
}

PeItem NextPeItem(HpglReader& reader, PeState& state, double& value) {
  if (reader.ParametersEnded) return PeItem::End;
  std::uint64_t whole;
  if (state.SevenBit ? ReadPeNumberInBuffer<true>(*reader.Source, whole)
                     : ReadPeNumberInBuffer<false>(*reader.Source, whole)) {
    value = PeCoordinate(state, (whole & 1) != 0, double(whole >> 1));
    return PeItem::Number;
  }
  return NextPeItemInGeneral(reader, state, value);
}

}  // namespace obxtodxf
