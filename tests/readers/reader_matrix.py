#!/usr/bin/python3
"""Loads converter output in one real DXF reader and checks what it reads.

    reader_matrix.py READER --program OBXTODXF --golden DIR --example OBX
                     --work DIR [--dxflib-reader PROGRAM] [--timeout SECONDS]

READER is ezdxf, gdal or dxflib. The files are every DXF file in the golden
folder, found when the test runs, and the DXF file the converter writes for
the example plot file, converted here into the work folder. For each file
the expected entities are taken from the file's own text and its entity
counts from the converter's summary (NAME.console, or the example's run).

Each reader runs as its own process under a time limit and lists what it
read; the list must match the file entity by entity: type, layer,
coordinates, radius and angles to 4 decimals, text height, and the text.
A reader may change a file's text or drop what the DXF frame leaves to
it only in the ways that the table in the README describes; those ways
are written down below, in READER_HABITS, and checked as strictly as the
rest. The converter writes a NUL byte of a label as a space, so no reader
may stop or cut a text at one; a text that still holds a NUL byte fails
the file before any reader sees it. A golden case whose run stopped
before the end (a NAME.exit that is not 0) leaves an unfinished DXF file
by design and is skipped with a note.
"""

import argparse
import json
import math
import pathlib
import shutil
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent
PYTHON = "/usr/bin/python3"  # Debian's, with Debian's ezdxf

# How many values each entity type carries, in the order the frame writes
# them, by group code.
GROUPS = {"LINE": ("10", "20", "11", "21"), "ARC": ("10", "20", "40", "50", "51"),
          "TEXT": ("10", "20", "40")}

ENTITY_LAYERS = {"0"} | {"PEN%d" % pen for pen in range(1, 10)}

# dxflib reads a line into a buffer of 1024 bytes: a value line of 1023 bytes
# or more is split, and the group pairs after it are misread.
DXFLIB_LONGEST_LINE = 1022
# GDAL reads every value into a buffer of 257 bytes: a text keeps 256.
GDAL_LONGEST_TEXT = 256

READER_HABITS = """
ezdxf   text bytes decoded as code page 1252; the five bytes that 1252 leaves
        undefined (81, 8D, 8F, 90, 9D hexadecimal) kept as lone surrogates
gdal    text bytes decoded as ISO 8859-1 and cut to 256 bytes; an ARC that
        sweeps more than 360 degrees read without geometry
dxflib  text bytes handed over as they are; a value line
        of 1023 bytes or more is split, so from its entity on nothing is
        checked but that dxflib ends
"""


class Entity:
    def __init__(self, kind, layer, numbers, text=b""):
        self.kind, self.layer, self.numbers, self.text = kind, layer, numbers, text
        self.values = {}  # by group code, while the file is read

    def describe(self):
        return "%s on %s at %s" % (self.kind, self.layer, ", ".join("%.4f" % n for n in self.numbers[:2]))


class Case:
    def __init__(self, name, dxf, counts, note=None):
        self.name, self.dxf, self.counts, self.note = name, dxf, counts, note


def read_file_entities(path):
    """The entities as the file's text holds them: a plain pair reader."""
    lines = path.read_bytes().split(b"\r\n")
    if lines[-1] != b"":
        raise ValueError("the last line has no line end")
    pairs = [(lines[i].strip().decode("ascii"), lines[i + 1]) for i in range(0, len(lines) - 1, 2)]
    if pairs[-2:] != [("0", b"ENDSEC"), ("0", b"EOF")]:
        raise ValueError("the file does not end with ENDSEC and EOF")
    start = pairs.index(("2", b"ENTITIES")) + 1
    entities = []
    current = None
    for code, value in pairs[start:]:
        if code == "0":
            if current:
                entities.append(current)
            if value in (b"ENDSEC", b"EOF"):
                break
            current = Entity(value.decode("ascii"), None, [])
        elif code == "8":
            current.layer = value.decode("ascii")
        elif code == "1":
            current.text = value
        else:
            current.values[code] = float(value)
    for entity in entities:
        entity.numbers = [entity.values[code] for code in GROUPS[entity.kind]]
    return entities


def summary_counts(console):
    """LINE, ARC and TEXT counts from the summary lines of a console text."""
    counts = {}
    for line in console.replace(b"\r", b"\n").split(b"\n"):
        for label, kind in ((b"Lines       :", "LINE"), (b"Arcs        :", "ARC"),
                            (b"Text Strings:", "TEXT")):
            if line.startswith(label):
                counts[kind] = int(line[len(label):])
    return counts if len(counts) == 3 else None


def golden_cases(folder):
    cases = []
    for dxf in sorted(folder.glob("*.dxf")):
        exit_file = dxf.with_suffix(".exit")
        if exit_file.exists() and exit_file.read_text().strip() not in ("", "0"):
            cases.append(Case(dxf.name, dxf, None, "skipped: the run stops early, the file is "
                              "unfinished by design (exit %s)" % exit_file.read_text().strip()))
            continue
        console = dxf.with_suffix(".console")
        counts = summary_counts(console.read_bytes()) if console.exists() else None
        cases.append(Case(dxf.name, dxf, counts))
    return cases


def example_case(program, example, work, timeout):
    folder = work / "example"
    folder.mkdir(parents=True, exist_ok=True)
    base = folder / example.stem
    shutil.copyfile(example, base.with_suffix(".obx"))
    run = subprocess.run([program, str(base)], capture_output=True, timeout=timeout)
    if run.returncode != 0:
        raise RuntimeError("converting %s ended with status %d" % (example, run.returncode))
    return Case("example " + example.name, base.with_suffix(".dxf"), summary_counts(run.stdout))


# Each reader: run it, and return its exit status, what it listed, and the
# lines it wrote for a person (its errors among them).

def parse_listing(text):
    listed = []
    for line in text.splitlines():
        words = line.split(" ")
        if words[0] in GROUPS:
            count = len(GROUPS[words[0]])
            numbers = [float(w) for w in words[2:2 + count]]
            raw = words[2 + count] if words[0] == "TEXT" else "-"
            listed.append(Entity(words[0], words[1], numbers, b"" if raw == "-" else bytes.fromhex(raw)))
        elif words[0] == "OTHER":
            listed.append(Entity(words[1], None, []))
    return listed


def run_ezdxf(case, args):
    expected = [str(case.counts[k]) for k in ("LINE", "ARC", "TEXT")]
    run = subprocess.run([PYTHON, str(HERE / "ezdxf_reader.py"), str(case.dxf)] + expected,
                         capture_output=True, text=True, timeout=args.timeout)
    return run.returncode, parse_listing(run.stdout), run.stdout.splitlines()[-1:] + run.stderr.splitlines()


def run_dxflib(case, args):
    expected = [str(case.counts[k]) for k in ("LINE", "ARC", "TEXT")]
    run = subprocess.run([args.dxflib_reader, str(case.dxf)] + expected, capture_output=True,
                         text=True, errors="replace", timeout=args.timeout)
    return run.returncode, parse_listing(run.stdout), run.stdout.splitlines()[-1:] + run.stderr.splitlines()


def run_gdal(case, args):
    """ogrinfo for what a user sees, ogr2ogr's GeoJSON for the values."""
    info = subprocess.run(["ogrinfo", "-ro", "-al", str(case.dxf)], capture_output=True,
                          text=True, errors="replace", timeout=args.timeout)
    said = [line for line in (info.stdout + info.stderr).splitlines()
            if line.startswith(("ERROR", "Warning", "FAILURE"))]
    features = sum(1 for line in info.stdout.splitlines() if line.startswith("OGRFeature("))
    declared = [line for line in info.stdout.splitlines() if line.startswith("Feature Count:")]
    notes = said + declared
    status = info.returncode
    if declared != ["Feature Count: %d" % features]:
        notes.append("ogrinfo listed %d features" % features)
        status = status or 1
    # Escape sequences (%%d, ^I ...) are a reader's business; the values are
    # compared with them left as written.
    values = subprocess.run(["ogr2ogr", "--config", "DXF_TRANSLATE_ESCAPE_SEQUENCES", "NO",
                             "-f", "GeoJSON", "/vsistdout/", str(case.dxf)],
                            capture_output=True, timeout=args.timeout)
    listed = []
    if values.stdout:
        for feature in json.loads(values.stdout)["features"]:
            geometry = feature["geometry"]
            entity = Entity(geometry["type"] if geometry else None, feature["properties"]["Layer"], [])
            entity.points = geometry["coordinates"] if geometry else []
            text = feature["properties"].get("Text")
            entity.text = text.encode("latin-1", "replace") if text is not None else None
            listed.append(entity)
    return (1 if said else status), listed, notes


# Comparing what a reader listed with what the file holds.

def near(read, written):
    return abs(read - written) <= 0.00005 * max(1.0, abs(written))


def compare_values(entity, got):
    if got.kind != entity.kind:
        return "read as %s" % got.kind
    if got.layer != entity.layer:
        return "read on layer %s" % got.layer
    for read, written, code in zip(got.numbers, entity.numbers, GROUPS[entity.kind]):
        if not near(read, written):
            return "group %s read as %r, written %r" % (code, read, written)
    return None


def compare_ezdxf(entity, got):
    problem = compare_values(entity, got)
    if problem is None and entity.kind == "TEXT":
        expected = entity.text.decode("cp1252", "surrogateescape")
        if got.text.decode("utf-8", "surrogatepass") != expected:
            problem = "text read as %r, written %r" % (got.text, entity.text)
    return problem


def compare_dxflib(entity, got):
    problem = compare_values(entity, got)
    if problem is None and entity.kind == "TEXT":
        if got.text != entity.text:
            problem = "text read as %r, written %r" % (got.text, entity.text)
    return problem


def compare_gdal(entity, got):
    if got.layer != entity.layer:
        return "read on layer %s" % got.layer
    n = entity.numbers
    if entity.kind == "LINE":
        if got.kind != "LineString" or len(got.points) != 2:
            return "read as %s with %d points" % (got.kind, len(got.points))
        read = got.points[0][:2] + got.points[1][:2]
        if not all(near(r, w) for r, w in zip(read, n)):
            return "read from %s to %s" % (got.points[0], got.points[1])
    elif entity.kind == "ARC":
        cx, cy, r, start, end = n
        if end - start > 360:
            return None if got.kind is None else "an arc of more than 360 degrees read as %s" % got.kind
        if got.kind != "LineString":
            return "read as %s" % got.kind
        # GDAL traces the arc clockwise, from its end angle to its start angle.
        middle = got.points[len(got.points) // 2]
        for (x, y, *_), angle in ((got.points[0], end), (got.points[-1], start),
                                  (middle, (start + end) / 2)):
            tolerance = 1e-6 if angle != (start + end) / 2 else (end - start) / len(got.points)
            ex = cx + r * math.cos(math.radians(angle))
            ey = cy + r * math.sin(math.radians(angle))
            if math.hypot(x - ex, y - ey) > max(1e-6, math.radians(tolerance) * r):
                return "the point (%r, %r) where (%r, %r) belongs" % (x, y, ex, ey)
        for x, y, *_ in got.points:
            if abs(math.hypot(x - cx, y - cy) - r) > 1e-6 * max(1, r):
                return "a point (%r, %r) off the circle" % (x, y)
    else:
        if got.kind != "Point" or not all(near(r, w) for r, w in zip(got.points[:2], n)):
            return "read as %s at %s" % (got.kind, got.points)
        if got.text != entity.text[:GDAL_LONGEST_TEXT]:
            return "text read as %r, written %r" % (got.text, entity.text)
    return None


def check(reader, case, args):
    """A list of problems; empty when the reader read the file as it should."""
    try:
        entities = read_file_entities(case.dxf)
    except (ValueError, KeyError, UnicodeDecodeError, AttributeError) as failure:
        return ["the file is not the group pairs the converter writes: %r" % failure]
    if case.counts is None:
        return ["the console has no summary"]
    file_counts = {kind: sum(1 for e in entities if e.kind == kind) for kind in ("LINE", "ARC", "TEXT")}
    if file_counts != case.counts:
        return ["the file holds %s, the summary says %s" % (file_counts, case.counts)]
    stray = sorted({e.layer for e in entities} - ENTITY_LAYERS)
    if stray:
        return ["entities on layers %s" % ", ".join(stray)]
    nul = [i + 1 for i, e in enumerate(entities) if b"\0" in e.text]
    if nul:
        return ["texts with a NUL byte: %d, the first in entity %d (the converter writes a "
                "label's NUL as a space)" % (len(nul), nul[0])]
    try:
        status, listed, notes = {"ezdxf": run_ezdxf, "gdal": run_gdal, "dxflib": run_dxflib}[reader](case, args)
    except subprocess.TimeoutExpired:
        return ["no answer within %d seconds" % args.timeout]

    # Where the reader's habits say it stops reading as written.
    checked, stop_reason = len(entities), None
    if reader == "dxflib":
        long_ = [i for i, e in enumerate(entities) if len(e.text) > DXFLIB_LONGEST_LINE]
        if long_:
            checked, stop_reason = long_[0], "value line of %d bytes" % len(entities[long_[0]].text)

    problems = []
    if stop_reason is None:
        if status != 0:
            problems.append("the reader failed")
        if len(listed) != len(entities):
            problems.append("read %d entities, the file holds %d" % (len(listed), len(entities)))
    compare = {"ezdxf": compare_ezdxf, "gdal": compare_gdal, "dxflib": compare_dxflib}[reader]
    for index, (entity, got) in enumerate(zip(entities[:checked], listed)):
        problem = compare(entity, got)
        if problem:
            problems.append("entity %d (%s): %s" % (index + 1, entity.describe(), problem))
            if len(problems) > 10:
                break
    if problems:
        problems += ["  " + line for line in notes]
    else:
        case.note = "; ".join(habits_seen(reader, entities[:checked]))
        if stop_reason:
            case.note += "; read as expected up to the %s in entity %d" % (stop_reason, checked + 1)
    return problems


def habits_seen(reader, entities):
    """What the reader's habits changed in this file, for the log."""
    texts = [e.text for e in entities if e.kind == "TEXT"]
    count = {
        "ezdxf": [(sum(1 for t in texts if set(t) & set(b"\x81\x8d\x8f\x90\x9d")),
                   "texts with bytes that code page 1252 leaves undefined")],
        "gdal": [(sum(1 for t in texts if len(t) > GDAL_LONGEST_TEXT), "texts cut to 256 bytes"),
                 (sum(1 for t in texts if any(0x80 <= b <= 0x9f for b in t)),
                  "texts with bytes 80 to 9F read as control characters"),
                 (sum(1 for e in entities if e.kind == "ARC" and e.numbers[4] - e.numbers[3] > 360),
                  "arcs over 360 degrees without geometry")],
        "dxflib": [],
    }[reader]
    return ["%d %s" % (n, what) for n, what in count if n]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("reader", choices=("ezdxf", "gdal", "dxflib"))
    parser.add_argument("--program", required=True, type=pathlib.Path)
    parser.add_argument("--golden", required=True, type=pathlib.Path)
    parser.add_argument("--example", required=True, type=pathlib.Path)
    parser.add_argument("--work", required=True, type=pathlib.Path)
    parser.add_argument("--dxflib-reader")
    parser.add_argument("--timeout", type=int, default=120)
    args = parser.parse_args()
    if args.reader == "dxflib" and not args.dxflib_reader:
        parser.error("dxflib needs --dxflib-reader")

    cases = golden_cases(args.golden) + [example_case(args.program, args.example, args.work, args.timeout)]
    passed = failed = skipped = 0
    for case in cases:
        if case.counts is None and case.note:
            print("skip  %-32s %s" % (case.name, case.note))
            skipped += 1
            continue
        problems = check(args.reader, case, args)
        if problems:
            failed += 1
            print("FAIL  %-32s %s" % (case.name, problems[0]))
            for problem in problems[1:]:
                print("      %s" % problem)
        else:
            passed += 1
            counts = "LINE %(LINE)d ARC %(ARC)d TEXT %(TEXT)d" % case.counts
            print("ok    %-32s %s%s" % (case.name, counts, "; " + case.note.lstrip("; ") if case.note else ""))
    print("%s: %d passed, %d failed, %d skipped" % (args.reader, passed, failed, skipped))
    return 1 if failed or not passed else 0


if __name__ == "__main__":
    sys.exit(main())
