#!/usr/bin/env bash
# Installs what is missing, builds every build the suite tests and runs every stage under its
# own X server. Every stage is mandatory: a stage that cannot run (a missing script, toolchain
# or package) is a failure with a line that says why, never a silent skip. Each build is
# configured and built again here, so no stage ever tests an older build than the code.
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
#   the real binary under a window manager (the tests start their own Xvfb and openbox).
# The one stage that may not run is a 32-bit game on a kernel that cannot execute 32-bit
# programs at all: it is then reported as not run, with the kernel's answer, and counted as
# skipped, never as passed. So are the test functions that may skip (checks that need root, run
# by a normal user): each is listed by name.
set -uo pipefail
cd "$(dirname "$0")"

# It takes no arguments: anything given (--help included) gets the usage line and starts nothing.
if [ "$#" -gt 0 ]; then
  echo "usage: ./test.sh   (no arguments: installs what is missing, builds, runs the whole suite)" >&2
  exit 2
fi
. scripts/packages.sh

velmor_install_packages "${VELMOR_BUILD_PACKAGES[@]}" "${VELMOR_RUN_PACKAGES[@]}" \
  "${VELMOR_TEST_PACKAGES[@]}" "${VELMOR_WINE_PACKAGES[@]}" || {
  echo "test.sh: the packages the suite needs could not be installed" >&2
  echo "velmor: 0 passed, 1 failed"
  exit 1
}
wine32_ok=1
velmor_install_wine32 || wine32_ok=0

jobs=$(nproc)
passed=0
failed=0
skipped=0
log=$(mktemp)
trap 'rm -f "$log"; [ -z "${qt_log:-}" ] || rm -f "$qt_log" "$qt_log.prefix"' EXIT

# stage NAME COMMAND...: runs one stage and counts it as one test.
stage() {
  local name=$1
  shift
  echo "== $name"
  if "$@"; then
    echo "== $name: passed"
    passed=$((passed + 1))
  else
    echo "== $name: FAILED (exit $?)"
    failed=$((failed + 1))
    return 1
  fi
}

# missing NAME WHY: a stage whose pieces are not there fails with a line that says which.
missing() {
  echo "== $1: FAILED ($2)"
  failed=$((failed + 1))
}

# ctest_stage NAME BUILD_DIR [CTEST ARGS...]: runs a ctest suite and counts each of its tests.
ctest_stage() {
  local name=$1 dir=$2
  shift 2
  echo "== $name"
  ctest --test-dir "$dir" --output-on-failure -j"$jobs" --timeout 600 "$@" 2>&1 | tee "$log"
  local line
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
  if [ -z "$line" ]; then
    echo "== $name: FAILED (ctest ran no test)"
    failed=$((failed + 1))
    return
  fi
  local f t
  f=$(echo "$line" | sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/')
  t=$(echo "$line" | sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/')
  passed=$((passed + t - f))
  failed=$((failed + f))
  # A test may skip only where it says why (MAY_SKIP, e.g. checks that need root); each skipped
  # test function is listed and counted, so a run that could not check something says so.
  local skips=0 s
  while IFS= read -r s; do
    [ -n "$s" ] || continue
    echo "   skipped: ${s#SKIP   : }"
    skips=$((skips + 1))
  done < <(grep -E '^SKIP   : ' "$dir/Testing/Temporary/LastTest.log" 2>/dev/null)
  skipped=$((skipped + skips))
  local note=
  [ "$skips" -eq 0 ] || note=" ($skips test functions skipped, listed above)"
  if [ "$f" -eq 0 ]; then echo "== $name: passed$note"; else echo "== $name: FAILED ($f of $t)$note"; fi
}

# build NAME DIR CMAKE ARGS...: configures and builds one build directory from the current code.
build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@" && cmake --build "$dir" -j"$jobs"
}
# build_target DIR TARGET CMAKE ARGS...: the same for one target only.
build_target() {
  local dir=$1 target=$2
  shift 2
  cmake -S . -B "$dir" -G Ninja "$@" && cmake --build "$dir" -j"$jobs" --target "$target"
}

# The static Qt for the Windows program: built once from Debian's source into a cache outside
# the tree (about an hour on two cores), then reused. It builds in the background, at low
# priority, while the Linux builds and tests run; the Windows build waits for it.
qt_log=$(mktemp)
qt_pid=
if [ -x scripts/qt-windows.sh ]; then
  nice -n 10 scripts/qt-windows.sh >"$qt_log.prefix" 2>"$qt_log" &
  qt_pid=$!
fi

release_ok=0
stage "Release build" build build/release -DCMAKE_BUILD_TYPE=Release -DVELMOR_BENCH=ON &&
  release_ok=1
sanitize_ok=0
# Built without the browser engine (whose own library trips AddressSanitizer): so the build a
# Windows player gets, with the web panel's light view only, is tested too.
stage "Sanitizer build (without the browser engine)" build build/sanitize -DCMAKE_BUILD_TYPE=Debug \
  -DVELMOR_SANITIZE=ON -DVELMOR_WEB_ENGINE=OFF &&
  sanitize_ok=1

win32_ok=0
if [ "$wine32_ok" -ne 1 ]; then
  missing "Windows build (i686, 32-bit stand-in)" "g++-mingw-w64-i686 or wine32:i386 could not be installed"
elif [ ! -f cmake/mingw-w64-i686.cmake ]; then
  missing "Windows build (i686, 32-bit stand-in)" "cmake/mingw-w64-i686.cmake is missing"
else
  stage "Windows build (i686, 32-bit stand-in)" build_target build/win-i686 tks-sim-win32 \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake -DVELMOR_GUI=OFF &&
    win32_ok=1
fi

if ! velmor_start_xvfb; then
  missing "X server" "Xvfb did not start; no test that needs a display can run"
  echo "velmor: $passed passed, $failed failed"
  exit 1
fi
# One Wine prefix for the Wine stages, made by the first of them.
wine_prefix=$(mktemp -d)
trap 'rm -f "$log" "$qt_log" "$qt_log.prefix"; rm -rf "$wine_prefix"; kill $VELMOR_XVFB_PID 2>/dev/null' EXIT
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}

if [ "$release_ok" -eq 1 ]; then
  ctest_stage "Release build: every test" build/release -LE wm
else
  missing "Release build: every test" "the Release build failed"
fi

if [ "$sanitize_ok" -eq 1 ]; then
  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest_stage "Sanitizer build (without the browser engine): unit, widget and end-to-end tests" build/sanitize \
    -L 'unit|widget|e2e'
else
  missing "Sanitizer build (without the browser engine): unit, widget and end-to-end tests" "the sanitizer build failed"
fi

# The whole program for 64-bit Windows (velmor.exe, built without the browser engine), its
# tests, the Win32 game link and the stand-in game, against the static Qt.
win_ok=0
wingui_ok=0
qt_windows=
if [ -z "$qt_pid" ]; then
  missing "Qt for Windows" "scripts/qt-windows.sh is missing or not executable"
elif wait "$qt_pid" && qt_windows=$(tail -n 1 "$qt_log.prefix") && [ -d "$qt_windows" ]; then
  echo "== Qt for Windows: passed ($(cat "$(dirname "$qt_windows")/complete" 2>/dev/null))"
  passed=$((passed + 1))
else
  tail -n 20 "$qt_log"
  missing "Qt for Windows" "scripts/qt-windows.sh failed (its output is above)"
  qt_windows=
fi
if [ -z "$qt_windows" ]; then
  missing "Windows build (whole program)" "there is no Qt for Windows"
elif [ "$release_ok" -ne 1 ]; then
  missing "Windows build (whole program)" "the Release build failed (its icon tool draws velmor.ico)"
else
  stage "Windows build (whole program)" build build/win -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$qt_windows/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
    -DVELMOR_GUI=ON -DVELMOR_WEB_ENGINE=OFF -DVELMOR_BENCH=ON \
    -DVELMOR_HOST_ICON_TOOL="$PWD/build/release/tools/velmor-icons/velmor-icons" &&
    win_ok=1 && wingui_ok=1
fi

if [ ! -x tests/wine/run-wine-tests.sh ]; then
  missing "Windows link under Wine" "tests/wine/run-wine-tests.sh is missing or not executable"
elif [ "$win_ok" -ne 1 ] || [ "$release_ok" -ne 1 ]; then
  missing "Windows link under Wine" "a build it needs failed"
else
  stage "Windows link under Wine" tests/wine/run-wine-tests.sh --prefix "$wine_prefix" \
    build/release build/win
fi
# Whether this kernel runs 32-bit programs at all: Wine's own 32-bit loader is one.
i386_error=
if [ "$wine32_ok" -eq 1 ] && [ -f /usr/lib/wine/wine ]; then
  i386_error=$(/usr/lib/wine/wine --version 2>&1 >/dev/null) && i386_error=
  case "$i386_error" in *"Exec format error"*) i386_error="Exec format error" ;; *) i386_error= ;; esac
fi
for side in win32 linux; do
  name="Windows link under Wine, 32-bit game: 64-bit Win32 link"
  [ "$side" = linux ] && name="Windows link under Wine, 32-bit game: Linux link"
  if [ -n "$i386_error" ]; then
    echo "== $name: NOT RUN (this machine's kernel cannot execute 32-bit programs: $i386_error)"
    skipped=$((skipped + 1))
  elif [ ! -x tests/wine/run-wine-tests.sh ]; then
    missing "$name" "tests/wine/run-wine-tests.sh is missing or not executable"
  elif [ "$wine32_ok" -ne 1 ]; then
    missing "$name" "wine32:i386 could not be installed"
  elif [ "$win32_ok" -ne 1 ] || [ "$win_ok" -ne 1 ] || [ "$release_ok" -ne 1 ]; then
    missing "$name" "a build it needs failed"
  else
    stage "$name" tests/wine/run-wine-tests.sh --prefix "$wine_prefix" --game build/win-i686 \
      --only "$side" build/release build/win
  fi
done

if [ ! -x tests/wine/velmor-exe-check.sh ]; then
  missing "Windows program under Wine: velmor.exe beside the stand-in" "tests/wine/velmor-exe-check.sh is missing or not executable"
elif [ "$wingui_ok" -ne 1 ]; then
  missing "Windows program under Wine: velmor.exe beside the stand-in" "the Windows build failed"
else
  stage "Windows program under Wine: velmor.exe beside the stand-in" \
    tests/wine/velmor-exe-check.sh --prefix "$wine_prefix" --shot build/win/velmor-under-wine.png \
    build/win
fi
# The zip and the per-user installer, tried in a fresh Wine prefix of their own.
if [ ! -x packaging/check-windows-package.sh ]; then
  missing "Windows package" "packaging/check-windows-package.sh is missing or not executable"
elif [ "$wingui_ok" -ne 1 ]; then
  missing "Windows package" "the Windows build failed"
else
  stage "Windows package" packaging/check-windows-package.sh build/win
fi

if [ ! -x packaging/check-package.sh ]; then
  missing "Debian package" "packaging/check-package.sh is missing or not executable"
elif [ "$release_ok" -ne 1 ]; then
  missing "Debian package" "the Release build failed"
else
  stage "Debian package" packaging/check-package.sh build/release
fi

# The real binary on X servers the tests start themselves, bare and under openbox.
if [ "$release_ok" -eq 1 ]; then
  ctest_stage "Window manager: velmor under openbox" build/release -L wm
else
  missing "Window manager: velmor under openbox" "the Release build failed"
fi

echo "velmor: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
