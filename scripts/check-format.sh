#!/usr/bin/env bash
# Checks that every C++ file git tracks is formatted as .clang-format says; names each file that is
# not and fails. `scripts/check-format.sh --fix` formats them in place instead.
# The formatter is the one Debian 12 ships (clang-format 14): other versions break lines and order
# includes a little differently, so another one is used only when named (VELMOR_CLANG_FORMAT).
set -uo pipefail
cd "$(dirname "$0")/.."

fix=0
case "${1:-}" in
  "") ;;
  --fix) fix=1 ;;
  *) echo "usage: scripts/check-format.sh [--fix]" >&2; exit 2 ;;
esac

tool=${VELMOR_CLANG_FORMAT:-}
if [ -z "$tool" ]; then
  for candidate in clang-format-14 clang-format; do
    if command -v "$candidate" >/dev/null; then tool=$candidate; break; fi
  done
fi
if [ -z "$tool" ]; then
  echo "check-format: no clang-format on this machine (Debian: apt-get install clang-format)" >&2
  exit 1
fi

mapfile -t files < <(git ls-files -- '*.cpp' '*.h' '*.c')
if [ "${#files[@]}" -eq 0 ]; then
  echo "check-format: git lists no C++ file here" >&2
  exit 1
fi
if [ "$fix" -eq 1 ]; then
  "$tool" -i -- "${files[@]}"
  exit
fi

bad=0
for f in "${files[@]}"; do
  if ! "$tool" --dry-run -Werror -- "$f" >/dev/null 2>&1; then
    echo "not formatted: $f (scripts/check-format.sh --fix formats it)"
    bad=$((bad + 1))
  fi
done
echo "check-format: ${#files[@]} files, $bad not formatted ($("$tool" --version | head -n 1))"
[ "$bad" -eq 0 ]
