#!/usr/bin/env bash
# Sets up a fresh machine if needed, builds the game and runs it.
# Arguments go to the program (./run.sh --help lists them).
set -euo pipefail
cd "$(dirname "$0")"
bash tools/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target ondrel
exec "$BUILD_DIR/ondrel" "$@"
