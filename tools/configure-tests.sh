#!/usr/bin/env bash
# Configures a build folder the way the README's test command (./test.sh)
# builds and runs the suite; CI's GCC build is this one with warnings as
# errors. Usage: tools/configure-tests.sh BUILD_DIR [more cmake options]
#
# - Each test case is a CTest test of its own, run in a process of its own,
#   so a case that passes only after another case of its program fails.
# - The libraries are built at -O2 without debug information (a third of
#   GCC's compile time; configure a folder of your own for a debugger).
# - The test code is compiled at -O0 on one precompiled GoogleTest header,
#   eight files of a program at a time as one (a unity build): it is most of
#   the files, and this halves their compile time.
set -euo pipefail
dir=${1:?usage: tools/configure-tests.sh BUILD_DIR [cmake options]}
shift
cd "$(dirname "$0")/.."
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
  -DKESTOVAR_TEST_COMPILE_OPTIONS="-O0" -DKESTOVAR_TEST_PCH=ON -DKESTOVAR_TEST_UNITY_BATCH=8 \
  -DKESTOVAR_TEST_PER_PROGRAM=OFF "$@"
