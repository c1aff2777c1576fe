#!/usr/bin/env bash
# Sets up a fresh machine if needed, builds everything the tests need and
# runs every test, under the address and undefined-behaviour sanitizers,
# each test program's cases in a random order (tools/configure-tests.sh says
# how the build folder, build-tests/, is configured; CI runs this same
# command). Extra arguments go to ctest (for example: ./test.sh -L s1).
set -euo pipefail
cd "$(dirname "$0")"
bash tools/setup.sh
BUILD_DIR=${BUILD_DIR:-build-tests}
tools/configure-tests.sh "$BUILD_DIR"
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
cd "$BUILD_DIR"
ctest --output-on-failure --parallel "$(nproc)" "$@"
