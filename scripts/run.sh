#!/usr/bin/env bash
# Installs what is needed, builds, and runs the door-lock service in the foreground on port 8886
# (settings, log and database in build/bin/). Stop it with Ctrl+C.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
exec build/bin/doorlockd
