#!/usr/bin/env bash
# Installs what is needed, checks the format of every C++ file (scripts/format.sh), builds
# everything and runs every test: once as built for use, once
# more under AddressSanitizer and UndefinedBehaviorSanitizer (built with clang), the server's
# tests (everything but the desktop program's) under ThreadSanitizer; then each fuzz target for a
# minute.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs="$(nproc)"

bash scripts/format.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

# Built with clang, which proves the code builds with it too and gives the fuzz targets.
bash scripts/configure-asan.sh
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"

server_tests=(host_tests lock_tests doorlock_tests modes_tests admin_tests apps_tests)
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOORLOCK_SANITIZE=thread \
  -DDOORLOCK_BUILD_BENCH=OFF
cmake --build build-tsan -j"$jobs" --target "${server_tests[@]}"
# The desktop program's tests are not built here; CTest lists them as not built.
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build-tsan --output-on-failure -j"$jobs" -E '_NOT_BUILT$'

bash scripts/fuzz.sh 60
