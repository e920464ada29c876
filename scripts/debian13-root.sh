#!/usr/bin/env bash
# Makes the Debian 13 root the suite checks the program in (scripts/debian13.sh says what it holds
# and where it lives), unless the cache has it; prints its folder last.
#
#   scripts/debian13-root.sh            makes it unless made; prints the root's folder
#   scripts/debian13-root.sh --prefix   prints where it is or would be, makes nothing
#
# debootstrap --variant=minbase from the archive of this machine's own apt sources, then the
# project's packages with apt inside it. Needs root, debootstrap and the network. A finished root
# is marked complete (with what making it took) and never changed; roots made for an older
# package list are removed. Progress goes to stderr.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
. scripts/debian13.sh

say() { echo "debian13-root: $*" >&2; }

only_prefix=0
case ${1:-} in
"") ;;
--prefix) only_prefix=1 ;;
*) echo "usage: $0 [--prefix]" >&2; exit 2 ;;
esac

cache=$(velmor_debian13_cache) || { say "no Debian archive found in this machine's apt sources"; exit 1; }
root=$cache/root
if [ "$only_prefix" -eq 1 ] || [ -f "$cache/complete" ]; then
  echo "$root"
  exit 0
fi
[ "$(id -u)" -eq 0 ] || { say "making a root with debootstrap needs root"; exit 1; }
command -v debootstrap >/dev/null || { say "debootstrap is missing (Debian package debootstrap)"; exit 1; }

mkdir -p "$cache"
exec 9>"$cache/lock"
flock 9
if [ -f "$cache/complete" ]; then
  echo "$root"
  exit 0
fi
# Roots made for another package list or archive.
for old in "$(dirname "$cache")"/debian13-*; do
  [ "$old" = "$cache" ] || [ ! -d "$old" ] || { say "removing $old"; rm -rf --one-file-system "$old"; }
done

mirror=$(velmor_debian_mirror)
rm -rf --one-file-system "$root"
started=$(date +%s)
say "debootstrap --variant=minbase $VELMOR_DEBIAN13_SUITE from $mirror"
debootstrap --variant=minbase "$VELMOR_DEBIAN13_SUITE" "$root" "$mirror" >"$cache/debootstrap.log" 2>&1 || {
  tail -n 20 "$cache/debootstrap.log" >&2
  say "debootstrap failed (its log: $cache/debootstrap.log)"
  exit 1
}
base_done=$(date +%s)

# No service starts inside; the root's packages come from the same archive.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
mapfile -t packages < <(velmor_debian13_packages)
say "installing ${#packages[@]} packages and what they need"
# shellcheck disable=SC2016 # expanded inside the namespace
unshare --mount bash -c '
  set -e
  . scripts/debian13.sh
  root=$1
  shift
  velmor_chroot_mounts "$root"
  export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8
  chroot "$root" apt-get -q update
  chroot "$root" apt-get -q install -y "$@"
  chroot "$root" apt-get clean
' bash "$root" "${packages[@]}" >"$cache/install.log" 2>&1 || {
  tail -n 20 "$cache/install.log" >&2
  say "installing the packages failed (its log: $cache/install.log)"
  exit 1
}
finished=$(date +%s)
echo "Debian $(cat "$root/etc/debian_version"): debootstrap $((base_done - started)) s, packages $((finished - base_done)) s," \
  "$(chroot "$root" dpkg-query -W | wc -l) packages" >"$cache/complete"
say "$(cat "$cache/complete")"
echo "$root"
