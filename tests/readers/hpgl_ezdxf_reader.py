#!/usr/bin/python3
"""Loads a DXF file of the HP-GL mode with ezdxf and lists what it read:

    hpgl_ezdxf_reader.py FILE

ezdxf.readfile is the strict loader (no recovery): it rejects a file whose
structure is broken. Then audit() must find no error and repair nothing, and
no warning may be logged. The layers, the line types and every entity of the
model space are listed on standard output, one a line, in the form that
hpgl_dxflib_reader writes (see there), for hpgl_reader_matrix.py to compare
with the file. Exit status 0 when every check holds, 1 otherwise, with the
reasons on standard error.
"""

import logging
import sys

import ezdxf
from ezdxf.lldxf.encoding import decode_dxf_unicode


class Warnings(logging.Handler):
    """Keeps every warning or error that ezdxf logs while it loads."""

    def __init__(self):
        super().__init__(logging.WARNING)
        self.messages = []

    def emit(self, record):
        self.messages.append(record.getMessage())


def values(numbers):
    return " ".join(repr(float(n)) for n in numbers)


def linetype(entity):
    name = entity.dxf.get("linetype", "BYLAYER")
    return "-" if name.upper() == "BYLAYER" else name


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: hpgl_ezdxf_reader.py FILE")
    warnings = Warnings()
    logging.getLogger("ezdxf").addHandler(warnings)
    try:
        doc = ezdxf.readfile(sys.argv[1])
    except (IOError, ezdxf.DXFStructureError, UnicodeDecodeError) as failure:
        print("ezdxf %s: rejected: %s" % (ezdxf.__version__, failure), file=sys.stderr)
        return 1
    problems = []
    for layer in doc.layers:
        print("LAYER", layer.dxf.name, layer.dxf.color)
    for ltype in doc.linetypes:
        if ltype.dxf.name.upper() in ("BYLAYER", "BYBLOCK"):
            continue  # made by ezdxf itself
        pattern = list(ltype.pattern_tags.tags)
        elements = [tag.value for tag in pattern if tag.code == 49]
        total = next((tag.value for tag in pattern if tag.code == 40), 0.0)
        print("LTYPE", ltype.dxf.name, len(elements), values([total] + elements))
    for entity in doc.modelspace():
        kind, dxf = entity.dxftype(), entity.dxf
        style = "%s %s" % (dxf.layer, linetype(entity))
        if kind == "POLYLINE":
            vertices = []
            for vertex in entity.vertices:
                vertices += [vertex.dxf.location.x, vertex.dxf.location.y, vertex.dxf.bulge]
            print("POLYLINE", style, int(entity.is_closed), len(entity.vertices), values(vertices))
        elif kind == "ARC":
            print("ARC", style, values((dxf.center.x, dxf.center.y, dxf.radius, dxf.start_angle,
                                        dxf.end_angle)))
        elif kind == "CIRCLE":
            print("CIRCLE", style, values((dxf.center.x, dxf.center.y, dxf.radius)))
        elif kind == "SOLID":
            corners = [dxf.get(name) for name in ("vtx0", "vtx1", "vtx2", "vtx3")]
            print("SOLID", style, values([dxf.get("color", 0) if dxf.hasattr("color") else 0] +
                                         [v for c in corners for v in (c.x, c.y)]))
        elif kind == "LINE":
            print("LINE", style, values((dxf.start.x, dxf.start.y, dxf.end.x, dxf.end.y)))
        elif kind == "POINT":
            print("POINT", style, values((dxf.location.x, dxf.location.y)))
        elif kind == "TEXT":
            text = dxf.text.encode("utf-8", "surrogatepass").hex() or "-"
            # The characters, with ezdxf's own reading of \U+XXXX, which
            # its loading leaves as written in a release 12 file.
            characters = decode_dxf_unicode(dxf.text).encode("utf-8", "surrogatepass").hex() or "-"
            print("TEXT", dxf.layer, values((dxf.insert.x, dxf.insert.y, dxf.height, dxf.rotation,
                                             dxf.width, dxf.oblique, dxf.text_generation_flag)),
                  text, characters)
        else:
            print("OTHER", kind)
    auditor = doc.audit()
    problems += ["audit error: %s" % error.message for error in auditor.errors]
    problems += ["audit repaired: %s" % fix.message for fix in auditor.fixes]
    problems += ["logged: %s" % message for message in warnings.messages]
    print("ezdxf %s, code page %s" % (ezdxf.__version__, doc.encoding))
    for problem in problems:
        print("ezdxf: %s" % problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
