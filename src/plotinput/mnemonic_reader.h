#ifndef OBXTODXF_PLOTINPUT_MNEMONIC_READER_H_
#define OBXTODXF_PLOTINPUT_MNEMONIC_READER_H_

#include <array>
#include <cstdint>
#include <string_view>

#include "state/run_state.h"

namespace obxtodxf {

// A command's two bytes as one number, the first in the high byte, in both
// modes: MnemonicOf('P', 'A') == 0x5041, so that mnemonics sort as their
// texts do.
constexpr std::uint16_t MnemonicOf(unsigned char first, unsigned char second) {
  return std::uint16_t((first << 8) | second);
}
constexpr char FirstByteOf(std::uint16_t mnemonic) { return char(mnemonic >> 8); }
constexpr char SecondByteOf(std::uint16_t mnemonic) { return char(mnemonic & 0xFF); }
inline constexpr std::uint16_t EndMnemonic = MnemonicOf(26, 26);

constexpr std::array<bool, 256> ByteSet(std::string_view members) {
  std::array<bool, 256> set{};
  for (char c : members) set[static_cast<unsigned char>(c)] = true;
  return set;
}

// The two passes look for a command differently. Pass 1 passes over every
// control byte, the space and ";"; pass 2 over the space, the carriage return
// and the line feed only. When the data end before the second byte, it keeps
// the variant's starting value: 26 in pass 1, "?" in pass 2.
struct MnemonicVariant {
  std::array<bool, 256> PassedOver;
  unsigned char StartingSecond;
};
inline constexpr MnemonicVariant PassOneMnemonic = [] {
  MnemonicVariant v{ByteSet(";"), 26};
  for (int b = 0; b <= 32; ++b) v.PassedOver[std::size_t(b)] = true;
  return v;
}();
inline constexpr MnemonicVariant PassTwoMnemonic = {ByteSet(" \r\n"), '?'};

// ReadMnemonic for a mnemonic the buffer holds whole, or one that must wait
// for a refill: the same mnemonic and the same bytes consumed.
void ReadMnemonicInGeneral(RunState& run, const MnemonicVariant& variant);

// Reads the next mnemonic into run.Mnemonic and counts it; every 10th of a
// pass writes a progress dot. Called only while data remain. Inline for the
// usual case, both bytes in the buffer after what is passed over.
inline void ReadMnemonic(RunState& run, const MnemonicVariant& variant) {
  const unsigned char* p = run.PlotFile.Next;
  const unsigned char* end = run.PlotFile.End;
  while (p != end && variant.PassedOver[*p]) ++p;
  if (end - p < 2) return ReadMnemonicInGeneral(run, variant);
  run.Mnemonic = MnemonicOf(p[0], p[1]);
  ConsumeTo(run.PlotFile, p + 2);
  // A dot stays in the console buffer until the next refill of the plot
  // buffer or the next console text, so dots cost no system call each.
  if (++run.CommandCount % 10 == 0) AppendByte(run.Console, '.');
}

// Discards bytes up to and including the next ";" or carriage return.
void SkipCommand(RunState& run);

}  // namespace obxtodxf

#endif  // OBXTODXF_PLOTINPUT_MNEMONIC_READER_H_
