#include "driver/tree_run.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "obx/obx_mode.h"
#include "hpgl/mode.h"
#include "dxf/number_format.h"
#include "io/platform.h"
#include "state/run_state.h"

namespace obxtodxf {
namespace {

struct TreeOptions {
  int Jobs = 0;
  bool Hpgl = false;  // the plot files of other HP-GL programs, not .obx files
  HpglOptions HpglSettings;  // its Format the output's, in both modes
  std::vector<std::string> Folders;
};

// Reads the arguments after "--tree"; false when they are wrong, with what is
// wrong in `problem`.
bool ReadTreeArguments(std::span<const std::string_view> arguments, TreeOptions& options,
                       std::string& problem) {
  bool optionsEnded = false;
  for (std::size_t k = 0; k < arguments.size(); ++k) {
    std::string_view argument = arguments[k];
    if (optionsEnded || argument.empty() || argument.front() != '-') {
      options.Folders.emplace_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (argument == "--hpgl") {
      options.Hpgl = true;
      options.HpglSettings.OnlyDrawings = true;
      continue;
    }
    if (IsUnitsOption(argument)) {
      if (!ReadUnitsOption(arguments, k, options.HpglSettings, problem)) return false;
      continue;
    }
    if (IsMaxVerticesOption(argument)) {
      if (!ReadMaxVerticesOption(arguments, k, options.HpglSettings, problem)) return false;
      continue;
    }
    if (IsFormatOption(argument)) {
      if (!ReadFormatOption(arguments, k, options.HpglSettings.Format, problem)) return false;
      continue;
    }
    if (argument.substr(0, 2) != "-j") {
      problem = UnrecognizedOption(argument);
      return false;
    }
    std::string_view count = argument.substr(2);
    if (count.empty() && k + 1 < arguments.size()) count = arguments[++k];
    int jobs = 0;
    for (char digit : count) {
      jobs = digit >= '0' && digit <= '9' && jobs <= MostJobs ? jobs * 10 + (digit - '0')
                                                              : MostJobs + 1;
    }
    if (jobs < 1 || jobs > MostJobs) {
      problem = "-j takes a number of jobs from 1 to " + std::to_string(MostJobs);
      return false;
    }
    options.Jobs = jobs;
  }
  if (options.Folders.empty()) {
    problem = "--tree takes one or more folders";
    return false;
  }
  for (const std::string& folder : options.Folders) {
    if (!IsFolder(folder)) {
      problem = folder + ": " +
                (NameExists(folder) ? "not a folder" : "No such file or directory");
      return false;
    }
  }
  if (options.Jobs == 0) options.Jobs = std::min(UsableProcessors(), MostJobs);
  return true;
}

// One step of the walk, in its order: a plot file, or a folder that could
// not be read.
struct WalkItem {
  std::string Path;
  std::uint64_t Size = 0;
  bool UnreadableFolder = false;
  std::string SameDxfAs;  // an HP-GL file left alone: the one before it has its DXF's name
  bool Unfinished = false;  // a new DXF that a killed run left (".obxtodxf-*.tmp")
};

struct Walk {
  std::vector<WalkItem> Items;
  std::set<FolderIdentity> Entered;  // no folder twice, whichever way it is reached
  bool Hpgl = false;                 // the walk looks for HP-GL plot files
  std::int64_t OtherCase = 0;        // files named *.OBX in another case, left alone
  std::int64_t HpglLeft = 0;         // HP-GL files a walk for .obx files leaves alone
};

// What the walk lists of a folder's files: the plot files it converts, and
// the new files that runs killed before they could remove them left behind,
// which it reports (and never deletes: another run may be writing one).
// The .obx walk also counts the HP-GL files it leaves alone.
bool WantedObx(std::string_view name) {
  return HasPlotEnding(name) || HasHpglEnding(name) || IsUnfinishedOutputName(name);
}
bool WantedHpgl(std::string_view name) {
  return HasHpglEnding(name) || IsUnfinishedOutputName(name);
}

std::string Joined(const std::string& folder, const std::string& name) {
  if (!folder.empty() && (folder.back() == FolderSeparator || folder.back() == '/')) {
    return folder + name;
  }
  return folder + FolderSeparator + name;
}

// Depth first, each folder's entries in the order of their names' bytes, so
// that the report is the same on every run; on a stack of its own, so that
// no depth of folders can exhaust the thread's.
void WalkFolder(Walk& walk, const std::string& top) {
  struct OpenFolder {
    std::string Path;
    std::vector<FolderEntry> Entries;
    std::size_t Next = 0;
    // HP-GL files: the DXF name each plot file takes, and which took it
    // (plan.plt and plan.prn would both write plan.dxf).
    std::map<std::string, std::string> DxfNames;
  };
  std::vector<OpenFolder> open;
  auto enter = [&](std::string path) {
    OpenFolder folder{std::move(path), {}, 0, {}};
    FolderIdentity identity;
    if (!ListFolder(folder.Path, identity, folder.Entries, walk.Hpgl ? WantedHpgl : WantedObx)) {
      walk.Items.push_back({std::move(folder.Path), 0, true, {}, false});
      return;
    }
    if (!walk.Entered.insert(identity).second) return;
    std::sort(folder.Entries.begin(), folder.Entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.Name < b.Name; });
    open.push_back(std::move(folder));
  };
  enter(top);
  while (!open.empty() && NotedEndingSignal() == 0) {
    OpenFolder& folder = open.back();
    if (folder.Next == folder.Entries.size()) {
      open.pop_back();
      continue;
    }
    const FolderEntry& entry = folder.Entries[folder.Next++];
    std::string path = Joined(folder.Path, entry.Name);
    if (entry.IsFolder) {
      enter(std::move(path));
    } else if (IsUnfinishedOutputName(entry.Name)) {
      walk.Items.push_back({std::move(path), 0, false, {}, true});
    } else if (walk.Hpgl) {
      // On Windows names differ in more than their case, as its files do.
      std::string dxf = DefaultOutputName(entry.Name);
      if (FolderSeparator == '\\') {
        for (char& c : dxf) c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
      }
      auto [taken, isNew] = folder.DxfNames.try_emplace(std::move(dxf), path);
      walk.Items.push_back({std::move(path), entry.Size, false, isNew ? "" : taken->second, false});
    } else if (IsPlotFileName(entry.Name)) {
      walk.Items.push_back({std::move(path), entry.Size, false, {}, false});
    } else if (!HasPlotEnding(entry.Name)) {
      ++walk.HpglLeft;
    } else {
      ++walk.OtherCase;
    }
  }
}

// What became of one plot file.
struct FileResult {
  bool Done = false;  // false for a file the interruption came before
  int Status = ExitConverted;
  std::int64_t UnknownCount = 0;
  std::string Problem;
  std::string Reason;  // why the system refused its file, in words; "" where it did not say
};

// The work shared by the workers: the next plot file to take, and what is
// done so far, for the progress line.
struct TreeWork {
  const Walk* Files = nullptr;
  const TreeOptions* Options = nullptr;
  std::vector<std::size_t> Plots;  // the places of the plot files in the walk
  std::vector<FileResult> Results;  // one for each step of the walk
  std::atomic<std::size_t> Next{0};
  std::atomic<std::int64_t> FilesDone{0};
  std::atomic<std::uint64_t> BytesRead{0};  // by all workers, each file twice
  std::atomic<int> Working{0};
  // One for each job: a worker converts only while it holds one, and gives
  // it up while its new file's rename waits for the disk, so that the other
  // workers convert meanwhile.
  Semaphore Jobs;
};

// A worker's hold on one of the jobs.
struct JobHeld {
  TreeWork* Work = nullptr;
  bool Held = false;
};

// At a rename that waits for the disk, and at the worker's end: the job goes
// back to the count, for a worker that waits for one.
void GiveUpJob(void* context) {
  JobHeld& job = *static_cast<JobHeld*>(context);
  if (job.Held) GiveSemaphore(job.Work->Jobs);
  job.Held = false;
}

// A worker: one plot file after another, each with a run state as a fresh
// process has it, in the same memory; its console text is dropped (a failed
// sink drops what it is given), as the tree reports for it. It holds a job
// from before it takes a file until its rename waits, or to its end.
void ConvertFiles(void* context) {
  TreeWork& work = *static_cast<TreeWork*>(context);
  auto run = std::make_unique_for_overwrite<RunState>();
  JobHeld job{&work, false};
  OnWaitingForDisk(GiveUpJob, &job);
  for (;;) {
    if (!job.Held) TakeSemaphore(work.Jobs);
    job.Held = true;
    if (NotedEndingSignal() != 0) break;
    std::size_t next = work.Next.fetch_add(1);
    if (next >= work.Plots.size()) break;
    const std::size_t place = work.Plots[next];
    const WalkItem& plot = work.Files->Items[place];
    std::destroy_at(run.get());
    ::new (static_cast<void*>(run.get())) RunState;
    run->Console.Failed = true;
    run->BytesRead = &work.BytesRead;
    std::string_view path = plot.Path;
    const TreeOptions& options = *work.Options;
    const OutputFormat format = options.HpglSettings.Format;
    int status = options.Hpgl ? HpglConversionRun(*run, path, DefaultOutputName(path, format),
                                                  options.HpglSettings)
                              : ConversionRun(*run, path.substr(0, path.size() - 4), format);
    // A file given up at an interruption did not fail: it was not done.
    if (status != ExitConverted && NotedEndingSignal() != 0) break;
    work.Results[place] = {true, status, run->UnknownCount, std::move(run->Problem),
                           run->ProblemCode != 0 ? FailureText(run->ProblemCode) : ""};
    work.FilesDone.fetch_add(1);
  }
  OnWaitingForDisk(nullptr, nullptr);
  GiveUpJob(&job);
  work.Working.fetch_sub(1);
}

constexpr double MB = 1e6;

// "1234 of 3000 files, 98.1 of 384.0 MB, 95.3 MB/s, 3 s left", after a
// carriage return, padded over a longer line before it. On a terminal
// narrower than that it is shortened ("1234 of 3000 files, 3 s left", then
// "1234/3000, 3 s left", then cut), so that it never wraps: a wrapped line
// would stay on the screen at every update.
void ShowProgress(TextSink& console, const TreeWork& work, std::uint64_t totalBytes,
                  double seconds, std::size_t& shown) {
  // Each file is read twice; one that grew while it was read counts no more
  // than the total.
  const double done = std::min(double(work.BytesRead.load()) / 2, double(totalBytes));
  const std::string filesDone = std::to_string(work.FilesDone.load());
  const std::string files = std::to_string(work.Plots.size());
  const std::string bytes = ", " + RealText(done / MB, 0, 1) + " of " +
                            RealText(double(totalBytes) / MB, 0, 1) + " MB";
  std::string rate, left;
  if (seconds > 0 && done > 0) {
    const double perSecond = done / seconds;
    rate = ", " + RealText(perSecond / MB, 0, 1) + " MB/s";
    left = ", " + std::to_string(std::int64_t((double(totalBytes) - done) / perSecond + 0.5)) +
           " s left";
  }
  const std::string forms[] = {
      filesDone + " of " + files + " files" + bytes + rate + left,
      filesDone + " of " + files + " files" + left,
      filesDone + "/" + files + left,
  };
  // The last column is left free: a terminal that wraps at it would move
  // the cursor to the next line.
  const int columns = TerminalColumns(console.Fd);
  const std::size_t room = columns > 1 ? std::size_t(columns - 1) : std::string::npos;
  std::string line = forms[0];
  for (const std::string& form : forms) {
    line = form;
    if (line.size() <= room) break;
  }
  if (line.size() > room) line.resize(room);
  const std::size_t length = line.size();
  if (length < shown) line.append(std::min(shown, room) - length, ' ');
  shown = length;
  Append(console, "\r");
  Append(console, line);
  FlushSink(console);
}

void ClearProgress(TextSink& console, std::size_t shown) {
  if (shown == 0) return;
  Append(console, "\r");
  AppendSpaces(console, int(shown));
  Append(console, "\r");
}

// Runs the workers, showing the progress line on a terminal while they work.
// `jobs` convert at a time, and as many more workers may wait for their
// renames meanwhile.
void RunWorkers(TextSink& console, TreeWork& work, int jobs, std::uint64_t totalBytes) {
  MakeSemaphore(work.Jobs, jobs);
  const int workers = work.Jobs.Handle != nullptr ? 2 * jobs : jobs;
  const int wanted = int(std::min<std::size_t>(std::size_t(workers), work.Plots.size()));
  work.Working.store(wanted);
  Threads threads;
  const int started = StartThreads(threads, wanted, ConvertFiles, &work);
  // Workers that could not be started are not waited for; with none, this
  // thread does the work.
  work.Working.fetch_sub(wanted - started);
  if (started == 0) {
    work.Working.fetch_add(1);
    ConvertFiles(&work);
    DestroySemaphore(work.Jobs);
    return;
  }
  // Only a terminal shows the progress line; anything else just waits.
  const bool terminal = IsTerminal(console.Fd);
  const auto start = std::chrono::steady_clock::now();
  std::size_t shown = 0;
  for (int ticks = 1; terminal && work.Working.load() > 0; ++ticks) {
    SleepMilliseconds(50);
    if (ticks % 5 == 0) {
      std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
      ShowProgress(console, work, totalBytes, elapsed.count(), shown);
    }
  }
  JoinThreads(threads);
  DestroySemaphore(work.Jobs);
  ClearProgress(console, shown);
}

// The report is read by scripts (and by GNU parallel's --tag), so its lines
// end as the platform's text does.
void Say(TextSink& console, const std::string& line) {
  Append(console, line);
  Append(console, SystemLineEnd);
}

std::string Counted(std::int64_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// The report: each folder not read, each plot file that failed and each
// that holds unknown commands, in the order of the walk, and the summary.
// Returns whether anything failed.
bool Report(TextSink& console, const Walk& walk, const TreeWork& work, bool interrupted) {
  std::int64_t converted = 0, failed = 0, unknown = 0, unreadable = 0, unfinished = 0;
  for (std::size_t k = 0; k < walk.Items.size(); ++k) {
    const WalkItem& item = walk.Items[k];
    const FileResult& result = work.Results[k];
    if (item.UnreadableFolder) {
      ++unreadable;
      Say(console, item.Path + ": Error reading the folder");
    } else if (item.Unfinished) {
      ++unfinished;
      Say(console, item.Path + ": an unfinished DXF of an interrupted run: delete it");
    } else if (!item.SameDxfAs.empty()) {
      ++failed;
      Say(console, item.Path + ": not converted: its DXF file would be that of " + item.SameDxfAs);
    } else if (!result.Done) {
      continue;
    } else if (result.Status != ExitConverted) {
      ++failed;
      Say(console, item.Path + ": " + result.Problem +
                       (result.Reason.empty() ? "" : ": " + result.Reason));
    } else {
      ++converted;
      if (result.UnknownCount == 0) continue;
      ++unknown;
      Say(console, item.Path + ": " + Counted(result.UnknownCount, "unknown command",
                                              "unknown commands"));
    }
  }
  if (walk.OtherCase != 0) {
    Say(console, "left alone: " + Counted(walk.OtherCase, "file", "files") +
                     " named *.OBX (obxtodxf reads NAME.obx: rename " +
                     (walk.OtherCase == 1 ? "it" : "them") + " first)");
  }
  if (walk.HpglLeft != 0) {
    Say(console, "left alone: " + Counted(walk.HpglLeft, "HP-GL file", "HP-GL files") +
                     " (obxtodxf --tree --hpgl converts " + (walk.HpglLeft == 1 ? "it" : "them") +
                     ")");
  }
  std::string summary = interrupted ? "interrupted: converted " : "converted ";
  std::int64_t plotFiles = std::int64_t(work.Plots.size());
  for (const WalkItem& item : walk.Items) plotFiles += !item.SameDxfAs.empty();
  summary += std::to_string(converted) + " of " + Counted(plotFiles, "plot file", "plot files");
  summary += "; " + std::to_string(failed) + " failed";
  if (unknown != 0) summary += "; " + std::to_string(unknown) + " with unknown commands";
  if (unreadable != 0) summary += "; " + Counted(unreadable, "folder", "folders") + " not read";
  if (unfinished != 0) {
    summary += "; " + Counted(unfinished, "unfinished DXF", "unfinished DXFs") + " left behind";
  }
  Say(console, summary);
  FlushSink(console);
  return failed != 0 || unreadable != 0;
}

}  // namespace

int TreeRun(TextSink& console, std::span<const std::string_view> arguments) {
  TreeOptions options;
  std::string problem;
  if (!ReadTreeArguments(arguments, options, problem)) return WrongCommandLine(problem);
  // From here an interruption stops the work in order, so that the summary
  // can say how far it got.
  DeferEndingSignals();
  Walk walk;
  walk.Hpgl = options.Hpgl;
  for (const std::string& folder : options.Folders) WalkFolder(walk, folder);
  auto work = std::make_unique<TreeWork>();
  work->Files = &walk;
  work->Options = &options;
  work->Results.resize(walk.Items.size());
  std::uint64_t totalBytes = 0;
  for (std::size_t k = 0; k < walk.Items.size(); ++k) {
    const WalkItem& item = walk.Items[k];
    if (item.UnreadableFolder || !item.SameDxfAs.empty() || item.Unfinished) continue;
    work->Plots.push_back(k);
    totalBytes += walk.Items[k].Size;
  }
  // The largest files first, so that the last to finish is a small one and
  // no worker is left alone at the end with a large one; the report keeps
  // the order of the walk.
  std::stable_sort(work->Plots.begin(), work->Plots.end(), [&walk](std::size_t a, std::size_t b) {
    return walk.Items[a].Size > walk.Items[b].Size;
  });
  if (!work->Plots.empty() && NotedEndingSignal() == 0) {
    RunWorkers(console, *work, options.Jobs, totalBytes);
  }
  const int signal = NotedEndingSignal();
  const bool failed = Report(console, walk, *work, signal != 0);
  if (signal != 0) EndByNotedSignal(signal);
  return failed ? ExitFileFailure : ExitConverted;
}

}  // namespace obxtodxf
