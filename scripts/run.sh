#!/usr/bin/env bash
# Installs what is needed, builds and starts the server.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
echo "The request server arrives with doorlockd; nothing to start yet." >&2
