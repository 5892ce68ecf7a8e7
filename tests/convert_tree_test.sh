#!/usr/bin/env bash
# scripts/convert-tree, and so obxtodxf --tree, over a small tree: good plot
# files in nested folders (one behind a space, one whose name looks like an
# option), a link to nothing (not a plot file), a damaged one, one whose DXF
# cannot be created, and one named in upper case; then a plot of 100000
# unknown commands. Usage: convert_tree_test.sh PROGRAM
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
golden=$top/tests/golden
export OBXTODXF=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

mkdir -p "$tree/plots/a/b" "$tree/plots/with space" "$tree/plots/c"
cp "$golden/road.obx" "$tree/plots/a/road.obx"
cp "$golden/drawing.obx" "$tree/plots/a/b/drawing.obx"
cp "$golden/labels.obx" "$tree/plots/with space/labels.obx"
cp "$golden/pens.obx" "$tree/plots/--help.obx"
ln -s ../nowhere.obx "$tree/plots/a/gone.obx"
# Damaged: cut off inside a command, with a run of stray bytes behind it.
head -c 2000 "$golden/drawing.obx" >"$tree/plots/c/damaged.obx"
printf '\0\377\032XX;PA1' >>"$tree/plots/c/damaged.obx"
cp "$golden/road.obx" "$tree/plots/c/locked.obx"
mkdir "$tree/plots/c/locked.dxf"
cp "$golden/road.obx" "$tree/plots/OLD.OBX"

status=0
output=$("$top/scripts/convert-tree" -j 3 "$tree/plots") || status=$?
echo "$output"
[[ $status -eq 1 ]] || fail "exit status $status, expected 1"

expect_line() {
  grep -qxF -- "$1" <<<"$output" || fail "no line '$1'"
}
expect_line "$tree/plots/c/locked.obx: Error creating $tree/plots/c/locked.DXF: Is a directory"
expect_line "left alone: 1 file named *.OBX (obxtodxf reads NAME.obx: rename it first)"

# Each good file gives its golden DXF, and is named when its golden console
# shows unknown commands.
lines=3
for pair in a/road:road "a/b/drawing:drawing" "with space/labels:labels" "--help:pens"; do
  cmp -s "$tree/plots/${pair%%:*}.dxf" "$golden/${pair##*:}.dxf" ||
    fail "plots/${pair%%:*}.dxf is not the golden ${pair##*:}.dxf"
  unknown=$(grep -a -c 'Unknown Command' "$golden/${pair##*:}.console" || true)
  if [[ $unknown -gt 0 ]]; then
    word=commands
    [[ $unknown -gt 1 ]] || word=command
    expect_line "$tree/plots/${pair%%:*}.obx: $unknown unknown $word"
    lines=$((lines + 1))
  fi
done
[[ ! -e $tree/plots/a/gone.dxf ]] || fail "a DXF file for the link to nothing"
[[ ! -e $tree/plots/OLD.OBX.dxf && ! -e $tree/plots/OLD.dxf ]] || fail "OLD.OBX was converted"

# The damaged file converts as the program alone converts it, and its count
# of unknown commands is the one its console shows.
alone=$(mktemp -d -p "$tree")
cp "$tree/plots/c/damaged.obx" "$alone/"
console=$(cd "$alone" && "$OBXTODXF" damaged) || fail "the damaged file alone: status $?"
unknown=$(grep -c 'Unknown Command' <<<"$console" || true)
[[ $unknown -gt 0 ]] || fail "the damaged file shows no unknown command"
[[ $unknown -gt 1 ]] && word=commands || word=command
expect_line "$tree/plots/c/damaged.obx: $unknown unknown $word"
lines=$((lines + 1))
expect_line "converted 5 of 6 plot files; 1 failed; $((lines - 3)) with unknown commands"
[[ $(grep -c . <<<"$output") -eq $lines ]] || fail "other lines than the expected $lines"
cmp -s "$tree/plots/c/damaged.dxf" "$alone/damaged.dxf" || fail "damaged.dxf differs from a run alone"

# Once the failure is gone the same tree converts with status 0.
rmdir "$tree/plots/c/locked.dxf"
"$top/scripts/convert-tree" "$tree/plots" >/dev/null || fail "the repaired tree: status $?"

# A console of many lines: 300000 bytes of ";" are 100000 unknown commands
# ";;" in pass 2, each skip ending at the third ";". The report takes well
# under a second; the bound only keeps a slow count from hanging the test.
mkdir "$tree/semicolons"
head -c 300000 /dev/zero | tr '\0' ';' >"$tree/semicolons/semicolons.obx"
status=0
output=$(timeout 60 "$top/scripts/convert-tree" "$tree/semicolons") || status=$?
[[ $status -eq 0 ]] || fail "300000 semicolons: status $status, expected 0 (124: not done in 60 s)"
[[ $output == "$tree/semicolons/semicolons.obx: 100000 unknown commands"$'\n'"converted 1 of 1 plot file; 0 failed; 1 with unknown commands" ]] ||
  fail "300000 semicolons: the report '$output'"

# Wrong arguments.
for args in "" "-j 0 $tree/plots" "$tree/plots/a/road.obx"; do
  status=0
  # shellcheck disable=SC2086 # the arguments are split on purpose
  "$top/scripts/convert-tree" $args >/dev/null || status=$?
  [[ $status -eq 2 ]] || fail "arguments '$args': status $status, expected 2"
done

echo "$failures failures"
[[ $failures -eq 0 ]]
