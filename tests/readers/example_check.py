#!/usr/bin/python3
"""Checks that the example plot file is what its generator writes.

    example_check.py --generator MAKE_EXAMPLE --example OBX --golden DIR

The generator's output must equal the example and the golden copy of it
(DIR/board.obx) byte for byte, and the summary the generator counts from its
own record of pens and commands must equal the summary lines of the golden
console text (DIR/board.console), which the converter wrote.
"""

import argparse
import pathlib
import subprocess
import sys


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--generator", required=True)
    parser.add_argument("--example", required=True, type=pathlib.Path)
    parser.add_argument("--golden", required=True, type=pathlib.Path)
    args = parser.parse_args()
    made = subprocess.run([sys.executable, args.generator, "--output", "-"],
                          capture_output=True, check=True, timeout=60).stdout
    problems = []
    for path in (args.example, args.golden / args.example.name):
        if path.read_bytes() != made:
            problems.append("%s differs from what %s writes now" % (path, args.generator))
    counted = subprocess.run([sys.executable, args.generator, "--summary"], capture_output=True,
                             check=True, text=True, timeout=60).stdout.splitlines()
    console = args.golden / (args.example.stem + ".console")
    reported = console.read_bytes().decode("latin-1").split("\r\n")[-3:]
    if counted != reported:
        problems.append("the generator counts %s, the converter reported %s" % (counted, reported))
    for problem in problems:
        print(problem)
    if not problems:
        print("%s: %d bytes as generated; %s" % (args.example.name, len(made), "; ".join(counted)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
