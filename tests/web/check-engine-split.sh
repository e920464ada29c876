#!/bin/sh
# The program links no library of the browser engine, not even through another library (the
# engine's start-up hook would cost memory and an OpenGL context at every start); the engine's
# module does.
#   check-engine-split.sh VELMOR MODULE
set -eu
program=$1
module=$2
heavy='libQt6(WebEngine|Quick|Qml)'
if ldd "$program" | grep -E "$heavy"; then
  echo "velmor links the libraries above; only the engine's module may" >&2
  exit 1
fi
readelf -d "$module" | grep -q 'NEEDED.*libQt6WebEngineWidgets' || {
  echo "the engine's module $module does not link the engine" >&2
  exit 1
}
nm -D --defined-only "$module" | grep -q ' T velmor_make_engine_browser$' || {
  echo "the engine's module $module does not export its browser maker" >&2
  exit 1
}
echo "velmor links no engine library; the module links it and exports its maker"
