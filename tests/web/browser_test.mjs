// The web page in a real browser (Debian's Chromium, driven by playwright-core)
// against the native program: the page is opened from the disk, every plot
// file of CASES goes in through the file input (the first in one choice, the
// example in a second), and then
// - every run's exit status and console bytes equal the native program's;
// - the ZIP of all, a download, holds each DXF byte for byte as the native
//   program writes it, under the plot's name with ".dxf";
// - the SVG and PDF of each plot of --paper, made by its row's buttons and
//   downloaded, are byte for byte the native program's, from the disk and
//   from a web host;
// - the preview shows the example's SVG as the program writes it;
// - a large plot converted, previewed, zoomed, a layer switched and zoomed
//   in until its view is painted again leaves no main-thread task over
//   200 ms (Chromium's long-task observer);
// - a DXF downloaded alone has its name and the same bytes;
// - a plot file dropped onto the page converts as one put into the input;
// - a folder chosen whole gives its plot files (".obx" and the HP-GL
//   endings, in any case) under their folders in the ZIP, and leaves other
//   files alone;
// - the table of a folder (a text file, a failed plot, plan.plt beside
//   plan.prn, an *.OBX, names whose order differs between bytes and
//   JavaScript's strings) has one row a file in the order of `obxtodxf
//   --tree`, each saying in words what became of it as `--tree` does, the
//   summary counting them; a row's preview button brings the preview into
//   view with the focus and a live region's word; a console scrolls by
//   keyboard and keeps its lines whole at 640 and 400 pixels wide;
// - axe-core finds no violation with the page empty, converting,
//   converted with failures, previewing, and at 200 % zoom;
// - every name in every ZIP is a safe relative path, and hostile folder and
//   file names (backslashes, "..", control characters, drive letters) give
//   the names they should, each once;
// - a plot whose DXF would be more than the page holds in memory from the
//   disk converts nothing until a file is chosen for it, is then written
//   there whole (through a stand-in for the save picker, which a headless
//   browser cannot show), and is refused plainly where the browser has no
//   save picker; a run whose DXF passes that all the same is stopped; a
//   failed run's row says its message;
// - Tab reaches the file inputs first, and the preview zooms and fits with
//   its keys;
// - a screenshot of the example's preview shows its lines in their pens'
//   colours, and none of PEN1's once PEN1 is switched off; the example and
//   each plot of --paper, painted in pieces and zoomed in, show what their
//   whole images show;
// - the page asked for nothing but its own file, blobs and data;
// and all of it once more, the page then from a web host on this machine's
// own address, where the DXF files must go to the browser's disk, where
// Stop must end the conversions in progress (their workers terminated,
// their files gone from the disk, the converted kept) and "Clear the list"
// while converting must leave nothing, and where a tab that starts must
// leave an older live tab's files alone (however old) and remove those of a
// tab that is gone.
//
//   node browser_test.mjs --page PAGE.html --cases DIR --example FILE.obx
//       --expected DIR --large DIR --paper DIR --out DIR --modules NODE_MODULES --chromium PATH
//       --program OBXTODXF
//
// DIR/NAME.obx is converted as NAME, DIR/NAME.plt (or another HP-GL ending)
// as `obxtodxf --hpgl NAME.plt`; --expected holds NAME.dxf, NAME.console and
// NAME.exit of the native program. --large holds big.plt, an HP-GL plot
// padded with zero bytes (sparse) past what the page holds in memory, with
// big.dxf and big.console of the native program, gone.obx, as large, and
// slow.obx, a plot of 30 MB that takes the page a while, and preview.obx, one
// whose SVG is painted in many pieces. --paper holds plots with NAME.svg and
// NAME.pdf of the native program. --program is the
// native program, run on the table's folder. Ends with 77 where Chromium
// cannot start, 1 on any difference.

import { spawnSync } from "node:child_process";
import { createRequire } from "node:module";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";

const options = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
const require = createRequire(path.resolve(options.modules) + "/");
const { chromium } = require("playwright-core");
const fflate = require("fflate");
const AxeSource = fs.readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");

let failures = 0;
function fail(text) {
  ++failures;
  if (failures <= 30) console.log(`FAILED: ${text}`);
}

const PlotEnding = /\.(obx|plt|hpgl|hpg|hgl|hp2|prn)$/i;
const cases = fs.readdirSync(options.cases).filter((name) => PlotEnding.test(name)).sort();
const NameOf = (file) => file.replace(PlotEnding, "");
const expected = (name, type) => fs.readFileSync(path.join(options.expected, `${name}.${type}`));

let browser;
try {
  browser = await chromium.launch({
    executablePath: options.chromium,
    args: ["--disable-background-networking", "--disable-component-update", "--no-first-run",
           "--disable-sync", "--disable-gpu"],
  });
} catch (failure) {
  console.log(`Chromium could not start: ${String(failure.message).split("\n")[0]}`);
  process.exit(77);
}
const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1280, height: 900 } });
const requests = [];
context.on("request", (request) => requests.push(request.url()));
await context.route("**/*", (route) => {
  const url = route.request().url();
  return /^(file|blob|data):|^http:\/\/127\.0\.0\.1:\d+\/$/.test(url) ? route.continue() : route.abort();
});
const page = await context.newPage();
page.on("pageerror", (error) => fail(`the page threw: ${error.message}`));
await page.goto("file://" + path.resolve(options.page));
const exampleName = path.basename(options.example, ".obx");
const plotNames = [...cases.map(NameOf), exampleName];

// Whether every name in a ZIP is a relative path that any unzipper writes
// inside its folder: no "", "." or ".." part, no leading "/", no backslash,
// no drive letter, no control character.
function CheckZipNames(where, entries) {
  for (const name of Object.keys(entries)) {
    const parts = name.split("/");
    if (parts.some((part) => part === "" || part === "." || part === "..") || /[\\\x00-\x1f\x7f-\x9f]/.test(name) ||
        /^[A-Za-z]:/.test(name)) {
      fail(`${where}: the ZIP holds the unsafe name ${JSON.stringify(name)}`);
    }
  }
}

// Waits until a page has run every plot file it was given, the `count`th at last.
const Settled = (page, count) => page.waitForFunction((n) => window.ObxtodxfPage.results().length === n &&
  window.ObxtodxfPage.pending() === 0, count, { timeout: 60000, polling: 100 });
const ResultsOf = (page) => page.evaluate(() => Promise.all(window.ObxtodxfPage.results().map(async (result) => (
  { ...result, console: await result.console.text(), preview: null }))));
async function ZipOf(page, file) {
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#zip-button")]);
  await download.saveAs(path.join(options.out, file));
  return fflate.unzipSync(new Uint8Array(fs.readFileSync(path.join(options.out, file))));
}
// axe-core, put into the page here only (the page itself loads nothing),
// run with its own rules: every violation it finds fails.
const AxeStates = [];
async function Axe(page, state) {
  if (!(await page.evaluate(() => Boolean(window.axe)))) await page.addScriptTag({ content: AxeSource });
  const violations = await page.evaluate(async () => (await window.axe.run(document, { resultTypes: ["violations"] }))
    .violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.slice(0, 3).map((node) => node.target.join(" ")).join(", ")}`));
  for (const violation of violations) fail(`axe-core, ${state}: ${violation}`);
  AxeStates.push(`${state}: ${violations.length}`);
}
const MB = (bytes) => `${(bytes / 1e6).toFixed(1)} MB`;
const LastLine = (text) => text.split(/\r?\n|\r/).map((line) => line.trim()).filter(Boolean).at(-1) || "";

// Puts every case, then the example, into the page's file input, waits for
// the runs, and compares each exit status, console and DXF (from the ZIP of
// all, which it downloads) with the native program's. `where` names the
// page's origin in the messages; `onDisk` says where the DXF files must be.
async function ConvertAll(page, where, onDisk) {
  const started = Date.now();
  await page.setInputFiles("#file-input", cases.map((name) => path.join(options.cases, name)));
  await page.setInputFiles("#file-input", [options.example]);
  await page.waitForFunction(() => window.ObxtodxfPage.pending() === 0, null, { timeout: 150000, polling: 250 });
  const seconds = (Date.now() - started) / 1000;
  const results = await page.evaluate(async () => {
    const base64 = (bytes) => {
      let text = "";
      for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      return btoa(text);
    };
    return Promise.all(window.ObxtodxfPage.results().map(async (result) => (
      { ...result, console: base64(new Uint8Array(await result.console.arrayBuffer())) })));
  });
  if (results.length !== plotNames.length) fail(`${where}: ${results.length} runs for ${plotNames.length} plot files`);
  const zipNames = [];
  results.forEach((result, k) => {
    const name = plotNames[k];
    const wantStatus = fs.existsSync(path.join(options.expected, `${name}.exit`)) ? Number(expected(name, "exit")) : 0;
    if (result.status !== wantStatus) fail(`${where}: ${name}: exit status ${result.status}, the program's ${wantStatus}`);
    if (result.status === 0 && result.onDisk !== onDisk) fail(`${where}: ${name}: the DXF is ${result.onDisk ? "" : "not "}on the disk`);
    const console_ = Buffer.from(result.console, "base64");
    if (!console_.equals(expected(name, "console"))) {
      fail(`${where}: ${name}: the console differs: ${JSON.stringify(console_.toString("latin1").slice(-200))}`);
    }
    zipNames.push(result.zipName);
  });
  const zipStarted = Date.now();
  const [zipDownload] = await Promise.all([page.waitForEvent("download"), page.click("#zip-button")]);
  const zipPath = path.join(options.out, `all-${onDisk ? "hosted" : "file"}.zip`);
  await zipDownload.saveAs(zipPath);
  const entries = fflate.unzipSync(new Uint8Array(fs.readFileSync(zipPath)));
  CheckZipNames(where, entries);
  let compared = 0;
  const differing = [];
  zipNames.forEach((zipName, k) => {
    const name = plotNames[k];
    const got = entries[zipName];
    if (!got) return fail(`${where}: ${name}: ${zipName} is not in the ZIP`);
    ++compared;
    if (!Buffer.from(got).equals(expected(name, "dxf"))) differing.push(name);
  });
  if (Object.keys(entries).length !== zipNames.length) fail(`${where}: the ZIP holds ${Object.keys(entries).length} files`);
  for (const name of differing) fail(`${where}: ${name}: the DXF differs`);
  if (zipNames.at(-1) !== `${exampleName} (2).dxf` && cases.includes(`${exampleName}.obx`)) {
    fail(`${where}: the second ${exampleName}.dxf is named ${zipNames.at(-1)} in the ZIP`);
  }
  console.log(`${where}: ${results.length} plot files converted in ${seconds.toFixed(1)} s, the ZIP made in ` +
              `${((Date.now() - zipStarted) / 1000).toFixed(1)} s; ${compared} DXF files and ${results.length} ` +
              `consoles compared, ${differing.length} DXF files differ`);
  return { results, compared, differing };
}

// The SVG and PDF of the paper cases, each made by its row's button and
// downloaded: byte for byte the native program's (`obxtodxf --svg NAME`,
// `obxtodxf --hpgl --to svg FILE`, and the same for PDF).
const paperCases = fs.readdirSync(options.paper).filter((name) => PlotEnding.test(name)).sort();
async function PaperAll(url, where) {
  const page = await context.newPage();
  page.on("pageerror", (error) => fail(`${where}: the page threw: ${error.message}`));
  await page.goto(url);
  await page.setInputFiles("#file-input", paperCases.map((name) => path.join(options.paper, name)));
  await Settled(page, paperCases.length);
  let compared = 0, heldBack = 0;
  for (const [k, name] of paperCases.entries()) {
    const row = page.locator("#file-list > tr").nth(k);
    for (const ending of ["svg", "pdf"]) {
      const want = fs.readFileSync(path.join(options.paper, `${NameOf(name)}.${ending}`));
      // The press makes the file and starts its download; Chromium may hold
      // back a download that the page starts itself, and then the link that
      // the button has become gives it.
      const coming = page.waitForEvent("download", { timeout: 15000 }).catch(() => null);
      await row.locator(`button[data-format="${ending}"], a[data-format="${ending}"]`).click();
      let download = await coming;
      if (!download) {
        ++heldBack;
        [download] = await Promise.all([page.waitForEvent("download", { timeout: 15000 }),
                                        row.locator(`a[data-format="${ending}"]`).click()]).catch(() => [null]);
      }
      if (!download) {
        fail(`${where}: ${name}: no ${ending.toUpperCase()} downloaded: ${await row.locator(".file-said").textContent()}` +
             (await row.locator(".file-made").textContent()));
        continue;
      }
      if (download.suggestedFilename() !== `${NameOf(name)}.${ending}`) {
        fail(`${where}: ${name}: the ${ending.toUpperCase()} is named ${download.suggestedFilename()}`);
      }
      const saved = path.join(options.out, `paper.${ending}`);
      await download.saveAs(saved);
      if (!fs.readFileSync(saved).equals(want)) fail(`${where}: ${name}: the ${ending.toUpperCase()} differs`);
      ++compared;
    }
  }
  // Made once, each is then a link to the same file.
  const links = await page.locator("#file-list a[data-format]").count();
  if (links !== 2 * paperCases.length) fail(`${where}: ${links} links to SVG and PDF files for ${paperCases.length} plots`);
  console.log(`${where}: ${compared} SVG and PDF files made by the page compared with the program's; ` +
              `${heldBack} downloads the page started were held back, and taken from the link`);
  await page.close();
  return compared;
}
const PreviewDone = (page, pathName) => page.waitForFunction((name) => {
  const shown = window.ObxtodxfPage.preview();
  return shown && shown.done && shown.path === name;
}, pathName, { timeout: 120000, polling: 100 });

const fromDisk = await ConvertAll(page, "opened from the disk", false);
const paperFromDisk = await PaperAll("file://" + path.resolve(options.page), "opened from the disk");
let phase = Date.now();

// One DXF downloaded alone: the example's.
const row = page.locator("#file-list > tr").last();
const [single] = await Promise.all([page.waitForEvent("download"), row.getByRole("link", { name: `Download ${exampleName}.dxf` }).click()]);
if (single.suggestedFilename() !== `${exampleName}.dxf`) fail(`the download is named ${single.suggestedFilename()}`);
const singlePath = path.join(options.out, `${exampleName}.dxf`);
await single.saveAs(singlePath);
if (!fs.readFileSync(singlePath).equals(expected(exampleName, "dxf"))) fail(`the downloaded ${exampleName}.dxf differs`);

// A plot file dropped onto the page.
{
  await page.click("#clear-button");
  const plot = fs.readFileSync(path.join(options.cases, cases[0])).toString("base64");
  await page.evaluate(([name, data]) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([Uint8Array.from(atob(data), (c) => c.charCodeAt(0))], name));
    document.getElementById("drop-zone").dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true }));
  }, [cases[0], plot]);
  await page.waitForFunction(() => window.ObxtodxfPage.results().length === 1 && window.ObxtodxfPage.pending() === 0,
                             null, { timeout: 30000 });
  const dropped = await page.evaluate(async () => {
    const result = window.ObxtodxfPage.results()[0];
    return { path: result.path, console: await result.console.text() };
  });
  const name = NameOf(cases[0]);
  if (dropped.path !== cases[0] || dropped.console !== expected(name, "console").toString("latin1")) {
    fail(`a dropped ${cases[0]}: ${JSON.stringify(dropped).slice(0, 200)}`);
  }
}

// A folder chosen with "Choose a folder": its plot files, .obx and HP-GL in
// any case of their endings, go into the ZIP under their folders; other files
// are left alone.
{
  const tree = path.join(options.out, "tree");
  fs.rmSync(tree, { recursive: true, force: true });
  fs.mkdirSync(path.join(tree, "1994", "sub"), { recursive: true });
  const obx = cases.filter((name) => name.endsWith(".obx") && !name.startsWith("generated-")).slice(0, 3);
  // HP-GL golden cases where there are some, else the generated ones.
  const generated = (name) => /^hpgl-(arcs-\d|generated-)/.test(name);
  const hpglCases = cases.filter((name) => !name.endsWith(".obx"));
  const hpgl = [...hpglCases.filter((name) => !generated(name)), ...hpglCases.filter(generated)].slice(0, 2);
  const upper = (name) => name.replace(PlotEnding, (ending) => ending.toUpperCase());
  const placed = [[obx[0], "1994/sub/" + obx[0]], [obx[1], "1994/" + upper(obx[1])], [obx[2], obx[2]],
                  [hpgl[0], "1994/sub/" + upper(hpgl[0])], [hpgl[1], hpgl[1]]].filter(([name]) => name);
  for (const [name, where] of placed) fs.copyFileSync(path.join(options.cases, name), path.join(tree, where));
  fs.writeFileSync(path.join(tree, "notes.txt"), "not a plot file\n");
  await page.click("#clear-button");
  await page.setInputFiles("#folder-input", tree);
  await page.waitForFunction((count) => window.ObxtodxfPage.results().length === count &&
                             window.ObxtodxfPage.pending() === 0, placed.length, { timeout: 30000 });
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#zip-button")]);
  const zipPath = path.join(options.out, "folder.zip");
  await download.saveAs(zipPath);
  const entries = fflate.unzipSync(new Uint8Array(fs.readFileSync(zipPath)));
  CheckZipNames("a chosen folder", entries);
  const want = placed.map(([name, where]) => [name, "tree/" + where.replace(PlotEnding, ".dxf")]);
  const names = Object.keys(entries).sort();
  if (JSON.stringify(names) !== JSON.stringify(want.map(([, zipName]) => zipName).sort())) {
    fail(`a chosen folder: the ZIP holds ${JSON.stringify(names)}`);
  }
  for (const [name, zipName] of want) {
    if (entries[zipName] && !Buffer.from(entries[zipName]).equals(expected(NameOf(name), "dxf"))) {
      fail(`a chosen folder: ${zipName} differs`);
    }
  }
  await page.click("#clear-button");
  await page.setInputFiles("#file-input", [options.example]);
  await page.waitForFunction(() => window.ObxtodxfPage.pending() === 0 && window.ObxtodxfPage.results().length === 1);
}

// The table, for a folder chosen whole that holds a text file, a plot that
// fails, two HP-GL files that would write one DXF (plan.plt, plan.prn), an
// *.OBX, a file beside a folder of its name (1994.obx and 1994/, which the
// walk takes after the folder's files, as "." comes before "/" only in the
// whole path) and two names whose order by their bytes is not that of
// JavaScript's strings (U+FF5E before U+1F4D0): one row a file, in the order
// `obxtodxf --tree` walks them, each saying what became of it, the summary
// counting them, the consoles closed until asked for. The native `--tree
// --hpgl` on the same folder must say what the page says of plan.prn and of
// the failed plot (named there by its path, on the page by its name). Then
// a row's preview button must bring the preview into view and move the
// focus there, a live region saying which file it shows; a console must
// scroll with the keyboard, and at 400 pixels wide keep its lines whole.
// axe-core must find nothing in each of these states.
{
  const top = path.join(options.out, "table");
  fs.rmSync(top, { recursive: true, force: true });
  const pens = "IN;SC0,1,0,2;PM0;CI100000;CI100000;CI100000;CI100000;PM2;" + "SP2;EP;SP1;EP;".repeat(5);
  const placed = [
    // [where under tree/; the plot (a case, or bytes); what its row says]
    ["1994/board.obx", options.example, "converted: 430 lines, 383 arcs, 60 texts"],
    ["1994/pens.plt", Buffer.from(pens), null],  // the native run's message
    ["1994.obx", path.join(options.cases, "labels.obx"), "converted: 0 lines, 0 arcs, 7 texts"],
    ["ARCS.OBX", path.join(options.cases, "arcs.obx"), "converted: 3 lines, 11 arcs, 0 texts; 2 unknown commands"],
    ["plan.plt", path.join(options.cases, "hpgl-dots.plt"), "converted: 4 lines, 2 polylines, 0 arcs, 0 circles, 0 texts, 7 points, 1 page"],
    ["plan.prn", path.join(options.cases, "hpgl-labels.plt"), "not converted: its DXF file would be that of tree/plan.plt"],
    ["readme.txt", Buffer.from("Plots of 1994\n"), "not a plot file"],
    ["\uff5e.obx", path.join(options.cases, "drawing.obx"), "converted: 182 lines, 0 arcs, 16 texts; 1 unknown command"],
    ["\u{1f4d0}.obx", path.join(options.cases, "empty.obx"), "converted: 0 lines, 0 arcs, 0 texts"],
  ];
  for (const copy of ["tree", "native/tree"]) {
    fs.mkdirSync(path.join(top, copy, "1994"), { recursive: true });
    for (const [where, plot] of placed) {
      const to = path.join(top, copy, where);
      if (Buffer.isBuffer(plot)) fs.writeFileSync(to, plot);
      else fs.copyFileSync(plot, to);
    }
  }
  const native = (args, cwd) => {
    const run = spawnSync(options.program, args, { cwd, encoding: "latin1" });
    return { status: run.status, lines: run.stdout.split(/\r?\n/).filter(Boolean) };
  };
  const single = native(["--hpgl", "pens.plt"], path.join(top, "native/tree/1994"));
  placed[1][2] = single.lines.at(-1);
  const treeRun = native(["--tree", "--hpgl", "tree"], path.join(top, "native"));
  const treeSays = (where) => {
    const line = treeRun.lines.find((text) => text.startsWith(`tree/${where}: `));
    return line && line.slice(`tree/${where}: `.length).replaceAll(`tree/${where}`, path.basename(where));
  };
  for (const where of ["1994/pens.plt", "plan.prn"]) {
    const row = placed.find(([at]) => at === where);
    if (treeSays(where) !== row[2]) fail(`the table: --tree --hpgl says of ${where} ${JSON.stringify(treeSays(where))}, the page is to say ${JSON.stringify(row[2])}`);
  }

  const table = await context.newPage();
  table.on("pageerror", (error) => fail(`the page threw: ${error.message}`));
  await table.goto("file://" + path.resolve(options.page));
  await Axe(table, "empty");
  await table.setInputFiles("#folder-input", path.join(top, "tree"));
  await Settled(table, 7);
  await table.waitForFunction(() => !document.getElementById("preview-section").hidden);
  const rows = await table.locator("#file-list > tr").evaluateAll((trs) => trs.map((tr) => ({
    name: tr.cells[0].textContent, size: tr.cells[1].textContent,
    said: tr.querySelector(".file-said").textContent, open: tr.querySelectorAll("details[open]").length,
    height: tr.getBoundingClientRect().height,
    links: [...tr.querySelectorAll("a")].map((link) => link.textContent),
    buttons: [...tr.querySelectorAll("button")].map((button) => button.textContent) })));
  const want = placed.map(([where, , said]) => ({ name: `tree/${where}`, said }));
  const got = rows.map(({ name, said }) => ({ name, said }));
  if (JSON.stringify(got) !== JSON.stringify(want)) {
    fail(`the table's rows: ${JSON.stringify(got)}, not ${JSON.stringify(want)}`);
  }
  for (const row of rows) {
    const converted = row.said.startsWith("converted: ");
    const named = (ending) => path.basename(row.name).replace(PlotEnding, ending);
    // The SVG's offer is a link once it is made (for the first previewed), else a button.
    const offers = converted ? [`Download ${named(".dxf")}`, `Download ${named(".svg")}`, `Download ${named(".pdf")}`,
                                `Preview ${row.name}`] : [];
    const dxfLink = converted ? [`Download ${named(".dxf")}`] : [];
    if (JSON.stringify([...row.links, ...row.buttons].sort()) !== JSON.stringify(offers.sort()) ||
        JSON.stringify(row.links.slice(0, 1)) !== JSON.stringify(dxfLink)) {
      fail(`the table: ${row.name} offers ${JSON.stringify([...row.links, ...row.buttons])}`);
    }
    // A row is a few lines (its name, its words, its four offers), its
    // console closed: a hundred rows fit on a few screens.
    if (row.open || row.height > 135) fail(`the table: ${row.name} is ${row.height} pixels high, ${row.open} consoles open`);
  }
  const sizes = Object.fromEntries(rows.map((row) => [row.name, row.size]));
  if (sizes["tree/1994/board.obx"] !== "18.7 kB" || sizes["tree/1994/pens.plt"] !== `${pens.length} B` ||
      sizes["tree/readme.txt"] !== "14 B") {
    fail(`the table's sizes: ${JSON.stringify(sizes)}`);
  }
  const summary = await table.locator("#summary").textContent();
  if (summary !== "Converted 6 of 8 plot files; 2 failed; 1 file left alone: not a plot file.") fail(`the table's summary: ${summary}`);
  const entries = await ZipOf(table, "table.zip");
  const zipWant = placed.filter(([, , said]) => said.startsWith("converted: "))
    .map(([where, plot]) => [`tree/${where.replace(PlotEnding, ".dxf")}`, path.basename(plot).replace(PlotEnding, "")]);
  if (JSON.stringify(Object.keys(entries).sort()) !== JSON.stringify(zipWant.map(([name]) => name).sort())) {
    fail(`the table: the ZIP holds ${JSON.stringify(Object.keys(entries))}`);
  }
  for (const [name, plot] of zipWant) {
    if (entries[name] && !Buffer.from(entries[name]).equals(expected(plot, "dxf"))) fail(`the table: ${name} differs`);
  }
  await Axe(table, "converted, two failed");

  // The preview, far below the row's button, comes into view with the focus.
  await table.setViewportSize({ width: 1280, height: 600 });
  await table.evaluate(() => window.scrollTo(0, 0));
  const inView = () => table.evaluate(() => {
    const box = document.getElementById("preview-section").getBoundingClientRect();
    return box.top > -1 && box.top < innerHeight;  // scrolled to whole pixels: a fraction above the top
  });
  if (await inView()) fail("the table: the preview is in view before it is asked for, which proves nothing");
  await table.getByRole("button", { name: "Preview tree/1994/board.obx", exact: true }).click();
  await PreviewDone(table, "tree/1994/board.obx");
  const shown = await table.evaluate(() => ({
    focus: document.activeElement.id, said: document.getElementById("preview-said").textContent,
    live: document.getElementById("preview-said").getAttribute("role"),
    heading: document.getElementById("preview-heading").textContent,
    role: document.getElementById("preview").getAttribute("role"),
    label: document.getElementById("preview").getAttribute("aria-label") }));
  if (!(await inView()) || shown.focus !== "preview" || shown.said !== "The preview shows tree/1994/board.obx." ||
      shown.live !== "status" || shown.heading !== "Preview: board.svg" || shown.role !== "img" ||
      !shown.label.startsWith("The drawing of tree/1994/board.obx: 430 lines, 383 arcs, 60 texts, on layers PEN1, ")) {
    fail(`the table: the preview asked for: ${JSON.stringify({ ...shown, inView: await inView() })}`);
  }
  await Axe(table, "preview open");

  // A console opens from the keyboard and scrolls with it.
  const board = table.locator("#file-list > tr").first();
  await board.locator("summary").focus();
  await table.keyboard.press("Enter");
  await table.keyboard.press("Tab");
  const focused = await table.evaluate(() => document.activeElement.className);
  await table.keyboard.press("ArrowRight");
  await table.keyboard.press("ArrowRight");
  // The keys scroll smoothly: the block gets there a moment later.
  await board.locator("pre").evaluate((pre) => new Promise((resolve) => {
    const started = Date.now();
    const look = () => (pre.scrollLeft > 0 || Date.now() - started > 2000 ? resolve() : setTimeout(look, 50));
    look();
  }));
  const scrolled = await board.locator("pre").evaluate((pre) => pre.scrollLeft);
  if (focused !== "console" || !(scrolled > 0)) fail(`the table: a console opened by the keyboard: focus on ${focused}, scrolled ${scrolled}`);

  // At 200 % zoom (half the width in CSS pixels) and at 400 pixels wide: the
  // page does not scroll sideways, and each console line is one line.
  const layout = () => table.evaluate(() => {
    const pre = document.querySelector("#file-list > tr pre");
    const range = document.createRange();
    range.selectNodeContents(pre);
    const boxes = new Set([...range.getClientRects()].map((box) => Math.round(box.top)));
    return { page: document.documentElement.scrollWidth - document.documentElement.clientWidth,
             lines: pre.textContent.split("\n").filter(Boolean).length, boxes: boxes.size,
             scrolls: pre.scrollWidth > pre.clientWidth };
  });
  for (const [width, height] of [[640, 450], [400, 800]]) {
    await table.setViewportSize({ width, height });
    const shape = await layout();
    if (shape.page > 0 || shape.boxes !== shape.lines || !shape.scrolls) {
      fail(`the table at ${width} pixels wide: ${JSON.stringify(shape)}`);
    }
    if (width === 640) await Axe(table, "200 % zoom, a console open");
  }
  console.log(`the table: ${rows.length} rows of a folder, ${Object.keys(entries).length} DXF files in its ZIP; ` +
              `the preview brought into view; consoles scroll, whole, at 640 and 400 pixels wide`);
  await table.close();
}

// Hostile names: a folder chosen whole (named "C:", as a folder may be on
// Linux) whose folders and files are named with backslashes, "..", dots
// alone and control characters; a file chosen alone named with backslashes;
// files dropped whose names hold "/" (as a File made in a page may). Every
// ZIP entry must be safe, keep what it can of the name, and be unique; and
// each must hold its plot's DXF.
{
  const obx = `${exampleName}.obx`;
  const hpgl = cases.find((name) => name.startsWith("hpgl-") && !/^hpgl-(arcs-\d|generated-|polygon-)/.test(name));
  const plotOf = { [obx]: options.example, [hpgl]: path.join(options.cases, hpgl) };
  const folderCases = [
    // [where, under the chosen folder "C:"; the plot; the ZIP entry]
    ["fold/sub/..\\..\\..\\y.obx", obx, "C_/fold/sub/y.dxf"],
    ["fold/sub/y.obx", obx, "C_/fold/sub/y (2).dxf"],
    ["..\\up/z.obx", obx, "C_/up/z.dxf"],
    ["tab\tfold/a.obx", obx, "C_/tab_fold/a.dxf"],
    [".../b.obx", obx, "C_/b.dxf"],
    ["line\nbreak.obx", obx, "C_/line_break.dxf"],
    ["D:\\q.plt", hpgl, "C_/D_/q.dxf"],
  ];
  const alone = ["..\\..\\w.obx", obx, ".._.._w.dxf"];
  const dropped = [
    // In the order of the walk "." comes before "..": "./v.obx" takes the name first.
    ["../../v.obx", obx, "v (2).dxf"],
    ["./v.obx", obx, "v.dxf"],
    ["/abs/u.obx", obx, "abs/u.dxf"],
    ["c:t\x7f.obx", obx, "c_t_.dxf"],
    ["E:\\..\\s.plt", hpgl, "E__.._s.dxf"],
  ];
  const top = path.join(options.out, "hostile");
  fs.rmSync(top, { recursive: true, force: true });
  for (const [where, plot] of folderCases) {
    fs.mkdirSync(path.dirname(path.join(top, "C:", where)), { recursive: true });
    fs.copyFileSync(plotOf[plot], path.join(top, "C:", where));
  }
  fs.copyFileSync(plotOf[alone[1]], path.join(top, alone[0]));
  const names = await context.newPage();
  names.on("pageerror", (error) => fail(`the page threw: ${error.message}`));
  await names.goto("file://" + path.resolve(options.page));
  await names.setInputFiles("#folder-input", path.join(top, "C:"));
  await Settled(names, folderCases.length);
  await names.setInputFiles("#file-input", [path.join(top, alone[0])]);
  await Settled(names, folderCases.length + 1);
  await names.evaluate((files) => {
    const transfer = new DataTransfer();
    for (const [name, data] of files) transfer.items.add(new File([Uint8Array.from(atob(data), (c) => c.charCodeAt(0))], name));
    document.getElementById("drop-zone").dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true }));
  }, dropped.map(([name, plot]) => [name, fs.readFileSync(plotOf[plot]).toString("base64")]));
  const all = [...folderCases, alone, ...dropped];
  await Settled(names, all.length);
  const entries = await ZipOf(names, "hostile.zip");
  CheckZipNames("hostile names", entries);
  const got = Object.keys(entries).sort();
  const want = all.map(([, , zipName]) => zipName).sort();
  if (JSON.stringify(got) !== JSON.stringify(want)) fail(`hostile names: the ZIP holds ${JSON.stringify(got)}, not ${JSON.stringify(want)}`);
  for (const [where, plot, zipName] of all) {
    if (entries[zipName] && !Buffer.from(entries[zipName]).equals(expected(NameOf(plot), "dxf"))) {
      fail(`hostile names: ${zipName} (of ${JSON.stringify(where)}) differs`);
    }
  }
  console.log(`hostile names: ${got.length} ZIP entries compared`);
  await names.close();
}

// Plots whose DXF is more than the page holds in memory from the disk: the
// sparse big.plt (40 MB, of which 2 MB are drawing) and gone.obx. The page
// says beforehand what it holds; such a plot waits for a file to be chosen
// and reads nothing meanwhile, the others convert and go into the ZIP. The
// save picker cannot be shown headless: a stand-in gives the page a file
// that keeps what is written, so that what the page streams into it can be
// compared with the native DXF. gone.obx changes on the disk before its file
// is chosen, and cannot be read then: its row must say the console's last
// line, and its file must be given up (aborted), not closed.
const big = path.join(options.large, "big.plt");
const gone = path.join(options.large, "gone.obx");
const bigWant = (type) => fs.readFileSync(path.join(options.large, `big.${type}`));
const limitNote = (text) => /up to 256 MB: a DXF is about 7 times its plot file, so a plot file of more than 36\.6 MB is /.test(text);
{
  const large = await context.newPage();
  large.on("pageerror", (error) => fail(`the page threw: ${error.message}`));
  await large.goto("file://" + path.resolve(options.page));
  await large.waitForFunction(() => !document.getElementById("memory-note").hidden);
  const note = await large.locator("#memory-note").textContent();
  if (!limitNote(note) || !note.includes("written straight into a file you choose")) fail(`from the disk, the page says ${JSON.stringify(note)}`);
  await large.setInputFiles("#file-input", [big, options.example, gone]);
  await Settled(large, 3);
  const waiting = await ResultsOf(large);
  const progress = await large.locator("#file-list progress").evaluateAll((bars) => bars.map((bar) => bar.value));
  for (const k of [0, 2]) {
    if (!waiting[k].awaiting || waiting[k].console !== "" || progress[k] !== 0 ||
        !/^not converted: this plot \(40 MB\) makes a DXF of about 280 MB, and opened from the disk, the page holds a DXF of at most 256 MB in the browser's memory\. It can be written straight into a file you choose\.$/.test(waiting[k].said)) {
      fail(`a plot past the memory, a save picker at hand: ${JSON.stringify({ ...waiting[k], progress: progress[k] })}`);
    }
  }
  if (waiting[1].status !== 0) fail(`beside plots past the memory, ${exampleName}.obx: exit status ${waiting[1].status}`);
  const entries = await ZipOf(large, "large.zip");
  if (JSON.stringify(Object.keys(entries)) !== JSON.stringify([`${exampleName}.dxf`])) {
    fail(`beside plots past the memory, the ZIP holds ${JSON.stringify(Object.keys(entries))}`);
  }
  fs.appendFileSync(gone, "changed");
  await large.evaluate(() => {
    window.Saved = {};
    window.showSaveFilePicker = async ({ suggestedName }) => ({
      name: suggestedName,
      createWritable: async () => {
        const file = window.Saved[suggestedName] = { pieces: [], state: "open" };
        return { write: async (bytes) => { file.pieces.push(new Uint8Array(bytes)); },
                 close: async () => { file.state = "closed"; }, abort: async () => { file.state = "aborted"; } };
      },
    });
  });
  await large.getByRole("button", { name: "Save big.dxf as..." }).click();
  await large.getByRole("button", { name: "Save gone.dxf as..." }).click();
  await large.waitForFunction(() => window.ObxtodxfPage.pending() === 0 && window.ObxtodxfPage.results().every((r) => !r.awaiting) &&
                              Object.values(window.Saved).every((file) => file.state !== "open"), null, { timeout: 60000 });
  const [bigResult, , goneResult] = await ResultsOf(large);
  const saved = await large.evaluate(() => Object.fromEntries(Object.entries(window.Saved).map(([name, file]) => {
    let text = "";
    for (const piece of file.pieces) for (let i = 0; i < piece.length; i += 0x8000) text += String.fromCharCode(...piece.subarray(i, i + 0x8000));
    return [name, { state: file.state, pieces: file.pieces.length, bytes: btoa(text) }];
  })));
  const bigSaved = saved["big.dxf"] || {};
  if (bigResult.status !== 0 || !bigResult.saved || !/^converted: \d+ lines, \d+ polylines, .*; saved as big\.dxf$/.test(bigResult.said) ||
      bigSaved.state !== "closed" ||
      !Buffer.from(bigSaved.bytes || "", "base64").equals(bigWant("dxf")) || bigResult.console !== bigWant("console").toString("latin1")) {
    fail(`big.plt streamed into a chosen file: ${JSON.stringify({ ...bigResult, console: bigResult.console.slice(-100), saved: bigSaved.state })}`);
  }
  const goneLast = LastLine(goneResult.console);
  if (goneResult.status !== 1 || !/Error reading gone\.OBX$/.test(goneLast) ||
      goneResult.said !== "Error reading gone.OBX" || (saved["gone.dxf"] || {}).state !== "aborted") {
    fail(`gone.obx, changed before its file was chosen: ${JSON.stringify({ ...goneResult, saved: saved["gone.dxf"] })}`);
  }
  console.log(`from the disk, a plot past the memory: big.plt streamed into a chosen file in ${bigSaved.pieces} pieces, ` +
              `gone.obx said ${JSON.stringify(goneResult.said)}`);
  await large.close();
}
// The same where the browser has no save picker: refused plainly, nothing
// read; and a run whose DXF passes what the page holds (here lowered
// through the test hook, for the HP-GL case that writes the most bytes for
// each of its own) is stopped there.
{
  const refusing = await context.newPage();
  refusing.on("pageerror", (error) => fail(`the page threw: ${error.message}`));
  await refusing.addInitScript(() => { delete Window.prototype.showSaveFilePicker; delete window.showSaveFilePicker; });
  await refusing.goto("file://" + path.resolve(options.page));
  await refusing.waitForFunction(() => !document.getElementById("memory-note").hidden);
  const note = await refusing.locator("#memory-note").textContent();
  if (!limitNote(note) || !note.endsWith("not converted: convert it with the obxtodxf program, or open this page from a web host.")) {
    fail(`from the disk, without a save picker, the page says ${JSON.stringify(note)}`);
  }
  const ratio = (name) => expected(NameOf(name), "dxf").length / fs.statSync(path.join(options.cases, name)).size;
  const wordy = cases.filter((name) => name.startsWith("hpgl-")).sort((a, b) => ratio(b) - ratio(a))[0];
  const most = Math.ceil(8 * fs.statSync(path.join(options.cases, wordy)).size);
  if (!(expected(NameOf(wordy), "dxf").length > most)) fail(`no HP-GL case writes more than 8 bytes for each of its own`);
  await refusing.setInputFiles("#file-input", [big, options.example]);
  await Settled(refusing, 2);
  await refusing.evaluate((bytes) => window.ObxtodxfPage.holdInMemory(bytes), most);
  await refusing.setInputFiles("#file-input", [path.join(options.cases, wordy)]);
  await Settled(refusing, 3);
  const [bigResult, example, wordyResult] = await ResultsOf(refusing);
  const progress = await refusing.locator("#file-list progress").first().evaluate((bar) => bar.value);
  if (bigResult.status !== -1 || bigResult.awaiting || bigResult.console !== "" || progress !== 0 ||
      !bigResult.said.startsWith("not converted: this plot (40 MB) makes a DXF of about 280 MB, and opened from the disk, the page holds a DXF of at most ") ||
      !bigResult.said.endsWith(" in the browser's memory. Convert it with the obxtodxf program, or open this page from a web host.")) {
    fail(`a plot past the memory, no save picker: ${JSON.stringify({ ...bigResult, progress })}`);
  }
  if (wordyResult.status !== -1 || !wordyResult.said.startsWith("stopped: opened from the disk, the page holds a DXF of at most ") ||
      !wordyResult.said.endsWith(" in the browser's memory, and its DXF grew past that. Convert it with the obxtodxf program, " +
                                 "or open this page from a web host.")) {
    fail(`${wordy}, its DXF past a memory of ${most} bytes: ${JSON.stringify(wordyResult)}`);
  }
  if (example.status !== 0) fail(`beside a refused plot, ${exampleName}.obx: exit status ${example.status}`);
  const entries = await ZipOf(refusing, "refused.zip");
  if (JSON.stringify(Object.keys(entries)) !== JSON.stringify([`${exampleName}.dxf`]) ||
      !Buffer.from(entries[`${exampleName}.dxf`]).equals(expected(exampleName, "dxf"))) {
    fail(`beside a refused plot, the ZIP holds ${JSON.stringify(Object.keys(entries))}`);
  }
  console.log(`from the disk, no save picker: big.plt refused, ${wordy} stopped past ${most} bytes of DXF`);
  await refusing.close();
}

// The preview of the example: the program's SVG of it, the one the page
// shows; its LINEs, from the native DXF, where the page's view puts them,
// must show in their pens' colours in that SVG.
await page.locator("#file-list > tr").last().getByRole("button", { name: "Preview" }).click();
await PreviewDone(page, `${exampleName}.obx`);
{
  const shown = await page.evaluate(async () => {
    const svg = window.ObxtodxfPage.preview().svg;
    return { type: svg.type, text: await svg.text() };
  });
  const want = fs.readFileSync(path.join(options.expected, `${exampleName}.svg`), "utf8");
  if (shown.type !== "image/svg+xml" || shown.text !== want) fail(`the preview shows ${shown.text.length} bytes of ${shown.type}, not the program's SVG`);
}
const Colours = {};
for (const [, layer, hex] of fs.readFileSync(path.join(options.expected, `${exampleName}.svg`), "utf8")
  .matchAll(/^<g (?:id="[^"]*" )?class="([^"]+)" stroke="#([0-9a-f]{6})"/gm)) {
  Colours[layer] = [0, 2, 4].map((k) => parseInt(hex.slice(k, k + 2), 16));
}
const lines = [];
{
  const text = expected(exampleName, "dxf").toString("latin1").split("\r\n");
  for (let i = 0; i + 12 < text.length; ++i) {
    if (text[i] === "  0" && text[i + 1] === "LINE") {
      const v = {};
      for (let j = i + 2; j + 1 < text.length && text[j] !== "  0"; j += 2) v[text[j].trim()] = text[j + 1].trim();
      lines.push({ layer: v["8"], x1: +v["10"], y1: +v["20"], x2: +v["11"], y2: +v["21"] });
    }
  }
}
async function ShotPixels(file) {
  const canvas = page.locator("#preview");
  const png = await canvas.screenshot({ path: path.join(options.out, file) });
  return DecodedPixels(page, png);
}
// A screenshot's PNG as RGBA pixels, decoded by the browser, with the view it shows.
async function DecodedPixels(page, png) {
  const shot = await page.evaluate(async (data) => {
    const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
    const image = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
    const scratch = new OffscreenCanvas(image.width, image.height);
    const context = scratch.getContext("2d");
    context.drawImage(image, 0, 0);
    const view = JSON.parse(document.getElementById("preview").dataset.view);
    const pixels = context.getImageData(0, 0, image.width, image.height).data;
    let text = "";
    for (let i = 0; i < pixels.length; i += 0x8000) text += String.fromCharCode(...pixels.subarray(i, i + 0x8000));
    return { width: image.width, height: image.height, view, canvasWidth: document.getElementById("preview").width,
             pixels: btoa(text) };
  }, png.toString("base64"));
  shot.pixels = Buffer.from(shot.pixels, "base64");
  return shot;
}
// The colour a pixel stands for: the nearest of the paper's and those of
// the layers drawn (a line is thin, so its pixels are blended with the
// paper, and paler than its colour).
const Background = [255, 255, 255];
let Palette = [];
// A pen's line is thinner than a pixel at this scale: a pixel stands for the
// pen whose colour its own difference from the paper points to the most.
function Classify(shot, at) {
  const away = [0, 1, 2].map((k) => Background[k] - shot.pixels[at + k]);
  const size = Math.hypot(...away);
  if (size < 12) return "background";
  let best = "background", bestCosine = 0.95;
  for (const [name, colour] of Palette) {
    const towards = [0, 1, 2].map((k) => Background[k] - colour[k]);
    const cosine = (away[0] * towards[0] + away[1] * towards[1] + away[2] * towards[2]) / (size * Math.hypot(...towards));
    if (cosine > bestCosine) [best, bestCosine] = [name, cosine];
  }
  return best;
}
// True when a pixel within 2 of the line's middle stands for its layer's colour.
function Shows(shot, line) {
  const k = shot.width / shot.canvasWidth;
  const x = Math.round((shot.view.x + (line.x1 + line.x2) / 2 * shot.view.scale) * k);
  const y = Math.round((shot.view.y - (line.y1 + line.y2) / 2 * shot.view.scale) * k);
  for (let dy = -2; dy <= 2; ++dy) {
    for (let dx = -2; dx <= 2; ++dx) {
      const px = x + dx, py = y + dy;
      if (px < 0 || py < 0 || px >= shot.width || py >= shot.height) continue;
      if (Classify(shot, 4 * (py * shot.width + px)) === line.layer) return true;
    }
  }
  return false;
}
const before = await ShotPixels("preview.png");
const scale = before.view.scale;
const long = lines.filter((l) => Math.hypot(l.x2 - l.x1, l.y2 - l.y1) * scale >= 8 && Colours[l.layer]);
const layers = [...new Set(long.map((l) => l.layer))].sort();
Palette = layers.map((layer) => [layer, Colours[layer]]);
// The layer list's swatches show the pens' colours of the SVG.
{
  const swatches = await page.locator("#layer-toggles label").evaluateAll((labels) => labels.map((label) =>
    [label.textContent.split(" ")[0], getComputedStyle(label.querySelector(".swatch")).backgroundColor]));
  for (const [layer, css] of swatches) {
    if (Colours[layer] && css !== `rgb(${Colours[layer].join(", ")})`) fail(`the preview: ${layer}'s swatch is ${css}`);
  }
}
if (layers.length < 2) fail(`the example has lines on ${layers.length} layers`);
for (const layer of layers) {
  const ofLayer = long.filter((l) => l.layer === layer);
  const shown = ofLayer.filter((l) => Shows(before, l)).length;
  console.log(`preview: ${shown} of ${ofLayer.length} lines of ${layer} show in its colour`);
  if (shown < 0.9 * ofLayer.length) fail(`preview: only ${shown} of ${ofLayer.length} lines of ${layer} show in its colour`);
}
await page.locator('#layer-toggles input[data-layer="PEN1"]').uncheck();
await PreviewDone(page, `${exampleName}.obx`);
const after = await ShotPixels("preview-without-pen1.png");
const red = long.filter((l) => l.layer === "PEN1" && Shows(after, l)).length;
if (red !== 0) fail(`preview: ${red} lines of PEN1 still red once PEN1 is off`);
await page.locator('#layer-toggles input[data-layer="PEN1"]').check();
await PreviewDone(page, `${exampleName}.obx`);

// The keyboard alone: Tab reaches the file input, and the canvas zooms with
// "+" and fits the drawing again with "0".
{
  const fresh = await context.newPage();
  await fresh.goto("file://" + path.resolve(options.page));
  const order = [];
  for (let k = 0; k < 2; ++k) {
    await fresh.keyboard.press("Tab");
    order.push(await fresh.evaluate(() => document.activeElement.id));
  }
  if (order.join() !== "file-input,folder-input") fail(`Tab reaches ${JSON.stringify(order)} first`);
  await fresh.close();
  const scaleOf = async () => JSON.parse(await page.locator("#preview").getAttribute("data-view")).scale;
  const fitted = await scaleOf();
  await page.locator("#preview").focus();
  await page.keyboard.press("+");
  const zoomed = await scaleOf();
  await page.keyboard.press("0");
  if (!(zoomed > fitted * 1.4) || (await scaleOf()) !== fitted) {
    fail(`the preview's keys: scale ${fitted}, after + ${zoomed}, after 0 ${await scaleOf()}`);
  }
}
// The example painted in pieces of 8 kB, and each plot of --paper (labels
// of characters past ASCII, fills, line types, pages) in pieces of 256
// bytes, their paths joined, each piece a document of its own, zoomed in
// until the view is painted again, against each drawn as one image at the
// same view: the pixels must be the same but for the edges of strokes.
{
  const pieced = await context.newPage();
  pieced.on("pageerror", (error) => fail(`the page of pieces threw: ${error.message}`));
  await pieced.goto("file://" + path.resolve(options.page));
  const plots = [options.example, ...paperCases.map((name) => path.join(options.paper, name))];
  await pieced.setInputFiles("#file-input", plots);
  await Settled(pieced, plots.length);
  const zoomed = async (name, pieceBytes) => {
    await pieced.evaluate((sizes) => window.ObxtodxfPage.previewPieces(...sizes), pieceBytes ? [100, pieceBytes] : [1 << 20, 1 << 18]);
    await pieced.getByRole("button", { name: `Preview ${name}`, exact: true }).click();
    await PreviewDone(pieced, name);
    for (const key of ["+", "+", "+"]) await pieced.keyboard.press(key);
    if (pieceBytes) await pieced.waitForFunction(() => window.ObxtodxfPage.preview().detail, null, { timeout: 60000, polling: 100 });
    const shot = await pieced.locator("#preview").screenshot();
    const { svg, ...shown } = await pieced.evaluate(() => window.ObxtodxfPage.preview());
    return { pixels: (await DecodedPixels(pieced, shot)).pixels, shown };
  };
  const said = [];
  for (const plot of plots) {
    const name = path.basename(plot);
    const inPieces = await zoomed(name, plot === options.example ? 8192 : 256);
    const whole = await zoomed(name, 0);
    let differ = 0, ink = 0;
    const a = inPieces.pixels, b = whole.pixels;
    for (let k = 0; k < b.length; k += 4) {
      if (Math.max(...[0, 1, 2].map((c) => Math.abs(a[k + c] - b[k + c]))) > 64) ++differ;
      if (b[k] + b[k + 1] + b[k + 2] < 600) ++ink;
    }
    const pixels = b.length / 4;
    said.push(`${name} ${inPieces.shown.pieces} pieces, ${differ} pixels apart`);
    if (inPieces.shown.whole || inPieces.shown.pieces < (plot === options.example ? 4 : 1) || !whole.shown.whole || differ > 0.01 * pixels ||
        (plot === options.example && ink < 0.02 * pixels)) {
      fail(`${name} in pieces: ${differ} of ${pixels} pixels differ from the whole image (${ink} of ink), ` +
           JSON.stringify([inPieces.shown, whole.shown]));
    }
  }
  console.log(`in pieces and zoomed, against the whole image: ${said.join("; ")}`);
  await pieced.close();
}
await page.screenshot({ path: path.join(options.out, "page.png"), fullPage: true });

const previewSeconds = (Date.now() - phase) / 1000;

// A large plot (--large's preview.obx) converted and previewed from the
// disk, then zoomed, moved, a layer switched off and zoomed in until its
// detail is painted, while Chromium's long-task observer watches the main
// thread: no task of the page may take more than 200 ms, and the preview
// must be painted in pieces.
let longest = 0;
{
  const watched = await context.newPage();
  watched.on("pageerror", (error) => fail(`the watched page threw: ${error.message}`));
  await watched.addInitScript(() => {
    window.LongTasks = [];
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.LongTasks.push({ start: entry.startTime, duration: entry.duration });
    }).observe({ type: "longtask", buffered: true });
  });
  await watched.goto("file://" + path.resolve(options.page));
  const from = await watched.evaluate(() => performance.now());  // after the page's own loading
  const started = Date.now();
  const plot = path.join(options.large, "preview.obx");
  await watched.setInputFiles("#file-input", [plot]);
  await Settled(watched, 1);
  await PreviewDone(watched, "preview.obx");
  const painted = (Date.now() - started) / 1000;
  await watched.locator("#preview").focus();
  for (const key of ["+", "+", "ArrowLeft", "ArrowUp", "-", "0"]) await watched.keyboard.press(key);
  await watched.locator('#layer-toggles input[data-layer="PEN2"]').uncheck();
  await PreviewDone(watched, "preview.obx");
  // Zoomed past the picture's pixels: the view is painted again, in pieces.
  await watched.locator("#preview").focus();
  const sharpened = Date.now();
  for (const key of ["+", "+", "+"]) await watched.keyboard.press(key);
  await watched.waitForFunction(() => window.ObxtodxfPage.preview().detail, null, { timeout: 300000, polling: 250 });
  const detailSeconds = (Date.now() - sharpened) / 1000;
  const shown = await watched.evaluate(() => ({ ...window.ObxtodxfPage.preview(), svg: window.ObxtodxfPage.preview().svg.size }));
  const tasks = (await watched.evaluate(() => window.LongTasks)).filter((task) => task.start >= from);
  longest = Math.max(0, ...tasks.map((task) => task.duration));
  if (longest > 200 || shown.whole || shown.pieces < 10 || !shown.detail) {
    fail(`a large preview: the longest task ${longest} ms, ${JSON.stringify(shown)}, tasks over 200 ms: ` +
         JSON.stringify(tasks.filter((task) => task.duration > 200)));
  }
  console.log(`a large preview: ${MB(fs.statSync(plot).size)} of plot, ${MB(shown.svg)} of SVG in ${shown.pieces} pieces, ` +
              `converted and painted in ${painted.toFixed(1)} s, its zoomed view in ${detailSeconds.toFixed(1)} s; ` +
              `${tasks.length} tasks over 50 ms, the longest ${longest.toFixed(0)} ms`);
  await watched.close();
}
// From a web host (this machine's own address), where the page writes the
// DXF files into the browser's private folder on the disk.
const server = http.createServer((request, response) => {
  if (request.url !== "/") {
    response.writeHead(404);
    return response.end();
  }
  response.writeHead(200, { "content-type": "text/html; charset=utf-8" });
  response.end(fs.readFileSync(options.page));
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const hosted = `http://127.0.0.1:${server.address().port}/`;
const hostedPage = await context.newPage();
hostedPage.on("pageerror", (error) => fail(`the hosted page threw: ${error.message}`));
await hostedPage.goto(hosted);
const fromHost = await ConvertAll(hostedPage, "from a web host", true);
// The DXF files on the disk are the page's own: "Clear the list" removes them.
const DiskFiles = () => hostedPage.evaluate(async () => {
  let count = 0;
  const top = await (await navigator.storage.getDirectory()).getDirectoryHandle("obxtodxf-dxf");
  for await (const [, tab] of top.entries()) for await (const _ of tab.keys()) ++count;
  return count;
});
const onDiskBefore = await DiskFiles();
await hostedPage.click("#clear-button");
let onDiskAfter = await DiskFiles();
for (let k = 0; k < 40 && onDiskAfter !== 0; ++k) {
  await hostedPage.waitForTimeout(250);  // the removal runs on after the click
  onDiskAfter = await DiskFiles();
}
// One SVG beside the DXF files: that of the first converted, previewed at once.
if (onDiskBefore !== fromHost.results.length + 1 || onDiskAfter !== 0) {
  fail(`from a web host: ${onDiskBefore} files on the disk for ${fromHost.results.length} runs and a preview, ${onDiskAfter} once cleared`);
}

const paperFromHost = await PaperAll(hosted, "from a web host");

// Stop, from the web host: the example converts first, then six plots of
// 30 MB are in progress when Stop is pressed. Every worker started must be
// terminated, each stopped row must say so and stay stopped, the disk must
// keep the example's DXF alone, and the ZIP too; the focus goes on to "Clear
// the list". Then "Clear the list", pressed while converting, must leave no
// row, no worker and no file, and the focus on the file input.
{
  const stopDir = path.join(options.out, "stop");
  fs.rmSync(stopDir, { recursive: true, force: true });
  fs.mkdirSync(stopDir);
  const files = [path.join(stopDir, "a.obx")];
  fs.copyFileSync(options.example, files[0]);
  for (let k = 1; k <= 6; ++k) {
    files.push(path.join(stopDir, `s${k}.obx`));
    fs.linkSync(path.join(options.large, "slow.obx"), files.at(-1));
  }
  const stopping = await context.newPage();
  stopping.on("pageerror", (error) => fail(`the stopped page threw: ${error.message}`));
  await stopping.addInitScript(() => {
    window.Workers = { started: 0, terminated: 0 };
    const Original = window.Worker;
    const terminate = Original.prototype.terminate;
    window.Worker = class extends Original {
      constructor(...args) { super(...args); ++window.Workers.started; }
      terminate() { ++window.Workers.terminated; return terminate.call(this); }
    };
  });
  await stopping.goto(hosted);
  const tabFolder = await stopping.evaluate(() => window.ObxtodxfPage.tabFolder);
  const tabFiles = () => stopping.evaluate(async (name) => {
    const top = await (await navigator.storage.getDirectory()).getDirectoryHandle("obxtodxf-dxf");
    const names = [];
    for await (const file of (await top.getDirectoryHandle(name)).keys()) names.push(file);
    return names.sort();
  }, tabFolder);
  const untilFiles = async (count) => {
    let names = await tabFiles();
    for (let k = 0; k < 50 && names.length !== count; ++k) {
      await stopping.waitForTimeout(100);
      names = await tabFiles();
    }
    return names;
  };
  const converting = () => stopping.waitForFunction(() => window.ObxtodxfPage.results()[0].status === 0 &&
    [...document.querySelectorAll("#file-list progress")].slice(1).some((bar) => bar.value > 0), null, { timeout: 30000 });
  await stopping.setInputFiles("#file-input", files);
  await converting();
  await PreviewDone(stopping, "a.obx");
  await Axe(stopping, "converting");
  const clearable = await stopping.locator("#clear-button").isEnabled();
  await stopping.click("#stop-button");
  const stopped = await ResultsOf(stopping);
  const bars = async () => stopping.locator("#file-list progress").evaluateAll((all) => all.map((bar) => bar.value));
  const barsThen = await bars();
  await stopping.waitForTimeout(500);
  const barsLater = await bars();
  const workers = await stopping.evaluate(() => window.Workers);
  const kept = await untilFiles(2);  // the example's DXF, and its SVG for the preview
  const summary = await stopping.locator("#summary").textContent();
  const stopEnabled = await stopping.locator("#stop-button").isEnabled();
  const focusAfterStop = await stopping.evaluate(() => document.activeElement.id);
  if (!clearable || stopped[0].status !== 0 || stopped.slice(1).some((r) => r.status !== -1 || r.said !== "stopped: not converted") ||
      barsLater.slice(1).some((value) => value !== 0) || JSON.stringify(barsThen) !== JSON.stringify(barsLater) ||
      workers.started < 2 || workers.started !== workers.terminated || kept.join() !== "0.dxf,0.svg" || stopEnabled ||
      focusAfterStop !== "clear-button" ||
      summary !== "Converted 1 of 7 plot files; 6 stopped.") {
    fail(`Stop: ${JSON.stringify({ clearable, said: stopped.map((r) => r.said), barsLater, workers, kept, stopEnabled,
                                   focusAfterStop, summary })}`);
  }
  const entries = await ZipOf(stopping, "stopped.zip");
  if (JSON.stringify(Object.keys(entries)) !== JSON.stringify(["a.dxf"]) || !Buffer.from(entries["a.dxf"]).equals(expected(exampleName, "dxf"))) {
    fail(`Stop: the ZIP holds ${JSON.stringify(Object.keys(entries))}`);
  }
  await stopping.click("#clear-button");
  await stopping.setInputFiles("#file-input", files);
  await converting();
  await stopping.click("#clear-button");
  const cleared = await stopping.evaluate(() => ({ rows: document.querySelectorAll("#file-list > tr").length,
    summary: document.getElementById("summary").textContent, focus: document.activeElement.id, ...window.Workers }));
  const left = await untilFiles(0);
  if (cleared.rows || cleared.summary || cleared.focus !== "file-input" || cleared.started !== cleared.terminated || left.length) {
    fail(`"Clear the list" while converting: ${JSON.stringify({ ...cleared, left })}`);
  }
  console.log(`Stop: ${workers.started} workers started, ${workers.terminated} terminated, ${kept.join(" and ")} kept on the disk; ` +
              `cleared while converting: ${cleared.terminated} of ${cleared.started} terminated, ${left.length} files left`);
  await stopping.close();
}

// Two tabs: an older one, open for two days (the clock set back while it
// starts; the clock is the browser context's, so it is set right again
// before the newer tab starts), holds its DXF on the disk; a folder that a
// closed tab left behind lies there too. A
// newer tab that starts must remove the folder left behind and keep the
// older tab's files: its DXF must still download, byte for byte.
{
  const older = await context.newPage();
  older.on("pageerror", (error) => fail(`the older tab threw: ${error.message}`));
  await context.clock.setFixedTime(Date.now() - 2 * 86400000);
  await older.goto(hosted);
  await older.setInputFiles("#file-input", [options.example]);
  await Settled(older, 1);
  const olderFolder = await older.evaluate(() => window.ObxtodxfPage.tabFolder);
  await older.evaluate(async () => {
    const top = await (await navigator.storage.getDirectory()).getDirectoryHandle("obxtodxf-dxf");
    const left = await top.getDirectoryHandle(`tab-${Date.now() - 86400000}-left`, { create: true });
    await left.getFileHandle("0.dxf", { create: true });
  });
  await context.clock.setFixedTime(Date.now());
  const newer = await context.newPage();
  newer.on("pageerror", (error) => fail(`the newer tab threw: ${error.message}`));
  await newer.goto(hosted);
  const listing = await newer.evaluate(async () => {
    await window.ObxtodxfPage.diskReady();
    const folders = {};
    const top = await (await navigator.storage.getDirectory()).getDirectoryHandle("obxtodxf-dxf");
    for await (const [name, tab] of top.entries()) {
      folders[name] = [];
      for await (const file of tab.keys()) folders[name].push(file);
    }
    return folders;
  });
  const left = Object.keys(listing).filter((name) => name.endsWith("-left"));
  if (!/^tab-\d+-/.test(olderFolder) || JSON.stringify((listing[olderFolder] || []).sort()) !== JSON.stringify(["0.dxf", "0.svg"]) || left.length) {
    fail(`two tabs: the older tab's folder is ${olderFolder}; once the newer started the disk holds ${JSON.stringify(listing)}`);
  }
  const [download] = await Promise.all([older.waitForEvent("download"),
    older.getByRole("link", { name: `Download ${exampleName}.dxf` }).click()]);
  const olderPath = path.join(options.out, "older-tab.dxf");
  await download.saveAs(olderPath).catch((failure) => fail(`two tabs: the older tab's DXF: ${failure.message}`));
  if (!fs.existsSync(olderPath) || !fs.readFileSync(olderPath).equals(expected(exampleName, "dxf"))) {
    fail("two tabs: the older tab's DXF differs once the newer started");
  }
  console.log(`two tabs: ${olderFolder}: the older tab's ${JSON.stringify(listing[olderFolder])} kept, ${Object.keys(listing).length} tab folders on the disk`);
  await newer.close();
  await older.close();
}
server.close();

const foreign = requests.filter((url) => !/^(file|blob|data):/.test(url) && !url.startsWith(hosted));
if (foreign.length) fail(`the page asked for ${foreign.length} other addresses: ${foreign.slice(0, 3).join(" ")}`);
await browser.close();
const differing = fromDisk.differing.length + fromHost.differing.length;
console.log(`axe-core: violations ${AxeStates.join(", ")}`);
console.log(`web page in Chromium: ${fromDisk.compared + fromHost.compared} DXF files compared, ${differing} differ; ` +
            `${paperFromDisk + paperFromHost} SVG and PDF files compared; the preview checked in ${previewSeconds.toFixed(1)} s, ` +
            `its longest task after a large plot ${longest.toFixed(0)} ms; ${requests.length} requests, ` +
            `${foreign.length} to other addresses; ${failures} failures`);
process.exit(failures ? 1 : 0);
