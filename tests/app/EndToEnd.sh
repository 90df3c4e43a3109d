#!/usr/bin/env bash
# Starts the real program in a virtual X server, types bytes into its window,
# clicks Save and checks the bytes of the file. Exits 77 (skipped) when
# xvfb-run or xdotool is missing.
#
# usage: EndToEnd.sh PATH-TO-BYTELOOM
set -euo pipefail

APP=${1:?usage: EndToEnd.sh PATH-TO-BYTELOOM}

if [ "${BYTELOOM_E2E_INNER:-}" != 1 ]; then
  for tool in xvfb-run xdotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "$tool is not installed: end-to-end test skipped"
      exit 77
    fi
  done
  export BYTELOOM_E2E_INNER=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

# A real window, whatever the test run chose for the others.
export QT_QPA_PLATFORM=xcb
# Under AddressSanitizer: the X keyboard library copies names of a known
# length with strndup from buffers without a terminator, which is sound but
# trips strict_string_checks. The later setting wins.
if [ -n "${ASAN_OPTIONS:-}" ]; then export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"; fi
work=$(mktemp -d)
app_pid=""
cleanup() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

file="$work/data.bin"
printf '\x00\x11\x22\x33\x44\x55\x66\x77' > "$file"

"$APP" "$file" &
app_pid=$!

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# The main window, once the file is loaded (the window exists before).
wid=""
for _ in $(seq 1 100); do
  wid=$(xdotool search --onlyvisible --name '^Byteloom V' 2>/dev/null | head -n 1 || true)
  [ -n "$wid" ] && break
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended at start"
  sleep 0.1
done
[ -n "$wid" ] || fail "no main window appeared"
# The file is opened right after the window shows; give a slow (sanitizer)
# build time for it.
sleep 1

# No window manager: give the window the input focus directly. The editor
# has the keyboard focus within it.
xdotool windowfocus --sync "$wid"
sleep 0.3

# The caret stands on the first digit, in overwrite mode: 4142 turns the
# first two bytes into "AB".
xdotool type --delay 60 "4142"
sleep 0.3

# The Save button: third on the tool bar, 31 pixels a button.
xdotool mousemove --window "$wid" $((2 * 31 + 15)) 15 click 1

expected=$(printf 'AB\x22\x33\x44\x55\x66\x77' | od -An -tx1)
actual=""
for _ in $(seq 1 50); do
  actual=$(od -An -tx1 "$file")
  [ "$actual" = "$expected" ] && break
  sleep 0.1
done
if [ "$actual" != "$expected" ]; then
  echo "expected:$expected" >&2
  echo "actual:  $actual" >&2
  fail "the saved file does not hold the typed bytes"
fi
kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
echo "The saved file holds the typed bytes."
