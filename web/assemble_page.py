#!/usr/bin/python3
"""Puts the page together as one HTML file that needs nothing else.

    assemble_page.py PAGE_FOLDER MODULE_JS MODULE_WASM FFLATE_FOLDER VERSION OUT.html

Into web/page/index.html go its style sheet, fflate's browser build, the
WebAssembly module (base64), the worker's script (the module's JavaScript,
the preview reader and worker.js, as one string, from which the page makes
the worker) and the page's script. Opened from the disk or from any web
host, the page loads nothing from anywhere.
"""

import base64
import json
import pathlib
import sys


def inline_script(text, what):
    """Text that can stand between <script> and </script>."""
    if "</script" in text.lower() or "<!--" in text:
        sys.exit("assemble_page: %s holds </script or <!--" % what)
    return text


def js_string(text):
    # JSON is a JavaScript string; "</" and "<!" become "<\/" and "<\!" so that the
    # HTML parser never sees the end of the script or the start of a comment.
    return json.dumps(text).replace("</", "<\\/").replace("<!", "<\\!")


def main():
    page, module_js, module_wasm, fflate, version, out = sys.argv[1:]
    page = pathlib.Path(page)
    fflate = pathlib.Path(fflate)
    fflate_version = json.loads((fflate / "package.json").read_text())["version"]
    worker = "\n".join([
        pathlib.Path(module_js).read_text(),
        (page / "worker.js").read_text(),
    ])
    wasm = base64.b64encode(pathlib.Path(module_wasm).read_bytes()).decode("ascii")
    scripts = "\n".join([
        inline_script((fflate / "umd" / "index.js").read_text(), "fflate"),
        "const ObxWasmBase64 = %s;" % json.dumps(wasm),
        "const ObxWorkerSource = %s;" % js_string(worker),
        inline_script((page / "page.js").read_text(), "page.js"),
    ])
    html = (page / "index.html").read_text()
    for mark, text in [("/*STYLE*/", (page / "page.css").read_text()), ("/*SCRIPTS*/", scripts),
                       ("FFLATE_VERSION", fflate_version), ("VERSION", version)]:
        if mark not in html:
            sys.exit("assemble_page: index.html lacks %s" % mark)
        html = html.replace(mark, text, 1)
    pathlib.Path(out).write_text(html)


if __name__ == "__main__":
    main()
