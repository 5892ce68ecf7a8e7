#!/usr/bin/python3
"""Renders the example plot with scripts/preview and checks the picture.

    preview_smoke.py --preview PREVIEW --program OBXTODXF --example OBX --work DIR

The example is drawn by the program as SVG and rendered 800 pixels wide.
The PNG must be 800 pixels wide and as high as the SVG's paper's
proportions make it, not blank (a good share of its pixels drawn, away from
the white paper), and show every pen the example uses in the colour its
SVG gives it (PEN1 red, ..., PEN7 black), blended with the paper.

With --filled PLOT it renders that plot too (an HP-GL drawing of solid
fills), and most of its picture must be drawn: the fills filled, not only
their edges.
"""

import argparse
import pathlib
import re
import shutil
import subprocess
import sys

import matplotlib.image
import numpy

WIDTH = 800
PAPER = (255, 255, 255)


def preview(args, drawing, picture):
    picture.unlink(missing_ok=True)
    subprocess.run([sys.executable, args.preview, str(drawing), str(picture), "--width", str(WIDTH),
                    "--program", str(args.program)], check=True, timeout=240)
    return (matplotlib.image.imread(picture)[:, :, :3] * 255).round()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for option in ("--preview", "--program", "--example", "--work"):
        parser.add_argument(option, required=True, type=pathlib.Path)
    parser.add_argument("--filled", type=pathlib.Path)
    args = parser.parse_args()
    args.work.mkdir(parents=True, exist_ok=True)
    base = args.work / args.example.stem
    shutil.copyfile(args.example, base.with_suffix(".obx"))
    # The program's own SVG of the example, for its paper and its pens' colours.
    subprocess.run([args.program, "--svg", str(base)], check=True, capture_output=True, timeout=60)
    svg = base.with_suffix(".svg").read_text()
    box = [float(v) for v in re.search(r'viewBox="(\S+) (\S+) (\S+) (\S+)"', svg).groups()]
    pens = {name: tuple(int(colour[k:k + 2], 16) for k in (0, 2, 4))
            for name, colour in re.findall(r'^<g (?:id="[^"]*" )?class="(PEN\d+)" stroke="#([0-9a-f]{6})"',
                                           svg, re.M)}

    problems = []
    image = preview(args, base.with_suffix(".obx"), base.with_suffix(".png"))
    height, width = image.shape[:2]
    proportion = box[3] / box[2]
    if width != WIDTH:
        problems.append("the picture is %d pixels wide, not %d" % (width, WIDTH))
    if abs(height - WIDTH * proportion) > 1:
        problems.append("the picture is %d x %d, the paper's proportion is %.3f" % (width, height, proportion))
    pixels = image.reshape(-1, 3)
    drawn = numpy.abs(pixels - PAPER).max(axis=1) > 24
    share = drawn.mean()
    if share < 0.02:
        problems.append("only %.2f%% of the picture is drawn" % (100 * share))
    if len(pens) < 7:
        problems.append("the example's SVG has the pens %s" % sorted(pens))
    # A pen's line is thinner than a pixel here, blended with the paper: a
    # pixel shows the pen where its difference from the paper points the way
    # the pen's colour does.
    away = (PAPER - pixels)[drawn]
    away = away / numpy.linalg.norm(away, axis=1, keepdims=True)
    for pen, colour in sorted(pens.items()):
        direction = numpy.subtract(PAPER, colour) / numpy.linalg.norm(numpy.subtract(PAPER, colour))
        count = int((away @ direction > 0.98).sum())
        if count < 50:
            problems.append("%s: %d pixels in its colour %s" % (pen, count, colour))
    if args.filled:
        fills = preview(args, args.filled, args.work / "filled.png").reshape(-1, 3)
        covered = (numpy.abs(fills - PAPER).max(axis=1) > 24).mean()
        if covered < 0.1:  # drawn filled, over 30 %; as outlines, a few
            problems.append("%s: only %.1f%% of its picture is drawn: its fills are not filled"
                            % (args.filled.name, 100 * covered))
    for problem in problems:
        print(problem)
    if not problems:
        print("%s: %d x %d pixels, %.1f%% drawn, every pen in its colour"
              % (base.with_suffix(".png").name, width, height, 100 * share))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
