#!/usr/bin/env bash
# The real velmor.exe under Wine beside the Win32 stand-in game, driven from outside the way a
# player would: clicks at screen points and keys pressed in the game's own window.
#
#   tests/wine/velmor-exe-check.sh [--prefix DIR] [--shot FILE] WINDOWS_BUILD_DIR
#
# WINDOWS_BUILD_DIR is the Windows build with the GUI (src/velmor.exe, win32/tks-sim-win32.exe,
# win32/WindowProbe.exe). Checks: the window "Velmor修改器" and its client area, 394 x 242
# (5910 x 3630 twips) and 394 x 375 with the web panel; 屬性修改, 全能, 保存 by clicks change the
# stand-in's values and hold its life against its drain; Ctrl+Alt+S in the game's window stops
# the hold and Ctrl+Alt+H starts it again; Ctrl+Alt+Z there takes the save back (the game's money
# again, the hold over); 離開 ends velmor.exe with status 0 and leaves the game running. --shot
# saves a screenshot of both windows while the hold runs, and one (FILE-undone.png) after the
# undo. DISPLAY must name an X server; --prefix names a Wine prefix to use (made when empty), by
# default a throwaway one.
set -uo pipefail

usage() {
    echo "usage: $0 [--prefix DIR] [--shot FILE] WINDOWS_BUILD_DIR" >&2
    exit 2
}
prefix=
shot=
while [ $# -gt 0 ]; do
    case $1 in
    --prefix) [ $# -ge 2 ] || usage; prefix=$2; shift 2 ;;
    --shot) [ $# -ge 2 ] || usage; shot=$2; shift 2 ;;
    -*) usage ;;
    *) break ;;
    esac
done
[ $# -eq 1 ] || usage
win=$(cd "$1" && pwd) || exit 2
exe=$win/src/velmor.exe
sim=$win/win32/tks-sim-win32.exe
probe=$win/win32/WindowProbe.exe
for f in "$exe" "$sim" "$probe"; do
    [ -f "$f" ] || { echo "$0: $f is missing; build it first" >&2; exit 2; }
done
[ -n "${DISPLAY:-}" ] || { echo "$0: DISPLAY is not set" >&2; exit 2; }
for c in wineserver xdotool timeout mkfifo; do
    command -v "$c" >/dev/null || { echo "$0: $c not found" >&2; exit 2; }
done
. "$(dirname "$0")/../../scripts/wine64.sh"
velmor_pick_wine64 || { echo "$0: wine not found" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/velmor-exe.XXXXXX") || exit 2
if [ -n "$prefix" ]; then
    WINEPREFIX=$(cd "$prefix" && pwd) || exit 2
else
    WINEPREFIX=$work/prefix
    mkdir -p "$WINEPREFIX"
fi
export WINEPREFIX WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

sim_pid=
velmor_pid=
cleanup() {
    exec 7>&- 2>/dev/null
    [ -n "$velmor_pid" ] && kill "$velmor_pid" 2>/dev/null
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null
    wineserver -k >/dev/null 2>&1
    wineserver -w >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
    echo "FAIL: $*"
    # What the screen showed then, beside the screenshot asked for.
    [ -n "$shot" ] && command -v import >/dev/null && import -window root "${shot%.png}-failed.png" 2>/dev/null
    exit 1
}
pass() { echo "PASS: $*"; }

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    timeout 120 "$wine64" wineboot -i >/dev/null 2>&1 || fail "wineboot failed or took too long"
fi

# The stand-in, its commands through a pipe kept open here, its answers in a file.
mkfifo "$work/sim.in"
exec 7<>"$work/sim.in"
"$wine64" "$sim" --drain <"$work/sim.in" >"$work/sim.out" 2>/dev/null &
sim_pid=$!
# sim COMMAND: sends one command and prints its answer line (the line after those there were;
# no counter kept, so it works inside $(...) too).
sim() {
    local before i
    before=$(grep -c '' "$work/sim.out")
    echo "$1" >&7
    for i in $(seq 1 100); do
        if [ "$(grep -c '' "$work/sim.out")" -gt "$before" ]; then
            sed -n "$((before + 1))p" "$work/sim.out" | tr -d '\r'
            return 0
        fi
        sleep 0.05
    done
    return 1
}
for i in $(seq 1 300); do
    grep -q '^ready ' "$work/sim.out" 2>/dev/null && break
    sleep 0.1
done
grep -q '^ready ' "$work/sim.out" || fail "the stand-in did not start"
# "field life 0" answers "ok N": the protagonist's life where the game keeps it.
life() { sim "field life 0" | sed -n 's/^ok //p'; }
money() { sim "field money" | sed -n 's/^ok //p'; }
sim "drain off" >/dev/null
money_before=$(money)

# WindowProbe prints "WIDTH HEIGHT LEFT TOP" of a window's client area on the screen.
client() { "$wine64" "$probe" "$1" 2>/dev/null | tr -d '\r'; }
title="Velmor修改器"
# click X Y: a left click at a point of velmor's client area.
click() {
    local c
    c=$(client "$title") || return 1
    read -r _ _ left top <<<"$c"
    xdotool mousemove $((left + $1)) $((top + $2)) click 1
    sleep 0.4
}
wait_client() { # wait_client "W H": until velmor's client area has that size
    local i
    for i in $(seq 1 50); do
        [ "$(client "$title" | cut -d' ' -f1-2)" = "$1" ] && return 0
        sleep 0.2
    done
    return 1
}

"$wine64" "$exe" >"$work/velmor.out" 2>&1 &
velmor_pid=$!
for i in $(seq 1 300); do
    client "$title" >/dev/null && break
    sleep 0.1
done
client "$title" >/dev/null || fail "no window titled $title within 30 s"
pass "velmor.exe shows its window \"$title\""
wait_client "394 242" || fail "client area $(client "$title"), not 394 x 242"
pass "client area 394 x 242"

click 360 108 # 网页
wait_client "394 375" || fail "with the web panel the client area is $(client "$title"), not 394 x 375"
pass "with the web panel: 394 x 375"
click 356 8 # 关闭网页
wait_client "394 242" || fail "after closing the web panel the client area is $(client "$title")"
pass "web panel closed: 394 x 242"

click 360 36 # 屬性修改
click 280 53 # 全能
click 280 28 # 保存
m=$(money)
[ "$m" = 30000 ] || fail "money is $m after 全能 and 保存 (was $money_before), not 30000"
l=$(life)
[ "$l" = 9999 ] || fail "life is $l after 全能 and 保存, not 9999"
pass "全能 and 保存 wrote money $m and life $l"

# The game drains life; the hold puts it back ten times a second.
sim "drain on" >/dev/null
lowest=99999
for i in $(seq 1 20); do
    l=$(life)
    [ -n "$l" ] && [ "$l" -lt "$lowest" ] && lowest=$l
    sleep 0.1
done
[ "$lowest" -ge 9900 ] || fail "life fell to $lowest against the hold"
pass "life held at 9999 against the drain (lowest $lowest)"
[ -n "$shot" ] && command -v import >/dev/null && import -window root "$shot" 2>/dev/null

# The global keys, pressed in the game's own window.
game_window=$(xdotool search --name '^TKS$' | head -n 1)
[ -n "$game_window" ] || fail "no X window titled TKS"
xdotool windowactivate --sync "$game_window" 2>/dev/null || xdotool windowfocus "$game_window"
sleep 0.3
xdotool key ctrl+alt+s
sleep 0.5
first=$(life)
sleep 1.5
second=$(life)
[ -n "$first" ] && [ -n "$second" ] && [ "$second" -lt "$first" ] ||
    fail "after Ctrl+Alt+S life went $first -> $second: the hold did not stop"
pass "Ctrl+Alt+S stopped the hold (life $first -> $second)"
xdotool key ctrl+alt+h
sleep 0.6
l=$(life)
[ "$l" = 9999 ] || [ "$l" -ge 9900 ] 2>/dev/null || fail "after Ctrl+Alt+H life is $l, not held"
pass "Ctrl+Alt+H held life again ($l)"

# Ctrl+Alt+Z in the game's window takes the save back: the game's own money again, and the hold
# the save started ends, so the drain shows (held, life never fell below 9900).
xdotool key ctrl+alt+z
for i in $(seq 1 100); do
    [ "$(money)" = "$money_before" ] && break
    sleep 0.1
done
m=$(money)
[ "$m" = "$money_before" ] || fail "after Ctrl+Alt+Z money is $m, not $money_before as before the save"
pass "Ctrl+Alt+Z put the game's money back ($m)"
for i in $(seq 1 150); do
    l=$(life)
    [ -n "$l" ] && [ "$l" -lt 9900 ] && break
    sleep 0.1
done
[ -n "$l" ] && [ "$l" -lt 9900 ] || fail "after Ctrl+Alt+Z life is $l: the save's hold did not end"
pass "the undone save's hold ended (life $l)"
[ -n "$shot" ] && command -v import >/dev/null && import -window root "${shot%.png}-undone.png" 2>/dev/null
sim "drain off" >/dev/null

click 360 228 # 離開
for i in $(seq 1 150); do
    kill -0 "$velmor_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$velmor_pid" 2>/dev/null && fail "velmor.exe did not end on 離開"
wait "$velmor_pid"
status=$?
velmor_pid=
[ "$status" -eq 0 ] || fail "velmor.exe ended with status $status"
pass "離開 ended velmor.exe with status 0"
kill -0 "$sim_pid" 2>/dev/null || fail "the game ended with velmor.exe"
pass "the game runs on"
exit 0
