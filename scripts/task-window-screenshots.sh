#!/usr/bin/env bash
# Photographs the task-info and share windows (light, dark, German, a
# 200-character and a markup-like task name) on a private Xvfb screen into the
# given folder (default build/screenshots/task_windows), with HOME and the XDG
# folders in a scratch folder. Build the tool first:
#   VENDREL_TARGETS=task_window_screens ./scripts/build.sh
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${VENDREL_BUILD_DIR:-build}"
OUT="$(realpath -m "${1:-$BUILD_DIR/screenshots/task_windows}")"
TOOL="$BUILD_DIR/tests/Features/Torrents/Views/TaskWindows/task_window_screens"
[ -x "$TOOL" ] || { echo "missing $TOOL (build task_window_screens first)" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed" >&2; exit 1; }

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$OUT"
HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" XDG_CACHE_HOME="$scratch/cache" \
  QT_QPA_PLATFORM=xcb VENDREL_DISABLE_EXTERNAL_SERVICES=1 \
  xvfb-run -a -s "-screen 0 1200x900x24" "$TOOL" "$OUT"
