#!/usr/bin/env bash
# Rewrites tests/golden/NAME.dxf, NAME.console and NAME.exit from the program in
# BUILD (default build/). Only for a change meant to alter them: read the diff
# of every file it rewrites before committing it.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
program=$(cd "${1:-$top/build}" && pwd)/obxtodxf
for plot in "$top"/tests/golden/*.obx; do
  name=$(basename "$plot" .obx)
  work=$(mktemp -d)
  cp "$plot" "$work/"
  status=0
  (cd "$work" && "$program" "$name" >"$name.console") || status=$?
  cp "$work/$name.console" "$top/tests/golden/"
  [[ -f "$work/$name.dxf" ]] && cp "$work/$name.dxf" "$top/tests/golden/"
  rm -f "$top/tests/golden/$name.exit"
  [[ $status -eq 0 ]] || echo "$status" >"$top/tests/golden/$name.exit"
  rm -rf "$work"
done
