#!/usr/bin/env bash
# Checks the program on Debian 13 for real, in the Debian 13 root of scripts/debian13-root.sh
# (made first when the cache has none), on an overlay of it that is thrown away afterwards:
#
#   scripts/debian13-check.sh package BUILD_DIR
#       the Debian 12 package built in BUILD_DIR (packaging/check-package.sh builds it) installs
#       there with apt; its metadata and desktop entry pass Debian 13's checkers; the installed
#       velmor shows its window on the X server DISPLAY names, and its first web page loads the
#       browser engine's module into the window's process;
#   scripts/debian13-check.sh build BUILD_DIR [CTEST ARGS...]
#       the project, as this tree has it, built there (Release, benchmarks too) into BUILD_DIR
#       (a folder of this machine, kept for the next run) and its ctest suite run there.
#
# Needs root (chroot, mounts), the root's cache or the network, and DISPLAY. The mounts live in a
# mount namespace of their own and end with it; nothing of the host is changed.
set -uo pipefail
cd "$(dirname "$0")/.."
tree=$PWD

usage() {
  echo "usage: $0 package BUILD_DIR | build BUILD_DIR [CTEST ARGS...]" >&2
  exit 2
}
[ $# -ge 2 ] || usage
mode=$1
case $mode in package | build) ;; *) usage ;; esac
fail() {
  echo "debian13-check: $*" >&2
  # What the screen showed then, beside the screenshot asked for.
  [ -z "${VELMOR_DEBIAN13_SHOT:-}" ] || [ -z "${DISPLAY:-}" ] || import -window root "${VELMOR_DEBIAN13_SHOT%.png}-failed.png" 2>/dev/null
  exit 1
}

if [ "${VELMOR_DEBIAN13_INSIDE:-}" != 1 ]; then
  [ "$(id -u)" -eq 0 ] || fail "a session in the Debian 13 root needs root (chroot and mounts)"
  [ -n "${DISPLAY:-}" ] || fail "no X display (DISPLAY is not set)"
  [[ $DISPLAY == :* ]] || fail "DISPLAY=$DISPLAY is not a local display; only the X socket goes into the root"
  root=$(scripts/debian13-root.sh | tail -n 1) && [ -d "$root" ] || fail "no Debian 13 root (scripts/debian13-root.sh failed)"
  echo "Debian 13 root: $(cat "$(dirname "$root")/complete")"
  mkdir -p "$2" || exit 2
  build=$(cd "$2" && pwd) || exit 2
  work=$(mktemp -d "${TMPDIR:-/tmp}/velmor-debian13.XXXXXX") || exit 2
  shift 2
  VELMOR_DEBIAN13_INSIDE=1 VELMOR_DEBIAN13_ROOT=$root VELMOR_DEBIAN13_WORK=$work \
    unshare --mount --propagation private "$0" "$mode" "$build" "$@"
  status=$?
  rm -rf --one-file-system "$work"
  # Through sudo, the build folder stays the user's, who may change and remove it.
  [ "$mode" != build ] || [ -z "${SUDO_UID:-}" ] || chown -R "$SUDO_UID:${SUDO_GID:-$SUDO_UID}" "$build"
  exit "$status"
fi

# ---- Inside a mount namespace of its own ---------------------------------------------------
. scripts/debian13.sh
build=$2
shift 2
work=$VELMOR_DEBIAN13_WORK
m=$work/merged
mkdir -p "$work/upper" "$work/work" "$m"
mount -t overlay overlay -o "lowerdir=$VELMOR_DEBIAN13_ROOT,upperdir=$work/upper,workdir=$work/work" "$m" ||
  fail "the overlay on the root could not be mounted"
velmor_chroot_mounts "$m" || fail "the kernel's file systems could not be mounted inside the root"
# in_root COMMAND...: a command inside the root, with a plain environment and the host's display.
root_env=(env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin HOME=/root LANG=C.UTF-8
  DISPLAY="$DISPLAY" XDG_RUNTIME_DIR=/tmp/runtime DEBIAN_FRONTEND=noninteractive)
in_root() { chroot "$m" "${root_env[@]}" "$@"; }
logs=$work
mkdir -p -m 700 "$m/tmp/runtime"
seconds() { echo $(($(date +%s) - $1)); }

if [ "$mode" = build ]; then
  # The tree read-only at /src, the build folder at /build: the same paths every run, so a kept
  # build folder is built on, not again.
  mkdir -p "$m/src" "$m/build"
  mount --bind "$tree" "$m/src" && mount -o remount,bind,ro "$m/src" && mount --bind "$build" "$m/build" ||
    fail "the tree or the build folder could not be mounted inside the root"
  # The root becomes this namespace's own root (pivot_root, not chroot): a chrooted process may
  # not make a user namespace, which the link's tests make. The host's tree is gone from here on.
  mkdir -p "$m/.host" && cd "$m" && pivot_root . .host && umount -l /.host && rmdir /.host ||
    fail "the root could not be made the namespace's own"
  in_root() { "${root_env[@]}" "$@"; }
  logs=/tmp
  jobs=${VELMOR_JOBS:-$(nproc)}
  started=$(date +%s)
  in_root cmake -S /src -B /build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMOR_BENCH=ON >"$logs/configure.log" 2>&1 ||
    { cat "$logs/configure.log"; fail "configuring in Debian 13 failed"; }
  in_root cmake --build /build -j"$jobs" >"$logs/build.log" 2>&1 ||
    { grep -E 'error|FAILED' "$logs/build.log" | head -n 40; fail "building in Debian 13 failed"; }
  echo "built in Debian 13 ($(in_root g++ -dumpfullversion), Qt $(in_root qtpaths6 --qt-version 2>/dev/null)) with -j$jobs in $(seconds "$started") s"
  started=$(date +%s)
  in_root ctest --test-dir /build --output-on-failure -j"$jobs" --timeout 600 "$@"
  status=$?
  echo "tests ran in $(seconds "$started") s"
  exit "$status"
fi

# ---- The Debian 12 package ---------------------------------------------------------------
debs=("$build"/velmor_*_amd64.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one velmor_<version>_amd64.deb in $build (packaging/check-package.sh builds it)"
deb=$(basename "${debs[0]}")
cp "${debs[0]}" "$m/tmp/$deb"
started=$(date +%s)
in_root apt-get install -y -q "/tmp/$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt could not install $deb"; }
grep -E '^[0-9]+ upgraded, [0-9]+ newly installed' "$work/apt.log"
in_root dpkg-query -W -f='${db:Status-Status}\n' velmor | grep -qx installed || fail "velmor is not installed after apt"
echo "$deb installed in Debian $(cat "$m/etc/debian_version") in $(seconds "$started") s (Depends: $(dpkg-deb -f "${debs[0]}" Depends))"

# The installed metadata, by Debian 13's own AppStream (1.0) and desktop entry checker: no error,
# no warning; the remarks are shown.
metainfo=$(in_root dpkg -L velmor | grep -E '^/usr/share/metainfo/[^/]+\.metainfo\.xml$' | head -n 1)
[ -n "$metainfo" ] || fail "the installed package has no AppStream metadata"
validation=$(in_root appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) ||
  fail "Debian 13's appstreamcli validate: $validation"
echo "$validation" | grep -E '^[A-Z]: ' || true
! grep -qE '^[EW]: ' <<<"$validation" || fail "Debian 13's appstreamcli warns: $(grep -E '^[EW]: ' <<<"$validation")"
validation=$(in_root desktop-file-validate /usr/share/applications/velmor.desktop 2>&1) && [ -z "$validation" ] ||
  fail "Debian 13's desktop-file-validate is not clean: $validation"
echo "the installed metadata and desktop entry are clean for Debian 13's AppStream $(in_root appstreamcli --version | sed 's/.*: //')"

velmor_pid=
cleanup() {
  [ -z "$velmor_pid" ] || kill "$velmor_pid" 2>/dev/null
  [ -z "$velmor_pid" ] || wait "$velmor_pid" 2>/dev/null
}
trap cleanup EXIT
# The installed program, started by name as the desktop entry does, from the root's home. It runs
# as root here (a chrooted process may not make the user namespace the engine's sandbox needs), and
# as root the web panel starts the engine only with its sandbox switched off deliberately.
root_env+=(QTWEBENGINE_DISABLE_SANDBOX=1)
# (exec: its process is velmor's own, to wait for and to end)
(exec chroot "$m" "${root_env[@]}" sh -c 'cd && exec velmor') >"$work/velmor.log" 2>&1 &
velmor_pid=$!
log() { cat "$work/velmor.log" >&2; }
find_window() {
  local w
  for _ in $(seq 1 150); do
    w=$(xdotool search --onlyvisible --pid "$velmor_pid" --name '^Velmor修改器$' 2>/dev/null | head -n 1) || true
    [ -n "$w" ] && { echo "$w"; return 0; }
    kill -0 "$velmor_pid" 2>/dev/null || return 1
    sleep 0.2
  done
  return 1
}
window=$(find_window) || { log; fail "no window titled Velmor修改器 within 30 s"; }
pid=$(xdotool getwindowpid "$window") || fail "the window names no process"
exe=$(readlink "/proc/$pid/exe")
# The installed launcher, started as velmor, runs the installed window program in its own place
# (its path as seen from the root).
[ "${exe#"$m"}" = /usr/lib/velmor/velmor-window ] ||
  fail "the window's process runs $exe, not the installed /usr/lib/velmor/velmor-window"
[ "$pid" = "$velmor_pid" ] || fail "the window's process $pid is not the one velmor was started as ($velmor_pid)"
echo "the installed velmor shows its window titled Velmor修改器 (process $pid, /usr/lib/velmor/velmor-window)"
if grep -q velmor-web-engine "/proc/$pid/maps"; then fail "the engine's module is loaded before any web page"; fi

# A web page (nothing listens on port 1: the engine's error page is a page all the same). The web
# panel's button 网页 sits at 328,96 (65 x 25), the address box at the panel's top.
xdotool mousemove --window "$window" 360 108 click 1 || fail "could not click the web panel's button"
sleep 1
xdotool mousemove --window "$window" 150 9 click 1 key ctrl+a type 'http://127.0.0.1:1/'
xdotool key Return
module= engine=
for _ in $(seq 1 150); do
  grep -q '/usr/lib/velmor/engine/velmor-web-engine.so' "/proc/$pid/maps" 2>/dev/null && module=1
  pgrep -P "$pid" -f QtWebEngineProcess >/dev/null && engine=1
  [ -z "$module" ] || [ -z "$engine" ] || break
  sleep 0.2
done
if [ -z "$module" ] || [ -z "$engine" ]; then
  log
  ps -o pid,ppid,args --ppid "$pid" >&2
  [ -n "$module" ] || fail "30 s after a web page was asked for, the window's process has not loaded the engine's module"
  fail "30 s after a web page was asked for, the window's process has loaded the engine's module but started no engine"
fi
echo "the first web page loaded /usr/lib/velmor/engine/velmor-web-engine.so into the window's process; the engine runs"
sleep 2
[ -z "${VELMOR_DEBIAN13_SHOT:-}" ] || import -window root "$VELMOR_DEBIAN13_SHOT"

# The exit button 離開 (the web panel closed first with 关闭网页 at its top right).
window=$(find_window) || { log; fail "no window after the web page"; }
xdotool mousemove --window "$window" 356 8 click 1
sleep 1
xdotool mousemove --window "$window" 360 228 click 1 || fail "could not click the exit button"
for _ in $(seq 1 50); do
  kill -0 "$velmor_pid" 2>/dev/null || break
  sleep 0.2
done
kill -0 "$velmor_pid" 2>/dev/null && fail "velmor is still running 10 s after a click on its exit button"
status=0
wait "$velmor_pid" || status=$?
velmor_pid=
[ "$status" -eq 0 ] || { log; fail "velmor ended with status $status"; }
echo "velmor ended on its exit button"
