#include "hpgl/mode.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "run/two_pass_run.h"
#include "hpgl/interpreter.h"
#include "dxf/hpgl_dxf.h"
#include "dxf/number_format.h"
#include "geometry/extents_output.h"
#include "io/platform.h"

namespace obxtodxf {
namespace {

// Pages lie side by side, this far apart on the sheet.
constexpr double PageGapMillimetres = 10;

void CountLine(TextSink& console, std::string_view label, std::int64_t count) {
  Append(console, label);
  FormatInteger(console, count, 5);
  Append(console, LineEnd);
}

void WriteHpglSummary(RunState& run, const HpglInterpreter& plot) {
  TextSink& console = run.Console;
  const HpglCounts& counts = plot.Drawing.Counts;
  Append(console, LineEnd);
  CountLine(console, "Lines       :", counts.Lines);
  CountLine(console, "Polylines   :", counts.Polylines);
  CountLine(console, "Arcs        :", counts.Arcs);
  CountLine(console, "Circles     :", counts.Circles);
  CountLine(console, "Text Strings:", counts.Texts);
  if (counts.Points > 0) CountLine(console, "Points      :", counts.Points);
  // Only fills make them: the summaries of other plots stay as they were.
  if (counts.Solids > 0) CountLine(console, "Solids      :", counts.Solids);
  if (counts.HatchLines > 0) CountLine(console, "Hatch Lines :", counts.HatchLines);
  CountLine(console, "Pages       :", PageCount(plot.Drawing));
  if (plot.PolygonPointsDropped > 0) {
    Append(console, "Polygon points dropped (a polygon holds at most ");
    FormatInteger(console, std::int64_t(MostPolygonPoints), 0);
    Append(console, "): ");
    FormatInteger(console, plot.PolygonPointsDropped, 0);
    Append(console, LineEnd);
  }
  for (const auto& [mnemonic, count] : plot.Unknown) {
    Append(console, "Unsupported Command ");
    AppendByte(console, char(mnemonic >> 8));
    AppendByte(console, char(mnemonic & 0xFF));
    Append(console, ":");
    FormatInteger(console, count, 6);
    Append(console, LineEnd);
  }
  FlushSink(console);
}

bool DrawsNothing(const HpglCounts& counts) {
  return counts.Lines == 0 && counts.Polylines == 0 && counts.Arcs == 0 && counts.Circles == 0 &&
         counts.Texts == 0 && counts.Points == 0 && counts.Solids == 0 &&
         counts.HatchLines == 0;
}

// The limit on the vertices of a drawing of `plotBytes` bytes.
std::int64_t VertexLimit(const HpglOptions& options, std::uint64_t plotBytes) {
  constexpr std::int64_t Most = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t Base = std::int64_t(1) << 20;
  if (options.MostVertices >= 0) return options.MostVertices;
  return plotBytes > std::uint64_t(Most - Base) / 64 ? Most : Base + 64 * std::int64_t(plotBytes);
}

// The plot's size before pass 1 reads it, for a limit known from the start;
// 0 when it is not known.
std::uint64_t SizeBeforeReading(const ByteSource& plot) {
  return plot.Fd >= 0 ? FileSizeOf(plot.Fd) : plot.Memory.size();
}

// After pass 1, which counted what the drawing writes: false, saying so,
// when that is over the limit, before anything is written. Pass 1 stopped
// early (`stopped`) once its count passed the limit of the plot's size as
// it was before the reading, which is then the limit.
bool WithinVertexLimit(RunState& run, const HpglOptions& options, const HpglCounts& counts,
                       std::int64_t stoppedPast) {
  const std::int64_t vertices = VerticesWritten(counts);
  const std::int64_t limit =
      vertices > stoppedPast ? stoppedPast : VertexLimit(options, BytesTaken(run.PlotFile));
  if (vertices <= limit) return true;
  std::string message = "Too large a drawing: " + run.PlotName + " would write more than " +
                        std::to_string(limit) + " vertices (--max-vertices N raises it)";
  SayProblem(run, message, "");
  return false;
}

// The HP-GL mode's passes around the one run's: the same interpreter in
// both, pass 1 measuring (the extents, pens, line types and pages, and a
// count of what pass 2 writes), pass 2 drawing into the output: the DXF,
// or `drawn` where one is given.
class HpglMode final : public TwoPassMode {
 public:
  explicit HpglMode(const HpglOptions& options, DrawingOutput* drawn = nullptr)
      : options_(options),
        plot_(std::make_unique<HpglInterpreter>()),
        unitScale_(options.PlotterUnits ? 1.0 : 0.025),
        drawn_(drawn) {}

  void PassOne(RunState& run) override {
    Say(run, "Pass 1\r\n");
    StartHpglReader(plot_->Reader, run.PlotFile);
    extents_.Begin(DrawingHead{});
    StartDrawing(plot_->Drawing, extents_, unitScale_);
    ResetPlotter(*plot_);
    // A limit known before the reading (given, or of a size known) stops
    // pass 1 as soon as the drawing passes it, a fill in the middle of its
    // pieces: a few bytes that redraw a full polygon buffer again and again
    // take no longer than the limit's work.
    const std::uint64_t sizeBefore = SizeBeforeReading(run.PlotFile);
    if (options_.MostVertices >= 0 || sizeBefore > 0) {
      plot_->Drawing.StopAt = VertexLimit(options_, sizeBefore);
    }
    RunHpglCommands(*plot_);
  }

  bool AfterPassOne(RunState& run) override {
    const double gap = PageGapMillimetres * 40 * unitScale_;
    HpglDrawing& drawing = plot_->Drawing;
    FinishDrawing(drawing);
    extents_.End();
    if (options_.OnlyDrawings && DrawsNothing(drawing.Counts)) {
      SayProblem(run, "not converted: it draws nothing", "");
      return false;
    }
    if (!WithinVertexLimit(run, options_, drawing.Counts, drawing.StopAt)) return false;
    // Pass 2 writes what pass 1 counted, and no more: a plot file that
    // changed between the passes so that it draws more is given up as it
    // passes that.
    counted_ = VerticesWritten(drawing.Counts);
    const PageBoxes& pages = extents_.Pages();
    const double step = PageStepOf(pages, gap);
    sheet_ = SheetExtents(pages, step);
    WriteExtentsLine(run.Console, sheet_);
    for (int pen = 0; pen <= MostPens; ++pen) {
      const PenSetting& setting = drawing.Pens[std::size_t(pen)];
      if (setting.Used) layers_.push_back({pen, setting.FirstColour, setting.FirstRgb});
    }
    drawing.PageStep = step;
    pageBox_ = pages.AllPages;
    pageCount_ = PageCount(drawing);
    // SVG and PDF show the paper where the plot gave its size, else the
    // drawing and a millimetre around it, so that its strokes stay whole.
    const double around = 40 * unitScale_;
    paperBox_ = {pageBox_.MinX - around, pageBox_.MinY - around, pageBox_.MaxX + around,
                 pageBox_.MaxY + around};
    paperSheet_ = {sheet_.MinX - around, sheet_.MinY - around, sheet_.MaxX + around,
                   sheet_.MaxY + around};
    if (plot_->PlotSizeGiven && pageCount_ > 0) {
      paperBox_ = pageBox_;
      paperSheet_ = sheet_;
      const Point paper{plot_->PlotSize.X * unitScale_, plot_->PlotSize.Y * unitScale_};
      WidenBox(paperBox_, {0, 0});
      WidenBox(paperBox_, paper);
      WidenBox(paperSheet_, {paperBox_.MinX, paperBox_.MinY});
      WidenBox(paperSheet_, {paperBox_.MaxX + step * double(pageCount_ - 1), paperBox_.MaxY});
    }
    return true;
  }

  bool PassTwo(RunState& run) override {
    DrawingHead head;
    head.DrawingExtents = sheet_;
    head.Limits = sheet_;
    head.Layers = layers_;
    head.LineTypes = plot_->Drawing.LineTypes;
    head.UnitsPerMillimetre = options_.PlotterUnits ? 40 : 1;
    head.DefaultPenWidth = options_.PlotterUnits ? 14 : 0.35;  // 0.35 mm
    head.PageBox = pageBox_;
    if (options_.Format != OutputFormat::Dxf) {
      head.DrawingExtents = paperSheet_;
      head.PageBox = paperBox_;
    }
    head.PageStep = plot_->Drawing.PageStep;
    head.PageCount = pageCount_;
    DxfDrawingOutput dxf(run.DxfFile);
    std::unique_ptr<DrawingOutput> paper = MakePaperOutput(options_.Format, run.DxfFile);
    DrawingOutput& out = drawn_ != nullptr ? *drawn_ : paper ? *paper : dxf;
    out.Begin(head);
    DrawAgain(plot_->Drawing, out);
    plot_->Unknown.clear();
    plot_->PolygonPointsDropped = 0;
    StartHpglReader(plot_->Reader, run.PlotFile);
    ResetPlotter(*plot_);
    plot_->Drawing.StopAt = counted_;
    RunHpglCommands(*plot_);
    FinishDrawing(plot_->Drawing);
    if (run.PlotFile.Failed || VerticesWritten(plot_->Drawing.Counts) > counted_) return false;
    out.End();
    run.UnknownCount = 0;
    for (const auto& entry : plot_->Unknown) run.UnknownCount += entry.second;
    return true;
  }

  void WriteSummary(RunState& run) override { WriteHpglSummary(run, *plot_); }

 private:
  const HpglOptions& options_;
  std::unique_ptr<HpglInterpreter> plot_;
  const double unitScale_;
  DrawingOutput* drawn_;
  ExtentsOutput extents_;
  std::int64_t counted_ = 0;
  Extents sheet_{};
  Extents pageBox_{};
  Extents paperBox_{}, paperSheet_{};  // the same with the plot's paper
  std::int64_t pageCount_ = 0;
  std::vector<PenLayer> layers_;
};

RunNames NamesOf(std::string_view plotName, std::string_view outputName) {
  RunNames names;
  names.PlotShown = names.PlotFile = plotName;
  names.OutputShown = names.OutputFile = outputName;
  names.PassTwoBanner = "Pass 2\r\n";
  names.ReopenMessage = "Error reopening ";
  names.SummaryEndsLine = true;
  return names;
}

}  // namespace

std::string DefaultOutputName(std::string_view plotName, OutputFormat format) {
  std::size_t lastName = plotName.find_last_of(FolderSeparator == '/' ? "/" : "/\\");
  std::size_t dot = plotName.rfind('.');
  std::string name(plotName);
  bool hasEnding = dot != std::string_view::npos && dot > 0 &&
                   (lastName == std::string_view::npos || dot > lastName + 1);
  if (hasEnding) name.resize(dot);
  return name + std::string(EndingOf(format));
}

int HpglConversionRun(RunState& run, std::string_view plotName, std::string_view dxfName,
                      const HpglOptions& options) {
  run.PlotName = plotName;
  run.BaseName = plotName;
  int plotFd = OpenPlotFile(run.PlotName);
  if (plotFd < 0) {
    SayProblem(run, "Error opening ", plotName, plotName, LastFailure());
    return ExitFileFailure;
  }
  StartFileBytes(run.PlotFile, plotFd);
  HpglMode mode(options);
  return RunTwoPasses(run, mode, NamesOf(plotName, dxfName));
}

int ConvertHpglBytes(RunState& run, std::string_view plotName, std::string_view plotBytes,
                     const HpglOptions& options) {
  run.PlotName = plotName;
  run.BaseName = plotName;
  StartMemoryBytes(run.PlotFile, plotBytes);
  HpglMode mode(options);
  return RunTwoPasses(run, mode, NamesOf(plotName, DefaultOutputName(plotName, options.Format)));
}

int DrawHpglBytes(RunState& run, std::string_view plotName, std::string_view plotBytes,
                  const HpglOptions& options, DrawingOutput& output) {
  run.PlotName = plotName;
  run.BaseName = plotName;
  StartMemoryBytes(run.PlotFile, plotBytes);
  HpglMode mode(options, &output);
  return RunTwoPasses(run, mode, NamesOf(plotName, DefaultOutputName(plotName)));
}

bool IsUnitsOption(std::string_view argument) {
  return argument == "--units" || argument.substr(0, 8) == "--units=";
}

bool ReadUnitsOption(std::span<const std::string_view> arguments, std::size_t& k,
                     HpglOptions& options, std::string& problem) {
  std::string_view argument = arguments[k];
  std::string_view unit = argument.size() > 8 ? argument.substr(8) : std::string_view();
  if (argument == "--units") unit = k + 1 < arguments.size() ? arguments[++k] : "";
  if (unit != "mm" && unit != "plu") {
    problem = "--units takes mm or plu";
    return false;
  }
  options.PlotterUnits = unit == "plu";
  return true;
}

bool IsMaxVerticesOption(std::string_view argument) {
  return argument == "--max-vertices" || argument.substr(0, 15) == "--max-vertices=";
}

bool ReadMaxVerticesOption(std::span<const std::string_view> arguments, std::size_t& k,
                           HpglOptions& options, std::string& problem) {
  constexpr std::int64_t Most = std::numeric_limits<std::int64_t>::max();
  std::string_view argument = arguments[k];
  std::string_view count = argument.size() > 15 ? argument.substr(15) : std::string_view();
  if (argument == "--max-vertices") count = k + 1 < arguments.size() ? arguments[++k] : "";
  bool whole = !count.empty();
  std::int64_t most = 0;
  for (char digit : count) {
    if (digit < '0' || digit > '9') {
      whole = false;
      break;
    }
    int value = digit - '0';
    most = most > (Most - value) / 10 ? Most : most * 10 + value;
  }
  if (!whole) {
    problem = "--max-vertices takes a whole number of vertices";
    return false;
  }
  options.MostVertices = most;
  return true;
}

int HpglCommandLine(RunState& run, std::span<const std::string_view> arguments) {
  HpglOptions options;
  std::vector<std::string_view> names;
  std::string problem;
  bool optionsEnded = false;
  bool formatGiven = false;
  for (std::size_t k = 0; k < arguments.size(); ++k) {
    std::string_view argument = arguments[k];
    if (optionsEnded || argument.empty() || argument.front() != '-' || argument == "-") {
      names.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (IsUnitsOption(argument)) {
      ReadUnitsOption(arguments, k, options, problem);
    } else if (IsMaxVerticesOption(argument)) {
      ReadMaxVerticesOption(arguments, k, options, problem);
    } else if (IsFormatOption(argument)) {
      formatGiven = ReadFormatOption(arguments, k, options.Format, problem);
    } else {
      problem = UnrecognizedOption(argument);
    }
  }
  if (problem.empty() && (names.empty() || names.size() > 2)) {
    problem = "--hpgl takes a plot file and, if wanted, the output file's name";
  }
  if (!problem.empty()) return WrongCommandLine(problem);
  if (names.size() == 2 && !formatGiven) FormatOfName(names[1], options.Format);
  std::string outputName =
      names.size() == 2 ? std::string(names[1]) : DefaultOutputName(names[0], options.Format);
  return HpglConversionRun(run, names[0], outputName, options);
}

}  // namespace obxtodxf
