#!/usr/bin/env bash
# Sets up a fresh machine if needed, builds everything and runs every test,
# each test case in a process of its own (tools/configure-tests.sh says how
# the build folder is configured; CI runs this same command).
# Extra arguments go to ctest (for example: ./test.sh -L s1).
set -euo pipefail
cd "$(dirname "$0")"
bash tools/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
tools/configure-tests.sh "$BUILD_DIR"
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
cd "$BUILD_DIR"
ctest --output-on-failure --parallel "$(nproc)" "$@"
