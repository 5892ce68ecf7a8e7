#!/usr/bin/python3
"""Loads the HP-GL mode's golden DXF files in one real DXF reader:

    hpgl_reader_matrix.py READER --golden DIR [--dxflib-reader PROGRAM]
                          [--timeout SECONDS]

READER is ezdxf, gdal or dxflib; DIR is tests/golden_hpgl. Each NAME.dxf is
first read here with a plain pair reader: its layers, line types and
entities (POLYLINE with its VERTEX records, ARC, CIRCLE, TEXT, POINT, and
the SOLID and LINE entities of fills), whose counts must be the console's
(NAME.console): "Polylines", "Arcs", "Circles", "Text Strings", "Points",
"Solids" and "Hatch Lines" (0 where the console has no such line), and
"Lines", every segment of the polylines, straight or bulged (n - 1 for an
open polyline of n vertices, n for a closed one).
Every entity lies on a layer of the LAYER table, every layer holds an
entity, and every line type an entity names is in the LTYPE table.

Then the reader runs as its own process under a time limit and what it read
must match the file: for ezdxf (strict loading, a clean audit, nothing
logged) and dxflib, entity by entity: type, layer, line type, the closed
flag, every vertex and bulge, the values of arcs, circles and texts to 4
decimals, a SOLID's four corners and its colour (0 for the layer's), a
LINE's ends, and the layers' colours and line types' elements. GDAL turns each
entity into a feature: ogrinfo must report no error or warning and count
the features it lists; each feature must be on the entity's layer with its
line type, a polyline a LineString through its vertices (closed ones back
to the first, bulged edges traced as arcs), arcs and circles LineStrings on
their circles, texts Points with their text, dots Points at their place, a
SOLID a Polygon through its corners in the order SOLID draws them (1, 2, 4,
3), a LINE a LineString from its start to its end.

A golden case whose run failed (a NAME.exit that is not 0) has no DXF to
read and is skipped with a note.
"""

import argparse
import json
import math
import pathlib
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent
PYTHON = "/usr/bin/python3"  # Debian's, with Debian's ezdxf

# The characters a plotter prints for each TEXT of a golden case, in order,
# where the case is about them: every character a reader that decodes the
# DXF's code page and \U+XXXX forms must give back.
PRINTED = {
    "label_character_sets.dxf": ["5\u00b0C \u2014 \u25a0\u20a4", "\u00c4\u00d6\u00dc\u00e4\u00f6\u00fc\u00df\u00a7",
                                 "\u00b0\u00c3", "\u00c4", "\u00b0\u00e9", "\u00a3", "[ "],
}

# Of a TEXT's insertion point, height, rotation, width factor, oblique angle
# and generation flags, those each listing gives (dxflib reads no oblique
# angle).
TEXT_FIELDS = {"ezdxf": [0, 1, 2, 3, 4, 5, 6], "dxflib": [0, 1, 2, 3, 4, 6]}

# The layers a reader makes by itself, which the file need not hold.
READER_LAYERS = {"ezdxf": {"0", "Defpoints"}, "dxflib": set(), "gdal": set()}

READER_HABITS = """
ezdxf   adds the layers 0 and Defpoints to a document that lacks them
gdal    traces a bulged edge, an ARC and a CIRCLE as points on the curve; an
        ARC clockwise from its end angle to its start angle
dxflib  hands over a polyline's width and a text's alignment point not at all
ezdxf   decodes a text by the code page $DWGCODEPAGE names, leaving \\U+XXXX as
        written, which its decode_dxf_unicode reads
gdal    reads a text as ISO 8859-1 whatever $DWGCODEPAGE says (1252's 80 to
        9F become control characters), \\U+XXXX as written
dxflib  hands over a text's bytes as written
"""


class Entity:
    def __init__(self, kind):
        self.kind, self.layer, self.linetype = kind, None, "-"
        self.closed, self.vertices = False, []  # POLYLINE: [x, y, bulge] each
        self.numbers, self.text = [], b""
        self.characters = None  # a TEXT's characters as the reader decodes them

    def describe(self):
        return "%s on %s" % (self.kind, self.layer)


class Drawing:
    def __init__(self):
        self.layers = {}     # name: colour
        self.linetypes = {}  # name: [total, elements...]
        self.entities = []


def read_pairs(path):
    lines = path.read_bytes().split(b"\r\n")
    if lines[-1] != b"":
        raise ValueError("the last line has no line end")
    pairs = [(lines[i].strip().decode("ascii"), lines[i + 1]) for i in range(0, len(lines) - 1, 2)]
    if pairs[-2:] != [("0", b"ENDSEC"), ("0", b"EOF")]:
        raise ValueError("the file does not end with ENDSEC and EOF")
    return pairs


def read_file(path):
    """The drawing as the file's text holds it."""
    drawing = Drawing()
    record, values = None, []
    polyline = None

    def finish():
        nonlocal polyline
        if record is None:
            return
        groups = {}
        for code, value in values:
            groups.setdefault(code, []).append(value)
        one = lambda code, default=None: groups[code][0] if code in groups else default
        real = lambda code: float(one(code))
        if record == "LAYER":
            drawing.layers[one("2").decode("ascii")] = int(one("62"))
        elif record == "LTYPE":
            drawing.linetypes[one("2").decode("ascii")] = [real("40")] + [float(v) for v in groups.get("49", [])]
        elif record in ("POLYLINE", "ARC", "CIRCLE", "TEXT", "POINT", "SOLID", "LINE"):
            entity = Entity(record)
            entity.layer = one("8").decode("ascii")
            entity.linetype = one("6", b"-").decode("ascii")
            if record == "POLYLINE":
                entity.closed = int(one("70")) & 1 == 1
                polyline = entity
            elif record == "ARC":
                entity.numbers = [real(c) for c in ("10", "20", "40", "50", "51")]
            elif record == "CIRCLE":
                entity.numbers = [real(c) for c in ("10", "20", "40")]
            elif record == "SOLID":
                entity.numbers = [float(one("62", b"0"))] + [
                    real(c) for c in ("10", "20", "11", "21", "12", "22", "13", "23")]
            elif record == "LINE":
                entity.numbers = [real(c) for c in ("10", "20", "11", "21")]
            elif record == "POINT":
                entity.numbers = [real(c) for c in ("10", "20")]
            else:
                entity.numbers = [real(c) for c in ("10", "20", "40", "50", "41")]
                entity.numbers += [float(one("51", b"0")), float(one("71", b"0"))]
                entity.text = one("1")
            drawing.entities.append(entity)
        elif record == "VERTEX":
            polyline.vertices.append([real("10"), real("20"), float(one("42", b"0"))])

    for code, value in read_pairs(path):
        if code == "0":
            finish()
            record, values = value.decode("ascii"), []
        else:
            values.append((code, value))
    return drawing


def segments(entity):
    n = len(entity.vertices)
    return n if entity.closed else n - 1


def summary_counts(console):
    labels = {b"Lines       :": "Lines", b"Polylines   :": "POLYLINE", b"Arcs        :": "ARC",
              b"Circles     :": "CIRCLE", b"Text Strings:": "TEXT"}
    fills = {b"Solids      :": "SOLID", b"Hatch Lines :": "LINE"}  # only where there are fills
    counts = {}
    for line in console.replace(b"\r", b"\n").split(b"\n"):
        for label, kind in list(labels.items()) + list(fills.items()):
            if line.startswith(label):
                counts[kind] = int(line[len(label):])
    if sum(1 for kind in labels.values() if kind in counts) != len(labels):
        return None
    for kind in fills.values():
        counts.setdefault(kind, 0)
    counts["POINT"] = 0  # the line is there only for a drawing with dots
    for line in console.replace(b"\r", b"\n").split(b"\n"):
        if line.startswith(b"Points      :"):
            counts["POINT"] = int(line[len(b"Points      :"):])
    return counts


def file_problems(drawing, counts):
    """What the file itself gets wrong, before any reader sees it."""
    found = {kind: sum(1 for e in drawing.entities if e.kind == kind)
             for kind in ("POLYLINE", "ARC", "CIRCLE", "TEXT", "POINT", "SOLID", "LINE")}
    found["Lines"] = sum(segments(e) for e in drawing.entities if e.kind == "POLYLINE")
    problems = []
    if found != counts:
        problems.append("the file holds %s, the console says %s" % (found, counts))
    used = {e.layer for e in drawing.entities}
    if used != set(drawing.layers):
        problems.append("layers used %s, in the table %s" % (sorted(used), sorted(drawing.layers)))
    named = {e.linetype for e in drawing.entities} - {"-"}
    if not named <= set(drawing.linetypes):
        problems.append("line types %s are not in the table" % sorted(named - set(drawing.linetypes)))
    if "CONTINUOUS" not in drawing.linetypes:
        problems.append("no CONTINUOUS line type")
    short = [e.describe() for e in drawing.entities if e.kind == "POLYLINE" and len(e.vertices) < 2]
    if short:
        problems.append("polylines of fewer than 2 vertices: %s" % short)
    return problems


# ---- Listings of ezdxf and dxflib --------------------------------------

def parse_listing(text, reader):
    listed = Drawing()
    for line in text.splitlines():
        words = line.split(" ")
        if words[0] == "LAYER":
            listed.layers[words[1]] = int(words[2])
        elif words[0] == "LTYPE":
            listed.linetypes[words[1]] = [float(w) for w in words[3:]]
        elif words[0] in ("POLYLINE", "ARC", "CIRCLE", "POINT", "SOLID", "LINE"):
            entity = Entity(words[0])
            entity.layer, entity.linetype = words[1], words[2]
            if words[0] == "POLYLINE":
                entity.closed = words[3] == "1"
                numbers = [float(w) for w in words[5:]]
                entity.vertices = [numbers[i:i + 3] for i in range(0, len(numbers), 3)]
            else:
                entity.numbers = [float(w) for w in words[3:]]
            listed.entities.append(entity)
        elif words[0] == "TEXT":
            entity = Entity("TEXT")
            entity.layer = words[1]
            fields = len(TEXT_FIELDS[reader])
            entity.numbers = [float(w) for w in words[2:2 + fields]]
            rest = words[2 + fields:]
            entity.text = b"" if rest[0] == "-" else bytes.fromhex(rest[0])
            if len(rest) > 1:
                entity.characters = "" if rest[1] == "-" else bytes.fromhex(rest[1]).decode("utf-8")
            listed.entities.append(entity)
        elif words[0] == "OTHER":
            listed.entities.append(Entity(words[1]))
    return listed


def near(read, written):
    return abs(read - written) <= 0.00005 * max(1.0, abs(written))


def all_near(read, written):
    return len(read) == len(written) and all(near(r, w) for r, w in zip(read, written))


def compare_entity(entity, got, reader):
    if got.kind != entity.kind:
        return "read as %s" % got.kind
    if got.layer != entity.layer:
        return "read on layer %s" % got.layer
    if entity.kind != "TEXT" and got.linetype != entity.linetype:
        return "read with line type %s" % got.linetype
    if entity.kind == "POLYLINE":
        if got.closed != entity.closed:
            return "read %s" % ("closed" if got.closed else "open")
        if len(got.vertices) != len(entity.vertices):
            return "read with %d vertices, written %d" % (len(got.vertices), len(entity.vertices))
        for k, (read, written) in enumerate(zip(got.vertices, entity.vertices)):
            if not all_near(read, written):
                return "vertex %d read as %r, written %r" % (k + 1, read, written)
    elif entity.kind == "TEXT":
        written = [entity.numbers[k] for k in TEXT_FIELDS[reader]]
        if not all_near(got.numbers, written):
            return "read as %r, written %r" % (got.numbers, written)
    elif not all_near(got.numbers, entity.numbers):
        return "read as %r, written %r" % (got.numbers, entity.numbers)
    if entity.kind == "TEXT":
        written = entity.text.decode("cp1252", "surrogateescape").encode("utf-8", "surrogatepass")
        if got.text != (written if reader == "ezdxf" else entity.text):
            return "text read as %r, written %r" % (got.text, entity.text)
    return None


def compare_tables(drawing, listed, reader):
    problems = []
    layers = {k: v for k, v in listed.layers.items()
              if k in drawing.layers or k not in READER_LAYERS[reader]}
    if layers != drawing.layers:
        problems.append("layers read as %s, written %s" % (layers, drawing.layers))
    for name, pattern in drawing.linetypes.items():
        if name not in listed.linetypes or not all_near(listed.linetypes[name], pattern):
            problems.append("line type %s read as %s, written %s" % (name, listed.linetypes.get(name), pattern))
    return problems


def run_lister(command, args):
    run = subprocess.run(command, capture_output=True, timeout=args.timeout)
    notes = run.stdout.decode("utf-8", "replace").splitlines()[-1:] + run.stderr.decode("utf-8", "replace").splitlines()
    return run.returncode, parse_listing(run.stdout.decode("utf-8", "surrogateescape"), args.reader), notes


def check_listing(reader, case, drawing, args):
    command = ([PYTHON, str(HERE / "hpgl_ezdxf_reader.py"), str(case)] if reader == "ezdxf"
               else [args.dxflib_reader, str(case)])
    status, listed, notes = run_lister(command, args)
    problems = [] if status == 0 else ["the reader failed"]
    if len(listed.entities) != len(drawing.entities):
        problems.append("read %d entities, the file holds %d" % (len(listed.entities), len(drawing.entities)))
    problems += compare_tables(drawing, listed, reader)
    if reader == "ezdxf" and case.name in PRINTED:
        read = [got.characters for got in listed.entities if got.kind == "TEXT"]
        if read != PRINTED[case.name]:
            problems.append("characters read as %r, printed %r" % (read, PRINTED[case.name]))
    for index, (entity, got) in enumerate(zip(drawing.entities, listed.entities)):
        problem = compare_entity(entity, got, reader)
        if problem:
            problems.append("entity %d (%s): %s" % (index + 1, entity.describe(), problem))
        if len(problems) > 10:
            break
    return problems + ["  " + note for note in notes] if problems else []


# ---- GDAL --------------------------------------------------------------

def on_circle(points, cx, cy, r):
    return all(abs(math.hypot(x - cx, y - cy) - r) <= 1e-4 * max(1.0, r) for x, y, *_ in points)


def bulge_arc(p, q, bulge):
    """The centre and radius of a bulged edge from p to q."""
    dx, dy = q[0] - p[0], q[1] - p[1]
    chord = math.hypot(dx, dy)
    offset = (1 - bulge * bulge) / (4 * bulge)
    centre = ((p[0] + q[0]) / 2 - dy * offset, (p[1] + q[1]) / 2 + dx * offset)
    radius = chord * (1 + bulge * bulge) / (4 * abs(bulge))
    return centre, radius


def compare_feature(entity, feature):
    geometry = feature["geometry"]
    properties = feature["properties"]
    kind = geometry["type"] if geometry else None
    if properties.get("Layer") != entity.layer:
        return "read on layer %s" % properties.get("Layer")
    if entity.kind != "TEXT" and (properties.get("Linetype") or "-") != entity.linetype:
        return "read with line type %s" % properties.get("Linetype")
    if entity.kind == "SOLID":
        # The ring through corners 1, 2, 4, 3 and back, a corner given twice
        # (a triangle) once.
        n = entity.numbers
        corners = [n[1:3], n[3:5], n[7:9], n[5:7]]
        ring = [c for k, c in enumerate(corners) if k == 0 or not all_near(c, corners[k - 1])]
        if len(ring) > 1 and all_near(ring[-1], ring[0]):
            ring.pop()
        points = geometry["coordinates"][0] if kind == "Polygon" else []
        points = [p[:2] for k, p in enumerate(points) if k == 0 or not all_near(p[:2], points[k - 1][:2])]
        if points and all_near(points[-1], points[0]):
            points.pop()
        if kind != "Polygon" or not all(all_near(p, c) for p, c in zip(points, ring)) or len(points) != len(ring):
            return "read as %s %s, written %r" % (kind, geometry and geometry["coordinates"], ring)
        return None
    if entity.kind == "LINE":
        if kind != "LineString" or not all_near([v for p in geometry["coordinates"] for v in p[:2]],
                                                 entity.numbers):
            return "read as %s %s" % (kind, geometry and geometry["coordinates"])
        return None
    if entity.kind == "POINT":
        if kind != "Point" or not all_near(geometry["coordinates"][:2], entity.numbers):
            return "read as %s at %s" % (kind, geometry and geometry["coordinates"])
        return None
    if entity.kind == "TEXT":
        if kind != "Point" or not all_near(geometry["coordinates"][:2], entity.numbers[:2]):
            return "read as %s at %s" % (kind, geometry and geometry["coordinates"])
        if (properties.get("Text") or "").encode("latin-1", "replace") != entity.text:
            return "text read as %r" % properties.get("Text")
        return None
    if kind != "LineString":
        return "read as %s" % kind
    points = geometry["coordinates"]
    if entity.kind in ("ARC", "CIRCLE"):
        cx, cy, r = entity.numbers[:3]
        return None if on_circle(points, cx, cy, r) else "a point off the circle"
    # A polyline: its vertices in order, each bulged edge's points on its arc.
    vertices = entity.vertices + ([entity.vertices[0]] if entity.closed else [])
    at = 0
    for k, vertex in enumerate(vertices):
        found = next((i for i in range(at, len(points)) if all_near(points[i][:2], vertex[:2])), None)
        if found is None or (vertices[k - 1][2] == 0 and k > 0 and found != at + 1):
            return "vertex %d (%r, %r) not where it belongs in %d points" % (k + 1, vertex[0], vertex[1], len(points))
        if k > 0 and vertices[k - 1][2] != 0:
            centre, radius = bulge_arc(vertices[k - 1], vertex, vertices[k - 1][2])
            if not on_circle(points[at:found + 1], centre[0], centre[1], radius):
                return "the edge to vertex %d strays from its arc" % (k + 1)
        at = found
    return None if at == len(points) - 1 else "%d points after the last vertex" % (len(points) - 1 - at)


def check_gdal(case, drawing, args):
    info = subprocess.run(["ogrinfo", "-ro", "-al", str(case)], capture_output=True, text=True,
                          errors="replace", timeout=args.timeout)
    said = [line for line in (info.stdout + info.stderr).splitlines()
            if line.startswith(("ERROR", "Warning", "FAILURE"))]
    features = sum(1 for line in info.stdout.splitlines() if line.startswith("OGRFeature("))
    declared = [line for line in info.stdout.splitlines() if line.startswith("Feature Count:")]
    problems = said[:]
    if info.returncode != 0:
        problems.append("ogrinfo failed")
    if declared != ["Feature Count: %d" % features]:
        problems.append("ogrinfo listed %d features and said %s" % (features, declared))
    values = subprocess.run(["ogr2ogr", "--config", "DXF_TRANSLATE_ESCAPE_SEQUENCES", "NO",
                             "-f", "GeoJSON", "/vsistdout/", str(case)],
                            capture_output=True, timeout=args.timeout)
    listed = json.loads(values.stdout)["features"] if values.stdout else []
    if len(listed) != len(drawing.entities):
        problems.append("read %d features, the file holds %d entities" % (len(listed), len(drawing.entities)))
    for index, (entity, feature) in enumerate(zip(drawing.entities, listed)):
        problem = compare_feature(entity, feature)
        if problem:
            problems.append("entity %d (%s): %s" % (index + 1, entity.describe(), problem))
        if len(problems) > 10:
            break
    return problems


def check(reader, case, args):
    exit_file = case.with_suffix(".exit")
    if exit_file.exists() and exit_file.read_text().strip() not in ("", "0"):
        return None, "skipped: the run fails by design (exit %s)" % exit_file.read_text().strip()
    console = case.with_suffix(".console")
    counts = summary_counts(console.read_bytes()) if console.exists() else None
    if counts is None:
        return ["the console has no summary"], None
    try:
        drawing = read_file(case)
    except (ValueError, KeyError, TypeError, AttributeError, UnicodeDecodeError) as failure:
        return ["the file is not the group pairs the HP-GL mode writes: %r" % failure], None
    problems = file_problems(drawing, counts)
    if problems:
        return problems, None
    try:
        if reader == "gdal":
            problems = check_gdal(case, drawing, args)
        else:
            problems = check_listing(reader, case, drawing, args)
    except subprocess.TimeoutExpired:
        return ["no answer within %d seconds" % args.timeout], None
    summary = ("POLYLINE %(POLYLINE)d (Lines %(Lines)d) ARC %(ARC)d CIRCLE %(CIRCLE)d TEXT %(TEXT)d"
               " POINT %(POINT)d" % counts)
    if counts["SOLID"] or counts["LINE"]:
        summary += " SOLID %(SOLID)d LINE %(LINE)d" % counts
    return problems, summary


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("reader", choices=("ezdxf", "gdal", "dxflib"))
    parser.add_argument("--golden", required=True, type=pathlib.Path)
    parser.add_argument("--dxflib-reader")
    parser.add_argument("--timeout", type=int, default=120)
    args = parser.parse_args()
    if args.reader == "dxflib" and not args.dxflib_reader:
        parser.error("dxflib needs --dxflib-reader")
    passed = failed = skipped = 0
    for case in sorted(args.golden.glob("*.dxf")):
        problems, note = check(args.reader, case, args)
        if problems is None:
            print("skip  %-28s %s" % (case.name, note))
            skipped += 1
        elif problems:
            failed += 1
            print("FAIL  %-28s %s" % (case.name, problems[0]))
            for problem in problems[1:]:
                print("      %s" % problem)
        else:
            passed += 1
            print("ok    %-28s %s" % (case.name, note))
    print("%s: %d passed, %d failed, %d skipped" % (args.reader, passed, failed, skipped))
    return 1 if failed or not passed else 0


if __name__ == "__main__":
    sys.exit(main())
