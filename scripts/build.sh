#!/usr/bin/env bash
# Configures and builds the tree into build/ (or $VENDREL_BUILD_DIR).
# VENDREL_TARGETS="a b" builds only those targets; extra arguments go to the
# configure step (e.g. -DVENDREL_BRAND=pallix).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${VENDREL_BUILD_DIR:-build}"
JOBS="${VENDREL_JOBS:-$(nproc)}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${VENDREL_BUILD_TYPE:-RelWithDebInfo}" \
  -DVENDREL_BRAND="${VENDREL_BRAND:-vendrel}" "$@"
targets=()
for t in ${VENDREL_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$BUILD_DIR" -j "$JOBS" "${targets[@]}"
