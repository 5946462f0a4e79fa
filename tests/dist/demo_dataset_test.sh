#!/usr/bin/env bash
# scripts/run's first-run step: a missing or empty xxx.cds gets the demo
# dataset (and says so); a dataset with records is left untouched.
#
#   demo_dataset_test.sh SOURCE_DIR CDSTOOL
set -uo pipefail
source "$1/scripts/lib.sh"
set +e
TOOL=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cp "$TOOL" "$WORK/cdstool"
cp "$(dirname "$TOOL")/libcdsengine.so" "$WORK/"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

for state in missing empty; do
  rm -f "$WORK/xxx.cds"
  [ "$state" = empty ] && : >"$WORK/xxx.cds"
  said=$(cds_write_demo_dataset "$WORK" 2>&1)
  grep -q "xxx.cds is $state" <<<"$said" || fail "when xxx.cds was $state it said: $said"
  "$WORK/cdstool" info "$WORK/xxx.cds" | grep -q "^records: 100000$" ||
    fail "when xxx.cds was $state it wrote: $("$WORK/cdstool" info "$WORK/xxx.cds" 2>&1 | head -5)"
done

# Records of the user's own are never replaced.
"$WORK/cdstool" generate "$WORK/own.cds" --records 7 >/dev/null
cp "$WORK/own.cds" "$WORK/xxx.cds"
said=$(cds_write_demo_dataset "$WORK" 2>&1)
[ -z "$said" ] || fail "for a dataset with records it said: $said"
cmp -s "$WORK/own.cds" "$WORK/xxx.cds" || fail "a dataset with records was rewritten"

[ "$failures" -eq 0 ] || exit 1
echo "every check passed"
