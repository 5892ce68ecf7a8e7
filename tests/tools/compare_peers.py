#!/usr/bin/env python3
"""Compares the geometry of the --hpgl mode with hp2xx's DXF on HP-GL files.

    compare_peers.py OBXTODXF [FOLDER_OR_FILE...]

converts each plot file (gzipped ones too; by default the test plots that
Debian's hp2xx package keeps with its documentation; tests/golden_hpgl holds
small plots of each family of commands) with `OBXTODXF --hpgl`
and with `hp2xx -t -m dxf` (true size, in millimetres, on A4 as ours where a
file gives no size), and prints a Markdown
table: what each draws (our polylines' segments, arcs, circles, texts, and the
hatch lines and SOLIDs of fills, a SOLID by its edges;
hp2xx's LINEs, as it strokes curves, dashes and characters itself), the size
of each drawing, and how much of each one's lines the other covers within
0.15 mm. hp2xx moves its picture so that its lower left corner is at (0,0):
the shift that lays the most of its line ends on ours is found first. Lines
inside our texts' boxes are hp2xx's strokes of characters, counted apart.
Our dashed line types are drawn by the reader; hp2xx writes each dash, so a
dashed line is covered by hp2xx's only in part, and the other way round fully.
"""

import gzip
import math
import os
import re
import subprocess
import sys
import tempfile
from collections import defaultdict

DEFAULT_FOLDER = "/usr/share/doc/hp2xx/hp-tests"
TOLERANCE = 0.15   # mm
CHORD = 0.05       # mm: arcs and bulges as chords within this


def dxf_pairs(path):
    with open(path, "rb") as f:
        lines = f.read().decode("latin-1").splitlines()
    for k in range(0, len(lines) - 1, 2):
        yield lines[k].strip(), lines[k + 1].strip()


def entities(path):
    """Each entity as (type, {code: [values]})."""
    current = None
    for code, value in dxf_pairs(path):
        if code == "0":
            if current:
                yield current
            current = (value, defaultdict(list))
        elif current:
            current[1][code].append(value)
    if current:
        yield current


def arc_points(cx, cy, r, start, end):
    sweep = (end - start) % 360 or 360
    steps = max(2, int(math.ceil(math.radians(sweep) / (2 * math.acos(max(-1, 1 - CHORD / r))))) + 1) \
        if r > CHORD else 2
    return [(cx + r * math.cos(math.radians(start + sweep * i / (steps - 1))),
             cy + r * math.sin(math.radians(start + sweep * i / (steps - 1)))) for i in range(steps)]


def bulge_points(p, q, bulge):
    if bulge == 0:
        return [p, q]
    dx, dy = q[0] - p[0], q[1] - p[1]
    chord = math.hypot(dx, dy)
    if chord == 0:
        return [p, q]
    sweep = 4 * math.degrees(math.atan(bulge))
    offset = (1 - bulge * bulge) / (4 * bulge)
    cx, cy = (p[0] + q[0]) / 2 - dy * offset, (p[1] + q[1]) / 2 + dx * offset
    r = math.hypot(p[0] - cx, p[1] - cy)
    start = math.degrees(math.atan2(p[1] - cy, p[0] - cx))
    points = arc_points(cx, cy, r, start, start + sweep) if sweep > 0 else \
        list(reversed(arc_points(cx, cy, r, start + sweep, start)))
    return [p] + points[1:-1] + [q]


def ours(path):
    """Segments (flattened), counts, and the texts' boxes of our DXF."""
    segments, boxes = [], []
    counts = defaultdict(int)
    vertices, closed, width_of = [], False, []
    for kind, g in entities(path):
        if kind == "POLYLINE":
            vertices, closed = [], int(g["70"][0]) & 1 if g["70"] else 0
        elif kind == "VERTEX":
            vertices.append(((float(g["10"][0]), float(g["20"][0])),
                             float(g["42"][0]) if g["42"] else 0.0))
        elif kind == "SEQEND":
            counts["polylines"] += 1
            ring = vertices + ([vertices[0]] if closed and vertices else [])
            for (p, b), (q, _) in zip(ring, ring[1:]):
                counts["segments"] += 1
                pts = bulge_points(p, q, b)
                segments += list(zip(pts, pts[1:]))
        elif kind in ("ARC", "CIRCLE"):
            counts[kind.lower() + "s"] += 1
            cx, cy, r = float(g["10"][0]), float(g["20"][0]), float(g["40"][0])
            start, end = (float(g["50"][0]), float(g["51"][0])) if kind == "ARC" else (0, 360)
            pts = arc_points(cx, cy, r, start, end)
            segments += list(zip(pts, pts[1:]))
        elif kind == "LINE":  # a fill's hatching
            counts["hatch lines"] += 1
            segments.append(((float(g["10"][0]), float(g["20"][0])),
                             (float(g["11"][0]), float(g["21"][0]))))
        elif kind == "SOLID":  # a piece of a solid fill: its edges
            counts["solids"] += 1
            corners = [(float(g["1%d" % k][0]), float(g["2%d" % k][0])) for k in range(4)]
            corners = [corners[0], corners[1], corners[3], corners[2], corners[0]]
            segments += [(p, q) for p, q in zip(corners, corners[1:]) if p != q]
        elif kind == "TEXT":
            counts["texts"] += 1
            h = float(g["40"][0])
            wf = float(g["41"][0]) if g["41"] else 1.0
            angle = math.radians(float(g["50"][0]) if g["50"] else 0.0)
            x, y = float(g["10"][0]), float(g["20"][0])
            if g["72"] or g["73"]:
                x, y = float(g["11"][0]), float(g["21"][0])
            n = len(g["1"][0]) if g["1"] else 0
            length = n * h * wf
            # Generous: the box of the text's cells about its point, whatever
            # its alignment.
            boxes.append((x, y, angle, length, h))
    return segments, counts, boxes


def theirs(path):
    segments = []
    for kind, g in entities(path):
        if kind == "LINE":
            s = ((float(g["10"][0]), float(g["20"][0])), (float(g["11"][0]), float(g["21"][0])))
            if all(math.isfinite(v) for p in s for v in p):
                segments.append(s)
    return segments


def extents(segments):
    if not segments:
        return None
    xs = [p[0] for s in segments for p in s]
    ys = [p[1] for s in segments for p in s]
    return min(xs), min(ys), max(xs), max(ys)


class Grid:
    """Segments by the cells they pass, for nearest-distance queries."""

    def __init__(self, segments, cell=2.0):
        self.cell, self.cells = cell, defaultdict(list)
        for s in segments:
            (x0, y0), (x1, y1) = s
            # A line of no number, or of kilometres (a peer's misreading),
            # is left out: nothing lies near it.
            if not all(math.isfinite(v) and abs(v) < 1e5 for v in (x0, y0, x1, y1)):
                continue
            for i in range(int(math.floor(min(x0, x1) / cell)) - 1, int(math.floor(max(x0, x1) / cell)) + 2):
                for j in range(int(math.floor(min(y0, y1) / cell)) - 1, int(math.floor(max(y0, y1) / cell)) + 2):
                    self.cells[(i, j)].append(s)

    def near(self, p, tolerance):
        key = (int(math.floor(p[0] / self.cell)), int(math.floor(p[1] / self.cell)))
        for s in self.cells.get(key, ()):
            if distance(p, s) <= tolerance:
                return True
        return False


def distance(p, s):
    (x0, y0), (x1, y1) = s
    dx, dy = x1 - x0, y1 - y0
    d2 = dx * dx + dy * dy
    t = 0 if d2 == 0 else max(0, min(1, ((p[0] - x0) * dx + (p[1] - y0) * dy) / d2))
    return math.hypot(p[0] - x0 - t * dx, p[1] - y0 - t * dy)


def samples(s, step=0.5):
    (x0, y0), (x1, y1) = s
    n = max(1, min(100000, int(math.hypot(x1 - x0, y1 - y0) / step)))
    return [(x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n) for i in range(n + 1)]


def covered(segments, grid, shift=(0, 0)):
    """The share of the segments' length within TOLERANCE of the grid's."""
    total = hit = 0.0
    for s in segments:
        s = ((s[0][0] + shift[0], s[0][1] + shift[1]), (s[1][0] + shift[0], s[1][1] + shift[1]))
        points = samples(s)
        length = math.hypot(s[1][0] - s[0][0], s[1][1] - s[0][1])
        total += length
        hit += length * sum(grid.near(p, TOLERANCE) for p in points) / len(points)
    return hit / total if total else None


def best_shift(mine, other):
    """The shift of hp2xx's drawing onto ours that lays the most of its line
    ends on our lines and line ends, from the lower left corners and from
    pairs of ends of the longest lines."""
    grid = Grid(mine)
    a, b = extents(mine), extents(other)
    corners = (round(a[0] - b[0], 3), round(a[1] - b[1], 3))
    probe = [p for s in other[:: max(1, len(other) // 100)] for p in s]

    ends = {(round(p[0], 1), round(p[1], 1)) for s in mine for p in s}

    # A point near our lines counts, and once more where it is one of our
    # line ends, which fixes the shift along lines that hp2xx dashes.
    def score(shift):
        total = 0
        for p in probe:
            q = (p[0] + shift[0], p[1] + shift[1])
            if grid.near(q, TOLERANCE):
                total += 1 + any((round(q[0] + dx, 1), round(q[1] + dy, 1)) in ends
                                 for dx in (-0.1, 0, 0.1) for dy in (-0.1, 0, 0.1))
        return total
    if score(corners) >= 1.8 * len(probe):
        return corners

    # The longest lines of each are seldom strokes of characters.
    def longest(segments, count):
        return sorted(segments, key=lambda s: -math.hypot(s[1][0] - s[0][0], s[1][1] - s[0][1]))[:count]
    candidates = {corners}
    mine_ends = {p for s in longest(mine, 100) for p in s}
    for s in longest(other, 4):
        for q in s:
            for p in mine_ends:
                candidates.add((round(p[0] - q[0], 3), round(p[1] - q[1], 3)))
    # Of shifts as good, the corners' (hp2xx's text may stand out of ours).
    return max(sorted(candidates), key=lambda shift: (score(shift), shift == corners))


def in_box(p, box):
    x, y, angle, length, h = box
    c, s = math.cos(angle), math.sin(angle)
    u = (p[0] - x) * c + (p[1] - y) * s
    v = -(p[0] - x) * s + (p[1] - y) * c
    return -length - h <= u <= length + h and -1.5 * h <= v <= 2 * h


def plot_files(arguments):
    for argument in arguments:
        if os.path.isdir(argument):
            for name in sorted(os.listdir(argument)):
                if name.endswith((".eps", ".eps.gz", ".dxf", ".console", ".args", ".exit")) or \
                        name.lower() == "readme":
                    continue
                yield os.path.join(argument, name)
        else:
            yield argument


def run(command):
    try:
        subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60, check=False)
    except subprocess.TimeoutExpired:
        pass


def convert(program, plot, work):
    name = os.path.basename(plot)
    opener = gzip.open if name.endswith(".gz") else open
    if name.endswith(".gz"):
        name = name[:-3]
    with opener(plot, "rb") as f:
        data = f.read()
    # hp2xx reads a comment's text as commands: both programs get the plot
    # without its quoted comments.
    data = re.sub(rb'CO\s*"[^"]*"\s*;?', b"", data)
    with open(os.path.join(work, name), "wb") as out:
        out.write(data)
    source = os.path.join(work, name)
    mine, theirs_path = source + ".ours.dxf", source + ".hp2xx.dxf"
    run([program, "--hpgl", source, mine])
    # On the A4 paper that both take where a file gives no size (hp2xx's own
    # default is a plotter's 1188 by 840 mm).
    run(["hp2xx", "-q", "-t", "-H", "8400", "-W", "11880", "-m", "dxf", "-f", theirs_path, source])
    return name, mine, theirs_path


def size(e):
    return "-" if e is None else "%.1f x %.1f" % (e[2] - e[0], e[3] - e[1])


def percent(value):
    return "-" if value is None else "%.0f %%" % (100 * value)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    program = os.path.abspath(sys.argv[1])
    print("| file | obxtodxf: segments, arcs, circles, texts, hatch lines, solids | hp2xx: lines (of characters) "
          "| size, obxtodxf (no text) | size, hp2xx (no characters) | hp2xx's covered by ours "
          "| ours covered by hp2xx's |")
    print("|---|---|---|---|---|---|---|")
    with tempfile.TemporaryDirectory() as work:
        for plot in plot_files(sys.argv[2:] or [DEFAULT_FOLDER]):
            name, mine_path, theirs_path = convert(program, plot, work)
            if not os.path.exists(mine_path) or not os.path.exists(theirs_path):
                print("| %s | %s | %s | | | | |" % (
                    name, "converted" if os.path.exists(mine_path) else "no DXF",
                    "converted" if os.path.exists(theirs_path) else "no DXF"))
                continue
            mine, counts, boxes = ours(mine_path)
            other = theirs(theirs_path)
            shift = best_shift(mine, other) if mine and other else (0, 0)
            moved = [((a[0] + shift[0], a[1] + shift[1]), (b[0] + shift[0], b[1] + shift[1]))
                     for a, b in other]
            characters = [s for s in moved
                          if boxes and any(in_box(((s[0][0] + s[1][0]) / 2, (s[0][1] + s[1][1]) / 2), b)
                                           for b in boxes)]
            strokes = [s for s in moved if s not in characters] if characters else moved
            mine_grid, their_grid = Grid(mine), Grid(strokes)
            print("| %s | %d, %d, %d, %d, %d, %d | %d (%d) | %s | %s | %s | %s |" % (
                name, counts["segments"], counts["arcs"], counts["circles"], counts["texts"],
                counts["hatch lines"], counts["solids"],
                len(other), len(characters), size(extents(mine)), size(extents(strokes)),
                percent(covered(strokes, mine_grid)), percent(covered(mine, their_grid))))


if __name__ == "__main__":
    main()
