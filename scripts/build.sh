#!/usr/bin/env bash
# Configures and builds the tree into build/ (or $VENDREL_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${VENDREL_BUILD_DIR:-build}"
JOBS="${VENDREL_JOBS:-$(nproc)}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${VENDREL_BUILD_TYPE:-RelWithDebInfo}" \
  -DVENDREL_BRAND="${VENDREL_BRAND:-vendrel}" "$@"
cmake --build "$BUILD_DIR" -j "$JOBS"
