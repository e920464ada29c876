#!/usr/bin/env bash
# Runs one Windows program under Wine for ctest (the Windows build's CMAKE_CROSSCOMPILING_EMULATOR):
#
#   tests/wine/wine-run.sh PROGRAM.exe [ARGUMENTS...]
#   tests/wine/wine-run.sh --make-prefix     makes the prefix WINEPREFIX names unless it exists
#   tests/wine/wine-run.sh --start-server    keeps the prefix's wineserver and Wine's own services
#                                            running, detached from the caller's output; end them
#                                            with `wineserver -k`
#
# The caller sets WINEPREFIX (a prefix made once with `wineboot -i`, so that no test pays for
# making one and tests running side by side share one wineserver) and DISPLAY (Wine shows every
# window there, the stand-in game's too). Programs run with the 64-bit loader: Debian's `wine`
# prefers the 32-bit one once Wine's 32-bit part is installed, which then starts a 64-bit program
# through a second process, or fails where the kernel runs no 32-bit programs. VELMOR_WINE64
# names another loader. The program's exit code is this script's.
set -u

if [ $# -lt 1 ]; then
    echo "usage: $0 PROGRAM.exe [ARGUMENTS...] | --make-prefix" >&2
    exit 2
fi
make_prefix=0 start_server=0
[ "$1" = --make-prefix ] && make_prefix=1
[ "$1" = --start-server ] && start_server=1
if [ -z "${WINEPREFIX:-}" ]; then
    echo "$0: WINEPREFIX is not set" >&2
    exit 2
fi
if [ "$make_prefix" -eq 0 ] && [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "$0: WINEPREFIX=$WINEPREFIX is no Wine prefix; make it first ($0 --make-prefix)" >&2
    exit 2
fi
if [ -z "${DISPLAY:-}" ]; then
    echo "$0: DISPLAY is not set; Wine needs an X server (without one it hangs)" >&2
    exit 2
fi

. "$(dirname "$0")/../../scripts/wine64.sh"
velmor_pick_wine64 || { echo "$0: wine not found (Debian packages: wine wine64)" >&2; exit 2; }

export WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
# Wine keeps the Linux side's QT_* variables from Windows programs (they are meant for Linux
# programs) and hands over WINEQT_* ones as QT_* instead: the tests' own settings go that way.
while IFS= read -r name; do
    export "WINE$name=${!name}"
done < <(compgen -e | grep '^QT_')
if [ "$make_prefix" -eq 1 ]; then
    [ -f "$WINEPREFIX/system.reg" ] && exit 0
    # The registry files appear when the prefix's wineserver ends, a few seconds after wineboot.
    timeout 180 "$wine64" wineboot -i >/dev/null 2>&1 && timeout 60 wineserver -w &&
        [ -f "$WINEPREFIX/system.reg" ] && exit 0
    echo "$0: wineboot failed or took too long" >&2
    exit 1
fi
if [ "$start_server" -eq 1 ]; then
    # The first program of a prefix starts Wine's services (services.exe, plugplay, rpcss...), and
    # the first window the desktop's process (explorer.exe /desktop); they inherit that program's
    # standard output. Under ctest that is a test's pipe: ctest then waits for it to close until
    # they end, after the last test, or times the test out. Started here, their output goes
    # nowhere, and a persistent server keeps them until `wineserver -k`.
    if wineserver -p </dev/null >/dev/null 2>&1 &&
        timeout 120 "$wine64" wineboot </dev/null >/dev/null 2>&1; then
        setsid "$wine64" explorer.exe /desktop </dev/null >/dev/null 2>&1 &
        exit 0
    fi
    echo "$0: the prefix's wineserver or services did not start" >&2
    exit 1
fi
exec "$wine64" "$@"
