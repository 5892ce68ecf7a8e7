/*
 * Reads a mnemonic byte by byte when the buffered bytes may not suffice, and discards commands.
 */
#include "plotinput/mnemonic_reader.h"

#include "plotinput/plot_stream.h"

namespace obxtodxf {

void ReadMnemonicInGeneral(RunState& run, const MnemonicVariant& variant) {
  // Both variants pass over the space, so this start makes the loop read a byte.
  unsigned char first = ' ';
  unsigned char second = variant.StartingSecond;
  while (variant.PassedOver[first] && !AtPlotEnd(run)) first = ReadPlotByte(run);
  if (!AtPlotEnd(run)) second = ReadPlotByte(run);
  run.Mnemonic = MnemonicOf(first, second);
  if (++run.CommandCount % 10 == 0) AppendByte(run.Console, '.');
}

void SkipCommand(RunState& run) { SkipPast(run.PlotFile, ';', '\r'); }

}  // namespace obxtodxf
