#!/usr/bin/env bash
# Builds the Debian package from a Release build and checks it as a user would get it:
#   packaging/check-package.sh BUILD_DIR
# its control fields and file list; the desktop entry, metadata and icons inside it; and the
# program unpacked into a scratch root, started from there under the X server named by DISPLAY,
# showing its window and ending on its exit button. The machine's own packages are not touched.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:?usage: packaging/check-package.sh BUILD_DIR}
build=$(cd "$build" && pwd)
fail() {
  echo "check-package: $*" >&2
  exit 1
}
[ -n "${DISPLAY:-}" ] || fail "no X display (DISPLAY is not set)"
for tool in dpkg-shlibdeps:dpkg-dev file:file desktop-file-validate:desktop-file-utils \
  appstreamcli:appstream convert:imagemagick xdotool:xdotool readelf:binutils; do
  command -v "${tool%%:*}" >/dev/null || fail "${tool%%:*} is missing (Debian package ${tool#*:})"
done

scratch=$(mktemp -d)
velmor_pid=
cleanup() {
  [ -n "$velmor_pid" ] && kill "$velmor_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

# The package, with the README's command.
rm -f "$build"/velmor_*.deb
started=$(date +%s%N)
cmake --build "$build" --target package >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "building the package failed"; }
echo "package built in $((($(date +%s%N) - started) / 1000000)) ms"
debs=("$build"/velmor_*_amd64.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one velmor_<version>_amd64.deb in $build"
deb=${debs[0]}
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes"

# Control fields: the project's version, the fonts, the libraries found in the binary.
field() { dpkg-deb -f "$deb" "$1"; }
version=$(sed -nE 's/^project\(Velmor VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
[ "$(field Package)" = velmor ] || fail "package name is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "package version '$(field Version)', project '$version'"
[ -n "$(field Maintainer)" ] || fail "no maintainer field"
depends=$(field Depends)
echo "Depends: $depends"
for want in fonts-noto-cjk qt6-qpa-plugins libqt6widgets6 libqt6webenginewidgets6; do
  [[ ", $depends," == *", $want"[\ ,]* ]] || fail "Depends lacks $want"
done
# Every dependency names a package this machine has installed, at a version that satisfies it.
IFS=',' read -ra deps <<<"$depends"
for dep in "${deps[@]}"; do
  read -r name op ver <<<"$(echo "$dep" | tr -d '()')"
  have=$(dpkg-query -W -f='${db:Status-Status} ${Version}\n' "$name" 2>/dev/null |
    sed -n 's/^installed //p' | head -n 1)
  [ -n "$have" ] || fail "dependency $name is not installed here"
  [ -z "${op:-}" ] || dpkg --compare-versions "$have" "$op" "$ver" ||
    fail "dependency $dep: installed $have"
done
# Nothing runs at install time, so nothing can grant the program a capability or set-uid bit.
scripts=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -vxE '\./|\./control|\./md5sums' || true)
[ -z "$scripts" ] || fail "the package has maintainer scripts: $scripts"

# The files: exactly these.
sizes=(16 32 48 64 128 256)
expected=(./usr/bin/velmor ./usr/lib/velmor/velmor-window ./usr/lib/velmor/velmor-link-service
  ./usr/lib/velmor/engine/velmor-web-engine.so
  ./usr/share/applications/velmor.desktop ./usr/share/doc/velmor/copyright)
for s in "${sizes[@]}"; do expected+=("./usr/share/icons/hicolor/${s}x${s}/apps/velmor.png"); done
dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sort >"$scratch/files"
metainfo=$(grep -E '^\./usr/share/metainfo/[^/]+\.metainfo\.xml$' "$scratch/files" || true)
[ -n "$metainfo" ] || fail "no AppStream metadata in usr/share/metainfo"
expected+=("$metainfo")
printf '%s\n' "${expected[@]}" | sort >"$scratch/expected"
if ! diff -u "$scratch/expected" "$scratch/files"; then
  fail "the package's files are not the expected ones (- missing, + unexpected)"
fi

root=$scratch/root
dpkg-deb -x "$deb" "$root"
# The programs: root's, mode 755, with no library search path. velmor is the launcher, which
# links no Qt (under sudo it runs as root until it splits); the window program beside the link
# service in usr/lib/velmor is the Qt program it executes.
for program in usr/bin/velmor usr/lib/velmor/velmor-window usr/lib/velmor/velmor-link-service; do
  [ "$(stat -c %a "$root/$program")" = 755 ] || fail "$program is not mode 755"
  [ "$(dpkg-deb --fsys-tarfile "$deb" | tar -tv "./$program" | awk '{print $2}')" = root/root ] ||
    fail "$program is not root's"
  if readelf -d "$root/$program" | grep -qE 'RPATH|RUNPATH'; then
    fail "$program still has a library search path: $(readelf -d "$root/$program" | grep -E 'RPATH|RUNPATH')"
  fi
done
if readelf -d "$root/usr/bin/velmor" | grep -E 'NEEDED' | grep -q 'libQt'; then
  fail "the launcher links Qt: $(readelf -d "$root/usr/bin/velmor" | grep NEEDED | grep libQt)"
fi
readelf -d "$root/usr/lib/velmor/velmor-window" | grep NEEDED | grep -q 'libQt6Widgets' ||
  fail "the window program does not link Qt Widgets"

# The link service, the only part that stays root under sudo: where the launcher looks for it,
# and with no Qt library in it.
service=$root/usr/lib/velmor/velmor-link-service
if readelf -d "$service" | grep -E 'NEEDED' | grep -q 'libQt'; then
  fail "the link service links Qt: $(readelf -d "$service" | grep NEEDED | grep libQt)"
fi

# The browser engine's module, loaded by the program on its first web page: beside it where it
# looks, root's, with no library search path; the window program links no library of the engine.
module=$root/usr/lib/velmor/engine/velmor-web-engine.so
[ "$(dpkg-deb --fsys-tarfile "$deb" | tar -tv ./usr/lib/velmor/engine/velmor-web-engine.so | awk '{print $2}')" = root/root ] ||
  fail "usr/lib/velmor/engine/velmor-web-engine.so is not root's"
[ $(($(stat -c %#a "$module") & 022)) -eq 0 ] || fail "usr/lib/velmor/engine/velmor-web-engine.so may be written by others"
if readelf -d "$module" | grep -qE 'RPATH|RUNPATH'; then
  fail "the engine's module has a library search path"
fi
readelf -d "$module" | grep NEEDED | grep -q 'libQt6WebEngineWidgets' ||
  fail "the engine's module does not link the engine"
window_program=$root/usr/lib/velmor/velmor-window
if readelf -d "$window_program" | grep NEEDED | grep -qE 'libQt6(WebEngine|Quick|Qml)'; then
  fail "the window program links the engine: $(readelf -d "$window_program" | grep NEEDED | grep -E 'libQt6(WebEngine|Quick|Qml)')"
fi

# The desktop files as they are inside the package.
# Clean: no error, no warning, and no hint either (a hint such as two main categories puts the
# entry in the menu twice).
validation=$(desktop-file-validate "$root/usr/share/applications/velmor.desktop" 2>&1) ||
  fail "desktop-file-validate: $validation"
[ -z "$validation" ] || fail "desktop-file-validate is not clean: $validation"
# No error and no warning, from Debian 12's AppStream (0.16) and Debian 13's (1.0) alike; their
# remarks (I:, and P: for pedantic hints) are shown, never let through unseen.
validation=$(appstreamcli validate --no-net --pedantic "$root${metainfo#.}" 2>&1) ||
  fail "appstreamcli validate: $validation"
echo "$validation" | grep -E '^[A-Z]: ' || true
! grep -qE '^[EW]: ' <<<"$validation" || fail "appstreamcli validate warns: $(grep -E '^[EW]: ' <<<"$validation")"
grep -q '<binary>velmor</binary>' "$root${metainfo#.}" || fail "the metadata provides no binary velmor"
grep -q '<launchable type="desktop-id">velmor.desktop</launchable>' "$root${metainfo#.}" ||
  fail "the metadata does not launch velmor.desktop"

# Each icon has the size its folder names, and a picture on it: mostly opaque, many colours.
for s in "${sizes[@]}"; do
  png=$root/usr/share/icons/hicolor/${s}x${s}/apps/velmor.png
  read -r w h colours opaque <<<"$(convert "$png" -format '%w %h %k ' info: &&
    convert "$png" -alpha extract -format '%[fx:mean]' info:)"
  [ "$w" = "$s" ] && [ "$h" = "$s" ] || fail "icon ${s}x${s} is ${w}x${h}"
  [ "$colours" -ge 10 ] || fail "icon ${s}x${s} has $colours colours"
  awk -v o="$opaque" 'BEGIN { exit !(o > 0.5) }' || fail "icon ${s}x${s} is mostly transparent ($opaque)"
done
echo "icons: ${sizes[*]} with their folders' sizes, drawn"

# The unpacked program says the package's version.
[ "$(PATH="$root/usr/bin:/usr/bin:/bin" velmor --version)" = "velmor $version" ] ||
  fail "velmor --version says '$(PATH="$root/usr/bin:/usr/bin:/bin" velmor --version)', the package $version"

# The unpacked program, started by name as the desktop entry does, from a folder outside the
# source and build trees, with nothing of the build on its paths.
mkdir "$scratch/home"
cd "$scratch/home"
# As root the web panel starts the engine only with its sandbox switched off deliberately.
sandbox=()
[ "$(id -u)" -ne 0 ] || sandbox=(QTWEBENGINE_DISABLE_SANDBOX=1)
env "${sandbox[@]}" PATH="$root/usr/bin:/usr/bin:/bin" HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/home" \
  velmor >"$scratch/velmor.log" 2>&1 &
velmor_pid=$!
# The window, and the same window again a moment later: it keeps its one native window.
find_window() {
  local w
  for _ in $(seq 1 150); do
    w=$(xdotool search --onlyvisible --name '^Velmor修改器$' 2>/dev/null | head -n 1) || true
    [ -n "$w" ] && { echo "$w"; return 0; }
    kill -0 "$velmor_pid" 2>/dev/null || return 1
    sleep 0.2
  done
  return 1
}
window=$(find_window) || { cat "$scratch/velmor.log"; fail "no window titled Velmor修改器 within 30 s"; }
sleep 2
[ "$(find_window)" = "$window" ] || { cat "$scratch/velmor.log"; fail "the window titled Velmor修改器 was made anew"; }
[ "$(xdotool getwindowpid "$window")" = "$velmor_pid" ] || fail "the window is not the started velmor's"
# The launcher became the window program beside the link service, in the same process.
[ "$(readlink "/proc/$velmor_pid/exe")" = "$root/usr/lib/velmor/velmor-window" ] ||
  fail "the running program is $(readlink "/proc/$velmor_pid/exe")"
echo "window titled Velmor修改器 shown by the unpacked usr/bin/velmor (usr/lib/velmor/velmor-window)"
if [ -n "${VELMOR_PACKAGE_SHOT:-}" ]; then import -window root "$VELMOR_PACKAGE_SHOT"; fi

# A web page (nothing listens on port 1: the engine's error page is a page all the same): the
# unpacked program finds its engine module, whose process starts. The web panel's button 网页 sits
# at 328,96 (65 x 25), the address box at the panel's top, 关闭网页 at its top right.
xdotool mousemove --window "$window" 360 108 click 1 || fail "could not click the web panel's button"
sleep 1
xdotool mousemove --window "$window" 150 9 click 1 key ctrl+a type 'http://127.0.0.1:1/'
xdotool key Return
engine=
for _ in $(seq 1 150); do
  engine=$(pgrep -P "$velmor_pid" QtWebEngine | head -n 1) && break
  sleep 0.2
done
[ -n "$engine" ] || { cat "$scratch/velmor.log"; fail "no engine process 30 s after a web page was asked for"; }
if grep -q 'module' "$scratch/velmor.log"; then
  cat "$scratch/velmor.log"
  fail "the unpacked program could not use its engine module"
fi
echo "the unpacked program's first web page started the engine from usr/lib/velmor/engine"
# The engine's view may have made the native window anew, once.
sleep 2
window=$(find_window) || { cat "$scratch/velmor.log"; fail "no window after the web page"; }
xdotool mousemove --window "$window" 356 8 click 1 || fail "could not close the web panel"
sleep 1

# The exit button 離開 sits in the button column at 328,216 (65 x 25) of the window.
xdotool mousemove --window "$window" 360 228 click 1 || fail "could not click the exit button"
for _ in $(seq 1 50); do
  kill -0 "$velmor_pid" 2>/dev/null || break
  sleep 0.2
done
if kill -0 "$velmor_pid" 2>/dev/null; then
  fail "velmor is still running 10 s after a click on its exit button"
fi
status=0
wait "$velmor_pid" || status=$?
velmor_pid=
[ "$status" -eq 0 ] || { cat "$scratch/velmor.log"; fail "velmor ended with status $status"; }
echo "velmor ended on its exit button"
