/*
 * Judges a finished conversion by its status, console text and DXF bytes, and runs conversions in
 * memory to get such output. The checks return an empty string when nothing is wrong, otherwise a
 * message about the first problem met. The console is read first and yields the counts its summary
 * claims; then the DXF is split into lines, its fixed frame is compared with a text rebuilt here,
 * and the entity records between frame and epilogue are counted. Both sets of counts must agree at
 * the end.
 */
#include "hostile/run_invariants.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "obx/obx_mode.h"

namespace obxtodxf {
namespace {

// The order is tied to the number pairs: variable v takes numbers 2v and 2v + 1 in
// DxfPrologueText.
constexpr std::string_view HeaderVariables[] = {"$EXTMAX", "$EXTMIN", "$LIMMAX", "$LIMMIN"};

// The frame is written out here again rather than taken from the frame
// writer, so that a fault there cannot pass as the expected text.
//
// Lines 29 to 62 of the frame: the end of the HEADER, the line-type table and
// the head of the layer table.
constexpr std::string_view TablesHead =
    "  0\r\nENDSEC\r\n"
    "  0\r\nSECTION\r\n  2\r\nTABLES\r\n"
    "  0\r\nTABLE\r\n  2\r\nLTYPE\r\n 70\r\n1\r\n"
    "  0\r\nLTYPE\r\n  2\r\nContinuous\r\n 70\r\n64\r\n  3\r\nSolid Line\r\n"
    " 72\r\n65\r\n 73\r\n0\r\n 40\r\n0.0\r\n"
    "  0\r\nENDTAB\r\n"
    "  0\r\nTABLE\r\n  2\r\nLAYER\r\n 70\r\n9\r\n";

// Lines 153 to 200: the style and view tables, BLOCKS and the ENTITIES head.
constexpr std::string_view TablesTail =
    "  0\r\nENDTAB\r\n"
    "  0\r\nTABLE\r\n  2\r\nSTYLE\r\n 70\r\n1\r\n"
    "  0\r\nSTYLE\r\n  2\r\nSTANDARD\r\n 70\r\n0\r\n 40\r\n0.0\r\n 41\r\n1.0\r\n"
    " 50\r\n0.0\r\n 71\r\n0\r\n 42\r\n0.2\r\n  3\r\nTXT\r\n"
    "  0\r\nENDTAB\r\n"
    "  0\r\nTABLE\r\n  2\r\nVIEW\r\n 70\r\n0\r\n"
    "  0\r\nENDTAB\r\n"
    "  0\r\nENDSEC\r\n"
    "  0\r\nSECTION\r\n  2\r\nBLOCKS\r\n"
    "  0\r\nENDSEC\r\n"
    "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";

// Must equal the number of lines DxfPrologueText makes: 4 + 4 * 6 for the HEADER, 34, nine layers
// of 10, and 48, which gives 200. Entities begin at this 0-based index.
constexpr std::size_t PrologueLines = 200;
constexpr std::size_t EpilogueLines = 4;
// The 0-based line numbers of the eight HEADER numbers.
constexpr std::size_t HeaderNumberLines[] = {7, 9, 13, 15, 19, 21, 25, 27};

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A short, readable excerpt of bytes for a message.
std::string Shown(std::string_view bytes) {
  // Counts input bytes, not output: an escaped byte takes four characters, so the excerpt can be
  // longer than 60.
  constexpr std::size_t Limit = 60;
  std::string out = "\"";
  for (std::size_t i = 0; i < bytes.size() && i < Limit; ++i) {
    // Unsigned, because a negative char would index outside Hex. Byte 0xE9 gives Hex[14] and
    // Hex[9], shown as \xE9.
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c >= 32 && c < 127 && c != '"' && c != '\\') {
      out += char(c);
    } else {
      static constexpr char Hex[] = "0123456789ABCDEF";
      out += "\\x";
      out += Hex[c >> 4];
      out += Hex[c & 15];
    }
  }
  out += bytes.size() > Limit ? "\"..." : "\"";
  return out;
}

// A real as FormatReal writes it with `decimals` places and width 9: spaces
// only in front of a text shorter than 9, an optional "-", the integer digits
// without leading zeros, the point and exactly `decimals` digits.
bool IsRealText(std::string_view text, std::size_t decimals) {
  std::size_t spaces = text.find_first_not_of(' ');
  // Empty text and text of spaces alone both end here, so rest below has at least one character.
  if (spaces == std::string_view::npos) return false;
  // Padding must fill the width exactly: "  12.5000" has 9 characters and passes, " 12.5000" has 8
  // and fails. Text without padding may have another length.
  if (spaces > 0 && text.size() != 9) return false;
  std::string_view rest = text.substr(spaces);
  if (!rest.empty() && rest[0] == '-') rest.remove_prefix(1);
  std::size_t point = rest.find('.');
  // At least one digit must stand before the point, so ".5" and "-.5" fail.
  if (point == 0 || point == std::string_view::npos) return false;
  if (rest.size() - point - 1 != decimals) return false;
  // A leading zero is allowed only directly before the point: "0.5" passes, "00.5" and "01.5" do
  // not.
  if (rest[0] == '0' && point != 1) return false;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    // Only the first point is skipped, so a second one fails as a non-digit.
    if (i != point && !IsDigit(rest[i])) return false;
  }
  return true;
}

// A count right-aligned in 5 characters, never negative.
bool IsCountText(std::string_view text, long& count) {
  // "   12" has three spaces and five characters in total, and sets count to 12. A longer number
  // stands without padding.
  std::size_t spaces = text.find_first_not_of(' ');
  if (spaces == std::string_view::npos || (spaces > 0 && text.size() != 5)) return false;
  std::string_view digits = text.substr(spaces);
  if (digits.size() > 1 && digits[0] == '0') return false;
  count = 0;
  for (char c : digits) {
    if (!IsDigit(c)) return false;
    count = count * 10 + (c - '0');
  }
  return true;
}

// Accepts layer 0 and the nine layers the frame defines, PEN1 to PEN9; PEN0 and PEN10 fail.
bool IsLayerName(std::string_view name) {
  return name == "0" ||
         (name.size() == 4 && name.substr(0, 3) == "PEN" && name[3] >= '1' && name[3] <= '9');
}

double RealValue(std::string_view text) {
  // strtod needs a terminating zero, which a view into the DXF lacks. It skips the leading padding
  // itself.
  std::string copy(text);
  return std::strtod(copy.c_str(), nullptr);
}

// Filled twice for a run, once from the console summary and once from the records found in the
// DXF, then compared.
struct Counts {
  long Lines = 0;
  long Arcs = 0;
  long Texts = 0;
};

// The console of a whole run; sets the summary's counts.
std::string CheckConsole(std::string_view console, Counts& counts) {
  std::string_view rest = console;
  auto take = [&](std::string_view text) {
    // On a mismatch rest stays where it is, so the message can show the text that did not fit.
    if (rest.substr(0, text.size()) != text) return false;
    rest.remove_prefix(text.size());
    return true;
  };
  // With nothing but dots left the search gives npos, which min turns into the whole remaining
  // length.
  auto skipDots = [&] { rest.remove_prefix(std::min(rest.find_first_not_of('.'), rest.size())); };
  if (!take("Pass 1 ")) return "console does not begin with \"Pass 1 \": " + Shown(console);
  skipDots();
  if (!take("\r\nDrawing Extents   (")) return "no extents line after pass 1: " + Shown(rest);
  constexpr std::string_view Separators[] = {",", ")  ->  (", ",", ")\r\n"};
  for (std::string_view separator : Separators) {
    std::size_t end = rest.find(separator);
    // The text up to each separator must be one number with a single decimal, such as "      1.0".
    if (end == std::string_view::npos || !IsRealText(rest.substr(0, end), 1)) {
      return "malformed extents line: " + Shown(rest);
    }
    rest.remove_prefix(end + separator.size());
  }
  if (!take("Pass 2 ")) return "no \"Pass 2 \" after the extents line: " + Shown(rest);

  // The last match is taken, and its leading line break stays in rest, where the first label
  // expects it.
  std::size_t summary = rest.rfind("\r\nLines       :");
  if (summary == std::string_view::npos) return "no summary at the end: " + Shown(rest);
  std::string_view passTwo = rest.substr(0, summary);
  rest.remove_prefix(summary);
  while (!passTwo.empty()) {
    if (passTwo[0] == '.') {
      passTwo.remove_prefix(1);
    } else if (passTwo.substr(0, 16) == "Unknown Command " && passTwo.size() >= 20 &&
               passTwo.substr(18, 2) == "\r\n") {
      // The record is 16 characters of text, two command bytes that may have any value, and CR LF:
      // 20 in total.
      passTwo.remove_prefix(20);
    } else {
      return "pass 2 wrote more than dots and unknown commands: " + Shown(passTwo);
    }
  }
  constexpr std::string_view Labels[] = {
      "\r\nLines       :", "\r\nArcs        :", "\r\nText Strings:"};
  long* targets[] = {&counts.Lines, &counts.Arcs, &counts.Texts};
  for (int i = 0; i < 3; ++i) {
    if (!take(Labels[i])) return "malformed summary: " + Shown(rest);
    // The first two counts stop before the line break that opens the next label. The third runs to
    // the end of the console, so anything after it is an error.
    std::size_t end = i < 2 ? rest.find("\r\n") : rest.size();
    if (end == std::string_view::npos || !IsCountText(rest.substr(0, end), *targets[i])) {
      return "malformed count in the summary: " + Shown(rest);
    }
    rest.remove_prefix(end);
  }
  return "";
}

// The entity records between the frame and the epilogue.
std::string CheckEntities(const std::vector<std::string_view>& lines, std::size_t end,
                          Counts& found) {
  // Group codes of each record after its "  0" and type; "#" marks a line
  // that must hold a layer name, "9" a real with 4 decimals, "*" anything.
  struct Shape {
    std::string_view Type;
    // Group codes are padded to three characters, so they cannot be mistaken for a marker. The "6"
    // in TEXT is no marker: that line must read exactly 6.
    std::vector<std::string_view> Lines;
    long Counts::*Count;
  };
  const Shape Shapes[] = {
      {"LINE", {"  8", "#", " 10", "9", " 20", "9", " 11", "9", " 21", "9"}, &Counts::Lines},
      {"ARC",
       {"  8", "#", " 10", "9", " 20", "9", " 40", "9", " 50", "9", " 51", "9"},
       &Counts::Arcs},
      {"TEXT", {"  8", "#", " 10", "9", " 20", "9", " 40", "6", "  1", "*"}, &Counts::Texts},
  };
  std::size_t i = PrologueLines;
  while (i < end) {
    std::string where = "entity at DXF line " + std::to_string(i + 1);
    const Shape* shape = nullptr;
    for (const Shape& s : Shapes) {
      // The bound on i + 1 keeps a single leftover line from being paired with the first line of
      // the epilogue.
      if (i + 1 < end && lines[i] == "  0" && lines[i + 1] == s.Type) shape = &s;
    }
    if (!shape) return where + " is not LINE, ARC or TEXT: " + Shown(lines[i]);
    // Checked before the lines are read, so a truncated record cannot borrow lines from the
    // epilogue.
    if (i + 2 + shape->Lines.size() > end) return where + " is cut short";
    for (std::size_t k = 0; k < shape->Lines.size(); ++k) {
      std::string_view expected = shape->Lines[k];
      std::string_view line = lines[i + 2 + k];
      bool ok = expected == "*"   ? true
                : expected == "#" ? IsLayerName(line)
                : expected == "9" ? IsRealText(line, 4)
                                  : line == expected;
      if (!ok) return where + ", line " + std::to_string(k + 3) + ": " + Shown(line);
    }
    if (shape->Type == "ARC") {
      // Looks for the sign in the text, so "-0.0000" is refused too, which a comparison of values
      // would let pass.
      if (lines[i + 9].find('-') != std::string_view::npos) {
        return where + " has a negative radius: " + Shown(lines[i + 9]);
      }
      // Offsets from the record's start: 9 is the radius, 11 the start angle, 13 the end angle.
      // Equal angles are accepted.
      if (RealValue(lines[i + 13]) < RealValue(lines[i + 11])) {
        return where + " ends below its start angle: " + Shown(lines[i + 11]) + " " +
               Shown(lines[i + 13]);
      }
    }
    ++(found.*(shape->Count));
    i += 2 + shape->Lines.size();
  }
  return "";
}

std::string CheckDxf(std::string_view dxf, Counts& found) {
  // The splitting loop relies on this: with CR LF at the end, each search for a line end succeeds.
  if (dxf.size() < 2 || dxf.substr(dxf.size() - 2) != "\r\n") {
    return "the DXF does not end with CR LF: ..." +
           Shown(dxf.substr(dxf.size() - std::min<std::size_t>(dxf.size(), 20)));
  }
  std::vector<std::string_view> lines;
  lines.reserve(dxf.size() / 8);
  for (std::size_t start = 0; start < dxf.size();) {
    std::size_t end = dxf.find_first_of("\r\n", start);  // found: the DXF ends with CR LF
    if (dxf[end] != '\r' || dxf[end + 1] != '\n') {
      return "DXF line " + std::to_string(lines.size() + 1) +
             " holds a lone CR or LF: " + Shown(dxf.substr(start, end + 2 - start));
    }
    // Views into dxf, not copies; the pointer differences below turn a line back into its byte
    // offset.
    lines.push_back(dxf.substr(start, end - start));
    start = end + 2;
  }
  // With at least 204 lines, the HEADER numbers, the line after the frame and the epilogue can be
  // indexed without further checks.
  if (lines.size() < PrologueLines + EpilogueLines) {
    return "the DXF has only " + std::to_string(lines.size()) + " lines";
  }
  std::array<std::string_view, 8> numbers;
  for (std::size_t k = 0; k < 8; ++k) {
    numbers[k] = lines[HeaderNumberLines[k]];
    if (!IsRealText(numbers[k], 4)) {
      return "HEADER number on DXF line " + std::to_string(HeaderNumberLines[k] + 1) + ": " +
             Shown(numbers[k]);
    }
  }
  // The frame is rebuilt around the numbers found in the DXF itself, so they are checked for their
  // form, not their values.
  std::string frame = DxfPrologueText(numbers);
  std::size_t frameEnd = std::size_t(lines[PrologueLines].data() - dxf.data());
  if (dxf.substr(0, frameEnd) != frame) {
    // The frame has 200 line ends and the DXF at least 204, so a difference or the frame's end
    // comes before the DXF runs out.
    std::size_t at = 0;
    while (at < frame.size() && frame[at] == dxf[at]) ++at;
    return "the DXF frame differs at byte " + std::to_string(at) + ": " + Shown(dxf.substr(at));
  }
  std::size_t epilogue = lines.size() - EpilogueLines;
  std::size_t epilogueStart = std::size_t(lines[epilogue].data() - dxf.data());
  if (dxf.substr(epilogueStart) != DxfEpilogueText) {
    return "the DXF does not end with the epilogue: " + Shown(dxf.substr(epilogueStart));
  }
  return CheckEntities(lines, epilogue, found);
}

}  // namespace

// Takes the numbers as pairs for codes 10 and 20, in the order of HeaderVariables: for v = 2,
// numbers 4 and 5 go to $LIMMAX.
std::string DxfPrologueText(const std::array<std::string_view, 8>& headerNumbers) {
  std::string text = "  0\r\nSECTION\r\n  2\r\nHEADER\r\n";
  for (std::size_t v = 0; v < 4; ++v) {
    text += "  9\r\n";
    text += HeaderVariables[v];
    text += "\r\n 10\r\n";
    text += headerNumbers[2 * v];
    text += "\r\n 20\r\n";
    text += headerNumbers[2 * v + 1];
    text += "\r\n";
  }
  text += TablesHead;
  // The same digit names the layer and gives its colour under code 62.
  for (char pen = '1'; pen <= '9'; ++pen) {
    text += "  0\r\nLAYER\r\n  2\r\nPEN";
    text += pen;
    text += "\r\n 70\r\n0\r\n 62\r\n";
    text += pen;
    text += "\r\n  6\r\nCONTINUOUS\r\n";
  }
  text += TablesTail;
  return text;
}

std::string CheckRunInvariants(int status, std::string_view console, std::string_view dxf) {
  if (status != 0) return "status " + std::to_string(status) + " from a run in memory";
  Counts summary;
  std::string problem = CheckConsole(console, summary);
  if (!problem.empty()) return problem;
  Counts found;
  problem = CheckDxf(dxf, found);
  if (!problem.empty()) return problem;
  // Meaningful only after both checks have passed, since a check that stops early leaves its
  // counts incomplete.
  if (found.Lines != summary.Lines || found.Arcs != summary.Arcs || found.Texts != summary.Texts) {
    return "the DXF holds " + std::to_string(found.Lines) + " LINE, " + std::to_string(found.Arcs) +
           " ARC and " + std::to_string(found.Texts) + " TEXT records, the summary counts " +
           std::to_string(summary.Lines) + ", " + std::to_string(summary.Arcs) + " and " +
           std::to_string(summary.Texts);
  }
  return "";
}

MemoryRunOutput ConvertInMemory(std::string_view plotBytes) {
  // On the heap, for its buffers, and not zeroed first: that would cost the
  // fuzzer more than many a run.
  std::unique_ptr<RunState> run(new RunState);
  MemoryRunOutput out;
  out.Status = ConvertBytes(*run, "PLOT", plotBytes);
  // The output is the text in Memory followed by the Used bytes still in the buffer; leaving out
  // the second part would lose the end. The explicit length also keeps zero bytes.
  out.Console = run->Console.Memory + std::string(run->Console.Buffer.data(), run->Console.Used);
  out.Dxf = run->DxfFile.Memory + std::string(run->DxfFile.Buffer.data(), run->DxfFile.Used);
  return out;
}

}  // namespace obxtodxf
