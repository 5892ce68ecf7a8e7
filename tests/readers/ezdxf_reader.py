#!/usr/bin/python3
"""Loads a DXF file with ezdxf and checks it against the converter's summary:

    ezdxf_reader.py FILE LINES ARCS TEXTS

ezdxf.readfile is the strict loader (no recovery): it rejects a file whose
structure is broken. Then audit() must find no error, the model space must
hold exactly LINES, ARCS and TEXTS entities of those types and nothing else,
every one on layer "0" or "PEN1" to "PEN9", the layers PEN1 to PEN9 must
have the colours 1 to 9, and no warning may be logged.
Every entity is listed on standard output, one a line, with its layer and
values (the text of a TEXT entity as the hexadecimal of its UTF-8 form,
lone surrogates kept), so the reader matrix can compare them with the file.
Exit status 0 when every check holds, 1 otherwise, with the reasons on
standard error.
"""

import logging
import sys

import ezdxf

ENTITY_LAYERS = {"0"} | {"PEN%d" % pen for pen in range(1, 10)}


class Warnings(logging.Handler):
    """Keeps every warning or error that ezdxf logs while it loads."""

    def __init__(self):
        super().__init__(logging.WARNING)
        self.messages = []

    def emit(self, record):
        self.messages.append(record.getMessage())


def values(numbers):
    return " ".join(repr(float(n)) for n in numbers)


def main():
    if len(sys.argv) != 5:
        sys.exit("usage: ezdxf_reader.py FILE LINES ARCS TEXTS")
    path = sys.argv[1]
    expected = {"LINE": int(sys.argv[2]), "ARC": int(sys.argv[3]), "TEXT": int(sys.argv[4])}
    warnings = Warnings()
    logging.getLogger("ezdxf").addHandler(warnings)
    problems = []
    try:
        doc = ezdxf.readfile(path)
    except (IOError, ezdxf.DXFStructureError, UnicodeDecodeError) as failure:
        print("ezdxf %s: rejected: %s" % (ezdxf.__version__, failure), file=sys.stderr)
        return 1

    counts = {"LINE": 0, "ARC": 0, "TEXT": 0}
    for entity in doc.modelspace():
        kind, dxf = entity.dxftype(), entity.dxf
        if kind not in counts:
            problems.append("an entity the file does not hold: %s" % kind)
            continue
        counts[kind] += 1
        if dxf.layer not in ENTITY_LAYERS:
            problems.append("a %s on layer %r" % (kind, dxf.layer))
        if kind == "LINE":
            numbers = (dxf.start.x, dxf.start.y, dxf.end.x, dxf.end.y)
            print("LINE", dxf.layer, values(numbers))
        elif kind == "ARC":
            numbers = (dxf.center.x, dxf.center.y, dxf.radius, dxf.start_angle, dxf.end_angle)
            print("ARC", dxf.layer, values(numbers))
        else:
            text = dxf.text.encode("utf-8", "surrogatepass").hex() or "-"
            print("TEXT", dxf.layer, values((dxf.insert.x, dxf.insert.y, dxf.height)), text)

    layers = {layer.dxf.name: layer.dxf.color for layer in doc.layers}
    for pen in range(1, 10):
        if layers.get("PEN%d" % pen) != pen:
            problems.append("layer PEN%d has colour %s" % (pen, layers.get("PEN%d" % pen)))
    auditor = doc.audit()
    for error in auditor.errors:
        problems.append("audit error: %s" % error.message)
    for fix in auditor.fixes:
        problems.append("audit repaired: %s" % fix.message)
    for kind, count in counts.items():
        if count != expected[kind]:
            problems.append("%s: read %d, the summary says %d" % (kind, count, expected[kind]))
    problems += ["logged: %s" % message for message in warnings.messages]

    print("ezdxf %s: LINE %d ARC %d TEXT %d, code page %s" % (
        ezdxf.__version__, counts["LINE"], counts["ARC"], counts["TEXT"], doc.encoding))
    for problem in problems:
        print("ezdxf: %s" % problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
