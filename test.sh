#!/usr/bin/env bash
# Sets up a fresh machine if needed, builds everything and runs every test.
# Extra arguments go to ctest (for example: ./test.sh -L s1).
set -euo pipefail
cd "$(dirname "$0")"
bash tools/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
cd "$BUILD_DIR"
ctest --output-on-failure --parallel "$(nproc)" "$@"
