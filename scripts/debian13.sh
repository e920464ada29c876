# The Debian 13 (trixie) root the suite checks the program in, and the mounts a session inside it
# needs. Sourced by scripts/debian13-root.sh and scripts/debian13-check.sh (after packages.sh).
#
# The root is made once with debootstrap from the archive this machine's own apt sources name,
# with the project's build, run and test packages (their Debian 13 versions) installed, and kept
# outside the tree in ${XDG_CACHE_HOME:-$HOME/.cache}/velmor/, in a folder named after a digest
# of what went into it: a changed package list gets a root of its own. It is never changed
# afterwards: each session works on an overlay of it that is thrown away.

VELMOR_DEBIAN13_SUITE=trixie

# What the root holds beside the minimal base. The package check builds nothing; the build inside
# needs what a Debian build of the project needs.
velmor_debian13_packages() {
  printf '%s\n' "${VELMOR_BUILD_PACKAGES[@]}" "${VELMOR_RUN_PACKAGES[@]}" "${VELMOR_TEST_PACKAGES[@]}" |
    sort -u
}

# The Debian archive this machine installs from: the first deb entry for its own release that is
# not the security archive (deb822 .sources files and one-line .list files both).
velmor_debian_mirror() {
  local codename f
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk -v want="$codename" '
      /^[[:space:]]*$/ { if (deb && suite && uri != "") { print uri; exit } deb = suite = 0; uri = ""; next }
      /^Types:/ { deb = ($0 ~ /[[:space:]]deb([[:space:]]|$)/) }
      /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == want) suite = 1 }
      /^URIs:/ { uri = $2 }
      END { if (deb && suite && uri != "") print uri }' "$f"
  done | grep -v security | head -n 1 | grep . && return 0
  cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
    awk -v want="$codename" '$1 == "deb" { u = ($2 ~ /^\[/) ? $3 : $2; s = ($2 ~ /^\[/) ? $4 : $3;
      if (s == want && u !~ /security/) { print u; exit } }' | grep .
}

# The root's folder (whether made yet or not).
velmor_debian13_cache() {
  local mirror digest
  mirror=$(velmor_debian_mirror) || return 1
  digest=$( { echo "$VELMOR_DEBIAN13_SUITE minbase $mirror"; velmor_debian13_packages; } | sha256sum | cut -c1-12)
  echo "${XDG_CACHE_HOME:-$HOME/.cache}/velmor/debian13-$VELMOR_DEBIAN13_SUITE-$digest"
}

# velmor_chroot_mounts ROOT: the kernel's file systems and the devices inside ROOT, and the host's
# X socket folder, so that a program started inside shows its window on the host's X server.
# Call it in a mount namespace of its own (unshare --mount): the mounts end with it, however the
# session ends, and the host's own mounts are never touched.
velmor_chroot_mounts() {
  local root=$1
  mount --make-rprivate / &&
    mount -t proc proc "$root/proc" &&
    mount -t sysfs sysfs "$root/sys" &&
    mount --bind /dev "$root/dev" &&
    mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts" &&
    mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm" &&
    mkdir -p "$root/tmp/.X11-unix" &&
    { [ ! -d /tmp/.X11-unix ] || mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"; }
}
