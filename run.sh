#!/usr/bin/env bash
# Sets up a fresh machine if needed, builds the game and runs it.
# Arguments go to the program (./run.sh --help lists them). A first argument
# --zorrit builds and runs the sibling game's program instead.
set -euo pipefail
cd "$(dirname "$0")"
PROGRAM=ondrel
if [ "${1:-}" = "--zorrit" ]; then
  PROGRAM=zorrit
  shift
fi
BUILD_DIR=${BUILD_DIR:-build}
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  echo "./run.sh [--zorrit] [options]: --zorrit runs the sibling game, Zorrit, with the same options"
  echo
  # The options of the program built last, at once: setting up and building
  # (minutes on a fresh clone) only to list them would be a poor answer.
  if [ -x "$BUILD_DIR/$PROGRAM" ]; then
    exec "$BUILD_DIR/$PROGRAM" "$@"
  fi
  echo "(building $PROGRAM first, which takes minutes the first time)"
  echo
fi
bash tools/setup.sh
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target "$PROGRAM"
exec "$BUILD_DIR/$PROGRAM" "$@"
