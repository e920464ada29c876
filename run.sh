#!/usr/bin/env bash
# Installs what is missing, builds Velmor (Release) and starts it the recommended way: Velmor
# starts the game as its own child (velmor --run -- GAME), which it may then edit without any
# privilege.
#   ./run.sh           Velmor starting the stand-in game "TKS" (velmor --run -- tks-sim --drain)
#   ./run.sh --no-sim  Velmor alone, with how to start the real game through it
set -euo pipefail
cd "$(dirname "$0")"
. scripts/packages.sh

sim=1
for arg in "$@"; do
  case "$arg" in
    --no-sim) sim=0 ;;
    *) echo "usage: ./run.sh [--no-sim]" >&2; exit 2 ;;
  esac
done

# Before anything is installed or built: without a display there is nothing to show it on.
if [ -z "${DISPLAY:-}" ]; then
  echo "No X display: run this from a desktop session (or under Xvfb with DISPLAY set)." >&2
  exit 1
fi

velmor_install_packages "${VELMOR_BUILD_PACKAGES[@]}"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j"$(nproc)" --target velmor tks-sim

velmor=build/release/src/velmor
if [ "$sim" -eq 1 ]; then
  # The stand-in's standard input carries test commands; here it has none.
  echo "Starting: velmor --run -- tks-sim --drain"
  exec "$velmor" --run -- build/release/tools/tks-sim/tks-sim --drain </dev/null
fi
cat <<HOW
Velmor edits the game best when it starts the game itself; then no privilege is needed:
  $velmor --run -- wine ~/Games/TKS/TKS.exe    (a game under Wine)
  velmor --run -- %command%    (installed from the package, as a Steam launch option)
Started alone, Velmor reaches a game that runs already only where the system lets it read the
game's memory: see "Permissions on Linux" in README.md.
HOW
exec "$velmor"
