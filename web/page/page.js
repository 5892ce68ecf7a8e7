// The page: takes plot files (dropped, chosen, or a whole folder), converts
// each in a Web Worker of its own with the WebAssembly build of obxtodxf,
// shows each run's console text as the program prints it and a progress bar
// from the bytes read, offers each DXF as NAME.dxf and all of them as one
// ZIP, and previews a drawing on a canvas in its layers' colours.
//
// The build (scripts/build-web) puts before this script ObxWasmBase64 (the
// module) and ObxWorkerSource (the worker's whole script), and fflate.
"use strict";

const MostWorkers = Math.max(1, Math.min(4, navigator.hardwareConcurrency || 2));

// The colours of the layers, as scripts/preview draws them: the CAD colour
// index 1 to 9 for PEN1 to PEN9, 7 (white) for layer 0.
const LayerColours = ["#ffffff", "#ff0000", "#ffff00", "#00ff00", "#00ffff", "#0000ff",
                      "#ff00ff", "#ffffff", "#414141", "#808080"];
const LayerNames = ["0", "PEN1", "PEN2", "PEN3", "PEN4", "PEN5", "PEN6", "PEN7", "PEN8", "PEN9"];
const ColourNames = ["white", "red", "yellow", "green", "cyan", "blue", "magenta", "white",
                     "dark grey", "light grey"];
const Background = "#212830";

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

const Items = [];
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
             zipName: path.replace(PlotEnding, "") + ".dxf" };
  }
  if (!HpglEnding.test(file.name)) return null;
  // As the program names it: the ending replaced by ".dxf", or ".dxf" added
  // to a name that is nothing but an ending.
  const named = (name) => (name.replace(HpglEnding, "") || name) + ".dxf";
  const folder = path.slice(0, path.lastIndexOf("/") + 1);
  return { convert: "ConvertHpglPlot", runName: file.name, dxfName: named(file.name),
           zipName: folder + named(path.slice(folder.length)) };
}

function AddFiles(entries) {
  let leftAlone = 0;
  for (const { file, path } of entries) {
    const item = PlotItem(file, path);
    if (!item) {
      ++leftAlone;
      continue;
    }
    Object.assign(item, {
      id: NextId++,
      file,
      path,
      zipName: UniqueZipName(SafePath(item.zipName)),
      console: [],
      status: null,
      awaiting: false,
      dxf: null,
      preview: null,
    });
    MakeRow(item);
    Items.push(item);
    Waiting.push(item);
  }
  if (leftAlone) {
    Say(`${leftAlone} file${leftAlone > 1 ? "s" : ""} not ending in .obx, .plt, .hpgl, .hpg, .hgl, ` +
        ".hp2 or .prn left alone.");
  }
  UpdateButtons();
  StartWaiting();
}

function MakeRow(item) {
  const row = Element("li");
  const head = Element("div", { class: "file-head" });
  head.append(Element("span", { class: "file-name" }, item.path));
  item.progress = Element("progress", { max: String(Math.max(1, 2 * item.file.size)), value: "0",
                                        "aria-label": `${item.path}: bytes read of both passes` });
  head.append(item.progress);
  item.statusText = Element("span", { class: "file-status" }, "waiting");
  head.append(item.statusText);
  item.actions = Element("span", { class: "file-actions" });
  head.append(item.actions);
  row.append(head);
  item.consoleView = Element("pre", { class: "console", "aria-label": `console of ${item.path}` });
  row.append(item.consoleView);
  item.row = row;
  $("file-list").append(row);
}

function StartWaiting() {
  while (running < MostWorkers && Waiting.length) Convert(Waiting.shift());
}

function Convert(item) {
  ++running;
  item.statusText.textContent = "converting";
  Promise.all([WasmModule, DiskReady]).then(([wasmModule, onDisk]) => {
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
    item.awaiting = true;
    item.statusText.textContent = `${why} It can be written straight into a file you choose.`;
    const save = Element("button", { type: "button" }, `Save ${item.dxfName} as...`);
    save.addEventListener("click", () => ChooseFile(item));
    item.actions.replaceChildren(save);
  } else {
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

function Run(item, wasmModule, onDisk) {
  const worker = new Worker(WorkerUrl);
  const decoder = new TextDecoder("utf-8");
  const saveTo = item.saveTo;
  let shown = "";
  let showing = 0;
  let finished = false;
  // The console's text goes onto the page at most five times a second: a
  // large plot's dots come in thousands of pieces.
  const show = () => {
    showing = 0;
    item.consoleView.textContent = shown.replace(/\r\n/g, "\n");
    item.consoleView.scrollTop = item.consoleView.scrollHeight;
  };
  const end = async (message) => {
    if (finished) return;
    finished = true;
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
    Finish(item, message);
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
    end({ status: -1, dxf: null, preview: null, error: event.message || "the worker failed" });
  };
  worker.postMessage({ wasmModule, file: item.file, convert: item.convert, runName: item.runName,
                       id: item.id, folder: onDisk ? TabFolder : null, stream: Boolean(saveTo),
                       mostInMemory: HoldInMemory });
}

// The console's last line that says something: what a failed run said last.
function LastLine(text) {
  const lines = (text || "").split(/\r?\n|\r/).map((line) => line.trim()).filter(Boolean);
  return lines.length ? lines[lines.length - 1] : "";
}

function Finish(item, message) {
  --running;
  item.status = message.status;
  item.dxf = message.dxf;
  item.preview = message.preview;
  item.onDisk = message.onDisk;
  item.saved = Boolean(message.streamed && item.saveTo);
  if (item.status === 0 && (item.dxf || item.saved)) {
    item.statusText.textContent = item.saved ? `converted, saved as ${item.saveTo.name}` : "converted";
    if (item.dxf) {
      item.url = URL.createObjectURL(item.dxf);
      item.actions.append(Element("a", { href: item.url, download: SafePath(item.dxfName),
                                         class: "button" }, `Download ${item.dxfName}`));
    }
    if (item.preview) {
      const show = Element("button", { type: "button" }, "Preview");
      show.addEventListener("click", () => ShowPreview(item));
      item.actions.append(show);
    }
  } else if (message.tooLarge) {
    item.status = null;
    item.dxf = item.preview = null;
    Hold(item, `stopped: ${HoldPhrase()}, and its DXF grew past that.`);
  } else {
    const said = [LastLine(item.consoleText), message.error].filter(Boolean).join("; ");
    item.statusText.textContent = `failed${said ? `: ${said}` : ""}` +
                                  (item.status > 0 ? ` (exit status ${item.status})` : "");
    item.statusText.classList.add("failed");
  }
  if (!Previewed && item.preview) ShowPreview(item);
  UpdateButtons();
  StartWaiting();
}

function Say(text) {
  $("summary").textContent = text;
}

function UpdateButtons() {
  const done = Items.filter((item) => item.status !== null);
  const converted = done.filter((item) => item.dxf || item.saved);
  const awaiting = Items.filter((item) => item.awaiting).length;
  const settled = done.length + awaiting === Items.length;
  $("zip-button").disabled = !Items.some((item) => item.dxf) || !settled;
  $("clear-button").disabled = Items.length === 0 || !settled;
  if (Items.length) {
    const left = Items.length - done.length - awaiting;
    Say(`${converted.length} of ${Items.length} plot file${Items.length > 1 ? "s" : ""} converted` +
        (done.length - converted.length ? `, ${done.length - converted.length} not` : "") +
        (awaiting ? `, ${awaiting} waiting for a file to be chosen` : "") +
        (left ? `; ${left} to go` : "."));
  }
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
    children.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
    for (const child of children) await FilesOfEntry(child, into);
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

// ---- the preview

let Previewed = null;
const View = { scale: 1, x: 0, y: 0 };  // canvas = (x + X * scale, y - Y * scale)
const Shown = new Array(10).fill(true);

function DrawingBox(preview) {
  let minX = Infinity, minY = Infinity, maxX = -Infinity, maxY = -Infinity;
  const take = (x, y) => {
    if (!Number.isFinite(x) || !Number.isFinite(y)) return;
    minX = Math.min(minX, x); maxX = Math.max(maxX, x);
    minY = Math.min(minY, y); maxY = Math.max(maxY, y);
  };
  const l = preview.lines;
  for (let i = 0; i < l.length; i += 4) { take(l[i], l[i + 1]); take(l[i + 2], l[i + 3]); }
  const a = preview.arcs;
  for (let i = 0; i < a.length; i += 5) {
    // The ends of the arc, and the points where it crosses an axis through its centre.
    const [cx, cy, r, start, end] = a.subarray(i, i + 5);
    const sweep = end >= start ? end - start : end - start + 360 * Math.ceil((start - end) / 360);
    const point = (degrees) => take(cx + r * Math.cos(degrees * Math.PI / 180), cy + r * Math.sin(degrees * Math.PI / 180));
    point(start);
    point(end);
    for (let quarter = Math.ceil(start / 90) * 90, k = 0; quarter <= start + sweep && k < 4; quarter += 90, ++k) {
      point(quarter);
    }
  }
  const f = preview.solids;
  for (let i = 0; i < f.length; i += 2) take(f[i], f[i + 1]);
  for (const t of preview.texts) take(t.x, t.y);
  const d = preview.points;
  for (let i = 0; i < d.length; i += 2) take(d[i], d[i + 1]);
  if (minX > maxX) return { minX: 0, minY: 0, maxX: 1, maxY: 1 };
  return { minX, minY, maxX, maxY };
}

function FitView() {
  const canvas = $("preview");
  const box = DrawingBox(Previewed.preview);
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

function Draw() {
  const canvas = $("preview");
  const context = canvas.getContext("2d");
  context.fillStyle = Background;
  context.fillRect(0, 0, canvas.width, canvas.height);
  canvas.dataset.view = JSON.stringify(View);
  if (!Previewed) return;
  const p = Previewed.preview;
  const s = View.scale, ox = View.x, oy = View.y;
  context.lineWidth = 1.5;
  for (let layer = 0; layer < 10; ++layer) {
    if (!Shown[layer]) continue;
    // Fills first, under the lines.
    context.fillStyle = LayerColours[layer];
    context.beginPath();
    for (let i = 0, k = 0; k < p.solidLayers.length; ++k, i += 8) {
      if (p.solidLayers[k] !== layer) continue;
      context.moveTo(ox + p.solids[i] * s, oy - p.solids[i + 1] * s);
      for (let c = 2; c < 8; c += 2) context.lineTo(ox + p.solids[i + c] * s, oy - p.solids[i + c + 1] * s);
      context.closePath();
    }
    context.fill();
    context.strokeStyle = LayerColours[layer];
    context.beginPath();
    for (let i = 0, k = 0; k < p.lineLayers.length; ++k, i += 4) {
      if (p.lineLayers[k] !== layer) continue;
      context.moveTo(ox + p.lines[i] * s, oy - p.lines[i + 1] * s);
      context.lineTo(ox + p.lines[i + 2] * s, oy - p.lines[i + 3] * s);
    }
    context.stroke();
    context.beginPath();
    for (let i = 0, k = 0; k < p.arcLayers.length; ++k, i += 5) {
      if (p.arcLayers[k] !== layer) continue;
      const cx = ox + p.arcs[i] * s, cy = oy - p.arcs[i + 1] * s, r = Math.abs(p.arcs[i + 2] * s);
      const start = -p.arcs[i + 3] * Math.PI / 180, end = -p.arcs[i + 4] * Math.PI / 180;
      context.moveTo(cx + r * Math.cos(start), cy + r * Math.sin(start));
      context.arc(cx, cy, r, start, end, true);
    }
    context.stroke();
    context.fillStyle = LayerColours[layer];
    // A dot is a few pixels across at any zoom, as CAD programs show a POINT.
    for (let i = 0, k = 0; k < p.pointLayers.length; ++k, i += 2) {
      if (p.pointLayers[k] !== layer) continue;
      context.fillRect(ox + p.points[i] * s - 1.5, oy - p.points[i + 1] * s - 1.5, 3, 3);
    }
    for (const t of p.texts) {
      if (t.layer !== layer) continue;
      const size = t.height * s;
      if (size < 3) continue;
      context.font = `${size}px sans-serif`;
      context.fillText(t.text, ox + t.x * s, oy - t.y * s);
    }
  }
}

function LayersOf(preview) {
  const used = new Set([...preview.lineLayers, ...preview.arcLayers, ...preview.pointLayers,
                        ...preview.solidLayers, ...preview.texts.map((t) => t.layer)]);
  return [...used].sort((a, b) => a - b);
}

function ShowPreview(item) {
  Previewed = item;
  $("preview-section").hidden = false;
  $("preview-name").textContent = item.dxfName;
  $("preview-note").textContent = item.preview.complete ? "" :
    "The drawing is too large to show whole: the preview shows its first two million entities.";
  const toggles = $("layer-toggles");
  toggles.replaceChildren(Element("legend", {}, "Layers"));
  for (const layer of LayersOf(item.preview)) {
    const label = Element("label");
    const box = Element("input", { type: "checkbox", "data-layer": String(layer) });
    box.checked = Shown[layer];
    box.addEventListener("change", () => { Shown[layer] = box.checked; Draw(); });
    const swatch = Element("span", { class: "swatch", "aria-hidden": "true" });
    swatch.style.background = LayerColours[layer];
    label.append(box, swatch, `${LayerNames[layer]} (${ColourNames[layer]})`);
    toggles.append(label);
  }
  FitView();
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
  $("clear-button").addEventListener("click", () => {
    for (const item of Items) if (item.url) URL.revokeObjectURL(item.url);
    RemoveDiskFiles(Items.filter((item) => item.onDisk).map((item) => `${item.id}.dxf`));
    Items.length = 0;
    zipNames.clear();
    $("file-list").replaceChildren();
    $("preview-section").hidden = true;
    Previewed = null;
    Say("");
    UpdateButtons();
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
// its row says, and how much its preview holds; and they may lower the most
// that the page holds of a DXF in memory.
const PreviewCounts = (preview) => preview && {
  lines: preview.lines.length / 4, arcs: preview.arcs.length / 5, texts: preview.texts.length,
  points: preview.points.length / 2, solids: preview.solids.length / 8, complete: preview.complete };
window.ObxtodxfPage = {
  pending: () => Items.filter((item) => item.status === null && !item.awaiting).length,
  diskReady: () => DiskReady,
  tabFolder: TabFolder,
  holdInMemory: (bytes) => { HoldInMemory = bytes; },
  results: () => Items.map((item) => ({ path: item.path, zipName: item.zipName, status: item.status,
                                        onDisk: Boolean(item.onDisk), awaiting: item.awaiting,
                                        saved: item.saved, said: item.statusText.textContent,
                                        console: new Blob(item.console),
                                        preview: PreviewCounts(item.preview) })),
};

SetUp();
