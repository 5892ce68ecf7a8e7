// The README's picture of the page: the example converted and previewed.
//
//   node page_picture.mjs PAGE.html EXAMPLE.obx OUT.png NODE_MODULES CHROMIUM
import { createRequire } from "node:module";
import path from "node:path";

const [pagePath, example, out, modules, chromiumPath] = process.argv.slice(2);
const { chromium } = createRequire(path.resolve(modules) + "/")("playwright-core");
const browser = await chromium.launch({
  executablePath: chromiumPath,
  args: ["--disable-background-networking", "--disable-component-update", "--no-first-run", "--disable-gpu"],
});
const page = await browser.newPage({ viewport: { width: 1000, height: 800 } });
await page.goto("file://" + path.resolve(pagePath));
await page.setInputFiles("#file-input", [example]);
await page.waitForFunction(() => window.ObxtodxfPage.pending() === 0);
await page.waitForFunction(() => { const shown = window.ObxtodxfPage.preview(); return shown && shown.done; });
await page.screenshot({ path: out, fullPage: true });
await browser.close();
