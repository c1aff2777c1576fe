#!/usr/bin/env bash
# Runs the render tests (labels s2, s3, s4 and s14 by default: the engine's
# drawing, the screens, the game's world and the sibling world) with their
# GL contexts in real SDL windows on an Xvfb X server instead of headless
# pbuffers, to check that drawing and read-back behave the same in a window.
# Needs xvfb (xvfb-run); not part of CI. Extra arguments go to ctest (for example: -L s3).
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v xvfb-run >/dev/null; then
  echo "render-tests-in-window: xvfb-run not found (apt-get install xvfb)" >&2
  exit 1
fi
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja >/dev/null
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
cd "$BUILD_DIR"
if [ $# -eq 0 ]; then
  set -- -L '^s([234]|14)$'
fi
# SDL must use X11: a missing display is then an error, not a quiet fall-back.
exec xvfb-run -a -s "-screen 0 1280x1024x24" \
  env KESTOVAR_TEST_GL_WINDOW=1 SDL_VIDEODRIVER=x11 \
  ctest --output-on-failure --parallel "$(nproc)" "$@"
