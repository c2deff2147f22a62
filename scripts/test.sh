#!/usr/bin/env bash
# Installs what is needed, checks the format of every C++ file (scripts/format.sh), builds
# everything and runs every test: once as built for use, once
# more under AddressSanitizer and UndefinedBehaviorSanitizer (built with clang), the server
# without the desktop program under ThreadSanitizer; makes and checks the Debian packages; then
# runs each fuzz target for a minute.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs="$(nproc)"

bash scripts/format.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"
# The Debian packages from that build: contents, dependencies, lintian, the unit.
bash scripts/packages.sh build

# Built with clang, which proves the code builds with it too and gives the fuzz targets.
bash scripts/configure-asan.sh
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"

# The server without the desktop program, which also proves that it builds with no Qt at all.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOORLOCK_SANITIZE=thread \
  -DDOORLOCK_BUILD_BENCH=OFF -DDOORLOCK_GUI=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON
cmake --build build-tsan -j"$jobs"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build-tsan --output-on-failure -j"$jobs"

bash scripts/fuzz.sh 60
