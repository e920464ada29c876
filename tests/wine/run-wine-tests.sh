#!/usr/bin/env bash
# Runs the game link against a Windows game for real, under Wine:
#   1. the Win32 link tests (cross-built with mingw-w64) against the Win32 stand-in game, both in
#      one throwaway Wine prefix;
#   2. the Linux link against the same stand-in under Wine, found by its window title;
#   3. the global keys' Windows part (registered, received, released) under Wine.
#
#   tests/wine/run-wine-tests.sh [--game GAME_BUILD_DIR] [--only win32|linux] [--prefix DIR]
#                                LINUX_BUILD_DIR WINDOWS_BUILD_DIR
#
# LINUX_BUILD_DIR is a normal build (with or without the GUI), WINDOWS_BUILD_DIR a build with
# -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake, whose Win32 link tests run. The stand-in
# game comes from GAME_BUILD_DIR (default: WINDOWS_BUILD_DIR); a build with
# cmake/mingw-w64-i686.cmake gives the 32-bit stand-in, the kind of program the game really is,
# which Wine runs only with its 32-bit part (Debian: wine32:i386) on a kernel that runs 32-bit
# programs. --only runs one of the two test programs. --prefix names an empty folder or a prefix
# made by an earlier run, which is kept, so that several runs make it only once; by default the
# run makes a throwaway one. DISPLAY must name an X server (Wine shows the game's window there).
# Needs wine, wineserver and timeout. Exits non-zero when a test failed or could not run; the
# prefix's processes (and a throwaway prefix) are gone afterwards.
set -uo pipefail

usage() {
    echo "usage: $0 [--game GAME_BUILD_DIR] [--only win32|linux] [--prefix DIR] LINUX_BUILD_DIR WINDOWS_BUILD_DIR" >&2
    exit 2
}
game_build=
only=
prefix=
while [ $# -gt 0 ]; do
    case $1 in
    --game) [ $# -ge 2 ] || usage; game_build=$2; shift 2 ;;
    --only) [ $# -ge 2 ] || usage; only=$2; shift 2 ;;
    --prefix) [ $# -ge 2 ] || usage; prefix=$2; shift 2 ;;
    -*) usage ;;
    *) break ;;
    esac
done
[ $# -eq 2 ] || usage
case $only in "" | win32 | linux) ;; *) usage ;; esac
linux_build=$(cd "$1" && pwd) || exit 2
win_build=$(cd "$2" && pwd) || exit 2
game_build=$(cd "${game_build:-$2}" && pwd) || exit 2

sim="$game_build/win32/tks-sim-win32.exe"
win_tests="$win_build/win32/Win32LinkTest.exe"
win_keys="$win_build/win32/Win32HotkeysTest.exe"
linux_test="$linux_build/tests/wine/LinuxLinkOnWineTest"
for f in "$sim" "$win_tests" "$win_keys" "$linux_test"; do
    if [ ! -f "$f" ]; then
        echo "$0: $f is missing; build it first" >&2
        exit 2
    fi
done
if [ -z "${DISPLAY:-}" ]; then
    echo "$0: DISPLAY is not set; Wine needs an X server for the game's window (without one it hangs)" >&2
    exit 2
fi
for c in wine wineserver timeout od; do
    if ! command -v "$c" >/dev/null; then
        echo "$0: $c not found (Debian packages: wine wine64)" >&2
        exit 2
    fi
done

# The machine a PE file is built for: 332 (32-bit x86) or 34404 (x86-64).
pe_machine() {
    local at
    at=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
    od -An -tu2 -j$((at + 4)) -N2 "$1" | tr -d ' '
}
case $(pe_machine "$sim") in
332) bits=32 ;;
34404) bits=64 ;;
*) echo "$0: $sim is not a 32-bit or 64-bit x86 Windows program" >&2; exit 2 ;;
esac

# The loader for 64-bit programs (scripts/wine64.sh says why).
. "$(dirname "$0")/../../scripts/wine64.sh"
velmor_pick_wine64 || { echo "$0: wine not found (Debian packages: wine wine64)" >&2; exit 2; }
# The Linux side starts the stand-in the way a player starts the game.
if [ "$bits" -eq 32 ]; then game_loader=wine; else game_loader=$wine64; fi

# A prefix owned by the user running this, so nothing is shared with other users' runs. A 64-bit
# prefix runs 32-bit programs too when Wine's 32-bit part is installed.
if [ -n "$prefix" ]; then
    WINEPREFIX=$(cd "$prefix" && pwd) || exit 2
    keep_prefix=1
else
    WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/velmor-wine.XXXXXX") || exit 2
    keep_prefix=0
fi
export WINEPREFIX
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

cleanup() {
    wineserver -k >/dev/null 2>&1
    wineserver -w >/dev/null 2>&1
    [ "$keep_prefix" -eq 1 ] || rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "== Wine prefix (wineboot)"
    if ! timeout 120 "$wine64" wineboot -i >/dev/null 2>&1; then
        echo "$0: wineboot failed or took too long" >&2
        exit 1
    fi
fi

# A 32-bit game needs what many machines lack, so say plainly when it cannot start at all rather
# than leave it to the first test's timeout: the stand-in must print its "ready" line.
if [ "$bits" -eq 32 ]; then
    echo "== 32-bit stand-in starts under Wine"
    out=$(timeout 60 wine "$sim" --quit-on-eof </dev/null 2>&1)
    if ! grep -q '^ready ' <<<"$out"; then
        echo "$out" | grep -v '^ready ' | head -n 5 >&2
        echo "$0: the 32-bit stand-in does not run under Wine here; a 32-bit game needs Wine's" \
            "32-bit part (Debian: wine32:i386) and a kernel that runs 32-bit programs" >&2
        exit 1
    fi
fi

status=0
run() {
    local name=$1
    shift
    echo "== $name"
    if timeout 180 "$@"; then
        echo "== $name: passed"
    else
        echo "== $name: FAILED (exit $?)"
        status=1
    fi
}

game="Win32 stand-in"
[ "$bits" -eq 32 ] && game="32-bit Win32 stand-in"
# Wine's drive Z: is the root of the Linux file system.
win_sim="Z:${sim//\//\\}"
if [ "$only" != linux ]; then
    run "Win32 link tests (64-bit) against the $game under Wine" "$wine64" "$win_tests" "$win_sim"
fi
if [ "$only" != win32 ]; then
    run "Linux link against the $game under Wine" "$linux_test" --wine "$game_loader" "$sim"
fi
if [ -z "$only" ]; then
    run "Win32 global keys under Wine" "$wine64" "$win_keys"
fi

exit $status
