#!/usr/bin/env bash
# Installs what is missing, builds, starts its own X server and runs every test: the Release
# build's whole suite, the unit and widget tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the Windows link built with mingw-w64 and run under Wine.
set -uo pipefail
cd "$(dirname "$0")"
. scripts/packages.sh

velmor_install_packages "${VELMOR_BUILD_PACKAGES[@]}" "${VELMOR_RUN_PACKAGES[@]}" \
  "${VELMOR_WINE_PACKAGES[@]}" || exit 1

jobs=$(nproc)
set -e
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j"$jobs"
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMOR_SANITIZE=ON
cmake --build build/sanitize -j"$jobs"
if [ -f cmake/mingw-w64-x86_64.cmake ]; then
  cmake -S . -B build/win -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DVELMOR_GUI=OFF
  cmake --build build/win -j"$jobs"
fi
set +e

velmor_start_xvfb || exit 1
trap 'kill $VELMOR_XVFB_PID 2>/dev/null' EXIT
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}

passed=0
failed=0
# Adds the counts of a ctest run's closing line to the totals.
count() {
  local line
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$1" | tail -n 1)
  if [ -z "$line" ]; then
    failed=$((failed + 1))
    return
  fi
  local f t
  f=$(echo "$line" | sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/')
  t=$(echo "$line" | sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/')
  passed=$((passed + t - f))
  failed=$((failed + f))
}

log=$(mktemp)
echo "== Release build: every test"
ctest --test-dir build/release --output-on-failure -j"$jobs" --timeout 600 | tee "$log"
count "$log"

echo "== Sanitizer build: unit and widget tests"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/sanitize --output-on-failure -j"$jobs" -L 'unit|widget' --timeout 600 | tee "$log"
count "$log"

if [ -x tests/wine/run-wine-tests.sh ] && [ -d build/win ]; then
  echo "== Windows link under Wine"
  if tests/wine/run-wine-tests.sh build/release build/win; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
  fi
fi
rm -f "$log"

echo "velmor: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
