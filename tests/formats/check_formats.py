#!/usr/bin/python3
"""The SVG and PDF outputs with real readers: each drawing's SVG parses
(xmllint) and renders (rsvg-convert), its PDF passes qpdf --check, renders
(pdftoppm) and gives its labels to pdftotext; the SVG's picture and each
PDF page's agree pixel by pixel within a tolerance, and so do the SVG's and
the DXF's (ezdxf's drawing add-on); each label of the DXF is in the SVG at
its place, angle and size, and in the PDF's text boxes where the standard
Helvetica's widths put it. Exits 77 (skipped) when a tool is missing.

  check_formats.py --sample PROGRAM --work FOLDER [--golden FOLDER [--program OBXTODXF]]
      writes the hand-made drawings with PROGRAM into FOLDER (and compares
      their SVG and PDF files byte for byte with the golden ones; with
      OBXTODXF, also those of each golden .obx and .plt file, drawn by it)
  check_formats.py --files NAME.svg NAME.pdf NAME.dxf ...
      checks the given triples (NAME.svg, NAME.pdf, NAME.dxf) instead
"""

import argparse
import math
import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

TOOLS = ["xmllint", "rsvg-convert", "qpdf", "pdftoppm", "pdftotext"]
PIXELS_PER_MM = 8
POINTS_PER_MM = 72 / 25.4
# A pixel of ink counts as matched when the other picture has ink within
# this many pixels (the renderers' antialiasing and fonts differ).
NEAR_PIXELS = 3
SVG_PDF_AGREEMENT = 0.97
SVG_DXF_AGREEMENT = 0.97
# How far a label may lie from its place, in millimetres, and its angle.
PLACE_MM = 0.05
BOX_MM = 0.6
ANGLE_DEGREES = 0.05
SVG = "{http://www.w3.org/2000/svg}"


def skip(why):
    print("SKIPPED: " + why)
    sys.exit(77)


def run(*command):
    result = subprocess.run(command, capture_output=True)
    if result.returncode != 0:
        raise SystemExit("%s failed (%d): %s" % (" ".join(command), result.returncode,
                                                   result.stderr.decode(errors="replace")))
    return result.stdout


def ink(png):
    import numpy
    from PIL import Image
    image = numpy.asarray(Image.open(png).convert("RGB")).astype(int)
    return image.min(axis=2) < 200


def near(mask, pixels):
    import numpy
    grown = mask.copy()
    for dy in range(-pixels, pixels + 1):
        for dx in range(-pixels, pixels + 1):
            shifted = numpy.roll(numpy.roll(mask, dy, axis=0), dx, axis=1)
            grown |= shifted
    return grown


def agreement(a, b):
    """The share of ink in each picture that the other has nearby, the lower."""
    if a.shape != b.shape:
        raise SystemExit("pictures of different sizes: %s and %s" % (a.shape, b.shape))
    shares = []
    for one, other in ((a, b), (b, a)):
        total = one.sum()
        shares.append(1.0 if total == 0 else (one & near(other, NEAR_PIXELS)).sum() / total)
    return min(shares)


def helvetica_widths():
    """Helvetica's AFM widths by character, from matplotlib's copy of the AFM."""
    import matplotlib
    from matplotlib._mathtext_data import uni2type1
    afm = os.path.join(matplotlib.get_data_path(), "fonts", "pdfcorefonts", "Helvetica.afm")
    by_name = {}
    with open(afm) as f:
        for line in f:
            if line.startswith("C "):
                fields = dict(p.strip().split(" ", 1) for p in line.split(";") if p.strip())
                by_name[fields["N"]] = int(fields["WX"])
    names = dict(uni2type1)
    names.update({0x20: "space", 0x27: "quotesingle", 0x60: "grave", 0x2D: "hyphen"})
    return lambda c: by_name.get(names.get(ord(c), ""), by_name["question"])


def svg_texts(svg):
    root = ET.parse(svg).getroot()
    view = [float(v) for v in root.get("viewBox").split()]
    texts = []
    for text in root.iter(SVG + "text"):
        a, b, c, d, e, f = [float(v) for v in re.match(r"matrix\(([^)]*)\)",
                                                       text.get("transform")).group(1).split()]
        texts.append(dict(text=text.text or "", a=a, b=b, c=c, d=d, x=e, y=-f,
                                size=float(text.get("font-size")),
                                shift=float(text.get("x", "0")),
                                anchor=text.get("text-anchor", "start")))
    return texts, view


def dxf_texts(dxf):
    import ezdxf
    from ezdxf.lldxf.encoding import decode_dxf_unicode
    texts = []
    for entity in ezdxf.readfile(dxf).modelspace().query("TEXT"):
        dx = entity.dxf
        aligned = dx.halign != 0 or dx.valign != 0
        place = dx.align_point if aligned else dx.insert
        texts.append(dict(text=decode_dxf_unicode(dx.text), x=place.x,
                          y=place.y, height=dx.height, rotation=dx.rotation,
                          halign=dx.halign, valign=dx.valign,
                          width=dx.width, oblique=dx.oblique,
                          mirror=dx.text_generation_flag))
    return texts


def check_labels(name, svg, pdf, dxf, places, problems):
    """Each DXF TEXT in the SVG at its place, angle and size, and in the PDF's
    text boxes (unturned ones) where Helvetica's widths put it."""
    texts, view = svg_texts(svg)
    width_of = helvetica_widths()
    boxes = []
    layout = run("pdftotext", "-bbox", pdf, "-").decode()
    for page, body in enumerate(layout.split("<page ")[1:]):
        for m in re.finditer(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" '
                             r'yMax="([\d.]+)">([^<]*)</word>', body):
            boxes.append((page, [float(v) for v in m.groups()[:4]], m.group(5)))
    page_height_pt = None
    m = re.search(r'<page width="[\d.]+" height="([\d.]+)"', layout)
    if m:
        page_height_pt = float(m.group(1))
    labels = dxf_texts(dxf)
    if len(labels) != len(texts):
        problems.append("%s: %d texts in the SVG, %d in the DXF" % (name, len(texts), len(labels)))
    for t, s in zip(labels, texts):
        # What 1252 leaves undefined (ezdxf: lone surrogates) the SVG has as "?".
        key = re.sub("[\udc80-\udcff]", "?", t["text"])
        if s["text"] != key.replace("\xad", "-"):
            problems.append("%s: the SVG has %r where the DXF has %r" % (name, s["text"], key))
            continue
        size = s["size"] * 0.718
        if abs(size - t["height"]) > 1e-3:
            problems.append("%s: %r is %.4f high in the SVG, %.4f in the DXF" %
                            (name, key, size, t["height"]))
        mirror = -1 if t["mirror"] & 2 else 1
        angle = math.degrees(math.atan2(-s["b"] * mirror, s["a"] * mirror))
        turn = (angle - t["rotation"] + 180) % 360 - 180
        if abs(turn) > ANGLE_DEGREES:
            problems.append("%s: %r turned %.3f degrees in the SVG, %.3f in the DXF" %
                            (name, key, angle, t["rotation"]))
        anchor = {0: "start", 1: "middle", 2: "end"}[t["halign"]]
        share = {0: 0, 1: 0.5, 2: 1}[t["halign"]]
        if s["shift"] != 0:
            # Moved by Helvetica's widths rather than anchored.
            advance = sum(width_of(c) for c in t["text"]) / 1000 * s["size"]
            if s["anchor"] != "start" or abs(s["shift"] + advance * share) > 1e-3:
                problems.append("%s: %r moved %.4f in the SVG, by Helvetica's widths %.4f" %
                                (name, key, s["shift"], -advance * share))
        elif s["anchor"] != anchor:
            problems.append("%s: %r anchored %s in the SVG" % (name, key, s["anchor"]))
        # The SVG's origin is the baseline's start below (or above) the
        # DXF's place by the vertical alignment, along the text's up.
        below = {0: 0, 1: -0.207 / 0.718, 2: 0.5, 3: 1}[t["valign"]] * t["height"]
        rad = math.radians(t["rotation"])
        up = -1 if t["mirror"] & 4 else 1
        slant = math.tan(math.radians(t["oblique"]))
        ex = t["x"] - below * (math.cos(rad) * mirror * slant - math.sin(rad) * up)
        ey = t["y"] - below * (math.sin(rad) * mirror * slant + math.cos(rad) * up)
        if math.hypot(s["x"] - ex, s["y"] - ey) > PLACE_MM:
            problems.append("%s: %r at (%.4f, %.4f) in the SVG, the DXF puts it at (%.4f, %.4f)"
                            % (name, key, s["x"], s["y"], ex, ey))
        if t["rotation"] % 360 != 0 or t["mirror"] or t["oblique"] or page_height_pt is None:
            continue
        # pdftotext's words: labels of three or more plain characters, which it
        # does not join to their neighbours.
        if len(t["text"]) < 3 or not all(" " <= c <= "~" for c in t["text"]):
            continue
        # pdftotext's box: the advance widths across, the font's ascent and
        # descent up and down from the baseline.
        words = t["text"].split(" ")
        font = t["height"] / 0.718
        advance = sum(width_of(c) for c in t["text"]) / 1000 * font * t["width"]
        left = ex - advance * {0: 0, 1: 0.5, 2: 1}[t["halign"]]
        first = words[0]
        found = [b for b in boxes if b[2] == first]
        if not found:
            problems.append("%s: pdftotext finds no %r" % (name, first))
            continue
        best = None
        for page, (x0, y0, x1, y1), _ in found:
            px, py, scale = places[page] if page < len(places) else (0, 0, POINTS_PER_MM)
            gx = px + x0 / scale
            d = abs(gx - left)
            if best is None or d < best[0]:
                best = (d, gx)
        if best[0] > BOX_MM:
            problems.append("%s: pdftotext has %r from x %.3f, Helvetica's widths %.3f" %
                            (name, first, best[1], left))


def page_places(pdf):
    """Each PDF page's lower left corner on the sheet, in drawing units, and
    its points a unit, from the scale that starts its content stream."""
    with open(pdf, "rb") as f:
        data = f.read().decode("latin-1")
    places = []
    for m in re.finditer(r"stream\n([-\d.]+) 0 0 [-\d.]+ ([-\d.]+) ([-\d.]+) cm", data):
        scale, tx, ty = (float(v) for v in m.groups())
        places.append((-tx / scale, -ty / scale, scale))
    return places


def check(name, svg, pdf, dxf, labels, problems):
    run("xmllint", "--noout", svg)
    texts, view = svg_texts(svg)
    width_px = int(round(view[2] * PIXELS_PER_MM))
    work = os.path.dirname(os.path.abspath(svg))
    svg_png = os.path.join(work, name + ".svg.png")
    run("rsvg-convert", "--background-color=white", "-w", str(width_px), "-o", svg_png, svg)
    run("qpdf", "--check", pdf)
    text = run("pdftotext", pdf, "-").decode()
    for label in labels:
        if label not in text:
            problems.append("%s: pdftotext does not find %r" % (name, label))
    prefix = os.path.join(work, name + ".pdf")
    run("pdftoppm", "-r", str(PIXELS_PER_MM * 25.4), "-png", pdf, prefix)
    svg_ink = ink(svg_png)
    pages = sorted(p for p in os.listdir(work) if p.startswith(name + ".pdf-"))
    places = page_places(pdf)
    if len(places) != len(pages):
        problems.append("%s: %d pages rendered, %d content streams" %
                        (name, len(pages), len(places)))
    # The SVG's pixels a drawing unit; its y is the drawing's -y.
    per_unit = width_px / view[2]
    for k, page in enumerate(pages[:len(places)]):
        page_ink = ink(os.path.join(work, page))
        px, py, scale = places[k]
        x0 = int(round((px - view[0]) * per_unit))
        y0 = int(round((-py - view[1]) * per_unit)) - page_ink.shape[0]
        if abs(scale * 25.4 / 72 * per_unit - PIXELS_PER_MM) > 0.01 * PIXELS_PER_MM:
            print("%s: page %d is scaled, not compared pixel by pixel" % (name, k + 1))
            continue
        # A margin of no ink round the SVG's picture takes a pixel of rounding.
        import numpy
        padded = numpy.pad(svg_ink, 4)
        part = padded[y0 + 4:y0 + 4 + page_ink.shape[0], x0 + 4:x0 + 4 + page_ink.shape[1]]
        if part.shape != page_ink.shape:
            problems.append("%s: PDF page %d is %s pixels, the SVG's part %s" %
                            (name, k + 1, page_ink.shape, part.shape))
            continue
        share = agreement(part, page_ink)
        print("%s: SVG and PDF page %d agree on %.4f of their ink" % (name, k + 1, share))
        if share < SVG_PDF_AGREEMENT:
            problems.append("%s: SVG and PDF page %d agree on %.4f of their ink only" %
                            (name, k + 1, share))
    # The lines and fills against the DXF's: ezdxf draws texts in a font of
    # its own, so they are left out here and checked by place below. Both
    # get a margin, so that lines along the sheet's edge show whole in both.
    margin = 5
    wide = [view[0] - margin, view[1] - margin, view[2] + 2 * margin, view[3] + 2 * margin]
    bare_svg = os.path.join(work, name + ".bare.svg")
    with open(svg, encoding="utf-8") as f:
        bare = re.sub(r"<text [^>]*>[^<]*</text>\n", "", f.read())
    bare = re.sub(r'width="[^"]*" height="[^"]*" viewBox="[^"]*"',
                  'width="%g" height="%g" viewBox="%g %g %g %g"' % (wide[2], wide[3], *wide),
                  bare, count=1)
    with open(bare_svg, "w", encoding="utf-8") as f:
        f.write(bare)
    bare_png = os.path.join(work, name + ".bare.svg.png")
    wide_px = int(round(wide[2] * per_unit))
    run("rsvg-convert", "--background-color=white", "-w", str(wide_px), "-o", bare_png, bare_svg)
    bare_ink = ink(bare_png)
    dxf_png = os.path.join(work, name + ".dxf.png")
    render_dxf(dxf, dxf_png, wide, bare_ink.shape)
    share = agreement(bare_ink, ink(dxf_png))
    print("%s: SVG and DXF agree on %.4f of their ink" % (name, share))
    if share < SVG_DXF_AGREEMENT:
        problems.append("%s: SVG and DXF agree on %.4f of their ink only" % (name, share))
    check_labels(name, svg, pdf, dxf, places, problems)


def render_dxf(dxf, png, view, shape):
    """The DXF through ezdxf's drawing add-on, on white, at the SVG's scale."""
    import ezdxf
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    from ezdxf.addons.drawing import Frontend, RenderContext
    from ezdxf.addons.drawing.matplotlib import MatplotlibBackend
    from ezdxf.addons.drawing.properties import LayoutProperties
    doc = ezdxf.readfile(dxf)
    for text in doc.modelspace().query("TEXT"):
        doc.modelspace().delete_entity(text)
    height_px, width_px = shape
    dpi = 100
    fig = plt.figure(figsize=(width_px / dpi, height_px / dpi), dpi=dpi)
    ax = fig.add_axes([0, 0, 1, 1])
    ax.set_axis_off()
    context = RenderContext(doc)
    layout = LayoutProperties.from_layout(doc.modelspace())
    layout.set_colors("#ffffff")
    Frontend(context, MatplotlibBackend(ax)).draw_layout(doc.modelspace(), finalize=False,
                                                         layout_properties=layout)
    ax.set_xlim(view[0], view[0] + view[2])
    ax.set_ylim(-(view[1] + view[3]), -view[1])
    ax.set_aspect("auto")
    fig.savefig(png, dpi=dpi, facecolor="white")
    plt.close(fig)
    from PIL import Image
    picture = Image.open(png)
    if picture.size != (width_px, height_px):  # matplotlib rounds the figure's size
        picture.resize((width_px, height_px)).save(png)


SAMPLE_LABELS = {"shapes": ["Left", "Centre", "Right", "Bottom", "Slant", "Café"],
                 "pages": ["Page one", "Page two"]}


def compare_golden(written, golden, update):
    if update:
        with open(golden, "wb") as f:
            f.write(written)
        return []
    if not os.path.exists(golden):
        return ["%s is missing" % golden]
    with open(golden, "rb") as f:
        return [] if f.read() == written else ["%s differs from the file written" % golden]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sample")
    parser.add_argument("--work")
    parser.add_argument("--golden", help="a folder of the sample's exact SVG and PDF files")
    parser.add_argument("--program", help="obxtodxf, to draw the golden plot files")
    parser.add_argument("--update", action="store_true",
                        help="rewrite the golden SVG and PDF files (read their diff)")
    parser.add_argument("--files", nargs="*", default=[])
    args = parser.parse_args()
    golden_problems = []
    program_cases = []
    if args.sample:
        if os.path.isdir(args.work):
            shutil.rmtree(args.work)
        os.makedirs(args.work)
        run(args.sample, args.work)
        # Exact bytes first: they need no tool.
        for name in SAMPLE_LABELS if args.golden else []:
            for ending in (".svg", ".pdf"):
                with open(os.path.join(args.work, name + ending), "rb") as f:
                    written = f.read()
                golden_problems += compare_golden(written, os.path.join(args.golden, name + ending),
                                                  args.update)
    if args.program:
        # Each golden plot file through the program into DXF, SVG and PDF; the
        # SVG and PDF must be the golden files' exact bytes.
        folder = os.path.join(args.work, "program")
        os.makedirs(folder)
        for plot in sorted(os.listdir(args.golden)):
            name, ending = os.path.splitext(plot)
            if ending not in (".obx", ".plt"):
                continue
            shutil.copy(os.path.join(args.golden, plot), folder)
            base = os.path.join(folder, name)
            for out in (".dxf", ".svg", ".pdf"):
                if ending == ".obx":
                    form = {".dxf": [], ".svg": ["--svg"], ".pdf": ["--pdf"]}[out]
                    command = [args.program] + form + [base]
                else:
                    command = [args.program, "--hpgl", base + ".plt", base + out]
                subprocess.run(command, capture_output=True, check=True)
            for out in (".svg", ".pdf"):
                with open(base + out, "rb") as f:
                    written = f.read()
                golden_problems += compare_golden(written, os.path.join(args.golden, name + out),
                                                  args.update)
            program_cases.append((name, base + ".svg", base + ".pdf", base + ".dxf", []))
    for problem in golden_problems:
        print("FAILED: " + problem)
    if golden_problems:
        return 1
    missing = [t for t in TOOLS if shutil.which(t) is None]
    if missing:
        skip("missing " + ", ".join(missing) + " (scripts/install-deps installs them)")
    try:
        import numpy  # noqa: F401
        import PIL  # noqa: F401
        import ezdxf  # noqa: F401
        import matplotlib  # noqa: F401
    except ImportError as e:
        skip("missing the Python module %s" % e.name)
    cases = []
    if args.sample:
        for name, labels in SAMPLE_LABELS.items():
            base = os.path.join(args.work, name)
            cases.append((name, base + ".svg", base + ".pdf", base + ".dxf", labels))
    cases += program_cases
    files = args.files
    for k in range(0, len(files) - 2, 3):
        name = os.path.splitext(os.path.basename(files[k]))[0]
        cases.append((name, files[k], files[k + 1], files[k + 2], []))
    problems = []
    for case in cases:
        check(*case, problems)
    for problem in problems:
        print("FAILED: " + problem)
    print("%d passed, %d failed" % (len(cases) - len({p.split(":")[0] for p in problems}),
                                     len({p.split(":")[0] for p in problems})))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
