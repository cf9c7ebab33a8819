# Sourced by scripts/package-check and scripts/fresh-check: a clean Debian 12
# (bookworm) system in a folder, to enter with chroot. Needs root and the
# network.
#
# The base system is made once with `debootstrap --variant=minbase` (plus
# sudo) and kept in $ROWSMITH_CACHE (default /var/cache/rowsmith; remade when
# over 30 days old or when its folder is removed); each run works on a fresh
# copy of it. The .deb archives that debootstrap and apt-get download are kept
# there too, so a warm run downloads little, but every package is still
# installed as on a new machine.
#
#   debian_root_lock               one run at a time uses the cache
#   debian_root_make TARGET        TARGET becomes a pristine copy of the base
#   debian_root_mount TARGET       /proc, /sys, /dev, /dev/pts, /dev/shm and
#                                  the apt archive cache mounted into TARGET
#   debian_root_bind DIR TARGET    DIR of this system bound at the same place
#   debian_root_cleanup            ends every process still running in the
#                                  root, unmounts in reverse order and removes
#                                  the root (unless DEBIAN_ROOT_KEEP=true);
#                                  for the scripts' EXIT trap
#   in_root COMMAND...             runs COMMAND in the root as root, with a
#                                  plain environment
#   debian_root_wait_window DISPLAY PID SECONDS
#                                  waits until a window titled "Rowsmith" is
#                                  on DISPLAY while PID still runs
ROWSMITH_CACHE=${ROWSMITH_CACHE:-/var/cache/rowsmith}
ROWSMITH_MIRROR=${ROWSMITH_MIRROR:-http://deb.debian.org/debian}
DEBIAN_ROOT_KEEP=${DEBIAN_ROOT_KEEP:-false}
debian_root_target=
debian_root_mounts=()

debian_root_lock() {
  mkdir -p "$ROWSMITH_CACHE"
  exec 9>"$ROWSMITH_CACHE/lock"
  if ! flock -n 9; then
    echo "waiting for another run that uses $ROWSMITH_CACHE ..." >&2
    flock 9
  fi
}

debian_root_make() {
  local target=$1 base=$ROWSMITH_CACHE/bookworm-minbase
  if [ -f "$base/.complete" ] && [ -n "$(find "$base/.complete" -mtime +30)" ]; then
    echo "the cached base root is over 30 days old: making it again" >&2
    rm -rf "$base"
  fi
  if [ ! -f "$base/.complete" ]; then
    echo "== debootstrap bookworm (minbase) into $base" >&2
    rm -rf "$base.part"
    mkdir -p "$ROWSMITH_CACHE/debs"
    debootstrap --variant=minbase --include=sudo --cache-dir="$ROWSMITH_CACHE/debs" \
      bookworm "$base.part" "$ROWSMITH_MIRROR" >"$ROWSMITH_CACHE/debootstrap.log" 2>&1 ||
      { tail -20 "$ROWSMITH_CACHE/debootstrap.log" >&2; return 1; }
    # The archives are kept in the cache, not in the root.
    rm -f "$base.part"/var/cache/apt/archives/*.deb
    touch "$base.part/.complete"
    rm -rf "$base"
    mv "$base.part" "$base"
  fi
  debian_root_target=$target
  rm -rf "$target"
  mkdir -p "$(dirname "$target")"
  cp -a "$base" "$target"
  rm -f "$target/.complete"
  cp /etc/resolv.conf "$target/etc/resolv.conf"
  # As an installed system names itself (sudo looks its name up).
  printf '127.0.0.1\tlocalhost\n127.0.1.1\t%s\n' "$(hostname)" >"$target/etc/hosts"
}

debian_root_bind() { # debian_root_bind [MOUNT-OPTIONS...] DIR TARGET
  local dir=${*: -2:1} target=${*: -1}
  mkdir -p "$target$dir"
  mount --bind "${@:1:$#-2}" "$dir" "$target$dir"
  debian_root_mounts+=("$target$dir")
}

debian_root_mount() {
  local target=$1
  mkdir -p "$target/proc" "$target/sys" "$target/dev/shm"
  mount -t proc proc "$target/proc" && debian_root_mounts+=("$target/proc")
  mount -t sysfs sysfs "$target/sys" && debian_root_mounts+=("$target/sys")
  debian_root_bind /dev "$target"
  debian_root_bind /dev/pts "$target"
  mount -t tmpfs -o mode=1777 tmpfs "$target/dev/shm" && debian_root_mounts+=("$target/dev/shm")
  mkdir -p "$ROWSMITH_CACHE/apt-archives/partial"
  mount --bind "$ROWSMITH_CACHE/apt-archives" "$target/var/cache/apt/archives" &&
    debian_root_mounts+=("$target/var/cache/apt/archives")
}

# Every process whose root is TARGET (or a folder in it) is one this run
# started there.
debian_root_kill_processes() {
  local target=$1 signal=$2 found=1 dir root
  for dir in /proc/[0-9]*; do
    root=$(readlink "$dir/root" 2>/dev/null) || continue
    if [ "$root" = "$target" ] || [[ "$root" == "$target/"* ]]; then
      kill "-$signal" "${dir#/proc/}" 2>/dev/null && found=0
    fi
  done
  return $found
}

debian_root_cleanup() {
  local target=$debian_root_target i
  [ -n "$target" ] || return 0
  if debian_root_kill_processes "$target" TERM; then
    for i in 1 2 3 4 5 6 7 8 9 10; do
      debian_root_kill_processes "$target" 0 || break
      sleep 0.5
    done
    debian_root_kill_processes "$target" KILL || true
  fi
  for ((i = ${#debian_root_mounts[@]} - 1; i >= 0; i--)); do
    umount "${debian_root_mounts[i]}" 2>/dev/null || umount -l "${debian_root_mounts[i]}" 2>/dev/null || true
  done
  debian_root_mounts=()
  # Never delete through a mount that is still in place.
  if grep -qF " $target/" /proc/self/mounts; then
    echo "left $target in place: something is still mounted in it" >&2
  elif ! $DEBIAN_ROOT_KEEP; then
    rm -rf "$target"
  fi
}

in_root() {
  chroot "$debian_root_target" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    LANG=C.UTF-8 "$@"
}

debian_root_wait_window() {
  local display=$1 pid=$2 seconds=$3 i
  for ((i = 0; i < seconds * 10; i++)); do
    kill -0 "$pid" 2>/dev/null || return 1
    DISPLAY=$display xwininfo -root -tree 2>/dev/null | grep -q '"Rowsmith"' && return 0
    sleep 0.1
  done
  return 1
}
