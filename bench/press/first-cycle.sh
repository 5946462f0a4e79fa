#!/usr/bin/env bash
# The first cycle of `cdstool bench` against its median, for one or two
# builds run alternately on the same file, under each core mask given.
#
#   bench/press/first-cycle.sh FILE CYCLES PAIRS "MASK..." BUILD [BASE_BUILD]
#
# e.g. bench/press/first-cycle.sh data.cds 7 2 "6 6,7 6-9" build build-main
# Prints one line a run: build, mask, the median and the first cycle's "all"
# in ms, their ratio, and the write-back's median and first.
set -euo pipefail
FILE=$1 CYCLES=$2 PAIRS=$3 MASKS=$4
shift 4
BUILDS=("$@")
for ((p = 0; p < PAIRS; p++)); do
  for mask in $MASKS; do
    for build in "${BUILDS[@]}"; do
      json=$(taskset -c "$mask" "$build/bin/cdstool" bench "$FILE" --cycles "$CYCLES" --index t1 --json)
      python3 -c '
import json, sys
r = json.loads(sys.argv[1])
a, f = r["phases"]["all"]["median"], r["first"]["all"]
w, fw = r["phases"]["write_back"]["median"], r["first"]["write_back"]
print(f"{sys.argv[2]:>12} cores {sys.argv[3]:<6} median {a:8.1f} first {f:8.1f} first/median {f / a:5.2f}"
      f"  write_back median {w:7.1f} first {fw:7.1f}  load {sys.argv[4]}")
' "$json" "$(basename "$build")" "$mask" "$(cut -d' ' -f1 /proc/loadavg)"
    done
  done
done
