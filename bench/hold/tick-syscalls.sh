#!/usr/bin/env bash
# The system calls of one protagonist hold tick of the real program, by kind: the program is
# started beside the stand-in game on an X server of its own, the hold started by clicks (as
# velmor_hold_bench does), and its threads traced for a few seconds. A tick is what lies from
# one pidfd_open to the next; the most frequent whole tick is printed, leaving out the ticks
# that the game-status probe's own attach (once a second) follows.
#
#   bench/hold/tick-syscalls.sh PROGRAM TKS-SIM [SECONDS]
#
# Needs Xvfb, xdotool and strace; runs as a user who may trace the program (root, or Yama's
# ptrace scope 0).
set -eu

if [ $# -lt 2 ]; then
    echo "usage: $0 PROGRAM TKS-SIM [SECONDS]" >&2
    exit 2
fi
program=$1 sim=$2 seconds=${3:-3}
work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work # a Velmor already running elsewhere is not this one
cleanup() {
    kill "${velmor:-}" "${game:-}" "${xvfb:-}" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# An X server of its own: Xvfb picks a free display and writes its number to fd 1.
coproc XVFB { exec Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null; }
xvfb=$XVFB_PID
read -r display <&"${XVFB[0]}"
export DISPLAY=:$display
"$sim" >/dev/null 2>&1 &
game=$!
sleep 1
"$program" >/dev/null 2>&1 &
velmor=$!
id=
for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name '^Velmor修改器$' 2>/dev/null | head -n 1) || true
    [ -n "$id" ] && break
    sleep 0.2
done
[ -n "$id" ] || { echo "$0: no window titled Velmor修改器" >&2; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$id")"
sleep 2 # the panels built after the first paint
click() {
    xdotool mousemove $((X + $1)) $((Y + $2)) click 1
    sleep 0.5
}
click 360 36 # 屬性修改
click 280 53 # 全能
sleep 1
click 280 28 # 保存: the hold
sleep 1
# -f with -p takes every thread of the process.
timeout -s INT "$seconds" strace -qq -f -o "$work/trace" -p "$velmor" || true

awk '
    match($0, /^[0-9]+ +[a-z_0-9]+\(/) {
        name = substr($0, RSTART, RLENGTH - 1)
        sub(/^[0-9]+ +/, "", name)
        if (name == "pidfd_open" && n > 0) { tick[++ticks] = seg; writes[ticks] = w; seg = ""; w = 0 }
        seg = seg " " name
        n++
        if (name == "pwrite64") w++
    }
    END {
        # Skip the first (partial) piece; keep ticks followed by a tick (no probe in between).
        for (i = 2; i < ticks; i++) {
            if (writes[i] < 15 || writes[i + 1] < 15) continue
            split(tick[i], calls, " ")
            delete count
            for (k in calls) count[calls[k]]++
            key = ""
            total = 0
            for (c in count) { key = key sprintf("%6d  %s\n", count[c], c); total += count[c] }
            seen[key]++
            sum[key] = total
        }
        best = ""
        for (k in seen) if (best == "" || seen[k] > seen[best]) best = k
        if (best == "") { print "no whole tick traced"; exit 1 }
        printf "%s", best | "sort -rn"
        close("sort -rn")
        printf "%6d  in all (the most frequent tick: %d of %d traced)\n", sum[best], seen[best], ticks - 1
    }' "$work/trace"
