#!/usr/bin/env bash
# The program's presses, each timed two ways: the panel's figure and the wall
# time from the click to the panel's new text (presses.py), on a virtual
# display with the accessibility bus, the program run from a copy of BUILD's
# executable with FILE beside it as xxx.cds.
#
#   bench/press/program-presses.sh BUILD FILE [PRESSES [MASK [BUTTON [PAUSE_S]]]]
#
# e.g. bench/press/program-presses.sh build data.cds 6 6-9
# BUTTON 2 (有加索引, the default) orders on t1; the first press opens the file,
# each later one closes (writing it back) and opens it. PAUSE_S (5 s) is the
# wait before each press, the first too:
# long enough for memory the last run let go to have gone back to the host. Needs Xvfb, xdotool, dbus-launch, the at-spi bus and
# python3-pyatspi (scripts/lib.sh's list and at-spi2-core, dbus-x11,
# python3-pyatspi).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"
cds_install_packages at-spi2-core dbus-x11 python3-pyatspi
BUILD=$(realpath "$1") FILE=$(realpath "$2")
PRESSES=${3:-6} MASK=${4:-0-$(($(nproc) - 1))} BUTTON=${5:-2} PAUSE=${6:-5}
HERE=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
DISPLAY_NUMBER=${CDS_BENCH_DISPLAY:-78}

WORK=$(mktemp -d)
PIDS=()
cleanup() {
  local i
  for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do
    # A killed process waits with a non-zero status; the rest still go.
    { kill "${PIDS[i]}" 2>/dev/null && wait "${PIDS[i]}" 2>/dev/null; } || true
  done
  rm -rf "$WORK"
}
trap cleanup EXIT

cp "$BUILD/bin/cdstimer" "$BUILD/bin/libcdsengine.so" "$WORK/"
cp "$BUILD/bin/"*.qm "$WORK/" 2>/dev/null || true
cp "$FILE" "$WORK/xxx.cds"

Xvfb ":$DISPLAY_NUMBER" -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null &
PIDS+=($!)
export DISPLAY=:$DISPLAY_NUMBER
for ((i = 0; i < 100; i++)); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done
mkdir -m 700 "$WORK/runtime"
export XDG_RUNTIME_DIR=$WORK/runtime
eval "$(dbus-launch --sh-syntax)"
PIDS+=("$DBUS_SESSION_BUS_PID")
/usr/libexec/at-spi-bus-launcher --launch-immediately &
PIDS+=($!)
sleep 1
QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb \
  taskset -c "$MASK" "$WORK/cdstimer" &
PIDS+=($!)
/usr/bin/python3 "$HERE/presses.py" "$BUTTON" "$PRESSES" "$PAUSE" | while read -r line; do
  echo "$(basename "$BUILD") cores $MASK $line load $(cut -d' ' -f1 /proc/loadavg)"
done
