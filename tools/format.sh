#!/usr/bin/env bash
# Formats the project's C++ sources with clang-format, or, with --check, lists
# the files that are not formatted and fails. Only files tracked by git are
# looked at, so build folders and scratch files are left alone.
set -euo pipefail
cd "$(dirname "$0")/.."

CLANG_FORMAT=${CLANG_FORMAT:-clang-format}
if ! command -v "$CLANG_FORMAT" >/dev/null; then
  echo "format: $CLANG_FORMAT not found (tools/setup.sh installs it)" >&2
  exit 2
fi

mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c')

if [ "${1:-}" = "--check" ]; then
  # Check in parallel batches; only when a batch fails are the files looked at
  # one by one to name them.
  if printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 20 "$CLANG_FORMAT" --dry-run --Werror >/dev/null 2>&1; then
    echo "format: ${#files[@]} files formatted"
    exit 0
  fi
  bad=()
  for f in "${files[@]}"; do
    if ! "$CLANG_FORMAT" --dry-run --Werror "$f" >/dev/null 2>&1; then
      bad+=("$f")
    fi
  done
  if [ ${#bad[@]} -ne 0 ]; then
    echo "format: these files are not formatted (run tools/format.sh):" >&2
    printf '  %s\n' "${bad[@]}" >&2
    exit 1
  fi
  echo "format: ${#files[@]} files formatted"
  exit 0
fi

printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 20 "$CLANG_FORMAT" -i
