#!/usr/bin/env bash
# Builds the Qt that velmor.exe is linked with: a static qtbase (Core, Gui, Widgets, Test and the
# Windows platform plugin; no network, SQL, D-Bus, OpenGL or printing) for 64-bit Windows, with
# Debian's mingw-w64 (its -posix thread variant), from Debian's own qt6-base source package of
# the same version as the host's Qt, whose tools (moc, rcc, uic) the cross build uses.
#
#   scripts/qt-windows.sh            builds it unless the cache has it; prints its prefix last
#   scripts/qt-windows.sh --prefix   prints where it is or would be, builds nothing
#
# The result lives outside the source tree, in ${XDG_CACHE_HOME:-$HOME/.cache}/velmor/, in a
# folder named after the Qt version and the toolchain, so a clean clone reuses it and a new
# compiler or Qt gets a build of its own. Configuring and building take about an hour on two
# cores; a finished build is marked complete and never rebuilt. Progress goes to stderr.
#
# The source comes through apt's source support with a private configuration made from the
# machine's own apt sources (each `deb` entry read as `deb-src`), so the system's apt sources are
# left as they are and no host is named here. Needs: dpkg-dev (dpkg-source), qt6-base-dev-tools,
# g++-mingw-w64-x86-64-posix, cmake, ninja-build.
set -euo pipefail

say() { echo "qt-windows: $*" >&2; }

only_prefix=0
case ${1:-} in
"") ;;
--prefix) only_prefix=1 ;;
*) echo "usage: $0 [--prefix]" >&2; exit 2 ;;
esac

target=x86_64-w64-mingw32
host_version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null) || {
  say "the host's Qt (qt6-base-dev) is not installed"
  exit 1
}
# 6.4.2+dfsg-10 -> 6.4.2
qt_version=${host_version#*:}
qt_version=${qt_version%%[+-]*}
cxx=$(command -v ${target}-g++-posix) || { say "${target}-g++-posix not found (g++-mingw-w64-x86-64-posix)"; exit 1; }
gcc_version=$(${cxx} -dumpversion)
gcc_version=${gcc_version%-posix}
cache=${XDG_CACHE_HOME:-$HOME/.cache}/velmor/qt-${qt_version}-${target}-gcc${gcc_version}-posix-static
prefix=$cache/install

if [ "$only_prefix" -eq 1 ] || [ -f "$cache/complete" ]; then
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache"
# One build at a time per cache folder.
exec 9>"$cache/lock"
flock 9
if [ -f "$cache/complete" ]; then
  echo "$prefix"
  exit 0
fi
start=$(date +%s)

# --- Source ----------------------------------------------------------------------------------
src_root=$cache/source
if [ ! -f "$src_root/unpacked" ]; then
  rm -rf "$src_root"
  mkdir -p "$src_root/apt/sources.list.d" "$src_root/apt/lists/partial" "$src_root/files"
  # The machine's own entries, read as source entries.
  shopt -s nullglob
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -nE 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >>"$src_root/apt/sources.list.d/own.list"
  done
  n=0
  for f in /etc/apt/sources.list.d/*.sources; do
    n=$((n + 1))
    sed -E 's/^Types:.*\bdeb\b.*$/Types: deb-src/' "$f" >"$src_root/apt/sources.list.d/own-$n.sources"
  done
  shopt -u nullglob
  touch "$src_root/apt/sources.list.d/own.list"
  apt_opts=(-o "Dir::Etc::SourceList=$src_root/apt/sources.list.d/own.list"
    -o "Dir::Etc::SourceParts=$src_root/apt/sources.list.d"
    -o "Dir::State::Lists=$src_root/apt/lists"
    -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache="
    -o "APT::Sandbox::User=root")
  say "fetching the qt6-base $host_version source"
  apt-get "${apt_opts[@]}" update -q >&2
  (cd "$src_root/files" && apt-get "${apt_opts[@]}" source -q "qt6-base=$host_version" >&2)
  dir=$(find "$src_root/files" -maxdepth 1 -mindepth 1 -type d -name 'qt6-base-*' | head -n 1)
  [ -n "$dir" ] || { say "the source did not unpack"; exit 1; }
  mv "$dir" "$src_root/qtbase"
  rm -rf "$src_root/files" "$src_root/apt/lists"
  touch "$src_root/unpacked"
fi
src=$src_root/qtbase

# --- Toolchain -------------------------------------------------------------------------------
cat >"$cache/toolchain.cmake" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER ${target}-gcc-posix)
set(CMAKE_CXX_COMPILER ${target}-g++-posix)
set(CMAKE_RC_COMPILER ${target}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${target} ${prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF

# --- Configure and build ---------------------------------------------------------------------
build=$cache/build
rm -rf "$build" "$prefix"
say "configuring (about 8 minutes on two cores)"
# The bundled third-party code that Debian's source keeps is used: none of the host's libraries
# are for Windows. Debian drops the Wintab header (tablet events). With OpenGL off, this Qt's
# Windows plugin compiles only without dynamic GL too. Without Direct2D, QtGui leaves out the
# DirectWrite 3 font database that the Windows plugin still refers to, so a program would not
# link: DirectWrite 3 goes too (the plugin then uses its GDI font database, its default anyway).
cmake -S "$src" -B "$build" -G Ninja -Wno-dev \
  -DCMAKE_TOOLCHAIN_FILE="$cache/toolchain.cmake" \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake" \
  -DQT_QMAKE_TARGET_MKSPEC=win32-g++ \
  -DBUILD_SHARED_LIBS=OFF \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  -DQT_GENERATE_SBOM=OFF \
  -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
  -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
  -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_vulkan=OFF \
  -DFEATURE_tabletevent=OFF \
  -DFEATURE_direct2d=OFF -DFEATURE_directwrite3=OFF \
  -DFEATURE_gif=OFF -DFEATURE_ico=OFF -DFEATURE_jpeg=OFF \
  -DFEATURE_sql_sqlite=OFF \
  -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_freetype=OFF \
  -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_jpeg=OFF \
  -DFEATURE_system_doubleconversion=OFF \
  -DFEATURE_system_textmarkdownreader=OFF \
  >"$cache/configure.log" 2>&1 || {
  tail -n 40 "$cache/configure.log" >&2
  say "configuring failed; the whole log is $cache/configure.log"
  exit 1
}
configured=$(date +%s)
say "configured in $((configured - start)) s; building (about 50 minutes on two cores)"
cmake --build "$build" --parallel "$(nproc)" >"$cache/build.log" 2>&1 || {
  tail -n 40 "$cache/build.log" >&2
  say "building failed; the whole log is $cache/build.log"
  exit 1
}
cmake --install "$build" >"$cache/install.log" 2>&1 || {
  tail -n 20 "$cache/install.log" >&2
  say "installing failed"
  exit 1
}
built=$(date +%s)
rm -rf "$build"
printf 'configure %s s, build and install %s s, %s installed\n' "$((configured - start))" \
  "$((built - configured))" "$(du -sh "$prefix" | cut -f1)" >"$cache/complete"
say "done: $(cat "$cache/complete")"
echo "$prefix"
