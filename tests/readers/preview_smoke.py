#!/usr/bin/python3
"""Renders the example drawing with scripts/preview and checks the picture.

    preview_smoke.py --preview PREVIEW --program OBXTODXF --example OBX --work DIR

The example is converted in the work folder and rendered 800 pixels wide.
The PNG must be 800 pixels wide and as high as the drawing's proportions
make it, not blank (a good share of its pixels drawn, away from the
background colour), and show every pen the example uses in its layer's
colour: PEN1 red to PEN7 white.

With --filled DXF it renders that DXF too (an HP-GL drawing of solid
fills), and most of its picture must be drawn: the fills' SOLIDs filled, not
only their edges.
"""

import argparse
import pathlib
import shutil
import subprocess
import sys

import matplotlib.image
import numpy

WIDTH = 800
BACKGROUND = (0x21, 0x28, 0x30)
# Colours 1 to 7 of the CAD colour index: the layers PEN1 to PEN7.
PEN_COLOURS = {1: (255, 0, 0), 2: (255, 255, 0), 3: (0, 255, 0), 4: (0, 255, 255),
               5: (0, 0, 255), 6: (255, 0, 255), 7: (255, 255, 255)}


def extents(dxf):
    """$EXTMIN and $EXTMAX from the DXF header."""
    lines = dxf.read_bytes().split(b"\r\n")
    value = {}
    for name in (b"$EXTMAX", b"$EXTMIN"):
        at = lines.index(name)
        value[name] = (float(lines[at + 2]), float(lines[at + 4]))
    return value[b"$EXTMIN"], value[b"$EXTMAX"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for option in ("--preview", "--program", "--example", "--work"):
        parser.add_argument(option, required=True, type=pathlib.Path)
    parser.add_argument("--filled", type=pathlib.Path)
    args = parser.parse_args()
    args.work.mkdir(parents=True, exist_ok=True)
    base = args.work / args.example.stem
    shutil.copyfile(args.example, base.with_suffix(".obx"))
    subprocess.run([args.program, str(base)], check=True, capture_output=True, timeout=60)
    picture = base.with_suffix(".png")
    picture.unlink(missing_ok=True)
    subprocess.run([sys.executable, args.preview, str(base.with_suffix(".dxf")), str(picture),
                    "--width", str(WIDTH)], check=True, timeout=240)

    problems = []
    image = matplotlib.image.imread(picture)
    height, width = image.shape[:2]
    (x0, y0), (x1, y1) = extents(base.with_suffix(".dxf"))
    # The drawing plus the text that stands out of the extents: the picture's
    # proportions lie near the extents' ones.
    proportion = (y1 - y0) / (x1 - x0)
    if width != WIDTH:
        problems.append("the picture is %d pixels wide, not %d" % (width, WIDTH))
    if not 0.8 * proportion <= height / width <= 1.25 * proportion:
        problems.append("the picture is %d x %d, the drawing's proportion is %.3f"
                        % (width, height, proportion))
    pixels = (image[:, :, :3] * 255).round().reshape(-1, 3)
    drawn = numpy.abs(pixels - BACKGROUND).max(axis=1) > 24
    share = drawn.mean()
    if share < 0.02:
        problems.append("only %.2f%% of the picture is drawn" % (100 * share))
    for pen, colour in PEN_COLOURS.items():
        count = int((numpy.abs(pixels - colour).max(axis=1) <= 40).sum())
        if count < 50:
            problems.append("PEN%d: %d pixels in its colour %s" % (pen, count, colour))
    if args.filled:
        filled = args.work / "filled.png"
        subprocess.run([sys.executable, args.preview, str(args.filled), str(filled),
                        "--width", str(WIDTH)], check=True, timeout=240)
        fills = (matplotlib.image.imread(filled)[:, :, :3] * 255).round().reshape(-1, 3)
        covered = (numpy.abs(fills - BACKGROUND).max(axis=1) > 24).mean()
        if covered < 0.1:  # drawn filled, 20 %; as outlines, under 3 %
            problems.append("%s: only %.1f%% of its picture is drawn: its fills are not filled"
                            % (args.filled.name, 100 * covered))
    for problem in problems:
        print(problem)
    if not problems:
        print("%s: %d x %d pixels, %.1f%% drawn, every pen in its colour"
              % (picture.name, width, height, 100 * share))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
