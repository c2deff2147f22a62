#!/usr/bin/env bash
# Makes the Debian packages from a built tree with CPack and checks them: what each holds, the
# dependencies computed from the binaries, lintian (no error allowed), and the systemd unit
# (systemd-analyze verify). The packages land in BUILD_DIR.
# Usage: scripts/packages.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath "${1:-build}")"

rm -f "$build"/doorlock-*.deb
if ! (cd "$build" && cpack -G DEB >"$build/cpack.log" 2>&1); then
  cat "$build/cpack.log" >&2
  exit 1
fi
server="$(echo "$build"/doorlock-server_*_*.deb)"
desktop="$(echo "$build"/doorlock-desktop_*_*.deb)"
version="$(dpkg-deb -f "$server" Version)"

failures=0
fail() {
  echo "packages: $*" >&2
  failures=$((failures + 1))
}

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

check_package() {
  local deb="$1" name="$2"
  shift 2
  [ -f "$deb" ] || { fail "$name: no package in $build"; return; }
  [ "$(dpkg-deb -f "$deb" Package)" = "$name" ] || fail "$deb: not named $name"
  mkdir -p "$work/$name"
  dpkg-deb -x "$deb" "$work/$name"
  local depends
  depends="$(dpkg-deb -f "$deb" Depends)"
  local entry
  for entry in "$@"; do
    case "$entry" in
      depends:*) [[ ", $depends," == *", ${entry#depends:}"[\ ,]* ]] ||
                   fail "$name: Depends lacks ${entry#depends:}: $depends" ;;
      x:*) [ -x "$work/$name/${entry#x:}" ] && [ ! -L "$work/$name/${entry#x:}" ] ||
             fail "$name: no program /${entry#x:}" ;;
      f:*) [ -f "$work/$name/${entry#f:}" ] || fail "$name: no file /${entry#f:}" ;;
      l:*) local link="${entry#l:}"
           [ "$(readlink "$work/$name/${link%%=*}")" = "${link#*=}" ] ||
             fail "$name: /${link%%=*} does not point to ${link#*=}" ;;
      no:*) [ ! -e "$work/$name/${entry#no:}" ] || fail "$name: should not hold /${entry#no:}" ;;
    esac
  done
  # Everything lives under /usr; the data directory is made on installation, never shipped.
  local outside
  outside="$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v -e '^\./$' -e '^\./usr/' || true)"
  [ -z "$outside" ] || fail "$name: files outside /usr: $outside"
}

check_package "$server" doorlock-server \
  x:usr/lib/doorlock/doorlockd x:usr/lib/doorlock/doorlock-client \
  x:usr/lib/doorlock/doorlock-journal x:usr/lib/doorlock/locksim \
  f:usr/lib/doorlock/liblockdll.so f:usr/lib/systemd/system/doorlockd.service \
  f:usr/share/doorlock/Client.sql f:usr/share/doorlock/Client.postgresql.sql \
  f:usr/share/doorlock/Client.db \
  f:usr/share/doc/doorlock-server/copyright f:usr/share/doc/doorlock-server/changelog.gz \
  l:usr/sbin/doorlockd=../lib/doorlock/doorlockd \
  l:usr/bin/doorlock-client=../lib/doorlock/doorlock-client \
  l:usr/bin/doorlock-journal=../lib/doorlock/doorlock-journal \
  l:usr/bin/locksim=../lib/doorlock/locksim \
  no:usr/lib/doorlock/doorlock-gui \
  depends:adduser depends:libsqlite3-0 depends:libpq5 depends:libsodium23 depends:libpugixml1v5
if grep -q '^DOORLOCK_GUI:BOOL=ON' "$build/CMakeCache.txt"; then
  check_package "$desktop" doorlock-desktop \
    x:usr/lib/doorlock/doorlock-gui l:usr/bin/doorlock-gui=../lib/doorlock/doorlock-gui \
    f:usr/share/doc/doorlock-desktop/copyright no:usr/lib/doorlock/doorlockd \
    "depends:doorlock-server (= $version)" depends:libqt6widgets6
else
  desktop=""
fi

# The programs find the encoder library beside themselves, wherever the folder is.
for program in doorlockd doorlock-client doorlock-journal locksim; do
  readelf -d "$work/doorlock-server/usr/lib/doorlock/$program" | grep -q 'RUNPATH.*\[\$ORIGIN\]' ||
    fail "$program: RUNPATH is not \$ORIGIN"
done

# The empty record store an installation starts from holds the schema and no rows.
store="$work/doorlock-server/usr/share/doorlock/Client.db"
if [ -f "$store" ]; then
  [ "$(sqlite3 "$store" 'PRAGMA user_version')" = 1 ] || fail "Client.db: schema version is not 1"
  [ "$(sqlite3 "$store" 'SELECT (SELECT count(*) FROM T_Room) + (SELECT count(*) FROM T_IssueCardRecord)')" = 0 ] ||
    fail "Client.db: not empty"
fi

# systemd-analyze wants the unit's programs where the unit says: point it at the unpacked ones.
unit="$work/doorlock-server/usr/lib/systemd/system/doorlockd.service"
if [ -f "$unit" ]; then
  grep -qx 'ExecStart=/usr/lib/doorlock/doorlockd --dir /var/lib/doorlock' "$unit" ||
    fail "doorlockd.service: ExecStart is not /usr/lib/doorlock/doorlockd --dir /var/lib/doorlock"
  mkdir -p "$work/unit"
  sed "s|/usr/lib/doorlock/|$work/doorlock-server/usr/lib/doorlock/|" "$unit" >"$work/unit/doorlockd.service"
  systemd-analyze verify "$work/unit/doorlockd.service" || fail "doorlockd.service: systemd-analyze verify"
fi

# (lintian's own complaint about running as root goes to standard error and changes nothing)
lintian --fail-on error "$server" $desktop ||
  fail "lintian reports errors"

if [ "$failures" -gt 0 ]; then
  echo "packages: $failures problem(s)" >&2
  exit 1
fi
echo "packages: $(basename "$server")${desktop:+ $(basename "$desktop")} checked"
