#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a user meets:
# the layout, the links in bin, the programs finding their engine and dataset
# in their own folder (also after the whole tree has moved), the window's
# class against the desktop entry, the validators' verdicts, and the cpack
# archive running where it is unpacked.
#
#   install_test.sh BUILD_DIR PROGRAM_DIR APP_ID
set -uo pipefail

BUILD=$1
PROGRAM_DIR=$2
APP_ID=$3
WORK=$(mktemp -d)
PIDS=()
cleanup() {
  local pid
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$WORK"
}
trap cleanup EXIT

failures=0
skipped=()
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  "$@" >"$WORK/check.out" 2>&1 || {
    fail "$what"
    sed 's/^/    /' "$WORK/check.out" >&2
  }
}

# The PNG's width and height, from its header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'; }

if ! cmake --install "$BUILD" --prefix "$WORK/installed" >"$WORK/install.log" 2>&1; then
  cat "$WORK/install.log" >&2
  echo "FAIL: cmake --install" >&2
  exit 1
fi
# Everything below runs from the moved tree: nothing may point back at the
# prefix it was installed to.
mv "$WORK/installed" "$WORK/moved"
P=$WORK/moved
FOLDER=$P/$PROGRAM_DIR
cd "$WORK" || exit 1
mkdir -m 700 "$WORK/runtime"
export XDG_RUNTIME_DIR=$WORK/runtime

# The layout.
for f in "$FOLDER/cdstimer" "$FOLDER/cdstool" "$FOLDER/libcdsengine.so" "$FOLDER/cdstimer_zh_TW.qm" \
  "$P/share/applications/$APP_ID.desktop" "$P/share/metainfo/$APP_ID.metainfo.xml" \
  "$P/share/man/man1/cdstimer.1" "$P/share/man/man1/cdstool.1" \
  "$P/share/bash-completion/completions/cdstool"; do
  [ -f "$f" ] || fail "missing ${f#"$P"/}"
done
for program in cdstimer cdstool; do
  link=$P/bin/$program
  if [ ! -L "$link" ]; then
    fail "bin/$program is not a link"
  elif [ "$(readlink -f "$link")" != "$(readlink -f "$FOLDER/$program")" ]; then
    fail "bin/$program leads to $(readlink -f "$link"), not to the program's folder"
  fi
done
for size in 16 24 32 48 64 128 256; do
  icon=$P/share/icons/hicolor/${size}x${size}/apps/cdstimer.png
  if [ ! -f "$icon" ]; then
    fail "missing the ${size}px icon"
  elif [ "$(png_size "$icon")" != "${size}x${size}" ]; then
    fail "the ${size}px icon is $(png_size "$icon")"
  fi
done
for program in cdstimer cdstool; do
  readelf -d "$FOLDER/$program" | grep -q 'R[UN]*PATH.*\[\$ORIGIN\]' ||
    fail "$program's RPATH is not \$ORIGIN: $(readelf -d "$FOLDER/$program" | grep -i path)"
done

# The man pages: the tool's has a part for every subcommand its --help lists.
if command -v groff >/dev/null; then
  for page in cdstimer cdstool; do
    check "man page $page.1 formats without warnings" \
      bash -c 'out=$(LC_ALL=C.UTF-8 groff -k -man -Tutf8 -ww -z "$1" 2>&1); [ -z "$out" ] || { echo "$out"; exit 1; }' \
      _ "$P/share/man/man1/$page.1"
  done
else
  skipped+=(groff)
fi
commands=$("$P/bin/cdstool" --help | awk '/^Subcommands:/ {on = 1; next} /^[^ ]/ {on = 0} on && NF {print $1}')
[ -n "$commands" ] || fail "cdstool --help lists no subcommands"
# The page's text with roff's escapes for a hyphen and a backslash undone.
page_text=$(sed 's/\\-/-/g; s/\\e/\\/g' "$P/share/man/man1/cdstool.1")
for command in $commands; do
  grep -q "^\.SS \"cdstool $command\"" "$P/share/man/man1/cdstool.1" ||
    fail "cdstool.1 has no part for $command"
  # Every option, and the summary as the help writes it (in UTF-8, whatever
  # the build's locale).
  help=$("$P/bin/cdstool" "$command" --help)
  grep -qxF -- "$(head -1 <<<"$help")" <<<"$page_text" ||
    fail "cdstool.1 does not give $command's summary as its --help does: $(head -1 <<<"$help")"
  for option in $(grep -oE -- '--[a-z][a-z0-9-]*' <<<"$help" | sort -u); do
    grep -qF -- "$option" <<<"$page_text" || fail "cdstool.1 lacks $command's $option"
  done
done

# Completion, as bash runs it on a Tab: subcommands, then a subcommand's options.
complete_words() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _cdstool; printf "%s\n" "${COMPREPLY[@]}"' \
    _ "$P/share/bash-completion/completions/cdstool" "$@"
}
[ "$(complete_words "$P/bin/cdstool" imp)" = import ] || fail "completing 'imp' gives: $(complete_words "$P/bin/cdstool" imp)"
complete_words "$P/bin/cdstool" bench x.cds --c | grep -qx -- --cycles ||
  fail "completing 'bench x.cds --c' gives: $(complete_words "$P/bin/cdstool" bench x.cds --c)"
[ "$(complete_words "$P/bin/cdstool" "" | sort)" = "$(sort <<<"$commands")" ] ||
  fail "completing '' does not give every subcommand"

# The tool, started through its link, finds the engine in its real folder and
# writes the program's dataset there.
check "bin/cdstool generate into the program's folder" \
  "$P/bin/cdstool" generate "$FOLDER/xxx.cds" --records 50
check "bin/cdstool verify" "$P/bin/cdstool" verify "$FOLDER/xxx.cds"

# The desktop entry and the metainfo name each other, the installed icon and
# the installed program.
entry=$P/share/applications/$APP_ID.desktop
key() { sed -n "s/^$1=//p" "$entry" | head -1; }
[ -x "$P/bin/$(key Exec | cut -d' ' -f1)" ] || fail "Exec=$(key Exec) is not in bin"
[ -f "$P/share/icons/hicolor/48x48/apps/$(key Icon).png" ] || fail "Icon=$(key Icon) is not installed"
grep -q "<id>$APP_ID</id>" "$P/share/metainfo/$APP_ID.metainfo.xml" || fail "metainfo id is not $APP_ID"
grep -q "<launchable type=\"desktop-id\">$APP_ID.desktop</launchable>" \
  "$P/share/metainfo/$APP_ID.metainfo.xml" || fail "metainfo does not launch $APP_ID.desktop"
# The program names the same entry as its desktop file name (on Wayland the
# window's app id); Qt keeps that text in UTF-16, ended by a zero.
utf16_pattern=$(printf '%s' "$APP_ID" | sed 's/\./\\./g; s/\(\\\.\|[^\\]\)/\1\\x00/g')'\x00\x00'
LC_ALL=C grep -qaP "$utf16_pattern" "$FOLDER/cdstimer" ||
  fail "the program does not name $APP_ID as its desktop file"
if command -v desktop-file-validate >/dev/null; then
  check "desktop-file-validate" desktop-file-validate "$entry"
else
  skipped+=(desktop-file-validate)
fi
if command -v appstreamcli >/dev/null; then
  check "appstreamcli validate" appstreamcli validate --no-net "$P/share/metainfo/$APP_ID.metainfo.xml"
else
  skipped+=(appstreamcli)
fi

# The program, started through its link: offscreen it gets past its set-up
# (it then handles SIGTERM) and ends cleanly on SIGTERM.
catches_term() {
  local mask
  mask=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$1/status" 2>/dev/null) || return 1
  [ -n "$mask" ] && (((0x$mask >> 14) & 1))
}
run_until_set_up() {  # run_until_set_up PROGRAM: starts it, waits for its set-up, ends it
  "$1" 2>"$WORK/program.err" &
  local pid=$! i
  for ((i = 0; i < 600; i++)); do
    catches_term "$pid" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  catches_term "$pid" || fail "$1 did not get past its set-up: $(cat "$WORK/program.err")"
  kill -TERM "$pid" 2>/dev/null
  wait "$pid" || fail "$1 ended with $? on SIGTERM: $(cat "$WORK/program.err")"
}
run_until_set_up "$P/bin/cdstimer"

# On a display, pressing 沒加索引 opens xxx.cds beside the real program, which
# loads the engine from the same folder; the window's class is the desktop
# entry's StartupWMClass.
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v xprop >/dev/null; then
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/display" 2>/dev/null &
  PIDS+=($!)
  for ((i = 0; i < 300; i++)); do
    [ -s "$WORK/display" ] && break
    sleep 0.1
  done
  DISPLAY=:$(head -1 "$WORK/display")
  export DISPLAY
  QT_QPA_PLATFORM=xcb "$P/bin/cdstimer" 2>"$WORK/program.err" &
  pid=$!
  PIDS+=("$pid")
  window=$(timeout 60 xdotool search --sync --onlyvisible --class "^$(key StartupWMClass)\$" | head -1)
  if [ -z "$window" ]; then
    fail "no window of class $(key StartupWMClass): $(cat "$WORK/program.err")"
  else
    # xdotool matches without regard to case; the desktop does not.
    xprop -id "$window" WM_CLASS | grep -qF "\"$(key StartupWMClass)\"" ||
      fail "the window's $(xprop -id "$window" WM_CLASS) does not hold StartupWMClass=$(key StartupWMClass)"
    # Button1's middle, from the form's stored layout (Left 176, Top 382, 75 x 33).
    xdotool mousemove --window "$window" 213 398 click 1
    engine=$(readlink -f "$FOLDER/libcdsengine.so")
    for ((i = 0; i < 600; i++)); do
      grep -qF "$engine" "/proc/$pid/maps" && break
      sleep 0.1
    done
    grep -qF "$engine" "/proc/$pid/maps" ||
      fail "the press did not load $engine: $(grep libcdsengine "/proc/$pid/maps" | head -1) $(cat "$WORK/program.err")"
  fi
  kill -TERM "$pid" 2>/dev/null
  wait "$pid" || fail "cdstimer on Xvfb ended with $?: $(cat "$WORK/program.err")"
  check "the dataset is whole after the program closed it" "$P/bin/cdstool" verify "$FOLDER/xxx.cds"
else
  skipped+=(Xvfb/xdotool/xprop)
fi

# The archive: the program's folder alone, which runs where it is unpacked.
if cpack -G TGZ --config "$BUILD/CPackConfig.cmake" -B "$WORK/cpack" >"$WORK/cpack.log" 2>&1; then
  archive=$(ls "$WORK"/cpack/*.tar.gz)
  mkdir "$WORK/unpacked"
  tar -xzf "$archive" -C "$WORK/unpacked"
  top=$(ls "$WORK/unpacked")
  [ "$(ls "$WORK/unpacked/$top" | sort | tr '\n' ' ')" = "cdstimer cdstimer_zh_TW.qm cdstool libcdsengine.so " ] ||
    fail "the archive holds: $(tar -tzf "$archive" | tr '\n' ' ')"
  check "the unpacked cdstool writes a dataset" \
    "$WORK/unpacked/$top/cdstool" generate "$WORK/unpacked/$top/xxx.cds" --records 10
  run_until_set_up "$WORK/unpacked/$top/cdstimer"
else
  cat "$WORK/cpack.log" >&2
  fail "cpack -G TGZ"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
if [ ${#skipped[@]} -ne 0 ]; then
  echo "every check that could run passed; not installed, so not checked: ${skipped[*]}"
  exit 77
fi
echo "every check passed"
