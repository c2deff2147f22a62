#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Safe to run again:
# when every package is already there it returns at once without touching apt.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev
  libsodium-dev
  libasio-dev
  libpugixml-dev
  libsqlite3-dev sqlite3
  libpq-dev postgresql postgresql-common  # the PostgreSQL store; its tests start a server of their own
  qt6-base-dev fonts-noto-cjk
  qt6-tools-dev qt6-l10n-tools  # lupdate and lrelease: the windows' English
  clang-14 libclang-rt-14-dev llvm-14  # libFuzzer, and llvm-symbolizer to name sanitizer frames
  clang-format-14
  dpkg-dev file lintian systemd  # the Debian packages: dependencies, checks, the unit's check
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
