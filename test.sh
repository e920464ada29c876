#!/usr/bin/env bash
# Installs what is missing, builds every build the suite tests and runs every stage under its
# own X server. Every stage is mandatory: a stage that cannot run (a missing script, toolchain
# or package) is a failure with a line that says why, never a silent skip. Each build is
# configured and built again here (the builds of CMakePresets.json), so no stage ever tests an older
# build than the code.
#   The code's format (.clang-format, clang-format 14);
#   Release build (benchmarks built too, so they cannot rot) and its whole ctest suite;
#   the same code with AddressSanitizer and UndefinedBehaviorSanitizer: unit, widget and
#   end-to-end tests;
#   the static Qt for Windows (built once into a cache, in the background meanwhile);
#   the whole program for Windows (velmor.exe) cross-built with mingw-w64, its game link run under
#   Wine against the 64-bit and the 32-bit stand-in game (the game itself is a 32-bit program),
#   the real velmor.exe driven under Wine beside the stand-in;
#   the Windows zip and per-user installer built from that build, installed, started and
#   removed again in a fresh Wine prefix;
#   the Debian package built from the Release build, its files checked and its program started;
#   the real binary under a window manager (the tests start their own Xvfb and openbox);
#   Debian 13 in a root of its own (debootstrap, built once into a cache, in the background
#   meanwhile): the Debian 12 package installed there with apt, its window and its first web
#   page; and the project built there with its tests, when the run has time for it.
# Two stages may not run: a 32-bit game on a kernel that cannot execute 32-bit programs at all,
# and the build in Debian 13 on a machine with two cores that builds the Qt for Windows in this
# run (both together would not fit in CI's time). Each is then reported as not run, with the
# reason, and counted as skipped, never as passed. So are the test functions that may skip
# (checks that need root, run by a normal user): each is listed by name.
set -uo pipefail
cd "$(dirname "$0")"

# It takes no arguments: anything given (--help included) gets the usage line and starts nothing.
if [ "$#" -gt 0 ]; then
  echo "usage: ./test.sh   (no arguments: installs what is missing, builds, runs the whole suite)" >&2
  exit 2
fi
. scripts/packages.sh

velmor_install_packages "${VELMOR_BUILD_PACKAGES[@]}" "${VELMOR_RUN_PACKAGES[@]}" \
  "${VELMOR_TEST_PACKAGES[@]}" "${VELMOR_WINE_PACKAGES[@]}" "${VELMOR_DEBIAN13_HOST_PACKAGES[@]}" || {
  echo "test.sh: the packages the suite needs could not be installed" >&2
  echo "velmor: 0 passed, 1 failed"
  exit 1
}
jobs=$(nproc)
passed=0
failed=0
skipped=0
log=$(mktemp)
qt_log=$(mktemp)
debian13_log=$(mktemp)
wine_prefix=$(mktemp -d)
trap 'rm -f "$log" "$qt_log" "$qt_log.prefix" "$debian13_log" "$debian13_log.prefix"; rm -rf "$wine_prefix"; [ -z "${VELMOR_XVFB_PID:-}" ] || kill "$VELMOR_XVFB_PID" 2>/dev/null' EXIT
# The sanitizer build's tests: leaks are the toolkit's own at exit; undefined behaviour with its stack.
export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1

# ---- The stages' one helper ---------------------------------------------------------------
# stage NAME [--needs WHAT]... [--gives WHAT] -- COMMAND...
# Runs one stage once what it needs is there, and counts it: as one test, or, when COMMAND is a
# ctest run (ctest_run), each of its tests. WHAT is a step done earlier (a build, the X server,
# the Qt for Windows, the 32-bit parts), or a file of the project (a script must be executable).
# A need that is not met fails the stage with a line that says which: never a silent skip. The
# only stages that may not run are one that needs a kernel running 32-bit programs and one that
# needs spare time (the build in Debian 13): each says NOT RUN with the reason and is counted as
# skipped.
declare -A done_steps=()
stage() {
  local name=$1 gives= need
  local -a needs=()
  shift
  while [ "$1" != -- ]; do
    case $1 in
      --needs) needs+=("$2") ;;
      --gives) gives=$2 ;;
      *) echo "test.sh: stage \"$name\": unknown option $1" >&2; return 2 ;;
    esac
    shift 2
  done
  shift
  for need in "${needs[@]}"; do
    case $need in
      i386)
        if [ -n "$i386_error" ]; then
          echo "== $name: NOT RUN (this machine's kernel cannot execute 32-bit programs: $i386_error)"
          skipped=$((skipped + 1))
          return 1
        fi ;;
      spare-time)
        if [ -n "$no_spare_time" ]; then
          echo "== $name: NOT RUN ($no_spare_time)"
          skipped=$((skipped + 1))
          return 1
        fi ;;
      */*)
        local why=
        if [ ! -e "$need" ]; then why="$need is missing"
        elif [[ $need == *.sh ]] && [ ! -x "$need" ]; then why="$need is not executable"
        fi
        if [ -n "$why" ]; then
          echo "== $name: FAILED ($why)"
          failed=$((failed + 1))
          return 1
        fi ;;
      *)
        if [ -z "${done_steps[$need]:-}" ]; then
          echo "== $name: FAILED (it needs ${what_step[$need]}, which failed or is missing)"
          failed=$((failed + 1))
          return 1
        fi ;;
    esac
  done
  echo "== $name"
  # A ctest run sets its own counts (run_counts: passed and failed tests); any other command
  # counts as one test, passed when it exits 0.
  run_counts= run_note=
  local status=0
  "$@" || status=$?
  if [ -z "$run_counts" ]; then
    if [ "$status" -eq 0 ]; then run_counts="1 0"; else run_counts="0 1"; fi
  fi
  [ "$status" -eq 0 ] || [ -n "$run_note" ] || run_note=" (exit $status)"
  passed=$((passed + ${run_counts% *}))
  failed=$((failed + ${run_counts#* }))
  if [ "$status" -eq 0 ]; then
    [ -z "$gives" ] || done_steps[$gives]=1
    echo "== $name: passed$run_note"
  else
    echo "== $name: FAILED$run_note"
  fi
  return "$status"
}
# What each step is, for the line of a stage that needed it.
declare -A what_step=(
  [release]="the Release build" [sanitize]="the sanitizer build" [win32]="the 32-bit stand-in's build"
  [wine32]="Wine's 32-bit part (wine32:i386, g++-mingw-w64-i686)" [x]="an X server"
  [qt-windows]="the Qt for Windows" [win]="the Windows build" [deb]="the Debian package"
  [debian13]="the Debian 13 root"
)

# ctest_run BUILD_DIR [CTEST ARGS...]: a ctest suite as a stage; every test in it counts, and each
# test function that skipped (MAY_SKIP, e.g. checks that need root) is listed and counted.
ctest_run() {
  local dir=$1
  shift
  ctest --test-dir "$dir" --output-on-failure -j"$jobs" --timeout 600 "$@" 2>&1 | tee "$log"
  count_ctest "$dir"
}
# count_ctest BUILD_DIR: the counts of the ctest run whose output is in $log.
count_ctest() {
  local dir=$1 line
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
  if [ -z "$line" ]; then
    run_counts="0 1" run_note=" (ctest ran no test)"
    return 1
  fi
  local f t skips=0 s
  f=$(echo "$line" | sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/')
  t=$(echo "$line" | sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/')
  while IFS= read -r s; do
    [ -n "$s" ] || continue
    echo "   skipped: ${s#SKIP   : }"
    skips=$((skips + 1))
  done < <(grep -E '^SKIP   : ' "$dir/Testing/Temporary/LastTest.log" 2>/dev/null)
  skipped=$((skipped + skips))
  run_counts="$((t - f)) $f" run_note=
  [ "$f" -eq 0 ] || run_note=" ($f of $t)"
  [ "$skips" -eq 0 ] || run_note="$run_note ($skips test functions skipped, listed above)"
  [ "$f" -eq 0 ]
}

# build PRESET: configures and builds one of the builds in CMakePresets.json from the current code.
build() {
  cmake --preset "$1" && cmake --build --preset "$1" -j"$jobs"
}
# start_x: the X server every stage after it shares (the window-manager tests start their own).
start_x() {
  velmor_start_xvfb || { echo "Xvfb did not start; no test that needs a display can run"; return 1; }
  export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
}
# wait_qt_windows: waits for the background build of the Qt for Windows (or its cache), and names
# it for the Windows build's preset.
wait_qt_windows() {
  if wait "$qt_pid" && qt_windows=$(tail -n 1 "$qt_log.prefix") && [ -d "$qt_windows" ]; then
    export VELMOR_QT_WINDOWS=$qt_windows
    run_note=" ($(cat "$(dirname "$qt_windows")/complete" 2>/dev/null))"
    return 0
  fi
  tail -n 20 "$qt_log"
  echo "scripts/qt-windows.sh failed (its output is above)"
  return 1
}
# as_root [-n] COMMAND...: the Debian 13 stages need root (debootstrap, chroot, mounts): run as a
# user, through sudo (-n: without asking), with the user's cache and display.
as_root() {
  local ask=()
  [ "$1" != -n ] || { ask=(-n); shift; }
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  else
    sudo "${ask[@]}" env XDG_CACHE_HOME="${XDG_CACHE_HOME:-$HOME/.cache}" DISPLAY="${DISPLAY:-}" "$@"
  fi
}
# wait_debian13: waits for the background making of the Debian 13 root (or its cache).
wait_debian13() {
  if wait "$debian13_pid" && debian13_root=$(tail -n 1 "$debian13_log.prefix") && [ -d "$debian13_root" ]; then
    run_note=" ($(cat "$(dirname "$debian13_root")/complete" 2>/dev/null))"
    return 0
  fi
  tail -n 20 "$debian13_log"
  echo "scripts/debian13-root.sh failed (its output is above)"
  return 1
}
# debian13_ctest BUILD_DIR [CTEST ARGS...]: the project built in the Debian 13 root into BUILD_DIR
# and its ctest suite run there; every test in it counts.
debian13_ctest() {
  local dir=$1
  as_root scripts/debian13-check.sh build "$@" 2>&1 | tee "$log"
  if ! grep -qE 'tests passed, [0-9]+ tests failed' "$log"; then
    run_counts="0 1" run_note=" (no test ran there: the reason is above)"
    return 1
  fi
  count_ctest "$dir"
}
# wine_ctest BUILD_DIR [CTEST ARGS...]: the Windows build's own ctest suite, each test under Wine
# (tests/wine/wine-run.sh) in the one prefix the Wine stages share, its wineserver ended after.
wine_ctest() {
  local status
  WINEPREFIX=$wine_prefix tests/wine/wine-run.sh --make-prefix || {
    run_note=" (no Wine prefix could be made)"
    return 1
  }
  # The prefix's server and Wine's own services up before the first test, so that no test's
  # output is held open by services it happened to start (ctest would wait for them).
  WINEPREFIX=$wine_prefix tests/wine/wine-run.sh --start-server || {
    run_note=" (Wine's server and services did not start)"
    return 1
  }
  WINEPREFIX=$wine_prefix ctest_run "$@"
  status=$?
  WINEPREFIX=$wine_prefix wineserver -k 2>/dev/null
  return "$status"
}

# ---- What runs --------------------------------------------------------------------------
velmor_install_wine32 && done_steps[wine32]=1
# Whether this kernel runs 32-bit programs at all: Wine's own 32-bit loader is one.
i386_error=
if [ -n "${done_steps[wine32]:-}" ] && [ -f /usr/lib/wine/wine ]; then
  i386_error=$(/usr/lib/wine/wine --version 2>&1 >/dev/null) && i386_error=
  case "$i386_error" in *"Exec format error"*) i386_error="Exec format error" ;; *) i386_error= ;; esac
fi

# The static Qt for the Windows program: built once from Debian's source into a cache outside
# the tree (about an hour on two cores), then reused. It builds in the background, at low
# priority, while the Linux builds and tests run; the Windows build waits for it.
qt_pid=
qt_windows=
# The build in Debian 13 and its tests (about 6 and 3 minutes on two cores) fit in CI's 90 minutes
# beside the Qt for Windows (about an hour there) only with more than two cores, or when that Qt
# comes from the cache.
no_spare_time=
if [ "$jobs" -le 2 ] && ! { [ -x scripts/qt-windows.sh ] && [ -f "$(dirname "$(scripts/qt-windows.sh --prefix 2>/dev/null)")/complete" ]; }; then
  no_spare_time="this machine has $jobs cores and builds the Qt for Windows in this run: both would not fit in CI's 90 minutes; the next run, with that Qt in its cache, builds in Debian 13"
fi
if [ -x scripts/qt-windows.sh ]; then
  nice -n 10 scripts/qt-windows.sh >"$qt_log.prefix" 2>"$qt_log" &
  qt_pid=$!
fi
# The Debian 13 root: made once into a cache (a few minutes, mostly downloads), meanwhile.
# Run as a user, sudo asks here, once, rather than from the background.
debian13_pid=
if [ -x scripts/debian13-root.sh ]; then
  [ "$(id -u)" -eq 0 ] || sudo -v
  as_root -n nice -n 10 scripts/debian13-root.sh >"$debian13_log.prefix" 2>"$debian13_log" </dev/null &
  debian13_pid=$!
fi

# The code as .clang-format says, before anything is built: a file out of format fails here, by name.
stage "Format" --needs scripts/check-format.sh -- scripts/check-format.sh
stage "Release build" --gives release -- build release
# Built without the browser engine (whose own library trips AddressSanitizer): so the build a
# Windows player gets, with the web panel's light view only, is tested too.
stage "Sanitizer build (without the browser engine)" --gives sanitize -- build sanitize
stage "Windows build (i686, 32-bit stand-in)" --needs wine32 --needs cmake/mingw-w64-i686.cmake --gives win32 -- \
  build win-i686
stage "X server" --gives x -- start_x

stage "Release build: every test" --needs release --needs x -- ctest_run build/release -LE wm
stage "Sanitizer build (without the browser engine): unit, widget and end-to-end tests" --needs sanitize --needs x -- \
  ctest_run build/sanitize -L 'unit|widget|e2e'

# The whole program for 64-bit Windows (velmor.exe, built without the browser engine), its
# tests, the Win32 game link and the stand-in game, against the static Qt; the icon is drawn by
# the Release build's icon tool.
stage "Qt for Windows" --needs scripts/qt-windows.sh --gives qt-windows -- wait_qt_windows
stage "Windows build (whole program)" --needs qt-windows --needs release --gives win -- \
  build win
stage "Windows link under Wine" --needs tests/wine/run-wine-tests.sh --needs win --needs x -- \
  tests/wine/run-wine-tests.sh --prefix "$wine_prefix" build/release build/win
# The game itself is a 32-bit program: its stand-in built for i686, reached by both links.
stage "Windows link under Wine, 32-bit game: 64-bit Win32 link" --needs i386 --needs tests/wine/run-wine-tests.sh \
  --needs wine32 --needs win32 --needs win --needs x -- \
  tests/wine/run-wine-tests.sh --prefix "$wine_prefix" --game build/win-i686 --only win32 build/release build/win
stage "Windows link under Wine, 32-bit game: Linux link" --needs i386 --needs tests/wine/run-wine-tests.sh \
  --needs wine32 --needs win32 --needs win --needs x -- \
  tests/wine/run-wine-tests.sh --prefix "$wine_prefix" --game build/win-i686 --only linux build/release build/win
stage "Windows program under Wine: velmor.exe beside the stand-in" --needs tests/wine/velmor-exe-check.sh \
  --needs win --needs x -- \
  tests/wine/velmor-exe-check.sh --prefix "$wine_prefix" --shot build/win/velmor-under-wine.png build/win
stage "Windows program under Wine: unit, widget and end-to-end tests" --needs tests/wine/wine-run.sh --needs win \
  --needs x -- wine_ctest build/win -L 'unit|widget|e2e'
# The zip and the per-user installer, tried in a fresh Wine prefix of their own.
stage "Windows package" --needs packaging/check-windows-package.sh --needs win --needs x -- \
  packaging/check-windows-package.sh build/win

stage "Debian package" --needs packaging/check-package.sh --needs release --gives deb -- \
  packaging/check-package.sh build/release
# The real binary on X servers the tests start themselves, bare and under openbox.
stage "Window manager: velmor under openbox" --needs release -- ctest_run build/release -L wm

# Debian 13: the package made here (on Debian 12) installed there, and the project built there.
stage "Debian 13 root" --needs scripts/debian13-root.sh --gives debian13 -- wait_debian13
stage "Debian 13: the Debian 12 package installed, its window and its first web page" \
  --needs scripts/debian13-check.sh --needs debian13 --needs deb --needs x -- \
  as_root scripts/debian13-check.sh package build/release
stage "Debian 13: the build and its tests" --needs spare-time --needs scripts/debian13-check.sh \
  --needs debian13 --needs x -- debian13_ctest build/debian13 -LE wm

echo "velmor: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
