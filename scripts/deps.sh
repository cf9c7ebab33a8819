# Sourced by the other scripts: installs the Debian packages the build, the
# tests and the program need, when any of them is missing (clang and its
# run-time libraries for libFuzzer and the sanitizers: scripts/fuzz, .ci/run).
ROWSMITH_PACKAGES=(
  cmake g++ make pkg-config gettext
  googletest libgtest-dev libgmock-dev libbenchmark-dev libpcre2-dev
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev libxkbcommon-dev
  fonts-ipafont-gothic fonts-ipafont-mincho fonts-noto-cjk
  xvfb xauth mawk gawk perl
  at-spi2-core python3-pyatspi dbus-x11
  desktop-file-utils appstream file dpkg-dev groff-base parallel
  clang libclang-rt-14-dev
)

# rowsmith_install_deps [PACKAGE...]: those packages, or else all of the above.
rowsmith_install_deps() {
  local missing=()
  local p wanted=("$@")
  [ ${#wanted[@]} -eq 0 ] && wanted=("${ROWSMITH_PACKAGES[@]}")
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing Debian packages: ${missing[*]}" >&2
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  # sudo drops the environment: the setting goes in through env.
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

rowsmith_build() {
  local dir=$1; shift
  cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)"
}
