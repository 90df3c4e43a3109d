#!/usr/bin/env bash
# Runs a test program's main-window suites once more in real X windows under
# a virtual X server, where focus, shortcuts, menus and the status bar go
# through the X server as they do for a user. Exits 77 (skipped) when
# xvfb-run is missing.
#
# usage: RealWindow.sh TEST-PROGRAM [GTEST-ARGUMENTS...]
set -euo pipefail

PROGRAM=${1:?usage: RealWindow.sh TEST-PROGRAM [GTEST-ARGUMENTS...]}
shift
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run is not installed: real-window run skipped"
  exit 77
fi
# As in EndToEnd.sh: the X keyboard library trips strict_string_checks.
if [ -n "${ASAN_OPTIONS:-}" ]; then export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"; fi
exec xvfb-run -a -s "-screen 0 1024x768x24" env QT_QPA_PLATFORM=xcb "$PROGRAM" "$@"
