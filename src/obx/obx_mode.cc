#include "obx/obx_mode.h"

#include <cctype>
#include <memory>
#include <string>

#include "dxf/dxf_frame.h"
#include "dxf/entity_writer.h"
#include "dxf/number_format.h"
#include "geometry/arc_geometry.h"
#include "geometry/extents.h"
#include "io/byte_source.h"
#include "io/platform.h"
#include "obx/drawing_commands.h"
#include "obx/paper_commands.h"
#include "obx/pass_one_commands.h"
#include "plotinput/mnemonic_reader.h"
#include "plotinput/plot_stream.h"

namespace obxtodxf {
namespace {

using Handler = void (*)(RunState& run);
struct DispatchEntry {
  std::uint16_t Mnemonic;
  Handler Action;
};

// Pass 1 follows the pen for the extents; every other command is skipped.
constexpr DispatchEntry PassOneTable[] = {
    {MnemonicOf('P', 'A'), TrackAbsolute},
    {MnemonicOf('P', 'R'), TrackRelative},
    {MnemonicOf('A', 'R'), TrackArc},
    {MnemonicOf('L', 'B'), TrackLabel},
};

// Pass 2 draws; the commands it ignores are skipped without a word, and any
// other pair is reported.
constexpr DispatchEntry PassTwoTable[] = {
    {MnemonicOf('P', 'A'), PlotAbsolute}, {MnemonicOf('P', 'R'), PlotRelative},
    {MnemonicOf('P', 'U'), RaisePen},     {MnemonicOf('P', 'D'), LowerPen},
    {MnemonicOf('S', 'P'), SelectPen},    {MnemonicOf('L', 'B'), EmitText},
    {MnemonicOf('A', 'R'), PlotArc},      {MnemonicOf('C', 'A'), SkipCommand},
    {MnemonicOf('S', 'C'), SkipCommand},  {MnemonicOf('S', 'R'), SkipCommand},
    {MnemonicOf('V', 'S'), SkipCommand},  {MnemonicOf('I', 'N'), SkipCommand},
    {MnemonicOf('I', 'P'), SkipCommand},  {MnemonicOf('D', 'I'), SkipCommand},
    {MnemonicOf('S', 'I'), SkipCommand},
};

// The same for the formats of paper, the drawing commands handing their
// entities to the run's output.
constexpr DispatchEntry PaperPassTwoTable[] = {
    {MnemonicOf('P', 'A'), DrawAbsolute}, {MnemonicOf('P', 'R'), DrawRelative},
    {MnemonicOf('P', 'U'), RaisePen},     {MnemonicOf('P', 'D'), LowerPen},
    {MnemonicOf('S', 'P'), SelectPen},    {MnemonicOf('L', 'B'), DrawLabel},
    {MnemonicOf('A', 'R'), DrawArc},      {MnemonicOf('C', 'A'), SkipCommand},
    {MnemonicOf('S', 'C'), SkipCommand},  {MnemonicOf('S', 'R'), SkipCommand},
    {MnemonicOf('V', 'S'), SkipCommand},  {MnemonicOf('I', 'N'), SkipCommand},
    {MnemonicOf('I', 'P'), SkipCommand},  {MnemonicOf('D', 'I'), SkipCommand},
    {MnemonicOf('S', 'I'), SkipCommand},
};

template <std::size_t N>
Handler Lookup(const DispatchEntry (&table)[N], std::uint16_t mnemonic) {
  for (const DispatchEntry& entry : table) {
    if (entry.Mnemonic == mnemonic) return entry.Action;
  }
  return nullptr;
}

void ReportUnknown(RunState& run) {
  ++run.UnknownCount;
  Append(run.Console, "Unknown Command ");
  AppendByte(run.Console, FirstByteOf(run.Mnemonic));
  AppendByte(run.Console, SecondByteOf(run.Mnemonic));
  Say(run, LineEnd);
  SkipCommand(run);
}

// Pass 2's loop, over one of its tables.
template <std::size_t N>
void DispatchPassTwo(RunState& run, const DispatchEntry (&table)[N]) {
  run.CommandCount = 0;
  while (!AtPlotEnd(run) && !run.DxfFile.Failed) {
    ReadMnemonic(run, PassTwoMnemonic);
    if (run.Mnemonic == EndMnemonic) break;
    Handler action = Lookup(table, run.Mnemonic);
    (action ? action : ReportUnknown)(run);
  }
}

// The .obx mode's passes around the one run's: pass 1 follows the pen for
// the extents, pass 2 writes the DXF.
class ObxMode final : public TwoPassMode {
 public:
  explicit ObxMode(OutputFormat format) : format_(format) {}

  void PassOne(RunState& run) override {
    ResetExtents(run);
    Say(run, "Pass 1 ");
    RunPassOne(run);
  }
  bool AfterPassOne(RunState& run) override {
    Say(run, LineEnd);
    FinishExtents(run);
    WriteExtentsLine(run.Console, run.DrawingExtents);
    return true;
  }
  bool PassTwo(RunState& run) override {
    run.PenDown = false;
    run.PassOnePoint = {};
    run.CurrentPoint = {};
    run.LineCount = run.ArcCount = run.TextCount = run.UnknownCount = 0;
    if (format_ != OutputFormat::Dxf) return PaperPassTwo(run);
    WriteDxfPrologue(run);
    RunPassTwo(run);
    if (run.PlotFile.Failed) return false;
    WriteDxfEpilogue(run);
    return true;
  }
  void WriteSummary(RunState& run) override {
    TextSink& console = run.Console;
    Append(console, "\r\nLines       :");
    FormatInteger(console, run.LineCount, 5);
    Append(console, "\r\nArcs        :");
    FormatInteger(console, run.ArcCount, 5);
    Append(console, "\r\nText Strings:");
    FormatInteger(console, run.TextCount, 5);
    FlushSink(console);
  }

 private:
  bool PaperPassTwo(RunState& run) {
    std::unique_ptr<DrawingOutput> output = MakePaperOutput(format_, run.DxfFile);
    PenLayer layers[PaperLayerCount];
    FillPaperLayers(layers);
    DrawingHead head = PaperHeadOf(run);
    head.Layers = layers;
    output->Begin(head);
    output->StartPage(0);
    run.Output = output.get();
    RunPaperPassTwo(run);
    run.Output = nullptr;
    if (run.PlotFile.Failed) return false;
    output->End();
    return true;
  }

  const OutputFormat format_;
};

// The names of the messages: the base name with ".OBX" and ".DXF", as the
// console has always shown them.
RunNames NamesOf(const RunState& run, OutputFormat format) {
  std::string ending(EndingOf(format));
  RunNames names;
  names.PlotShown = run.BaseName + ".OBX";
  names.OutputFile = run.BaseName + ending;
  for (char& c : ending) c = char(std::toupper((unsigned char)c));
  names.OutputShown = run.BaseName + ending;
  names.PlotFile = run.PlotName;
  names.PassTwoBanner = "Pass 2 ";
  names.ReopenMessage = " Error reopening ";
  return names;
}

}  // namespace

void RunPassOne(RunState& run) {
  run.CommandCount = 0;
  while (!AtPlotEnd(run)) {
    ReadMnemonic(run, PassOneMnemonic);
    if (run.Mnemonic == EndMnemonic) break;
    Handler action = Lookup(PassOneTable, run.Mnemonic);
    (action ? action : SkipCommand)(run);
  }
}

void RunPassTwo(RunState& run) { DispatchPassTwo(run, PassTwoTable); }

void RunPaperPassTwo(RunState& run) { DispatchPassTwo(run, PaperPassTwoTable); }

int ConversionRun(RunState& run, std::string_view baseName, OutputFormat format) {
  run.BaseName = baseName;
  run.PlotName = run.BaseName + ".obx";
  int plotFd = OpenPlotFile(run.PlotName);
  const int openFailure = LastFailure();
  // A name that is a plot file itself, as Windows hands over a plot dropped
  // onto the program and a shell completes it: where NAME.obx is not there,
  // NAME ending in ".obx" in any case is read, and the DXF and the messages
  // take the name without that ending.
  if (plotFd < 0 && !NameExists(run.PlotName) && HasPlotEnding(baseName)) {
    plotFd = OpenPlotFile(std::string(baseName));
    if (plotFd >= 0) {
      run.PlotName = baseName;
      run.BaseName = baseName.substr(0, baseName.size() - 4);
    }
  }
  if (plotFd < 0) {
    SayProblem(run, "Error opening ", run.BaseName + ".OBX", run.BaseName + ".obx", openFailure);
    return ExitFileFailure;
  }
  StartFileBytes(run.PlotFile, plotFd);
  ObxMode mode(format);
  return RunTwoPasses(run, mode, NamesOf(run, format));
}

int ConvertBytes(RunState& run, std::string_view baseName, std::string_view plotBytes,
                 OutputFormat format) {
  run.BaseName = baseName;
  StartMemoryBytes(run.PlotFile, plotBytes);
  ObxMode mode(format);
  return RunTwoPasses(run, mode, NamesOf(run, format));
}

}  // namespace obxtodxf
