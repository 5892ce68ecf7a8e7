#include "plotinput/number_reader.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "plotinput/plot_stream.h"

namespace obxtodxf {
namespace {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

double NumberTextValue(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return 0;  // empty, or a lone sign
  std::uint64_t whole = 0;
  int digits = 0;
  int fractionDigits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (IsDigit(c)) {
      if (digits < 19) whole = whole * 10 + std::uint64_t(c - '0');
      ++digits;
      if (point) ++fractionDigits;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return 0;  // a second sign or a second point
    }
  }
  if (whole == 0 && digits <= 19) return 0;  // "-0", "." and "-." included
  double magnitude;
  if (digits <= 19 && whole < (std::uint64_t(1) << 53)) {
    // Both operands are exact, so the one IEEE division rounds correctly.
    magnitude = double(whole) / ExactPowersOfTen[fractionDigits];
  } else {
    std::string_view unsigned_ = text.substr(text[0] == '+' || text[0] == '-' ? 1 : 0);
    std::from_chars(unsigned_.data(), unsigned_.data() + unsigned_.size(), magnitude);
    if (magnitude == 0) return 0;
  }
  return negative ? -magnitude : magnitude;
}

double ReadNumberInGeneral(RunState& run) {
  char text[NumberTextLimit];
  std::size_t length = 0;
  unsigned char last = ';';
  while (!AtPlotEnd(run)) {
    last = ReadPlotByte(run);
    if (!NumberCharSet[last]) break;
    if (last != ' ' && length < NumberTextLimit) text[length++] = char(last);
  }
  run.LastTerminator = last == '\r' ? ';' : last;
  return NumberTextValue(std::string_view(text, length));
}

double ReadScaledNumberInGeneral(RunState& run) {
  // Doubling is exact in binary; adding 0 turns trunc(-0.5) = -0 into 0.
  return 2 * std::trunc(ReadNumberInGeneral(run)) + 0.0;
}

}  // namespace obxtodxf
