#!/usr/bin/env bash
# obxtodxf --tree's progress line on a terminal 40 columns wide (tmux): it
# is shortened to fit, so one line is rewritten in place and cleared at the
# end, and the screen holds the report alone. A line that wrapped would leave
# a line on the screen at every update. Usage: tree_progress_test.sh PROGRAM
set -euo pipefail
program=$(realpath "$1")
if ! command -v tmux >/dev/null; then
  echo "SKIPPED: no tmux"
  exit 0
fi
work=$(mktemp -d)
socket=obxtodxf-progress-$$
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir "$work/plots"
# 24 plots of 4 MB of pen-up moves, each some tens of milliseconds of work
# and a DXF of a few kB: the line is redrawn a few times a second, for a
# second or more.
head -c 4000000 < <(yes 'PA1,1;PA2,2;') >"$work/plots/p00.obx"
for k in $(seq -w 1 23); do cp "$work/plots/p00.obx" "$work/plots/p$k.obx"; done
# The run starts once all it writes to the terminal is logged.
tmux -L "$socket" -f /dev/null new-session -d -x 40 -y 30 \
  "cd '$work' && while [ ! -e go ]; do sleep 0.05; done &&
   '$program' --tree -j 1 plots; echo \"status \$?\"; sleep 600"
tmux -L "$socket" pipe-pane -o "cat >'$work/terminal.log'"
touch "$work/go"
screen=""
for _ in $(seq 1 1200); do
  screen=$(tmux -L "$socket" capture-pane -p)
  grep -q '^status ' <<<"$screen" && break
  sleep 0.1
done
expected=$'converted 24 of 24 plot files; 0 failed\nstatus 0'
actual=$(sed '/^$/d' <<<"$screen")
if [[ $actual != "$expected" ]]; then
  echo "FAILED: the screen at 40 columns holds more than the report:"
  echo "$screen"
  exit 1
fi
if ! grep -q ' of 24 files' "$work/terminal.log"; then
  echo "FAILED: the progress line was never shown"
  exit 1
fi
echo "the progress line fits 40 columns and is cleared"
