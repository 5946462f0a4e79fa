#!/usr/bin/env bash
# cdstool's man page and completion beyond what --help gives: the page's
# field types (each one the tool takes), examples, exit status, environment
# and files; completion of the values of --t1, --header, --delimiter,
# --encoding, --null, of --table from the database named on the line and of
# --key from the dataset named on it.
#
#   tool_docs_test.sh CMAKE TOOL DIST_SOURCE_DIR [HELP2MAN]
set -u
CMAKE=$1 TOOL=$2 DIST=$3 HELP2MAN=${4:-}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if [ -n "$HELP2MAN" ]; then
  "$CMAKE" -DTOOL="$TOOL" -DHELP2MAN="$HELP2MAN" -DVERSION=0 -DOUT="$WORK/cdstool.1" \
    -DEXTRA="$DIST/cdstool.h2m" -P "$DIST/MakeToolManPage.cmake" || fail "the page is not made"
  page=$(sed 's/\\-/-/g; s/\\e/\\/g' "$WORK/cdstool.1")
  for section in "FIELD TYPES" EXAMPLES "EXIT STATUS" ENVIRONMENT FILES; do
    grep -q "^\.SH \"\?$section\"\?" "$WORK/cdstool.1" || fail "cdstool.1 has no $section"
  done
  grep -q TMPDIR <<<"$page" || fail "ENVIRONMENT does not name TMPDIR"
  grep -q "cdstool import people.csv people.cds" <<<"$page" || fail "EXAMPLES lacks the README's import"
  # Every type the page names is one the tool takes, and every one it takes
  # is named.
  # The tags of the section's entries: the lines after each .TP.
  types=$(awk '/^\.SH/ {on = /FIELD TYPES/} {if (on && tag) print; tag = /^\.TP/}' "$WORK/cdstool.1" |
    grep -oE '\\fB[a-z]+' | sed 's/\\fB//' | sort -u)
  printf 'x\n' >"$WORK/empty.csv"
  for type in $types; do
    typed=$type
    [[ $type == string || $type == widestring ]] && typed="$type(4)"
    "$TOOL" import "$WORK/empty.csv" "$WORK/t.cds" --force --allow-empty --schema "x:$typed" \
      >/dev/null 2>"$WORK/err" || fail "the page names $type, which import refuses: $(cat "$WORK/err")"
  done
  for type in string widestring smallint integer largeint word autoinc boolean float currency \
    date time datetime memo blob; do
    grep -qx "$type" <<<"$types" || fail "the page does not name the type $type"
  done
  if command -v groff >/dev/null; then
    out=$(LC_ALL=C.UTF-8 groff -k -man -Tutf8 -ww -z "$WORK/cdstool.1" 2>&1)
    [ -z "$out" ] || fail "cdstool.1 formats with warnings: $out"
  fi
fi

complete_words() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _cdstool; printf "%s\n" "${COMPREPLY[@]}"' \
    _ "$DIST/cdstool.bash-completion" "$@"
}
expect() {
  local want=$1
  shift
  local got
  got=$(complete_words "$TOOL" "$@" | LC_ALL=C sort | tr '\n' ' ')
  [ "$got" = "$want" ] || fail "completing '$*' gives '$got', not '$want'"
}
expect "integer string " generate x.cds --t1 ""
expect "plain typed " export x.cds --header ""
expect "plain " export x.cds --header p
expect "BIG5 " import a.csv a.cds --encoding BI
expect "EUC-JP EUC-KR " import a.csv a.cds --encoding EUC
expect "NA NULL " import a.csv a.cds --null N
expect ", : \\  \\; \\\\t \\| " import a.csv a.cds --delimiter ""
if command -v sqlite3 >/dev/null; then
  sqlite3 "$WORK/shop.db" "CREATE TABLE items(a); CREATE TABLE people(b); CREATE VIEW cheap AS SELECT * FROM items;"
  expect "cheap items people " import "$WORK/shop.db" x.cds --table ""
  expect "people " export x.cds --sqlite "$WORK/shop.db" --table pe
else
  echo "SKIP: no sqlite3 shell for --table"
fi
# --key offers the fields of the dataset named first.
printf 'id:integer,name:string(4)\n1,a\n' >"$WORK/k.csv"
"$TOOL" import "$WORK/k.csv" "$WORK/k.cds" >/dev/null 2>&1 || fail "k.cds is not made"
expect "id name " diff "$WORK/k.cds" "$WORK/k.cds" --key ""
expect "name " changes "$WORK/k.cds" --key n
# Options' names are still offered from --help.
complete_words "$TOOL" import a.csv --ta | grep -qx -- --table || fail "completing '--ta' lacks --table"
complete_words "$TOOL" import a.csv --hea | grep -qx -- --header || fail "completing '--hea' lacks --header"
complete_words "$TOOL" info a.cds --index | grep -qx -- --index-note ||
  fail "completing '--index' lacks --index-note"
expect "plain typed " import a.csv a.cds --header ""

[ "$failures" -eq 0 ] || exit 1
echo "all checks passed"
