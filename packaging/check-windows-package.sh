#!/usr/bin/env bash
# Builds the Windows zip and installer from a Windows build with the program and tries both the
# way a player would, in a fresh Wine prefix:
#   packaging/check-windows-package.sh BUILD_WIN_DIR
# The zip's files; the installer asking for no elevation; its silent install (program, Start menu
# shortcut, entry among the installed programs, nothing for the whole machine); the installed
# velmor.exe started through its shortcut, showing its window; an uninstall refused while it
# runs; the silent uninstall removing all of it, folder included; the unpacked zip's velmor.exe
# showing its window. DISPLAY must name an X server (Wine shows the windows there). Needs wine
# (with its 64-bit loader), makensis (Debian package nsis), unzip, xdotool.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:?usage: packaging/check-windows-package.sh BUILD_WIN_DIR}
build=$(cd "$build" && pwd)
# The Start menu shortcut and the entry among the installed programs bear the program's title.
title='Velmor修改器'
window_title=$title
fail() {
  echo "check-windows-package: $*" >&2
  exit 1
}
[ -n "${DISPLAY:-}" ] || fail "no X display (DISPLAY is not set)"
for tool in wine:wine wineserver:wine makensis:nsis unzip:unzip xdotool:xdotool timeout:coreutils \
  od:coreutils; do
  command -v "${tool%%:*}" >/dev/null || fail "${tool%%:*} is missing (Debian package ${tool#*:})"
done
# The 64-bit loader (scripts/wine64.sh says why).
. "$(dirname "$0")/../scripts/wine64.sh"
velmor_pick_wine64 || fail "wine is missing (Debian packages wine wine64)"

# One locale whatever the caller's: Wine's prefix, and so the installer's language, follow it.
export LC_ALL=C.UTF-8
scratch=$(mktemp -d)
export WINEPREFIX=$scratch/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  if [ -d "$WINEPREFIX" ]; then
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
started=$(date +%s%N)
ms() { echo $((($(date +%s%N) - $1) / 1000000)); }

# --- Both files ------------------------------------------------------------------------------
version=$(sed -nE 's/^project\(Velmor VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
zip=$build/velmor-$version-windows-x64.zip
setup=$build/velmor-$version-windows-x64-setup.exe
rm -f "$zip" "$setup"
cmake --build "$build" --target package >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "building the packages failed"; }
echo "packages built in $(ms "$started") ms"
for f in "$zip" "$setup"; do
  [ -f "$f" ] || fail "$(basename "$f") was not made in $build"
  echo "$(basename "$f"): $(stat -c %s "$f") bytes"
done

# The zip: the three files at its root, nothing else.
unzip -Z1 "$zip" | sort >"$scratch/files"
printf '%s\n' LICENSE.txt README.txt velmor.exe >"$scratch/expected"
diff -u "$scratch/expected" "$scratch/files" ||
  fail "the zip's files are not the expected ones (- missing, + unexpected)"
unzip -q "$zip" -d "$scratch/zip"
exe=$scratch/zip/velmor.exe
# A 64-bit program for the Windows GUI subsystem: started from the Start menu or Explorer, a
# console program would open a console window beside its own.
pe=$(od -An -tu4 -j60 -N4 "$exe" | tr -d ' ')
[ "$(od -An -tu2 -j$((pe + 4)) -N2 "$exe" | tr -d ' ')" = 34404 ] || fail "velmor.exe is not an x86-64 program"
[ "$(od -An -tu2 -j$((pe + 24 + 68)) -N2 "$exe" | tr -d ' ')" = 2 ] ||
  fail "velmor.exe is not a Windows GUI program (subsystem $(od -An -tu2 -j$((pe + 24 + 68)) -N2 "$exe" | tr -d ' '))"
# Text for Windows' own editor: CRLF lines; README.txt is marked UTF-8 and speaks both languages.
for f in README.txt LICENSE.txt; do
  if grep -q $'[^\r]$' "$scratch/zip/$f"; then fail "$f has lines without CRLF"; fi
done
[ "$(head -c 3 "$scratch/zip/README.txt" | od -An -tx1 | tr -d ' ')" = efbbbf ] ||
  fail "README.txt does not start with a UTF-8 byte order mark"
for want in "$version" Ctrl+Alt+H Ctrl+Alt+S 管理员 administrator; do
  grep -qF "$want" "$scratch/zip/README.txt" || fail "README.txt does not mention $want"
done
cmp -s <(tr -d '\r' <"$scratch/zip/LICENSE.txt") LICENSE || fail "LICENSE.txt is not the project's LICENSE"

# The installer asks Windows for no elevation: its manifest runs it as the invoking user. (Wine
# does not enforce this, so it is read from the file.)
grep -aq 'requestedExecutionLevel level="asInvoker"' "$setup" ||
  fail "the installer's manifest does not run it as the invoking user"

# --- A fresh Wine prefix ---------------------------------------------------------------------
mkdir "$WINEPREFIX"
t=$(date +%s%N)
timeout 120 "$wine64" wineboot -i >/dev/null 2>&1 || fail "wineboot failed or took too long"
echo "Wine prefix made in $(ms "$t") ms"
wine_out() { timeout 60 "$wine64" "$@" 2>/dev/null | tr -d '\r'; }
# The folder in drive_c, not through Wine's drive links, so that paths compare.
unix_path() { readlink -m "$(wine_out winepath -u "$1")"; }
local_appdata=$(wine_out cmd /c echo %LOCALAPPDATA%)
appdata=$(wine_out cmd /c echo %APPDATA%)
[[ "$local_appdata" == [A-Za-z]:\\* && "$appdata" == [A-Za-z]:\\* ]] ||
  fail "could not ask Wine for the user's folders ('$local_appdata', '$appdata')"
install_win="$local_appdata\\Programs\\Velmor"
install_dir=$(unix_path "$install_win")
shortcut=$(unix_path "$appdata\\Microsoft\\Windows\\Start Menu\\Programs")/$title.lnk
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmor'
machine_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmor'

# read_entry: exports the uninstall entry through Wine's reg; reg_value NAME then gives one of its
# values as the list of installed programs reads it: a string, or a DWORD as 0x... ("" when
# there is none). (reg query would print through the console's code page, which loses Chinese.)
read_entry() {
  rm -f "$scratch/entry.reg"
  wine_out reg export "$key" "$(wine_out winepath -w "$scratch/entry.reg")" /y >/dev/null ||
    fail "reg export $key failed"
  iconv -f UTF-16 -t UTF-8 "$scratch/entry.reg" | tr -d '\r' >"$scratch/entry.txt" ||
    fail "the exported entry is not UTF-16 text"
}
reg_value() {
  local line
  line=$(grep -m 1 -F "\"$1\"=" "$scratch/entry.txt") || return 0
  line=${line#*=}
  case $line in
  dword:*) echo "0x${line#dword:}" ;;
  \"*\") line=${line:1:-1}; line=${line//\\\"/\"}; echo "${line//\\\\/\\}" ;;
  *) echo "$line" ;;
  esac
}
# velmor_files: what lies in the install folder, one name a line.
velmor_files() { (cd "$install_dir" && find . -mindepth 1 | sed 's|^\./||' | sort); }

# start_and_find WHAT UNIX_EXE COMMAND...: starts velmor.exe with COMMAND, finds its window,
# checks it is that velmor.exe's and stays the same window; sets $window and $pid.
start_and_find() {
  local what=$1 want=$2
  shift 2
  timeout 60 "$@" >"$scratch/start.log" 2>&1 || { cat "$scratch/start.log"; fail "$what: could not start it"; }
  window=
  for _ in $(seq 1 150); do
    window=$(xdotool search --onlyvisible --name "^$window_title\$" 2>/dev/null | head -n 1) || true
    [ -n "$window" ] && break
    sleep 0.2
  done
  [ -n "$window" ] || fail "$what: no window titled $window_title within 30 s"
  pid=$(xdotool getwindowpid "$window") || fail "$what: the window names no process"
  # Wine shows a program's Windows command line as the process's own.
  local cmdline want_win
  cmdline=$(tr '\0' ' ' <"/proc/$pid/cmdline")
  want_win=$(wine_out winepath -w "$want")
  [[ "${cmdline,,}" == *"${want_win,,}"* ]] || fail "$what: the window belongs to '$cmdline', not $want_win"
  sleep 2
  [ "$(xdotool search --onlyvisible --name "^$window_title\$" | head -n 1)" = "$window" ] ||
    fail "$what: the window titled $window_title was made anew or went away"
  echo "$what: window titled $window_title shown by $want_win"
}
# close_velmor WHAT: asks velmor.exe to close, as the window's close button does, and waits for
# it, then for the prefix to wind down: with its last program gone Wine shuts its desktop and
# server down, and a program started meanwhile waits some ten seconds for that to end.
close_velmor() {
  wine_out taskkill /im velmor.exe >/dev/null || fail "$1: taskkill found no velmor.exe"
  for _ in $(seq 1 50); do
    if ! kill -0 "$pid" 2>/dev/null; then
      timeout 60 wineserver -w || fail "$1: the Wine prefix did not wind down within 60 s"
      return 0
    fi
    sleep 0.2
  done
  fail "$1: velmor.exe still runs 10 s after it was asked to close"
}

# --- Silent install --------------------------------------------------------------------------
t=$(date +%s%N)
timeout 120 "$wine64" "$setup" /S >"$scratch/setup.log" 2>&1 ||
  { status=$?; cat "$scratch/setup.log"; fail "the silent install failed (exit $status)"; }
echo "silent install in $(ms "$t") ms"
[ -d "$install_dir" ] || fail "nothing was installed in $install_win"
printf '%s\n' LICENSE.txt README.txt uninstall.exe velmor.exe | sort >"$scratch/expected"
velmor_files >"$scratch/files"
diff -u "$scratch/expected" "$scratch/files" ||
  fail "the install folder's files are not the expected ones (- missing, + unexpected)"
for f in velmor.exe README.txt LICENSE.txt; do
  cmp -s "$install_dir/$f" "$scratch/zip/$f" || fail "the installed $f differs from the zip's"
done
[ -f "$shortcut" ] || fail "no Start menu shortcut $title.lnk"

# The entry in the list of installed programs, for this user only.
read_entry
[ "$(reg_value DisplayName)" = "$title" ] || fail "DisplayName is '$(reg_value DisplayName)'"
[ "$(reg_value DisplayVersion)" = "$version" ] || fail "DisplayVersion is '$(reg_value DisplayVersion)'"
[ -n "$(reg_value Publisher)" ] || fail "no Publisher"
[ "$(reg_value DisplayIcon)" = "$install_win\\velmor.exe,0" ] || fail "DisplayIcon is '$(reg_value DisplayIcon)'"
[ "$(reg_value InstallLocation)" = "$install_win" ] || fail "InstallLocation is '$(reg_value InstallLocation)'"
[ "$(reg_value UninstallString)" = "\"$install_win\\uninstall.exe\"" ] ||
  fail "UninstallString is '$(reg_value UninstallString)'"
[ "$(reg_value QuietUninstallString)" = "\"$install_win\\uninstall.exe\" /S" ] ||
  fail "QuietUninstallString is '$(reg_value QuietUninstallString)'"
# The size in KiB, within a block per file of what the folder holds.
size=$(reg_value EstimatedSize)
[[ "$size" == 0x* ]] || fail "EstimatedSize is '$size'"
bytes=$(find "$install_dir" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
awk -v r=$((size)) -v b="$bytes" 'BEGIN { exit !(r * 1024 >= b - 4 * 4096 && r * 1024 <= b + 4 * 4096) }' ||
  fail "EstimatedSize is $((size)) KiB, the folder holds $bytes bytes"
if wine_out reg query "$machine_key" >/dev/null; then fail "the install wrote an entry for the whole machine"; fi
echo "installed: $(velmor_files | tr '\n' ' ')- shortcut $title.lnk, entry $key ($((size)) KiB)"
# Installing again over it, as an update does, leaves the same files.
timeout 120 "$wine64" "$setup" /S >/dev/null 2>&1 || fail "installing again over the first install failed"
velmor_files | diff -u "$scratch/expected" - || fail "installing again changed the folder's files"
others=$(find "$WINEPREFIX/drive_c" -iname '*velmor*' ! -path "$install_dir" ! -path "$install_dir/*" \
  ! -path "$shortcut" | head -n 5)
[ -z "$others" ] || fail "the install put files elsewhere: $others"
echo "installed again over it: the same files, nothing elsewhere"

# --- The installed program, started through its shortcut ------------------------------------
start_and_find "installed" "$install_dir/velmor.exe" "$wine64" start /unix "$shortcut"

# Uninstalling while it runs is refused before anything is removed. _?= runs the uninstaller in
# place, so its exit status is the uninstall's.
status=0
timeout 60 "$wine64" "$install_dir/uninstall.exe" /S "_?=$install_win" >/dev/null 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "the uninstall went ahead while velmor.exe was running"
velmor_files | diff -q "$scratch/expected" - >/dev/null ||
  fail "the refused uninstall removed files: $(velmor_files | tr '\n' ' ')"
[ -f "$shortcut" ] || fail "the refused uninstall removed the shortcut"
wine_out reg query "$key" >/dev/null || fail "the refused uninstall removed the entry"
echo "uninstall refused while velmor.exe runs (exit $status), nothing removed"
close_velmor "installed"

# --- Silent uninstall ------------------------------------------------------------------------
# The uninstaller copies itself away and returns at once; the copy does the work.
t=$(date +%s%N)
timeout 60 "$wine64" "$install_dir/uninstall.exe" /S >/dev/null 2>&1 || fail "the silent uninstall failed to start"
for _ in $(seq 1 300); do
  [ ! -e "$install_dir" ] && [ ! -e "$shortcut" ] && ! wine_out reg query "$key" >/dev/null && break
  sleep 0.2
done
[ ! -e "$install_dir" ] || fail "the uninstall left $install_win behind: $(velmor_files | tr '\n' ' ')"
[ ! -e "$shortcut" ] || fail "the uninstall left the shortcut"
if wine_out reg query "$key" >/dev/null; then fail "the uninstall left the entry $key"; fi
left=$(find "$WINEPREFIX/drive_c" -iname '*velmor*' | head -n 5)
[ -z "$left" ] || fail "the uninstall left: $left"
echo "silent uninstall in $(ms "$t") ms: program, folder, shortcut and entry gone"

# --- The zip, unpacked -----------------------------------------------------------------------
start_and_find "unpacked zip" "$exe" "$wine64" start /unix "$exe"
close_velmor "unpacked zip"

echo "checked in $(ms "$started") ms"
