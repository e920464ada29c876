# Debian packages the project needs, and a function that installs whichever are missing.
# Sourced by run.sh and test.sh.

VELMOR_BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libxcb1-dev libxcb-res0-dev libxcb-keysyms1-dev
  libxcb-xkb-dev qt6-base-dev qt6-webengine-dev fonts-noto-cjk)
VELMOR_RUN_PACKAGES=(xvfb xauth x11-utils xdotool imagemagick)
# What only the suite needs: the benchmarks' library (they are built, not run, by test.sh), what
# building the Debian package (dpkg-shlibdeps, file) and checking it take, the window manager the
# desktop tests run velmor under, and setcap for the test that a velmor given a capability refuses
# to start, binutils for the check that the program itself links no browser engine, and clang-format
# for the check that the code is formatted.
VELMOR_TEST_PACKAGES=(clang-format libbenchmark-dev dpkg-dev file desktop-file-utils appstream openbox libcap2-bin binutils)
# The Windows program: mingw-w64 (its POSIX thread variant, which the static Qt for Windows is
# built with), Wine to run it, Debian's qt6-base source (fetched through dpkg-dev's tools) and
# the host's Qt tools for the cross build of that Qt, nsis and zip for its download files.
VELMOR_WINE_PACKAGES=(g++-mingw-w64-x86-64 g++-mingw-w64-x86-64-posix wine64 wine dpkg-dev
  qt6-base-dev-tools nsis zip unzip)
# The Debian 13 root the suite checks the package and the build in (scripts/debian13-root.sh).
VELMOR_DEBIAN13_HOST_PACKAGES=(debootstrap)
# The 32-bit stand-in game and Wine's 32-bit part, from the i386 architecture (it brings many i386
# libraries and may move amd64 ones to matching versions).
VELMOR_WINE32_PACKAGES=(g++-mingw-w64-i686 wine32:i386)

velmor_install_packages() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -q \
    "${missing[@]}"
}

# Adds the i386 architecture when it is missing, then installs the 32-bit packages that are
# missing (wine32:i386 always is on a machine without the architecture, so the install's
# `apt-get update` fetches the i386 package lists). Fails when they cannot be had.
velmor_install_wine32() {
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Adding the i386 architecture"
    "${sudo[@]}" dpkg --add-architecture i386 || return 1
  fi
  velmor_install_packages "${VELMOR_WINE32_PACKAGES[@]}"
}

# Starts an X server of its own on a free display and exports DISPLAY; the caller kills
# $VELMOR_XVFB_PID when done.
velmor_start_xvfb() {
  local fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  # -noreset: a server that resets when its last client leaves turns away one connecting then.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo" 2>/dev/null &
  VELMOR_XVFB_PID=$!
  local display
  read -r -t 30 display <"$fifo" || { echo "Xvfb did not start" >&2; rm -f "$fifo"; return 1; }
  rm -f "$fifo"
  export DISPLAY=":$display"
}
