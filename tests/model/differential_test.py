#!/usr/bin/python3
"""Runs obxtodxf and the Python model of it on the same plot files and compares the
console and DXF bytes exactly.

The plot files are every tests/golden/*.obx whose run ends normally, the hand-made
edge files and a deterministic series of generated files of plot_generator.py, and
one file with counts past 32767. On a difference the
test prints the case, the first differing line with its neighbours, and a shrunken
input that still shows it, and writes the inputs to the failures folder.

    differential_test.py --program build/obxtodxf [--golden tests/golden]
        [--seed N] [--cases N] [--jobs N] [--failures DIR] [--no-shrink]
    differential_test.py --program build/obxtodxf --file some.obx
"""

import argparse
import concurrent.futures
import glob
import os
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import obx_model  # noqa: E402
import plot_generator  # noqa: E402

BASE_NAME = "plot"
CONTEXT_LINES = 3


def run_program(program, plot_bytes, folder):
    """Console bytes, DXF bytes and exit status of one run of the program."""
    with open(os.path.join(folder, BASE_NAME + ".obx"), "wb") as f:
        f.write(plot_bytes)
    dxf_path = os.path.join(folder, BASE_NAME + ".dxf")
    if os.path.exists(dxf_path):
        os.remove(dxf_path)
    done = subprocess.run([program, BASE_NAME], cwd=folder, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=60)
    dxf = b""
    if os.path.exists(dxf_path):
        with open(dxf_path, "rb") as f:
            dxf = f.read()
    return done.stdout, dxf, done.returncode, done.stderr


def first_difference(program_text, model_text):
    """None when equal, else a readable report of the first differing line."""
    if program_text == model_text:
        return None
    program_lines = program_text.split(b"\n")
    model_lines = model_text.split(b"\n")
    at = 0
    while (at < len(program_lines) and at < len(model_lines)
           and program_lines[at] == model_lines[at]):
        at += 1
    out = ["  first difference at line %d (lines end at each line feed):" % (at + 1)]
    for i in range(max(0, at - CONTEXT_LINES), at):
        out.append("      both:    %r" % program_lines[i])
    for i in range(at, at + CONTEXT_LINES):
        p = program_lines[i] if i < len(program_lines) else "(no line)"
        m = model_lines[i] if i < len(model_lines) else "(no line)"
        out.append("    program:   %r" % (p,))
        out.append("    model:     %r" % (m,))
    out.append("  program %d bytes, model %d bytes" % (len(program_text), len(model_text)))
    return "\n".join(out)


def compare(program, plot_bytes, folder):
    """None when the program and the model agree, else the report of the difference."""
    console, dxf, status, errors = run_program(program, plot_bytes, folder)
    model_console, model_dxf = obx_model.convert(plot_bytes)
    reports = []
    if status != 0:
        reports.append("  exit status %d (expected 0); standard error %r" % (status, errors))
    difference = first_difference(console, model_console)
    if difference:
        reports.append("console:\n" + difference)
    difference = first_difference(dxf, model_dxf)
    if difference:
        reports.append("DXF:\n" + difference)
    return "\n".join(reports) if reports else None


def shrink(program, plot_bytes, folder, budget_seconds):
    """A smaller input on which the program and the model still differ (greedy)."""
    deadline = time.monotonic() + budget_seconds
    best = plot_bytes
    chunk = max(1, len(best) // 2)
    while chunk >= 1 and time.monotonic() < deadline:
        start = 0
        removed = False
        while start < len(best) and time.monotonic() < deadline:
            candidate = best[:start] + best[start + chunk:]
            if compare(program, candidate, folder) is not None:
                best = candidate
                removed = True
            else:
                start += chunk
        if not removed:
            chunk //= 2
    return best


def show_bytes(data, limit=600):
    text = repr(data)
    if len(text) > limit:
        text = text[:limit] + "... (%d bytes in all)" % len(data)
    return text


# Cases are (name, bytes-maker) pairs; the makers run in the worker processes so that
# only names and small arguments cross between processes.

def case_bytes(case):
    kind, argument = case
    if kind == "golden":
        with open(argument, "rb") as f:
            return f.read()
    if kind == "file":
        with open(argument, "rb") as f:
            return f.read()
    if kind == "generated":
        seed, index = argument
        return plot_generator.plot_file(seed, index)
    if kind == "edge":
        return dict(plot_generator.EDGE_FILES)[argument]
    if kind == "large-counts":
        return plot_generator.large_counts_file()
    raise ValueError(kind)


def case_name(case):
    kind, argument = case
    if kind in ("golden", "file"):
        return "%s %s" % (kind, os.path.basename(argument))
    if kind == "generated":
        return "generated seed %d case %d" % argument
    if kind == "edge":
        return "edge case '%s'" % argument
    return kind


def ends_normally(golden_plot):
    """False for a golden case whose expected exit status is not 0: the model
    covers complete runs only."""
    exit_path = os.path.splitext(golden_plot)[0] + ".exit"
    if not os.path.exists(exit_path):
        return True
    with open(exit_path, "rb") as f:
        return f.read().strip() in (b"", b"0")


def check_case(program, case):
    with tempfile.TemporaryDirectory(prefix="obx-model-") as folder:
        plot_bytes = case_bytes(case)
        return case, compare(program, plot_bytes, folder)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True, help="the obxtodxf executable")
    parser.add_argument("--golden", help="folder of golden plot files (*.obx)")
    parser.add_argument("--file", action="append", default=[],
                        help="compare only this plot file (may be repeated)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--cases", type=int, default=1500)
    parser.add_argument("--jobs", type=int, default=min(2, os.cpu_count() or 1))
    parser.add_argument("--failures", default="model-failures",
                        help="folder that receives the inputs of failing cases")
    parser.add_argument("--no-shrink", action="store_true")
    parser.add_argument("--shrink-seconds", type=float, default=20)
    args = parser.parse_args()
    program = os.path.abspath(args.program)

    if args.file:
        cases = [("file", path) for path in args.file]
    else:
        cases = []
        if args.golden:
            for path in sorted(glob.glob(os.path.join(args.golden, "*.obx"))):
                if ends_normally(path):
                    cases.append(("golden", path))
                else:
                    print("not compared: %s (its run does not end normally)"
                          % os.path.basename(path))
        cases += [("edge", name) for name, _ in plot_generator.EDGE_FILES]
        cases += [("generated", (args.seed, i)) for i in range(args.cases)]
        cases.append(("large-counts", None))

    started = time.monotonic()
    failures = []
    with concurrent.futures.ProcessPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for case, report in pool.map(check_case, [program] * len(cases), cases):
            if report is not None:
                failures.append((case, report))
    elapsed = time.monotonic() - started

    golden_count = sum(1 for kind, _ in cases if kind == "golden")
    print("compared %d plot files (%d golden) in %.1f s: %d differ"
          % (len(cases), golden_count, elapsed, len(failures)))
    if not failures:
        return 0

    os.makedirs(args.failures, exist_ok=True)
    for number, (case, report) in enumerate(failures):
        plot_bytes = case_bytes(case)
        path = os.path.join(args.failures, "case-%03d.obx" % number)
        with open(path, "wb") as f:
            f.write(plot_bytes)
        print("\n== %s differs (input saved as %s)" % (case_name(case), path))
        print("input: " + show_bytes(plot_bytes))
        print(report)
    if not args.no_shrink:
        case, _ = failures[0]
        with tempfile.TemporaryDirectory(prefix="obx-model-") as folder:
            small = shrink(program, case_bytes(case), folder, args.shrink_seconds)
            path = os.path.join(args.failures, "smallest.obx")
            with open(path, "wb") as f:
                f.write(small)
            print("\n== shrunken input of %s (saved as %s): %s"
                  % (case_name(case), path, show_bytes(small)))
            print(compare(program, small, folder))
    return 1


if __name__ == "__main__":
    sys.exit(main())
