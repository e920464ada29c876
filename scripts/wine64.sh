# Sourced by the scripts that run Windows programs under Wine. Sets `wine64` to the 64-bit
# loader: Debian's `wine` prefers the 32-bit one once Wine's 32-bit part is installed, which then
# starts a 64-bit program through a second process, or fails outright where the kernel runs no
# 32-bit programs. VELMOR_WINE64 names another loader; Wine builds with only one loader call it
# `wine`. Returns 1 (wine64 empty) when there is none.
velmor_pick_wine64() {
  wine64=${VELMOR_WINE64:-}
  [ -n "$wine64" ] && return 0
  if command -v wine64 >/dev/null; then
    wine64=$(command -v wine64)
  elif [ -x /usr/lib/wine/wine64 ]; then
    wine64=/usr/lib/wine/wine64
  else
    wine64=$(command -v wine) || return 1
  fi
}
