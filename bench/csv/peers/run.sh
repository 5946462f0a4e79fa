#!/usr/bin/env bash
# CSV import and export of cdstool beside sqlite3, pandas and DuckDB on the
# same flights-shaped CSV, interleaved: each round runs every command once,
# so a machine that is busier for a while slows them all. Each command is a
# whole process pinned with taskset to the first 1, 3 and all cores (DuckDB
# told to use as many threads). Prints, for each core count, the median wall
# time over the rounds, its ratio to sqlite3's .import (= 1) and the median
# peak resident memory.
#   bench/csv/peers/run.sh BUILD [ROUNDS] [ROWS]
#     BUILD: a Release build folder holding bin/cdstool; ROUNDS default 5;
#     ROWS default 3000000 (a 106 MB CSV)
#   Environment: CDS_FIRST_CORE (default 0) and CDS_CORE_COUNTS (default
#   "1 3 ALL") pick the cores, from the first one on; CDS_WAS_BUILD, another
#   Release build, adds its imports to every round, to compare two trees
#   interleaved.
set -euo pipefail
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
BUILD=$(cd "${1:?a Release build folder}" && pwd)
ROUNDS=${2:-5}
ROWS=${3:-3000000}
TOOL=$BUILD/bin/cdstool
PEERS=$("$HERE/install.sh" | tail -1)
export CDS_PEERS=$PEERS
WORK=$(mktemp -d "${TMPDIR:-/tmp}/csvpeers.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
CSV=$WORK/flights.csv
/usr/bin/python3 "$HERE/flights.py" "$CSV" "$ROWS"
echo "$ROWS rows, $(($(stat -c %s "$CSV") / 1000000)) MB of CSV; $ROUNDS rounds; $(nproc) cores"
# What export reads, made once: the tool's dataset, sqlite3's and DuckDB's databases.
"$TOOL" import "$CSV" "$WORK/f.cds" 2>"$WORK/schema.txt"
SCHEMA=$(sed -n 's/^cdstool: .*: schema: //p' "$WORK/schema.txt")
sqlite3 "$WORK/f.db" ".import --csv $CSV t"
(cd "$PEERS" && node "$HERE/duckdb.mjs" load "$CSV" "$WORK/f.duckdb")

# The commands, each a function of the thread count; NAMES in the same order.
NAMES=("sqlite3 .import" "cdstool import" "cdstool import --schema" "pandas read_csv"
  "DuckDB read_csv" "cdstool export" "sqlite3 -csv export" "DuckDB COPY")
run_0() { sqlite3 :memory: ".import --csv $CSV t"; }
run_1() { "$TOOL" import "$CSV" "$WORK/o.cds" --force; }
run_2() { "$TOOL" import "$CSV" "$WORK/o.cds" --force --schema "$SCHEMA"; }
run_3() { /usr/bin/python3 -c 'import sys, pandas; pandas.read_csv(sys.argv[1])' "$CSV"; }
run_4() { node "$HERE/duckdb.mjs" import "$CSV" "$1"; }
run_5() { "$TOOL" export "$WORK/f.cds" --out "$WORK/o.csv"; }
run_6() { sqlite3 -csv -header "$WORK/f.db" "SELECT * FROM t" >"$WORK/s.csv"; }
run_7() { node "$HERE/duckdb.mjs" export "$WORK/f.duckdb" "$WORK/d.csv" "$1"; }
export -f run_0 run_1 run_2 run_3 run_4 run_5 run_6 run_7
if [ -n "${CDS_WAS_BUILD:-}" ]; then
  WAS=$(cd "$CDS_WAS_BUILD" && pwd)/bin/cdstool
  NAMES+=("was: cdstool import" "was: import --schema")
  run_8() { "$WAS" import "$CSV" "$WORK/w.cds" --force; }
  run_9() { "$WAS" import "$CSV" "$WORK/w.cds" --force --schema "$SCHEMA"; }
  export -f run_8 run_9
  export WAS
fi
export CSV WORK TOOL SCHEMA HERE

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

ALL=$(nproc)
FIRST=${CDS_FIRST_CORE:-0}
for cores in ${CDS_CORE_COUNTS:-1 3 $ALL}; do
  cpus=$FIRST-$((FIRST + cores - 1))
  : >"$WORK/times"
  for ((round = 1; round <= ROUNDS; round++)); do
    for i in "${!NAMES[@]}"; do
      (cd "$PEERS" && /usr/bin/time -f "%e %M" -o "$WORK/one" \
        taskset -c "$cpus" bash -c "run_$i $cores" >/dev/null 2>"$WORK/err") ||
        { cat "$WORK/err" >&2; exit 1; }
      echo "$i $(cat "$WORK/one")" >>"$WORK/times"
    done
  done
  echo
  echo "taskset -c $cpus ($cores cores)"
  printf '| %-24s | %8s | %7s | %8s |\n' command "wall (s)" "ratio" "peak MB"
  base=$(awk '$1 == 0 {print $2}' "$WORK/times" | median)
  for i in "${!NAMES[@]}"; do
    wall=$(awk -v i="$i" '$1 == i {print $2}' "$WORK/times" | median)
    peak=$(awk -v i="$i" '$1 == i {print $3}' "$WORK/times" | median)
    awk -v n="${NAMES[$i]}" -v w="$wall" -v b="$base" -v p="$peak" \
      'BEGIN {printf "| %-24s | %8.2f | %7.2f | %8.0f |\n", n, w, w / b, p / 1024}'
  done
done
