#!/usr/bin/env python3
"""Writes tests/golden/drawing.obx: a small schematic as a CAD program plots it
through an HP-GL driver, with every command but AR. Deterministic: the same
bytes on every run."""

import random
import sys
from pathlib import Path

ETX, SO, SI = "\x03", "\x0e", "\x0f"


def schematic(rng):
    out = ["IN;", "IP0,0,16000,10000;", "SC0,1000,0,1000;", "CA;", "DI1,0;", "SI0.2,0.3;\r\n"]
    pen = 0
    for part in range(64):
        if part % 6 == 0:
            pen = pen % 4 + 1
            out.append(f"PU;SP{pen};VS{pen + 2};\r\n")
        x, y = rng.randrange(0, 900, 5), rng.randrange(0, 900, 5)
        w, h = rng.randrange(20, 80, 5), rng.randrange(10, 40, 5)
        kind = part % 4
        if kind == 0:  # a component body as a closed polyline
            out.append(f"PU;PA{x},{y};PD;PA{x + w},{y},{x + w},{y + h},{x},{y + h},{x},{y};")
        elif kind == 1:  # a wire run with relative moves, some with fractions
            steps = ",".join(f"{rng.randrange(-40, 41)},{rng.choice([0, 2.5, -7.25, 12])}"
                             for _ in range(rng.randrange(2, 8)))
            out.append(f"PU;PA{x},{y};PD;PR{steps};")
        elif kind == 2:  # a pin row
            for i in range(rng.randrange(2, 6)):
                out.append(f"PU;PA{x + 10 * i},{y};PD;PR0,-8;")
        else:  # a label, now and then with a shifted stretch or a line break
            text = rng.choice(["R12", "C3 100n", "U7 74HC00", "GND", "VCC +5V"])
            if rng.random() < 0.3:
                text = text[:2] + SO + "\xb5" + SI + text[2:]
            if rng.random() < 0.2:
                text += "\r\nrev B"
            out.append(f"PU;PA{x},{y - 12};LB{text}{ETX}")
        if rng.random() < 0.3:
            out.append("\r\n")
    out.append("PU;SP0;PA0,0;\r\n")
    return "".join(out)


def main():
    rng = random.Random(1987)
    target = Path(sys.argv[1]) if len(sys.argv) > 1 else (
        Path(__file__).resolve().parent.parent / "golden" / "drawing.obx")
    target.write_bytes(schematic(rng).encode("latin-1"))


if __name__ == "__main__":
    main()
