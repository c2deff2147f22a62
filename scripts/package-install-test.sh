#!/usr/bin/env bash
# Installs the Debian packages in a fresh minimal Debian 12 root and checks what the maintainer
# scripts leave behind: the service user and its data directory, the unit's enable link, a card
# issued by the installed doorlockd run as its unit runs it, a reinstall that leaves the data
# alone, the desktop program's libraries, a removal that keeps the data and a purge that does not.
# Needs root and the network (deb.debian.org) and takes minutes, so CI does not run it.
# Usage: sudo scripts/package-install-test.sh [PACKAGE.deb ...]
#   default: build/doorlock-server_*.deb and build/doorlock-desktop_*.deb; given only the server
#   package, the desktop step is skipped.
# KEEP_ROOT=1 keeps the Debian root for a look (its path is printed); MIRROR replaces
# http://deb.debian.org/debian.
# shellcheck disable=SC2317  # functions reached only through check and the traps
set -euo pipefail

repo="$(cd "$(dirname "$0")/.." && pwd)"
mirror="${MIRROR:-http://deb.debian.org/debian}"
data=/var/lib/doorlock
port=8886

die() {
  echo "package-install-test: $*" >&2
  exit 2
}

[ "$(id -u)" = 0 ] ||
  die "must run as root: it builds a Debian root with mmdebstrap, mounts /proc in it and chroots"

[ $# -gt 0 ] || set -- "$repo"/build/doorlock-server_*.deb "$repo"/build/doorlock-desktop_*.deb
server="" desktop=""
for deb in "$@"; do
  [ -f "$deb" ] || die "no package file $deb (make them with: bash scripts/packages.sh build)"
  case "$(dpkg-deb -f "$deb" Package)" in
    doorlock-server) [ -z "$server" ] || die "two doorlock-server packages given"
                     server="$(realpath "$deb")" ;;
    doorlock-desktop) [ -z "$desktop" ] || die "two doorlock-desktop packages given"
                      desktop="$(realpath "$deb")" ;;
    *) die "$deb is neither doorlock-server nor doorlock-desktop" ;;
  esac
done
[ -n "$server" ] || die "no doorlock-server package given"

# The test's doorlockd listens on the host's network: a service already there would answer for it.
if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
  die "port $port is already in use on this machine"
fi

if ! command -v mmdebstrap >/dev/null; then
  echo "Installing mmdebstrap"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mmdebstrap >/dev/null
fi

tmp="$(mktemp -d -t doorlock-install-test.XXXXXX)"
root="$tmp/root"
daemon_pid=""

cleanup() {
  if [ -n "$daemon_pid" ] && kill -0 "$daemon_pid" 2>/dev/null; then
    kill -KILL "$daemon_pid"
    wait "$daemon_pid" 2>/dev/null || true
  fi
  # Unmount everything below the temporary directory (deepest first) before anything is deleted.
  awk -v dir="$tmp/" 'index($2, dir) == 1 { print $2 }' /proc/mounts | sort -r |
    while read -r mnt; do umount "$mnt" || true; done
  if [ "${KEEP_ROOT:-0}" = 1 ]; then
    echo "Kept the Debian root: $root (mount /proc in it again before chrooting)"
  elif awk -v dir="$tmp/" 'index($2, dir) == 1 { found = 1 } END { exit !found }' /proc/mounts; then
    echo "Something is still mounted below $tmp: not deleting it" >&2
  else
    rm -rf "$tmp"
  fi
}
trap cleanup EXIT
trap 'echo "package-install-test: interrupted" >&2; exit 130' INT TERM HUP

failures=0
pass() { echo "PASS  $*"; }
fail() {
  echo "FAIL  $*"
  failures=$((failures + 1))
}
# check DESCRIPTION COMMAND...: PASS or FAIL by the command's exit status
check() {
  local what="$1"
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}
finish() {
  echo "== $failures failure(s), ${SECONDS}s"
  if [ "$failures" -eq 0 ]; then echo "RESULT: PASS"; else echo "RESULT: FAIL"; fi
  exit $((failures > 0))
}
# For a step the rest cannot do without.
fatal() {
  fail "$*"
  finish
}
# logged NAME COMMAND...: the output goes to $tmp/NAME.log; its end is shown when the command fails.
logged() {
  local log="$tmp/$1.log" status=0
  shift
  "$@" >"$log" 2>&1 || status=$?
  [ "$status" -eq 0 ] || tail -n 30 "$log" | sed 's/^/    | /'
  return "$status"
}
# What apt downloaded for a step, from its log.
downloaded() { grep -h '^Need to get' "$tmp/$1.log" | sed 's/^/      /' || true; }

in_root() {
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"
}
# As the unit runs the service: user and group doorlock with its supplementary groups (dialout).
as_doorlock() {
  in_root ENCODERSIM_DIR="$data" setpriv --reuid=doorlock --regid=doorlock --init-groups "$@"
}
# "MODE OWNER:GROUP" of a path in the root, by the root's own user names.
mode_owner() { in_root stat -c '%a %U:%G' "$1" 2>/dev/null; }
# The owners and modes of everything in the data directory, and the checksums of the files an
# upgrade or a removal must leave as they are.
snapshot() {
  in_root sh -c "cd $data && stat -c '%n %a %U:%G' . * && sha256sum Option.ini Install.ini Client.db"
}
same_as_before() {
  local now
  now="$(snapshot)"
  [ "$now" = "$before" ] && return 0
  diff <(echo "$before") <(echo "$now") | sed 's/^/    | /'
  return 1
}
show_logs() {
  echo "    doorlockd's output:"
  sed 's/^/    | /' "$tmp/doorlockd.out" 2>/dev/null || true
  local log
  for log in "$root$data"/*.LOG; do
    [ -f "$log" ] || continue
    echo "    $(basename "$log"):"
    iconv -f GBK -t UTF-8 "$log" | sed 's/^/    | /'
  done
}

echo "== Debian 12 root in $root (from $mirror)"
logged mmdebstrap mmdebstrap --variant=apt --skip=cleanup/apt/lists bookworm "$root" "$mirror" ||
  fatal "mmdebstrap bookworm"
pass "minimal Debian 12 root made"
downloaded mmdebstrap
# The programs find their own folder through /proc/self/exe; adduser and apt want it too.
mount -t proc proc "$root/proc"
cp "$server" ${desktop:+"$desktop"} "$root/tmp/"
server_in_root="/tmp/$(basename "$server")"

echo "== Installing doorlock-server"
logged install-server in_root apt-get install -y "$server_in_root" ||
  fatal "apt-get install ./$(basename "$server")"
pass "apt-get install ./$(basename "$server")"
downloaded install-server
user_exists() { in_root getent passwd doorlock >/dev/null; }
check "user doorlock exists" user_exists
check "doorlock is in group dialout" in_root sh -c 'id -nG doorlock | grep -qw dialout'
check "$data is 700 doorlock:doorlock" [ "$(mode_owner "$data")" = "700 doorlock:doorlock" ]
check "$data/Client.db is 600 doorlock:doorlock" \
  [ "$(mode_owner "$data/Client.db")" = "600 doorlock:doorlock" ]
check "$data/Install.ini is 600 doorlock:doorlock" \
  [ "$(mode_owner "$data/Install.ini")" = "600 doorlock:doorlock" ]
install_ini_ok() {
  local file="$root$data/Install.ini" password
  password="$(sed -n 's/^DefaultPassword=\([a-z]\{6\}\)\r$/\1/p' "$file")"
  [ -n "$password" ] && cmp -s "$file" <(printf '[SysOption]\r\nDefaultPassword=%s\r\n' "$password")
}
check "Install.ini is [SysOption] and DefaultPassword= six letters a-z, CR LF" install_ini_ok
unit=/usr/lib/systemd/system/doorlockd.service
wants=/etc/systemd/system/multi-user.target.wants/doorlockd.service
check "the unit is $unit" [ -f "$root$unit" ]
# In a merged-/usr root deb-systemd-helper finds the unit as /lib/systemd/system/doorlockd.service.
enabled() { [[ "$(readlink "$root$wants")" =~ ^(/usr)?/lib/systemd/system/doorlockd\.service$ ]]; }
check "the unit is enabled ($wants)" enabled

echo "== Running the installed doorlockd as its unit does"
failures_before_run=$failures
# The journal on, and a comment line that shows the file survives an upgrade untouched.
printf '[DoorlockOption]\r\n; package-install-test\r\nSaveDoorlockRecord=1\r\nUseNativeDoorlockDb=1\r\n' \
  >"$root$data/Option.ini"
in_root chown doorlock:doorlock "$data/Option.ini"
chmod 0600 "$root$data/Option.ini"
check "doorlockd --check finds nothing wrong in $data" \
  logged check as_doorlock /usr/lib/doorlock/doorlockd --dir "$data" --check
# A simple command in the background, so that $! is doorlockd itself (chroot, env and setpriv
# each exec the next). UMask=0077 as in the unit.
umask_before="$(umask)"
umask 077
chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 \
  ENCODERSIM_DIR="$data" setpriv --reuid=doorlock --regid=doorlock --init-groups \
  /usr/lib/doorlock/doorlockd --dir "$data" >"$tmp/doorlockd.out" 2>&1 &
daemon_pid=$!
umask "$umask_before"
listening() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }
for _ in $(seq 300); do
  if listening || ! kill -0 "$daemon_pid" 2>/dev/null; then break; fi
  sleep 0.1
done
if ! listening; then
  show_logs
  fatal "doorlockd listens on port $port within 30 s"
fi
pass "doorlockd listens on port $port"

status=0
reply="$(in_root doorlock-client issue --building 00 --floor 01 --room 01 --guest Test \
  --checkin "2026-12-16 14:00:00" --checkout "2026-12-18 12:00:00" 2>&1)" || status=$?
echo "      reply: $reply"
check "doorlock-client issue exits 0" [ "$status" -eq 0 ]
check "the reply holds ResultCode 200" grep -q '<ResultCode>200</ResultCode>' <<<"$reply"
# sqlite3 is a Recommends of doorlock-server, so apt has installed it; read as doorlock so that
# no file of the store's ends up owned by root.
in_root sh -c 'command -v sqlite3' >/dev/null || logged sqlite3 in_root apt-get install -y sqlite3
rows="$(as_doorlock sqlite3 "$data/Client.db" 'SELECT count(*) FROM T_IssueCardRecord' 2>&1)" || true
check "Client.db has one row in T_IssueCardRecord (has: $rows)" [ "$rows" = 1 ]

kill -TERM "$daemon_pid"
for _ in $(seq 200); do
  kill -0 "$daemon_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$daemon_pid" 2>/dev/null; then
  show_logs
  fatal "doorlockd exits within 20 s of SIGTERM"
fi
status=0
wait "$daemon_pid" || status=$?
daemon_pid=""
check "doorlockd exits 0 on SIGTERM (exit status $status)" [ "$status" -eq 0 ]
[ "$failures" -eq "$failures_before_run" ] || show_logs
has_log() { compgen -G "$root$data/*.LOG" >/dev/null; }
check "a daily log was written" has_log

echo "== Reinstalling the same package (an upgrade's path)"
before="$(snapshot)"
logged reinstall in_root apt-get install -y --reinstall "$server_in_root" ||
  fatal "apt-get install --reinstall"
pass "apt-get install --reinstall ./$(basename "$server")"
check "after apt-get --reinstall: Option.ini, Install.ini, Client.db, logs, owners, modes unchanged" \
  same_as_before
logged dpkg-i in_root dpkg -i "$server_in_root" || fatal "dpkg -i"
pass "dpkg -i ./$(basename "$server")"
check "after dpkg -i: Option.ini, Install.ini, Client.db, logs, owners, modes unchanged" \
  same_as_before
check "the Option.ini marker line is still there" grep -q '^; package-install-test' "$root$data/Option.ini"
check "the unit is still enabled" enabled

echo "== Installing doorlock-desktop"
if [ -z "$desktop" ]; then
  echo "SKIP  doorlock-desktop (no package given)"
else
  if logged install-desktop in_root apt-get install -y "/tmp/$(basename "$desktop")"; then
    pass "apt-get install ./$(basename "$desktop")"
    downloaded install-desktop
    check "ldd finds every library of doorlock-gui" \
      in_root sh -c '! ldd /usr/lib/doorlock/doorlock-gui | grep "not found"'
    version="$(in_root QT_QPA_PLATFORM=offscreen doorlock-gui --version 2>"$tmp/gui.err")" ||
      sed 's/^/    | /' "$tmp/gui.err"
    check "doorlock-gui --version says: ${version:-nothing}" \
      [ "$version" = "doorlock-gui $(dpkg-deb -f "$desktop" Version)" ]
  else
    fail "apt-get install ./$(basename "$desktop")"
  fi
fi

echo "== Removing, installing again, purging"
# shellcheck disable=SC2016  # dpkg-query fields, not shell expansions
mapfile -t installed < <(in_root dpkg-query -W -f '${db:Status-Abbrev} ${Package}\n' 'doorlock-*' |
  awk '$1 == "ii" { print $2 }' | sort)
logged remove in_root apt-get remove -y "${installed[@]}" || fatal "apt-get remove ${installed[*]}"
pass "apt-get remove -y ${installed[*]}"
check "the programs are gone" [ ! -e "$root/usr/lib/doorlock" ]
check "after remove: $data and its files remain unchanged" same_as_before
# Removal masks the unit; installing again must unmask it and enable it again.
logged install-again in_root apt-get install -y "$server_in_root" ||
  fatal "apt-get install after remove"
pass "apt-get install ./$(basename "$server") after remove"
check "the unit is not masked" [ ! -L "$root/etc/systemd/system/doorlockd.service" ]
check "the unit is enabled again" enabled
check "the data is still unchanged" same_as_before
logged purge in_root apt-get purge -y doorlock-server || fatal "apt-get purge"
pass "apt-get purge -y doorlock-server"
check "after purge: $data is gone" [ ! -e "$root$data" ]
no_unit_links() { [ ! -L "$root$wants" ] && [ ! -L "$root/etc/systemd/system/doorlockd.service" ]; }
check "after purge: no enable link or mask is left" no_unit_links

finish
