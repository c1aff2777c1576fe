#!/usr/bin/env bash
# Configures a build folder the way the README's test command (./test.sh)
# builds and runs the suite; CI's test build is this one with warnings as
# errors. Usage: tools/configure-tests.sh BUILD_DIR [more cmake options]
#
# - clang with the address and undefined-behaviour sanitizers: any report,
#   and a leak or a crash at a program's exit, fails the test that made it
#   (tests/CMakeLists.txt sets the sanitizers' options for every test).
# - The code under test is built at -O1, which keeps the suite quick to run,
#   with line tables (-g1) so that a report names file and line.
# - The test code is compiled at -O0 without line tables on one precompiled
#   GoogleTest header, eight files of a program at a time as one (a unity
#   build), and each library's files eight at a time too: a report from
#   inside a test still names the function, and this halves the compile time.
# - Each test program is one CTest test (the long ones in shards, so that the
#   cores share them) whose cases run in a new random order each time
#   (the seed is the first line of its output; GTEST_RANDOM_SEED=N repeats
#   it): an instrumented program takes a second or more to start, paid once
#   per program instead of once per case, and a case that fails after
#   another fails.
# - The fuzz targets (fuzz/) are built too; only the libraries they link
#   carry the fuzzer's coverage hooks. The benchmarks are not: timings under
#   the sanitizers say nothing (./run.sh's build has them).
# - lld links, when it is there (CMakeLists.txt picks it).
set -euo pipefail
dir=${1:?usage: tools/configure-tests.sh BUILD_DIR [cmake options]}
shift
cd "$(dirname "$0")/.."
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DKESTOVAR_TEST_COMPILE_OPTIONS="-O0;-g0" -DKESTOVAR_TEST_PCH=ON -DKESTOVAR_TEST_UNITY_BATCH=8 \
  -DKESTOVAR_UNITY_BATCH=8 \
  -DKESTOVAR_SANITIZE=ON -DKESTOVAR_FUZZ=ON -DKESTOVAR_BENCHMARKS=OFF \
  -DKESTOVAR_TEST_PER_PROGRAM=ON "$@"
