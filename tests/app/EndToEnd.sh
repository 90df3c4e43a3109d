#!/usr/bin/env bash
# Starts the real program in a virtual X server and works it as a user does,
# with the keyboard only: types digits and saves through the File menu, types
# a character and Ctrl+S in the text column, finds with Ctrl+F, F3 and
# Shift+F3, goes to an offset with Ctrl+G, answers the question about a file
# rewritten from the shell, and quits through the question about unsaved
# changes. Every step is checked in the bytes of the file. Exits 77
# (skipped) when xvfb-run or xdotool is missing.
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
# What the program remembers stays in this run.
export XDG_CONFIG_HOME="$work/config"

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# The id of the visible window whose title matches, once it is there.
wait_window() {
  local wid=""
  for _ in $(seq 1 100); do
    wid=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
    [ -n "$wid" ] && break
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended while waiting for \"$1\""
    sleep 0.1
  done
  [ -n "$wid" ] || fail "no window \"$1\" appeared"
  echo "$wid"
}
# No window manager: a window gets the input focus from us.
focus() {
  xdotool windowfocus --sync "$1"
  sleep 0.3
}
keys() {
  xdotool key --delay 80 "$@"
  sleep 0.4
}
# Waits until the file holds the bytes (given as printf text).
expect_file() {
  local expected actual=""
  expected=$(printf "$1" | od -An -tx1)
  for _ in $(seq 1 50); do
    actual=$(od -An -tx1 "$file")
    [ "$actual" = "$expected" ] && return 0
    sleep 0.1
  done
  echo "expected:$expected" >&2
  echo "actual:  $actual" >&2
  fail "$2"
}

file="$work/data.bin"
printf 'xxAAxxAAxxAAxxxx' > "$file"

"$APP" "$file" &
app_pid=$!

main=$(wait_window '^data\.bin.* - Byteloom$')
# The file is opened right after the window shows; give a slow (sanitizer)
# build time for it.
sleep 1
focus "$main"

# The caret stands on the first digit, in overwrite mode: 42 makes the first
# byte "B". File, Save from the menu.
xdotool type --delay 80 "42"
keys alt+f s
expect_file 'BxAAxxAAxxAAxxxx' "File > Save did not write the typed digits"

# Tab to the text column: "Z" overwrites the second byte and Ctrl+S saves
# it, typing no control code.
keys Tab
xdotool type --delay 80 "Z"
keys ctrl+s
expect_file 'BZAAxxAAxxAAxxxx' "Ctrl+S in the text column did not save the bytes as typed"

# Find "AA", again with F3 (the third), back with Shift+F3 (the second);
# Left leaves the selection on its last byte, which "D" overwrites.
keys ctrl+f
find=$(wait_window '^Find Text$')
focus "$find"
xdotool type --delay 80 "AA"
keys Return
focus "$main"
keys F3 F3 shift+F3 Left
xdotool type --delay 80 "D"
keys ctrl+s
expect_file 'BZAAxxADxxAAxxxx' "Find, F3 and Shift+F3 did not reach the second occurrence"

# Go to offset 0xE and type there.
keys ctrl+g
goto=$(wait_window '^Go to Offset$')
focus "$goto"
xdotool type --delay 80 "0xE"
keys Return
focus "$main"
xdotool type --delay 80 "E"
keys ctrl+s
expect_file 'BZAAxxADxxAAxxEx' "Go to Offset did not put the caret on offset 0xE"

# Another program rewrites the file. The window notices at once and asks;
# Escape leaves the choice for later. Save asks again: Escape cancels and
# writes nothing; Enter keeps the window's bytes and writes them.
printf 'shell' > "$file"
question=$(wait_window '^Byteloom$')
focus "$question"
keys Escape
focus "$main"
xdotool type --delay 80 "F"
keys ctrl+s
question=$(wait_window '^Byteloom$')
focus "$question"
keys Escape
expect_file 'shell' "a save went over the shell's change without a question"
focus "$main"
keys ctrl+s
question=$(wait_window '^Byteloom$')
focus "$question"
keys Return
expect_file 'BZAAxxADxxAAxxEF' "Keep Mine did not save the window's bytes"

# Quit with unsaved changes: Escape stays, Enter saves and ends.
focus "$main"
xdotool type --delay 80 "G"
keys ctrl+q
question=$(wait_window '^Byteloom$')
focus "$question"
keys Escape
kill -0 "$app_pid" 2>/dev/null || fail "Cancel did not keep the program open"
expect_file 'BZAAxxADxxAAxxEF' "Cancel wrote the file"
focus "$main"
keys ctrl+q
question=$(wait_window '^Byteloom$')
focus "$question"
keys Return
for _ in $(seq 1 50); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$app_pid" 2>/dev/null && fail "the program did not end after Save"
wait "$app_pid" || fail "the program ended with an error"
app_pid=""
expect_file 'BZAAxxADxxAAxxEFG' "Save on quitting did not write the last byte"
echo "Menus, keys, Find, Go to Offset and every question worked in a real window."
