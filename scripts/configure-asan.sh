#!/usr/bin/env bash
# Configures build-asan: clang 14, AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz
# targets beside the tests. scripts/test.sh runs the whole suite there, scripts/fuzz.sh the fuzz
# targets.
set -euo pipefail
cd "$(dirname "$0")/.."
# A tree of before the fuzz targets was built with gcc, and CMake cannot switch it to clang.
if [ -f build-asan/CMakeCache.txt ] && ! grep -q '^DOORLOCK_FUZZ:BOOL=ON$' build-asan/CMakeCache.txt; then
  rm -rf build-asan
fi
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
  -DDOORLOCK_SANITIZE=address,undefined -DDOORLOCK_FUZZ=ON -DDOORLOCK_BUILD_BENCH=OFF
