// One conversion in a Web Worker: the program's own run (ConvertPlot for an
// .obx plot, ConvertHpglPlot for an HP-GL one, built to WebAssembly from the
// same library as obxtodxf) on the File the page sends, in the format it
// asks for (0 DXF, 1 SVG, 2 PDF), through the hooks of
// src/io/platform_web.cc. The plot file is read in slices of 1 MiB; the
// output leaves the WebAssembly heap in the writer's pieces, which are
// gathered into Blobs of 16 MiB and, at the end, one Blob of those: nothing
// here holds a whole file in memory.
//
// Messages to the page: {type: "console", bytes}, {type: "progress", read}
// (bytes read of both passes together), {type: "dxf", bytes} (the DXF in
// pieces of 4 MiB, where the page writes it into a file the person chose),
// {type: "done", status, problem (what a failed run said: "Error reading
// NAME.OBX"), unknown (its count of unknown commands), output (a Blob, or
// null for a failed or streamed run), streamed, onDisk, error, tooLarge}.
"use strict";

const SliceBytes = 1 << 20;
const BlobPartBytes = 16 << 20;
const StreamPieceBytes = 4 << 20;
const ProgressEveryMs = 100;
// The media types of the formats, by the page's number of each.
const OutputTypes = ["application/dxf", "image/svg+xml", "application/pdf"];

// The plot file under its one name: each open reads it from its first byte.
class PlotFiles {
  constructor(file, name) {
    this.file = file;
    this.name = name;
    this.reader = new FileReaderSync();
    this.open = new Map();
    this.nextFd = 3;
    this.read = 0;
    this.lastProgress = 0;
  }
  openPlot(name) {
    if (name !== this.name) return -1;
    const fd = this.nextFd++;
    this.open.set(fd, { at: 0, slice: new Uint8Array(0), sliceAt: 0 });
    return fd;
  }
  readSome(fd, heap, into, size) {
    const state = this.open.get(fd);
    if (!state) return -1;
    if (state.sliceAt === state.slice.length) {
      if (state.at >= this.file.size) return 0;
      const end = Math.min(this.file.size, state.at + SliceBytes);
      try {
        state.slice = new Uint8Array(this.reader.readAsArrayBuffer(this.file.slice(state.at, end)));
      } catch (failure) {
        return -1;  // the file went away or cannot be read: "Error reading"
      }
      state.sliceAt = 0;
      state.at = end;
      if (state.slice.length === 0) return 0;
    }
    const count = Math.min(size, state.slice.length - state.sliceAt);
    heap.set(state.slice.subarray(state.sliceAt, state.sliceAt + count), into);
    state.sliceAt += count;
    this.read += count;
    const now = Date.now();
    if (now - this.lastProgress >= ProgressEveryMs) {
      this.lastProgress = now;
      postMessage({ type: "progress", read: this.read });
    }
    return count;
  }
  close(fd) {
    return this.open.delete(fd);
  }
}

// An output (DXF, SVG or PDF) as it is written. Where the page comes from a
// web host, the browser gives it a private folder on the disk (the origin
// private file system), and the file is written there through a synchronous handle: any size, in
// constant memory. Where the person chose a file for it, its pieces go to
// the page, which writes them there. Otherwise (opened from the disk,
// file://) the pieces, copied out of the heap, go into Blobs, which the
// browser keeps in memory, up to `most` bytes: a run whose output would
// pass that is ended, and the page told so.
class OutputFile {
  constructor(name, type, disk, stream, most) {
    this.name = name;
    this.type = type;
    this.disk = disk;  // {handle, access} or null
    this.stream = stream;
    this.most = most;
    this.pending = [];
    this.pendingBytes = 0;
    this.parts = [];
    this.size = 0;
    this.failed = false;
  }
  // `bytes` is a view of the heap, good until the run goes on.
  write(bytes) {
    if (this.disk) {
      try {
        if (this.disk.access.write(bytes, { at: this.size }) !== bytes.length) return false;
      } catch (failure) {
        return false;  // a full disk or quota: "Error writing"
      }
      this.size += bytes.length;
      return true;
    }
    if (!this.stream && this.size + bytes.length > this.most) {
      postMessage({ type: "done", status: -1, output: null, tooLarge: true });
      return false;  // the page ends this worker
    }
    this.pending.push(bytes.slice());
    this.pendingBytes += bytes.length;
    this.size += bytes.length;
    if (this.pendingBytes >= (this.stream ? StreamPieceBytes : BlobPartBytes)) this.seal();
    return true;
  }
  seal() {
    if (this.pending.length === 0) return;
    if (this.stream) {
      const piece = new Uint8Array(this.pendingBytes);
      let at = 0;
      for (const bytes of this.pending) {
        piece.set(bytes, at);
        at += bytes.length;
      }
      postMessage({ type: "dxf", bytes: piece }, [piece.buffer]);
      this.pending = [];
      this.pendingBytes = 0;
      return;
    }
    this.parts.push(new Blob(this.pending));
    this.pending = [];
    this.pendingBytes = 0;
  }
  close() {
    if (this.stream) this.seal();
    if (!this.disk) return true;
    try {
      this.disk.access.flush();
      this.disk.access.close();
      return true;
    } catch (failure) {
      return false;
    }
  }
  async blob() {
    if (this.stream) return null;
    if (this.disk) return this.disk.handle.getFile();
    this.seal();
    return new Blob(this.parts, { type: this.type });
  }
}

// The tab's folder of the origin private file system, where the outputs
// go, with a file of that name made ready for this run's; null where the
// browser has none for the page (file://) or refuses it, or where the page
// keeps its files elsewhere (tabFolder null).
const DiskFolder = "obxtodxf-dxf";
async function DiskFile(tabFolder, name) {
  if (!tabFolder) return null;
  try {
    const root = await navigator.storage.getDirectory();
    const top = await root.getDirectoryHandle(DiskFolder, { create: true });
    const folder = await top.getDirectoryHandle(tabFolder, { create: true });
    const handle = await folder.getFileHandle(name, { create: true });
    const access = await handle.createSyncAccessHandle();
    access.truncate(0);
    return { folder, handle, access, name };
  } catch (failure) {
    return null;
  }
}

self.onmessage = async (event) => {
  const { wasmModule, file, convert, runName, format, diskName, folder, stream, mostInMemory } = event.data;
  const disk = stream ? null : await DiskFile(folder, diskName);
  // The name the run opens: NAME.obx for `obxtodxf NAME`, the HP-GL file's
  // own name for `obxtodxf --hpgl FILE`.
  const plots = new PlotFiles(file, convert === "ConvertPlot" ? runName + ".obx" : runName);
  const outputs = new Map();  // by descriptor
  let kept = null;
  let nextOutput = 100;
  const hooks = {
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(wasmModule, imports).then((instance) => receive(instance));
      return {};
    },
    print() {},
    printErr() {},
    obxOpenPlot: (name) => plots.openPlot(name),
    obxCreateOutput(name) {
      const fd = nextOutput++;
      const first = outputs.size === 0;
      outputs.set(fd, new OutputFile(name, OutputTypes[format], first ? disk : null, first && stream, mostInMemory));
      return fd;
    },
    obxRead: (fd, into, size) => plots.readSome(fd, hooks.HEAPU8, into, size),
    obxPlotSize: (fd) => (plots.open.has(fd) ? plots.file.size : 0),
    obxWrite(fd, at, size) {
      const view = hooks.HEAPU8.subarray(at, at + size);
      if (fd === 1) {
        const bytes = view.slice();
        postMessage({ type: "console", bytes }, [bytes.buffer]);
        return true;
      }
      const output = outputs.get(fd);
      return output ? output.write(view) : false;
    },
    obxClose(fd) {
      if (plots.close(fd)) return true;
      const output = outputs.get(fd);
      if (!output) return false;
      outputs.delete(fd);
      outputs.set(output.name, output);
      return output.close();
    },
    obxKeepOutput(name) {
      const output = outputs.get(name);
      if (!output) return false;
      kept = output;
      outputs.delete(name);
      return true;
    },
    obxDropOutput(name) {
      const output = outputs.get(name);
      outputs.delete(name);
      if (output && output.disk) {
        output.close();
        output.disk.folder.removeEntry(output.disk.name).catch(() => {});
      }
    },
  };
  const module = await ObxModule(hooks);
  let status;
  try {
    status = module.ccall(convert, "number", ["string", "number"], [runName, format]);
  } catch (failure) {
    // The heap is fixed: a run that needs more ends here.
    const error = /\bOOM\b/.test(String(failure)) ? "the plot needs more memory than the page has" : String(failure);
    postMessage({ type: "done", status: -1, output: null, error });
    return;
  }
  postMessage({ type: "progress", read: plots.read });
  postMessage({
    type: "done",
    status,
    problem: module.ccall("RunProblem", "string", [], []),
    unknown: module.ccall("RunUnknownCount", "number", [], []),
    output: kept ? await kept.blob() : null,
    streamed: Boolean(kept && kept.stream),
    onDisk: Boolean(kept && kept.disk),
  });
};
