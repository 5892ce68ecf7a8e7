#!/usr/bin/env bash
# The README's recipe for many machines, run on this one (the host ":"):
# GNU parallel hands obxtodxf --tree one folder at a time, and --tag puts the
# folder before each line of its report. The report's lines end in LF, so
# each comes out whole, with its tag once. Usage: parallel_recipe_test.sh PROGRAM
set -euo pipefail
program=$(realpath "$1")
if ! command -v parallel >/dev/null; then
  echo "SKIPPED: no GNU parallel"
  exit 0
fi
top=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/archive/a" "$work/archive/b/locked.dxf"
ln -s "$program" "$work/bin/obxtodxf"
cp "$top/tests/golden/road.obx" "$work/archive/a/road.obx"
cp "$top/tests/golden/road.obx" "$work/archive/b/locked.obx"
cp "$top/tests/golden/road.obx" "$work/archive/b/road.obx"
echo : >"$work/hosts"
status=0
output=$(cd "$work" && ls -d archive/*/ |
  PATH=$work/bin:$PATH parallel --will-cite --sshloginfile hosts --jobs 1 --tag obxtodxf --tree {}) ||
  status=$?
expected=$'archive/a/\tconverted 1 of 1 plot file; 0 failed\n'
expected+=$'archive/b/\tarchive/b/locked.obx: Error creating archive/b/locked.DXF: Is a directory\n'
expected+=$'archive/b/\tconverted 1 of 2 plot files; 1 failed'
if [[ $status -ne 1 || $output != "$expected" ]]; then
  echo "FAILED: parallel ended with $status (1 folder failed), and printed:"
  printf '%s\n' "$output" | od -c | head -20
  exit 1
fi
cmp -s "$work/archive/a/road.dxf" "$top/tests/golden/road.dxf" || { echo "FAILED: a/road.dxf"; exit 1; }
echo "the recipe's report comes out tagged line by line"
