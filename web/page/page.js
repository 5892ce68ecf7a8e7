// The page: takes plot files (dropped, chosen, or a whole folder), converts
// each in a Web Worker of its own with the WebAssembly build of obxtodxf,
// shows each run's console text as the program prints it and a progress bar
// from the bytes read, offers each DXF as NAME.dxf and all of them as one
// ZIP, makes NAME.svg and NAME.pdf when they are asked for, and previews a
// drawing by its SVG, as the program writes it, on a canvas.
//
// The build (scripts/build-web) puts before this script ObxWasmBase64 (the
// module) and ObxWorkerSource (the worker's whole script), and fflate.
"use strict";

const MostWorkers = Math.max(1, Math.min(4, navigator.hardwareConcurrency || 2));

// The formats a run writes, by the number that ConvertPlot and
// ConvertHpglPlot take.
const FormatNumbers = { dxf: 0, svg: 1, pdf: 2 };

// The plot files the page converts, by the ending of their names in any
// case: an .obx plot as `obxtodxf NAME` converts it, an HP-GL one as
// `obxtodxf --hpgl FILE` does (in millimetres).
const PlotEnding = /\.obx$/i;
const HpglEnding = /\.(plt|hpgl|hpg|hgl|hp2|prn)$/i;

function Base64Bytes(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

const WasmModule = WebAssembly.compile(Base64Bytes(ObxWasmBase64));
const WorkerUrl = URL.createObjectURL(new Blob([ObxWorkerSource], { type: "text/javascript" }));

const Rows = [];  // every file given, in the table's order
const Items = [];  // the plot files among them, converted
const Waiting = [];
let running = 0;
const zipNames = new Set();
let NextId = 0;

// Where the page has an origin private file system (from a web host), each
// tab writes its DXF files into a folder of its own there, and holds a Web
// Lock of the folder's name for as long as it lives. A tab that starts
// removes every tab folder whose lock it can take: those of tabs that are
// gone (closed before they could remove their folder, or crashed), never
// those of a live tab, however long it has been open. Without Web Locks the
// page cannot tell, and keeps its DXF files in memory.
const DiskFolder = "obxtodxf-dxf";
const TabFolder = `tab-${Date.now()}-${Math.random().toString(36).slice(2)}`;
const LockOf = (folder) => `obxtodxf ${folder}`;
// Resolves once this tab holds its folder's lock (true) or cannot (false).
function HoldTabLock() {
  if (!navigator.locks) return Promise.resolve(false);
  return new Promise((resolve) => {
    navigator.locks.request(LockOf(TabFolder), () => {
      resolve(true);
      return new Promise(() => {});  // held until the tab goes
    }).catch(() => resolve(false));
  });
}
// True where the DXF files go to the disk, once the folders of gone tabs are removed.
const DiskReady = (async () => {
  let folder;
  try {
    const root = await navigator.storage.getDirectory();
    folder = await root.getDirectoryHandle(DiskFolder, { create: true });
  } catch (failure) {
    return false;  // none at all (file://)
  }
  if (!(await HoldTabLock())) return false;
  const others = [];
  for await (const [name, handle] of folder.entries()) {
    if (handle.kind === "directory" && name.startsWith("tab-") && name !== TabFolder) others.push(name);
  }
  for (const name of others) {
    await navigator.locks.request(LockOf(name), { ifAvailable: true }, async (lock) => {
      if (lock) await folder.removeEntry(name, { recursive: true }).catch(() => {});
    }).catch(() => {});
  }
  return true;
})();
function RemoveTabFolder() {
  navigator.storage.getDirectory()
    .then((root) => root.getDirectoryHandle(DiskFolder))
    .then((folder) => folder.removeEntry(TabFolder, { recursive: true }))
    .catch(() => {});
}
// A page put aside whole (the back-forward cache) may come back with its files.
addEventListener("pagehide", (event) => { if (!event.persisted) RemoveTabFolder(); });
// The files of a cleared list; those of conversions started since stay.
function RemoveDiskFiles(names) {
  if (!names.length) return;
  navigator.storage.getDirectory()
    .then((root) => root.getDirectoryHandle(DiskFolder))
    .then((top) => top.getDirectoryHandle(TabFolder))
    .then((folder) => Promise.all(names.map((name) => folder.removeEntry(name).catch(() => {}))))
    .catch(() => {});
}

// Without that folder (opened from the disk, file://) a DXF is kept in the
// browser's memory, which holds only so much: Chromium gave a 70 MB DXF so
// kept as a download, and a 691 MB one no file. The page holds one of up to
// HoldInMemory bytes; a DXF is about DxfPerPlotByte times its plot, and a
// plot that would pass the limit is not converted into memory: it is
// written straight into a file the person chooses where the browser can
// (the save picker of the File System Access API), and refused elsewhere. A
// run whose DXF passes the limit all the same (an HP-GL drawing may write
// far more than 7 bytes for each of its own) is stopped there.
let HoldInMemory = 256e6;
const DxfPerPlotByte = 7;
const CanSave = typeof window.showSaveFilePicker === "function";
const MB = (bytes) => (bytes < 1e6 ? `${Number((bytes / 1e3).toPrecision(3))} kB` :
                                     `${Number((bytes / 1e6).toPrecision(3))} MB`);

const $ = (id) => document.getElementById(id);

function Element(tag, attributes = {}, text = "") {
  const element = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) element.setAttribute(name, value);
  if (text) element.textContent = text;
  return element;
}

// A path that every unzipper writes inside the folder it unzips into,
// keeping what it can of the plot's own: its parts are those between the
// slashes; a part that is empty, "." or "..", or dots alone (which some
// systems read as "."), goes; a backslash (a folder's end elsewhere), a
// control character and the colon of a drive letter ("C:") become "_".
function SafePath(path) {
  const parts = [];
  for (const part of path.split("/")) {
    if (/^[. ]*$/.test(part)) continue;
    parts.push(part.replace(/[\x00-\x1f\x7f-\x9f\\]/g, "_").replace(/^([A-Za-z]):/, "$1_"));
  }
  return parts.join("/") || "_";
}

// A name in the ZIP that no other file has taken: "plan (2).dxf" after "plan.dxf".
function UniqueZipName(path) {
  let name = path;
  for (let k = 2; zipNames.has(name); ++k) name = path.replace(/\.dxf$/, ` (${k}).dxf`);
  zipNames.add(name);
  return name;
}

// How a plot file converts: the run's function and the name it is given
// (an .obx plot's name without its ending, an HP-GL file's whole name), and
// the DXF's name alone and in the ZIP; null for a file of another kind.
function PlotItem(file, path) {
  if (PlotEnding.test(file.name)) {
    const baseName = file.name.replace(PlotEnding, "");
    return { convert: "ConvertPlot", runName: baseName, dxfName: baseName + ".dxf",
             names: { dxf: baseName + ".dxf", svg: baseName + ".svg", pdf: baseName + ".pdf" },
             zipName: path.replace(PlotEnding, "") + ".dxf" };
  }
  if (!HpglEnding.test(file.name)) return null;
  // As the program names it: the ending replaced by the format's, or that
  // ending added to a name that is nothing but an ending.
  const named = (name, ending = ".dxf") => (name.replace(HpglEnding, "") || name) + ending;
  const folder = path.slice(0, path.lastIndexOf("/") + 1);
  return { convert: "ConvertHpglPlot", runName: file.name, dxfName: named(file.name),
           names: { dxf: named(file.name), svg: named(file.name, ".svg"), pdf: named(file.name, ".pdf") },
           zipName: folder + named(path.slice(folder.length)) };
}

// The order in which `obxtodxf --tree` walks a folder: depth first, each
// folder's entries in the order of their names' bytes (UTF-8, whose order is
// that of the code points, not of JavaScript's UTF-16 units).
const Utf8 = new TextEncoder();
function ByteOrder(a, b) {
  const x = Utf8.encode(a), y = Utf8.encode(b);
  for (let k = 0; k < x.length && k < y.length; ++k) if (x[k] !== y[k]) return x[k] - y[k];
  return x.length - y.length;
}
function WalkOrder(a, b) {
  const x = a.split("/"), y = b.split("/");
  for (let k = 0; k < x.length && k < y.length; ++k) if (x[k] !== y[k]) return ByteOrder(x[k], y[k]);
  return x.length - y.length;
}

// A DXF name as Windows compares it, letters in any case alike: the page
// takes *.OBX as Windows does, and its ZIP may be unzipped there.
const FoldedCase = (name) => name.replace(/[A-Z]/g, (c) => c.toLowerCase());

const SizeText = (bytes) => (bytes < 1000 ? `${bytes} B` : MB(bytes));

// What one choice of files (or one drop) gives, in the order `--tree` walks
// them: a row for each file. A plot file converts; of two in one folder
// that would write one DXF (plan.plt and plan.prn, or plan.obx and
// plan.plt) the first converts and the other is not converted, as `--tree`
// says; any other file is left alone, and its row says so.
function AddFiles(entries) {
  entries.sort((a, b) => WalkOrder(a.path, b.path));
  const dxfTakenBy = new Map();  // the folder and the DXF's name -> the plot file that writes it
  for (const { file, path } of entries) {
    const item = PlotItem(file, path);
    if (!item) {
      Rows.push(MakeRow({ kind: "alone", file, path }, "not a plot file"));
      continue;
    }
    const key = path.slice(0, path.lastIndexOf("/") + 1) + FoldedCase(item.dxfName);
    if (dxfTakenBy.has(key)) {
      Rows.push(MakeRow({ kind: "same", file, path }, `not converted: its DXF file would be that of ${dxfTakenBy.get(key)}`));
      continue;
    }
    dxfTakenBy.set(key, path);
    Object.assign(item, {
      kind: "plot",
      id: NextId++,
      file,
      path,
      zipName: UniqueZipName(SafePath(item.zipName)),
      console: [],
      state: "waiting",
      status: null,
      awaiting: false,
      dxf: null,
      outputs: {},  // the SVG and PDF made, by their endings
      making: {},   // the runs that make them, by their endings
      diskNames: [],  // the outputs in the tab's folder on the disk
    });
    MakeRow(item, "waiting");
    Rows.push(item);
    Items.push(item);
    Waiting.push(item);
  }
  $("file-table").hidden = Rows.length === 0;
  UpdateButtons();
  StartWaiting();
}

// A row of the table: the file's path, its size, a progress bar, what
// became of it and, for a plot file, its console on demand (a <details>);
// the DXF's download and the preview's button come once it is converted.
function MakeRow(row, said) {
  const tr = Element("tr", { class: `file-${row.kind}` });
  // The name may break after each of its slashes, before it breaks anywhere.
  const name = Element("th", { scope: "row", class: "file-name" });
  row.path.split("/").forEach((part, k, parts) => {
    if (k > 0) name.append("/", Element("wbr"));
    name.append(part);
  });
  tr.append(name);
  tr.append(Element("td", { class: "file-size" }, SizeText(row.file.size)));
  const progressCell = Element("td", { class: "file-progress" });
  const statusCell = Element("td", { class: "file-status" });
  row.statusText = Element("span", { class: "file-said" }, said);
  statusCell.append(row.statusText);
  if (row.kind === "plot") {
    row.progress = Element("progress", { max: String(Math.max(1, 2 * row.file.size)), value: "0",
                                         "aria-label": `${row.path}: bytes read of both passes` });
    progressCell.append(row.progress);
    const details = Element("details", { class: "console-details" });
    const summary = Element("summary", {}, "Console");
    summary.append(Element("span", { class: "visually-hidden" }, ` of ${row.path}`));
    // Scrolled, not wrapped, and reached with Tab, so that the arrow keys scroll it.
    row.consoleView = Element("pre", { class: "console", tabindex: "0", role: "group",
                                       "aria-label": `console of ${row.path}` });
    details.append(summary, row.consoleView);
    statusCell.append(details);
  } else {
    row.statusText.classList.add(row.kind === "same" ? "failed" : "left-alone");  // as --tree counts them
  }
  row.actions = Element("td", { class: "file-actions" });
  tr.append(progressCell, statusCell, row.actions);
  row.row = tr;
  $("file-list").append(tr);
  return row;
}

function StartWaiting() {
  while (running < MostWorkers && Waiting.length) Convert(Waiting.shift());
}

function Convert(item) {
  ++running;
  item.state = "converting";
  item.abort = null;  // set once its worker runs
  item.statusText.textContent = "converting";
  Promise.all([WasmModule, DiskReady]).then(([wasmModule, onDisk]) => {
    if (item.state !== "converting") return;  // stopped meanwhile
    if (!onDisk && !item.saveTo && DxfPerPlotByte * item.file.size > HoldInMemory) {
      --running;
      Hold(item, `not converted: this plot (${MB(item.file.size)}) makes a DXF of about ` +
                 `${MB(DxfPerPlotByte * item.file.size)}, and ${HoldPhrase()}.`);
      StartWaiting();
      return;
    }
    Run(item, wasmModule, onDisk);
  });
}

function HoldPhrase() {
  const where = location.protocol === "file:" ? "opened from the disk, " : "";
  return `${where}the page holds a DXF of at most ${MB(HoldInMemory)} in the browser's memory`;
}

// A plot whose DXF is more than the page holds in memory: written into a
// file the person chooses, where the browser can, or not converted.
function Hold(item, why) {
  item.statusText.classList.add("failed");
  if (CanSave) {
    item.state = "held";
    item.awaiting = true;
    item.statusText.textContent = `${why} It can be written straight into a file you choose.`;
    const save = Element("button", { type: "button" }, `Save ${item.dxfName} as...`);
    save.addEventListener("click", () => ChooseFile(item));
    item.actions.replaceChildren(save);
  } else {
    item.state = "done";
    item.status = -1;
    item.statusText.textContent = `${why} Convert it with the obxtodxf program, or open ` +
                                  "this page from a web host.";
  }
  UpdateButtons();
}

async function ChooseFile(item) {
  let handle, writable;
  try {
    handle = await window.showSaveFilePicker({
      suggestedName: SafePath(item.dxfName),
      types: [{ description: "DXF drawing", accept: { "application/dxf": [".dxf"] } }] });
  } catch (failure) {
    return;  // not chosen: the button stays
  }
  if (!Items.includes(item)) return;  // the list was cleared meanwhile
  try {
    writable = await handle.createWritable();
  } catch (failure) {
    item.statusText.textContent = `${handle.name} cannot be written: ${failure.message || failure}`;
    return;
  }
  if (!Items.includes(item)) return writable.abort().catch(() => {});
  item.state = "waiting";
  item.awaiting = false;
  item.saveTo = { name: handle.name, writable, writing: Promise.resolve(), failure: null };
  item.actions.replaceChildren();
  item.statusText.classList.remove("failed");
  item.statusText.textContent = "waiting";
  item.consoleView.textContent = "";
  item.console = [];
  item.progress.value = 0;
  Waiting.push(item);
  UpdateButtons();
  StartWaiting();
}

// Removes a DXF of the tab's folder on the disk that a stopped worker was
// writing: its handle is let go some time after the worker ends.
async function RemoveStoppedDiskFile(name) {
  for (let tries = 0; tries < 50; ++tries) {
    try {
      const top = await (await navigator.storage.getDirectory()).getDirectoryHandle(DiskFolder);
      await (await top.getDirectoryHandle(TabFolder)).removeEntry(name);
      return;
    } catch (failure) {
      if (failure.name === "NotFoundError") return;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
}

function Run(item, wasmModule, onDisk) {
  const worker = new Worker(WorkerUrl);
  const decoder = new TextDecoder("utf-8");
  const saveTo = item.saveTo;
  let shown = "";
  let showing = 0;
  let finished = false;
  // The console's text goes onto the page at most five times a second: a
  // large plot's dots come in thousands of pieces.
  // An open console follows its last line; reading its height lays out the
  // whole table, so a closed one does not.
  const show = () => {
    showing = 0;
    item.consoleView.textContent = shown.replace(/\r\n/g, "\n");
    if (item.consoleView.parentElement.open) item.consoleView.scrollTop = item.consoleView.scrollHeight;
  };
  // Stop: the worker ends where it is, and what it wrote goes.
  item.abort = () => {
    if (finished) return;
    finished = true;
    worker.terminate();
    clearTimeout(showing);
    show();
    item.consoleText = shown;
    if (saveTo) saveTo.writing.then(() => saveTo.writable.abort()).catch(() => {});
    if (onDisk && !saveTo) RemoveStoppedDiskFile(`${item.id}.dxf`);
  };
  const end = async (message) => {
    if (finished) return;
    finished = true;
    item.abort = null;
    worker.terminate();
    clearTimeout(showing);
    show();
    item.consoleText = shown;
    if (saveTo) {
      await saveTo.writing;
      const keep = message.status === 0 && message.streamed && !saveTo.failure;
      try {
        await (keep ? saveTo.writable.close() : saveTo.writable.abort());
      } catch (failure) {
        saveTo.failure = saveTo.failure || failure;
      }
      if (saveTo.failure) {
        message = { ...message, status: -1, streamed: false,
                    error: `${saveTo.name} could not be written: ${saveTo.failure.message || saveTo.failure}` };
      }
    }
    if (item.state === "converting") Finish(item, message);
  };
  worker.onmessage = (event) => {
    const message = event.data;
    if (finished) return;
    if (message.type === "console") {
      item.console.push(message.bytes);
      shown += decoder.decode(message.bytes, { stream: true });
      if (!showing) showing = setTimeout(show, 200);
    } else if (message.type === "dxf") {
      saveTo.writing = saveTo.writing.then(() => saveTo.failure || saveTo.writable.write(message.bytes))
        .catch((failure) => { saveTo.failure = failure; });
    } else if (message.type === "progress") {
      item.progress.value = message.read;
    } else if (message.type === "done") {
      end(message);
    }
  };
  worker.onerror = (event) => {
    event.preventDefault();
    end({ status: -1, output: null, error: event.message || "the worker failed" });
  };
  worker.postMessage({ wasmModule, file: item.file, convert: item.convert, runName: item.runName,
                       format: FormatNumbers.dxf, diskName: `${item.id}.dxf`,
                       folder: onDisk ? TabFolder : null, stream: Boolean(saveTo), mostInMemory: HoldInMemory });
}

// The console's last line that says something: what a failed run said last.
function LastLine(text) {
  const lines = (text || "").split(/\r?\n|\r/).map((line) => line.trim()).filter(Boolean);
  return lines.length ? lines[lines.length - 1] : "";
}

// What the console's summary counts, in words: "430 lines, 383 arcs, 60
// texts" (an HP-GL run's polylines, circles, points and pages too; a count
// of another name as the console names it).
const CountWords = { "Text Strings": ["text", "texts"] };
function CountsOf(consoleText) {
  const counts = [];
  for (const [, label, count] of consoleText.matchAll(/^([A-Z][A-Za-z ]*?) *: *(\d+) *\r?$/gm)) {
    const many = label.toLowerCase();
    const words = CountWords[label] || [many.replace(/s$/, ""), many];
    counts.push(`${count} ${words[count === "1" ? 0 : 1]}`);
  }
  return counts.join(", ");
}
const Counted = (count, one, many) => `${count} ${count === 1 ? one : many}`;

function Finish(item, message) {
  --running;
  item.state = "done";
  item.status = message.status;
  item.dxf = message.output;
  item.onDisk = message.onDisk;
  if (item.onDisk) item.diskNames.push(`${item.id}.dxf`);
  item.saved = Boolean(message.streamed && item.saveTo);
  if (item.status === 0 && (item.dxf || item.saved)) {
    item.counts = CountsOf(item.consoleText);
    item.statusText.textContent = "converted" + (item.counts ? `: ${item.counts}` : "") +
      (message.unknown ? `; ${Counted(message.unknown, "unknown command", "unknown commands")}` : "") +
      (item.saved ? `; saved as ${item.saveTo.name}` : "");
    if (item.dxf) {
      item.url = URL.createObjectURL(item.dxf);
      item.actions.append(Element("a", { href: item.url, download: SafePath(item.dxfName),
                                         class: "button" }, `Download ${item.dxfName}`));
    }
    for (const ending of ["svg", "pdf"]) {
      const make = Element("button", { type: "button", "data-format": ending }, `Download ${item.names[ending]}`);
      make.addEventListener("click", () => DownloadOutput(item, ending));
      item.actions.append(make);
    }
    const show = Element("button", { type: "button" }, "Preview");
    show.append(Element("span", { class: "visually-hidden" }, ` ${item.path}`));
    show.addEventListener("click", () => BringPreview(item));
    item.actions.append(show);
    item.madeSaid = Element("span", { class: "file-made" });
    item.statusText.after(item.madeSaid);
  } else if (message.tooLarge) {
    item.status = null;
    item.dxf = null;
    Hold(item, `stopped: ${HoldPhrase()}, and its DXF grew past that.`);
  } else {
    // What the run failed with, as `--tree` reports it.
    item.statusText.textContent = message.problem || message.error ||
                                  `failed: ${LastLine(item.consoleText) || `exit status ${item.status}`}`;
    item.statusText.classList.add("failed");
  }
  if (!Previewed && item.status === 0 && (item.dxf || item.saved)) ShowPreview(item);
  UpdateButtons();
  StartWaiting();
}

// ---- the SVG and PDF, made when they are asked for: each is a run of its
// own over the plot file, in the worker as the DXF's, kept as the DXF is (in
// the tab's folder on the disk from a web host, else in memory up to
// HoldInMemory bytes, the run stopped past that).

const OutputRuns = new Set();  // the runs making an SVG or PDF, each {item, ending, abort}

// Resolves to the output's Blob, or to null when its run failed or was
// stopped (the row says why); a second ask while it is made waits for the same run.
function MakeOutput(item, ending) {
  if (item.outputs[ending]) return Promise.resolve(item.outputs[ending]);
  if (item.making[ending]) return item.making[ending];
  const name = item.names[ending];
  item.madeSaid.textContent = `; making ${name}`;
  item.madeSaid.classList.remove("failed");
  const made = Promise.all([WasmModule, DiskReady]).then(([wasmModule, onDisk]) => new Promise((resolve) => {
    const worker = new Worker(WorkerUrl);
    const run = { item, ending };
    const end = (message, said) => {
      worker.terminate();
      OutputRuns.delete(run);
      delete item.making[ending];
      if (message && message.status === 0 && message.output) {
        item.outputs[ending] = message.output;
        if (message.onDisk) item.diskNames.push(`${item.id}.${ending}`);
        item.madeSaid.textContent = "";
        OfferOutput(item, ending);
        resolve(message.output);
      } else {
        item.madeSaid.textContent = `; ${name}: ${said || (message.tooLarge ?
          `stopped: ${HoldPhrase().replace("a DXF", "a file")}, and ${name} grew past that` :
          message.problem || message.error || `exit status ${message.status}`)}`;
        item.madeSaid.classList.add("failed");
        if (onDisk) RemoveStoppedDiskFile(`${item.id}.${ending}`);
        resolve(null);
      }
      UpdateButtons();
    };
    run.abort = () => end(null, "stopped: not made");
    OutputRuns.add(run);
    UpdateButtons();
    worker.onmessage = (event) => {
      if (event.data.type === "done" && OutputRuns.has(run)) end(event.data);
    };
    worker.onerror = (event) => {
      event.preventDefault();
      if (OutputRuns.has(run)) end({ status: -1, error: event.message || "the worker failed" });
    };
    worker.postMessage({ wasmModule, file: item.file, convert: item.convert, runName: item.runName,
                         format: FormatNumbers[ending], diskName: `${item.id}.${ending}`,
                         folder: onDisk ? TabFolder : null, stream: false, mostInMemory: HoldInMemory });
  }));
  item.making[ending] = made;
  return made;
}

// The row's button for an output becomes a link to it, once it is made.
function OfferOutput(item, ending) {
  const button = item.actions.querySelector(`button[data-format="${ending}"]`);
  if (!button) return null;
  item.outputUrls = item.outputUrls || {};
  item.outputUrls[ending] = URL.createObjectURL(item.outputs[ending]);
  const link = Element("a", { href: item.outputUrls[ending], download: SafePath(item.names[ending]),
                              class: "button", "data-format": ending }, `Download ${item.names[ending]}`);
  const focused = document.activeElement === button;
  button.replaceWith(link);
  if (focused) link.focus();
  return link;
}

// The button's press: the output is made, and then downloaded.
async function DownloadOutput(item, ending) {
  if (!(await MakeOutput(item, ending)) || !Items.includes(item)) return;
  const link = item.actions.querySelector(`a[data-format="${ending}"]`);
  if (link) link.click();
}

// Stop: the conversions in progress end (their workers terminated, what
// they wrote discarded), those waiting do not start, and the files
// converted stay. Each row stopped says so.
function StopConversions() {
  for (const run of [...OutputRuns]) run.abort();
  Waiting.length = 0;
  for (const item of Items) {
    if (item.state !== "waiting" && item.state !== "converting") continue;
    if (item.state === "converting") --running;
    if (item.abort) item.abort();
    else if (item.saveTo) item.saveTo.writable.abort().catch(() => {});  // its worker not yet started
    item.state = "done";
    item.status = -1;
    item.stopped = true;
    item.progress.value = 0;
    item.statusText.textContent = "stopped: not converted";
    item.statusText.classList.add("failed");
  }
  UpdateButtons();
}

function ClearList() {
  StopConversions();
  for (const item of Items) {
    if (item.url) URL.revokeObjectURL(item.url);
    for (const url of Object.values(item.outputUrls || {})) URL.revokeObjectURL(url);
  }
  RemoveDiskFiles(Items.flatMap((item) => item.diskNames));
  Items.length = 0;
  Rows.length = 0;
  zipNames.clear();
  $("file-list").replaceChildren();
  $("file-table").hidden = true;
  $("preview-section").hidden = true;
  $("preview-said").textContent = "";
  Previewed = null;
  UpdateButtons();
}

function Say(text) {
  $("summary").textContent = text;
}

// The buttons, and the summary, in words as `--tree`'s: "Converted 28 of 31
// plot files; 2 failed; 1 to go; 1 file left alone: not a plot file."
function UpdateButtons() {
  const of = (test) => Items.filter(test).length;
  const converted = of((item) => item.state === "done" && (item.dxf || item.saved));
  const stopped = of((item) => item.stopped);
  const sameDxf = Rows.filter((row) => row.kind === "same").length;
  const failed = of((item) => item.state === "done" && !item.stopped && !(item.dxf || item.saved)) + sameDxf;
  const awaiting = of((item) => item.state === "held");
  const toGo = of((item) => item.state === "waiting" || item.state === "converting");
  const alone = Rows.filter((row) => row.kind === "alone").length;
  $("zip-button").disabled = !Items.some((item) => item.dxf) || toGo > 0;
  $("stop-button").disabled = toGo === 0 && OutputRuns.size === 0;
  $("clear-button").disabled = Rows.length === 0;
  if (!Rows.length) return Say("");
  const plots = Items.length + sameDxf;
  const parts = [`Converted ${converted} of ${Counted(plots, "plot file", "plot files")}`];
  if (failed) parts.push(`${failed} failed`);
  if (stopped) parts.push(`${stopped} stopped`);
  if (awaiting) parts.push(`${awaiting} waiting for a file to be chosen`);
  if (toGo) parts.push(`${toGo} to go`);
  if (alone) parts.push(`${Counted(alone, "file", "files")} left alone: not ${alone === 1 ? "a plot file" : "plot files"}`);
  Say(parts.join("; ") + ".");
}

// ---- the ZIP of all DXF files, streamed through fflate into a Blob

async function MakeZip() {
  const parts = [];
  let failure = null;
  const finished = new Promise((resolve) => {
    const zip = new fflate.Zip((error, data, final) => {
      if (error) failure = error;
      else parts.push(data);
      if (final || error) resolve();
    });
    (async () => {
      for (const item of Items) {
        if (!item.dxf) continue;
        const entry = new fflate.ZipDeflate(item.zipName, { level: 6 });
        zip.add(entry);
        const reader = item.dxf.stream().getReader();
        for (;;) {
          const { done, value } = await reader.read();
          if (done) break;
          entry.push(value, false);
        }
        entry.push(new Uint8Array(0), true);
      }
      zip.end();
    })();
  });
  await finished;
  if (failure) throw failure;
  return new Blob(parts, { type: "application/zip" });
}

async function DownloadZip() {
  $("zip-button").disabled = true;
  Say("Making the ZIP file...");
  try {
    const blob = await MakeZip();
    const link = Element("a", { href: URL.createObjectURL(blob), download: "obxtodxf-dxf.zip" });
    document.body.append(link);
    link.click();
    link.remove();
    UpdateButtons();
  } catch (failure) {
    Say(`The ZIP file could not be made: ${failure}`);
  }
  $("zip-button").disabled = false;
}

// ---- taking files: the inputs, and drops of files and folders

function FilesOfList(list, withFolders) {
  return Array.from(list, (file) => ({ file, path: (withFolders && file.webkitRelativePath) || file.name }));
}

function ReadEntries(reader) {
  return new Promise((resolve, reject) => reader.readEntries(resolve, reject));
}

async function FilesOfEntry(entry, into) {
  if (entry.isFile) {
    const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
    into.push({ file, path: entry.fullPath.replace(/^\//, "") });
  } else if (entry.isDirectory) {
    const reader = entry.createReader();
    const children = [];
    for (let batch; (batch = await ReadEntries(reader)).length;) children.push(...batch);
    for (const child of children) await FilesOfEntry(child, into);  // AddFiles puts them in order
  }
}

async function TakeDrop(event) {
  const entries = Array.from(event.dataTransfer.items || [], (item) =>
    item.webkitGetAsEntry ? item.webkitGetAsEntry() : null);
  if (entries.length && entries.every(Boolean)) {
    const files = [];
    for (const entry of entries) await FilesOfEntry(entry, files);
    AddFiles(files);
  } else {
    AddFiles(FilesOfList(event.dataTransfer.files, false));
  }
}

// ---- the preview: the drawing's SVG, as the program writes it, drawn by the
// browser onto the canvas. An SVG of up to WholeSvgBytes is one image, drawn
// again at each move of the view, so that it stays sharp at any zoom. A
// larger one is painted in pieces into a picture twice the canvas's size:
// each piece is the SVG's head, a run of its elements and the tags that
// close them, a document of its own that the browser draws as it would the
// whole; one piece a task, so that the page answers between them.

const WholeSvgBytes = 1 << 20;
const PieceBytes = 64 << 10;
let Previewed = null;
const View = { scale: 1, x: 0, y: 0 };  // canvas = (x + X * scale, y - Y * scale); X, Y are the SVG's x and -y
const Hidden = new Set();  // the classes of the layers switched off: "PEN1"
let Picture = null;  // {item, svg, head, box, layers, image | raster, painted, done}
let PictureRun = 0;  // each new painting's number: an older one stops
const Around = "#6b7480";  // the canvas beyond the paper
const ColourNames = { "#000000": "black", "#ffffff": "white", "#ff0000": "red", "#ffff00": "yellow",
                      "#00ff00": "green", "#00ffff": "cyan", "#0000ff": "blue", "#ff00ff": "magenta",
                      "#808080": "dark grey", "#c0c0c0": "light grey" };

// The SVG's first lines, of plain ASCII: the XML declaration and <svg> with
// its viewBox (the paper, in the SVG's units, y downwards), then the group
// that holds the pens' groups.
async function SvgHead(svg) {
  const text = new TextDecoder("latin1").decode(await svg.slice(0, 4096).arrayBuffer());
  const svgEnd = text.indexOf("\n", text.indexOf("<svg ")) + 1;
  const groupEnd = text.indexOf("\n", svgEnd) + 1;
  const box = /viewBox="(\S+) (\S+) (\S+) (\S+)"/.exec(text);
  if (!svgEnd || !groupEnd || !box) return null;
  const [x, y, width, height] = box.slice(1).map(Number);
  return { svgLine: text.slice(0, svgEnd), groupLine: text.slice(svgEnd, groupEnd), svgEnd,
           box: { minX: x, maxX: x + width, minY: -(y + height), maxY: -y } };
}

// The style that hides the layers switched off, put after <svg>.
const HiddenStyle = () => (Hidden.size ? `<style>${[...Hidden].map((name) => `.${name}`).join(",")}` +
                                         "{display:none}</style>\n" : "");

// The pens' groups of an SVG's text: "<g id="PEN1" class="PEN1" stroke="#ff0000" ...>".
const PenGroup = /^<g (?:id="[^"]*" )?class="([^"]+)" stroke="(#[0-9a-f]{6})"/;
function TakeLayers(text, layers) {
  let added = false;
  for (const [line] of text.matchAll(/^<g [^\n]*$/gm)) {
    const group = PenGroup.exec(line);
    if (group && !layers.has(group[1])) {
      layers.set(group[1], group[2]);
      added = true;
    }
  }
  return added;
}

function LoadImage(blob) {
  const url = URL.createObjectURL(blob);
  const image = new Image();
  image.src = url;
  return image.decode().then(() => image, () => null).finally(() => URL.revokeObjectURL(url));
}

// Paints the picture anew, with the layers shown now.
async function PaintPicture() {
  const run = ++PictureRun;
  const picture = Picture;
  const { svg, head } = picture;
  picture.done = false;
  picture.pieces = 0;
  if (svg.size <= WholeSvgBytes) {
    if (TakeLayers(await svg.text(), picture.layers)) ShowLayers();
    const image = await LoadImage(new Blob([head.svgLine, HiddenStyle(), svg.slice(head.svgEnd)],
                                           { type: "image/svg+xml" }));
    if (run !== PictureRun) return;
    picture.image = image;
    picture.pieces = 1;
  } else {
    const canvas = $("preview");
    const { box } = picture;
    const side = 2 * Math.max(canvas.width, canvas.height);
    const k = side / Math.max(box.maxX - box.minX, box.maxY - box.minY);
    const raster = document.createElement("canvas");
    raster.width = Math.max(1, Math.round(k * (box.maxX - box.minX)));
    raster.height = Math.max(1, Math.round(k * (box.maxY - box.minY)));
    picture.raster = raster;
    const context = raster.getContext("2d");
    const decoder = new TextDecoder("latin1");  // a byte a character: its offsets are the file's
    let start = head.svgEnd, open = null, first = true;
    while (start < svg.size) {
      // A piece ends before the last element that starts in it, or grows until one does.
      let end = start, text = "", cut = -1;
      while (cut < 0) {
        const more = Math.min(svg.size, end + PieceBytes);
        text += decoder.decode(await svg.slice(end, more).arrayBuffer());
        end = more;
        cut = end === svg.size ? text.length : text.lastIndexOf("\n<") + 1;
        if (cut === 0) cut = -1;
      }
      if (run !== PictureRun) return;
      const piece = text.slice(0, cut);
      const openAtStart = open;
      for (const [line] of piece.matchAll(/^(?:<g [^\n]*|<\/g>)$/gm)) {
        if (line.startsWith("<g ")) open = PenGroup.test(line) ? line + "\n" : open;
        else open = null;
      }
      if (TakeLayers(piece, picture.layers)) ShowLayers();
      const last = start + cut >= svg.size;
      const parts = [head.svgLine, HiddenStyle()];
      if (!first) parts.push(head.groupLine, openAtStart || "");
      parts.push(svg.slice(start, start + cut));
      if (!last) parts.push(open ? "</g>\n" : "", "</g>\n</svg>\n");
      const image = await LoadImage(new Blob(parts, { type: "image/svg+xml" }));
      if (run !== PictureRun) return;
      if (image) context.drawImage(image, 0, 0, raster.width, raster.height);
      if (image) image.src = "";  // its document goes now, not at the next collection
      start += cut;
      first = false;
      ++picture.pieces;
      $("preview-note").textContent = `The drawing's SVG is ${MB(svg.size)}: painted in pieces into a ` +
        `picture ${raster.width} by ${raster.height} pixels, ${Math.floor(100 * start / svg.size)} % so far.`;
      Draw();
      await new Promise((resolve) => setTimeout(resolve, 0));  // the page's own events first
    }
  }
  picture.done = true;
  ShowLayers();
  DescribePreview(picture.item);
  Draw();
}

function FitView() {
  if (!Picture) return Draw();
  const canvas = $("preview");
  const box = Picture.box;
  const width = Math.max(box.maxX - box.minX, 1e-9), height = Math.max(box.maxY - box.minY, 1e-9);
  View.scale = 0.94 * Math.min(canvas.width / width, canvas.height / height);
  View.x = canvas.width / 2 - View.scale * (box.minX + box.maxX) / 2;
  View.y = canvas.height / 2 + View.scale * (box.minY + box.maxY) / 2;
  Draw();
}

function ZoomAt(factor, cx, cy) {
  View.x = cx - (cx - View.x) * factor;
  View.y = cy - (cy - View.y) * factor;
  View.scale *= factor;
  Draw();
}

// The paper, white, where the view puts it, and the SVG on it.
function Draw() {
  const canvas = $("preview");
  const context = canvas.getContext("2d");
  context.fillStyle = Around;
  context.fillRect(0, 0, canvas.width, canvas.height);
  canvas.dataset.view = JSON.stringify(View);
  if (!Picture) return;
  const box = Picture.box;
  const place = [View.x + box.minX * View.scale, View.y - box.maxY * View.scale,
                 (box.maxX - box.minX) * View.scale, (box.maxY - box.minY) * View.scale];
  context.fillStyle = "#ffffff";
  context.fillRect(...place);
  const drawn = Picture.image || Picture.raster;
  if (drawn) context.drawImage(drawn, ...place);
}

// The pens' classes the SVG holds so far, PEN2 before PEN10.
const LayerList = () => (Picture ? [...Picture.layers.keys()] : [])
  .sort((a, b) => a.localeCompare(b, "en", { numeric: true }));

// The layers' switches: one for each pen's class the SVG holds, with its colour.
function ShowLayers() {
  const toggles = $("layer-toggles");
  toggles.replaceChildren(Element("legend", {}, "Layers"));
  if (!Picture) return;
  for (const name of LayerList()) {
    const colour = Picture.layers.get(name);
    const label = Element("label");
    const box = Element("input", { type: "checkbox", "data-layer": name });
    box.checked = !Hidden.has(name);
    box.addEventListener("change", () => {
      if (box.checked) Hidden.delete(name);
      else Hidden.add(name);
      PaintPicture();
    });
    const swatch = Element("span", { class: "swatch", "aria-hidden": "true" });
    swatch.style.background = colour;
    label.append(box, swatch, `${name} (${ColourNames[colour] || colour})`);
    toggles.append(label);
  }
}

// Shows an item's SVG, made first where it is not yet.
async function ShowPreview(item) {
  Previewed = item;
  ++PictureRun;
  Picture = null;
  $("preview-section").hidden = false;
  $("preview-name").textContent = item.names.svg;
  $("preview-note").textContent = item.outputs.svg ? "" : `Making ${item.names.svg} for the preview.`;
  ShowLayers();
  DescribePreview(item);
  Draw();
  const svg = await MakeOutput(item, "svg");
  if (Previewed !== item) return;
  const head = svg && (await SvgHead(svg));
  if (Previewed !== item) return;
  if (!head) {
    $("preview-note").textContent = `No preview: ${item.madeSaid.textContent.replace(/^; /, "")}`;
    return;
  }
  $("preview-note").textContent = "";
  Picture = { item, svg, head, box: head.box, layers: new Map() };
  FitView();
  await PaintPicture();
}

// What the canvas stands for, to those who do not see it, and the live
// region's word of which file is shown.
function DescribePreview(item) {
  const layers = Picture && Picture.item === item ? LayerList() : [];
  $("preview").setAttribute("aria-label", `The drawing of ${item.path}` +
    (item.counts ? `: ${item.counts}` : "") +
    (layers.length ? `, on ${layers.length === 1 ? "layer" : "layers"} ${layers.join(", ")}` : "") + ". " +
    "Arrow keys move it, + and - zoom, 0 fits it; so do dragging and the mouse wheel.");
  $("preview-said").textContent = `The preview shows ${item.path}.`;
}

// A row's preview button: the preview, brought into view, takes the focus.
function BringPreview(item) {
  ShowPreview(item);
  $("preview-section").scrollIntoView({ block: "start" });
  $("preview").focus({ preventScroll: true });
}

function CanvasPoint(event) {
  const canvas = $("preview");
  const box = canvas.getBoundingClientRect();
  return [(event.clientX - box.left) * canvas.width / box.width,
          (event.clientY - box.top) * canvas.height / box.height];
}

function SetUpPreview() {
  const canvas = $("preview");
  const middle = () => [canvas.width / 2, canvas.height / 2];
  $("zoom-in").addEventListener("click", () => ZoomAt(1.5, ...middle()));
  $("zoom-out").addEventListener("click", () => ZoomAt(1 / 1.5, ...middle()));
  $("zoom-fit").addEventListener("click", FitView);
  canvas.addEventListener("wheel", (event) => {
    event.preventDefault();
    ZoomAt(event.deltaY < 0 ? 1.2 : 1 / 1.2, ...CanvasPoint(event));
  }, { passive: false });
  let drag = null;
  canvas.addEventListener("pointerdown", (event) => {
    drag = CanvasPoint(event);
    canvas.setPointerCapture(event.pointerId);
  });
  canvas.addEventListener("pointermove", (event) => {
    if (!drag) return;
    const [x, y] = CanvasPoint(event);
    View.x += x - drag[0];
    View.y += y - drag[1];
    drag = [x, y];
    Draw();
  });
  canvas.addEventListener("pointerup", () => { drag = null; });
  canvas.addEventListener("keydown", (event) => {
    const step = canvas.width / 10;
    const moves = { ArrowLeft: [step, 0], ArrowRight: [-step, 0], ArrowUp: [0, step], ArrowDown: [0, -step] };
    if (moves[event.key]) {
      View.x += moves[event.key][0];
      View.y += moves[event.key][1];
      Draw();
    } else if (event.key === "+" || event.key === "=") {
      ZoomAt(1.5, ...middle());
    } else if (event.key === "-") {
      ZoomAt(1 / 1.5, ...middle());
    } else if (event.key === "0") {
      FitView();
    } else {
      return;
    }
    event.preventDefault();
  });
}

// ---- wiring

function SetUp() {
  $("file-input").addEventListener("change", (event) => {
    AddFiles(FilesOfList(event.target.files, false));
    event.target.value = "";
  });
  $("folder-input").addEventListener("change", (event) => {
    AddFiles(FilesOfList(event.target.files, true));
    event.target.value = "";
  });
  const zone = $("drop-zone");
  document.addEventListener("dragover", (event) => {
    event.preventDefault();
    zone.classList.add("over");
  });
  document.addEventListener("dragleave", () => zone.classList.remove("over"));
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    zone.classList.remove("over");
    TakeDrop(event);
  });
  $("zip-button").addEventListener("click", DownloadZip);
  // Each button is disabled by its own press: the focus goes on to the next
  // thing to do, not back to the top of the page.
  $("stop-button").addEventListener("click", () => {
    StopConversions();
    $("clear-button").focus();
  });
  $("clear-button").addEventListener("click", () => {
    ClearList();
    $("file-input").focus();
  });
  SetUpPreview();
  DiskReady.then((onDisk) => {
    if (onDisk) return;
    const where = location.protocol === "file:" ? "Opened from the disk, this page" : "Here the page";
    $("memory-note").textContent = `${where} keeps each DXF in the browser's memory, up to ` +
      `${MB(HoldInMemory)}: a DXF is about ${DxfPerPlotByte} times its plot file, so a plot file of more ` +
      `than ${MB(HoldInMemory / DxfPerPlotByte)} is ` +
      (CanSave ? "written straight into a file you choose, and not into the ZIP." :
                 "not converted: convert it with the obxtodxf program, or open this page from a web host.");
    $("memory-note").hidden = false;
  });
}

// What the browser tests read: every run's status, console bytes and what
// its row says, what the preview shows and how far it is painted, and the
// SVG it shows; and they may lower the most that the page holds of a file
// in memory.
window.ObxtodxfPage = {
  pending: () => Items.filter((item) => item.state === "waiting" || item.state === "converting").length,
  making: () => OutputRuns.size,
  diskReady: () => DiskReady,
  tabFolder: TabFolder,
  holdInMemory: (bytes) => { HoldInMemory = bytes; },
  results: () => Items.map((item) => ({ path: item.path, zipName: item.zipName, status: item.status,
                                        onDisk: Boolean(item.onDisk), awaiting: item.awaiting,
                                        saved: item.saved, said: item.statusText.textContent,
                                        made: item.madeSaid ? item.madeSaid.textContent : "",
                                        console: new Blob(item.console) })),
  preview: () => Picture && { path: Picture.item.path, done: Picture.done, pieces: Picture.pieces,
                              whole: Boolean(Picture.image), layers: LayerList(), svg: Picture.svg },
};

SetUp();
