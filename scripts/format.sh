#!/usr/bin/env bash
# Every C++ file in the repository against the root .clang-format. Without arguments it only
# checks, lists what differs and fails on any difference (CI runs it so); with --fix it rewrites
# the files in place.
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format="${CLANG_FORMAT:-clang-format-14}"
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  "$clang_format" -i "${files[@]}"
else
  "$clang_format" --dry-run --Werror "${files[@]}"
fi
