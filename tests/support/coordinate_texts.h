#ifndef OBXTODXF_TESTS_SUPPORT_COORDINATE_TEXTS_H_
#define OBXTODXF_TESTS_SUPPORT_COORDINATE_TEXTS_H_

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "plotinput/number_reader.h"

namespace obxtodxf {

// Coordinate texts of every shape a PA command can carry, drawn at random
// but repeatably: whole plotter units, signs, zeros in front, "-0", points
// with 0 to 8 decimals, long digit strings, empty and spaced runs, runs that
// are not numbers. The readers take different ways for them; what each
// reads must not depend on the way.
class CoordinateTexts {
 public:
  explicit CoordinateTexts(std::uint64_t seed) : random_(seed) {}

  std::string Next() {
    std::string text;
    switch (Pick(16)) {
      case 0:
        return text;
      case 1:
        return Pick(2) ? "-0" : "-0.000";
      case 2:
        AddDigits(text, 1 + Pick(3));
        text += ' ';  // a space inside the run
        AddDigits(text, 1);
        return text;
      case 3:
        AddDigits(text, 2);
        text += '-';  // not a number: reads as 0
        AddDigits(text, 1);
        return text;
      case 4:
        text += '0';  // a zero in front
        AddDigits(text, 1 + Pick(5));
        return text;
      case 5:
        text += '.';
        AddDigits(text, 1 + Pick(4));
        return text;
      case 6:
        AddWhole(text, 8 + Pick(4));  // past the quick readers' 7 digits
        if (Pick(2) == 0) {
          text += '.';
          AddDigits(text, 1 + Pick(4));
        }
        return text;
      default:
        break;
    }
    int sign = Pick(8);
    if (sign < 2) text += sign == 0 ? '-' : '+';
    AddWhole(text, 1 + Pick(7));
    if (Pick(3) == 0) {
      text += '.';
      AddDigits(text, Pick(9));  // "5." included
    }
    return text;
  }

  // Texts for `pairs` pairs of PA, separated by commas.
  std::vector<std::string> Pairs(int pairs) {
    std::vector<std::string> texts;
    for (int i = 0; i < 2 * pairs; ++i) texts.push_back(Next());
    return texts;
  }

 private:
  int Pick(int n) { return int(random_() % std::uint64_t(n)); }
  void AddDigits(std::string& text, int count) {
    for (int i = 0; i < count; ++i) text += char('0' + Pick(10));
  }
  // No zero in front, unless the whole part is the single digit 0.
  void AddWhole(std::string& text, int count) {
    if (count == 1) return AddDigits(text, 1);
    text += char('1' + Pick(9));
    AddDigits(text, count - 1);
  }

  std::mt19937_64 random_;
};

// What a reader makes of a text: the value of its characters without the
// spaces, which a run may hold anywhere.
inline double CoordinateValue(std::string text) {
  std::erase(text, ' ');
  return NumberTextValue(text);
}

// "PA" and the texts, a comma between them and `end` after the last.
inline std::string PlotAbsoluteCommand(const std::vector<std::string>& texts,
                                       const std::string& end = ";") {
  std::string command = "PA";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i != 0) command += ',';
    command += texts[i];
  }
  command += end;
  return command;
}

}  // namespace obxtodxf

#endif  // OBXTODXF_TESTS_SUPPORT_COORDINATE_TEXTS_H_
