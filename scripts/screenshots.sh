#!/usr/bin/env bash
# Renders every window of the desktop program offscreen into docs/screenshots/, in Chinese, and
# into docs/screenshots/en/ in English.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target doorlock-gui-screenshots lockdll client_db
QT_QPA_PLATFORM=offscreen build/bin/doorlock-gui-screenshots docs/screenshots
QT_QPA_PLATFORM=offscreen build/bin/doorlock-gui-screenshots docs/screenshots/en --english
