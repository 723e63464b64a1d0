#!/usr/bin/env bash
# Photographs the sidebar's cards over the real card models and loopback
# servers, and the activity details window (light, dark, German) on a private Xvfb screen into the given folder (default
# build/screenshots/sidebar_screens). Build the tool first:
#   VENDREL_TARGETS=sidebar_screens ./scripts/build.sh
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${VENDREL_BUILD_DIR:-build}"
OUT="${1:-$BUILD_DIR/screenshots/sidebar_screens}"
TOOL="$BUILD_DIR/tests/Features/Sidebar/Views/sidebar_screens"
[ -x "$TOOL" ] || { echo "missing $TOOL (build sidebar_screens first)" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is not installed" >&2; exit 1; }

display=""
for n in $(seq 90 190); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free display number" >&2; exit 1; }
Xvfb "$display" -screen 0 1000x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done

mkdir -p "$OUT"
# The details window's web engine exits a root process unless its sandbox is
# off; this tool only shows a loopback page of its own.
DISPLAY="$display" QT_QPA_PLATFORM=xcb QTWEBENGINE_DISABLE_SANDBOX=1 VENDREL_DISABLE_EXTERNAL_SERVICES=1 "$TOOL" "$OUT"
