# Shared by run.sh, test.sh and the scripts beside this one: install the
# Debian packages the build needs when they are missing, then configure and
# build. dpkg-dev and file are for `cpack -G DEB` (dpkg-shlibdeps needs both).

BRIMVALE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BRIMVALE_BUILD="${BRIMVALE_BUILD:-$BRIMVALE_ROOT/build}"

brimvale_packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libgl-dev libpng-dev libgif-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation
  xvfb xauth
  desktop-file-utils appstream man-db
  dpkg-dev file
)

# Only the tests need these: ImageMagick re-saves images as paint programs do,
# strace makes the system's calls fail on demand and counts the files opened,
# openbox frames the editor's window as a desktop does, and x11-utils reads
# where it framed it.
brimvale_test_packages=(imagemagick strace openbox x11-utils)

# Runs a command as root: with sudo, unless this is root already.
brimvale_as_root() {
  if [ "$(id -u)" -ne 0 ]; then
    sudo "$@"
  else
    "$@"
  fi
}

# Installs those of the named packages that are missing.
brimvale_install_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  echo "Installing missing packages: ${missing[*]}"
  brimvale_as_root apt-get update -qq
  brimvale_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The packages of the Linux build, and any others named.
brimvale_install_missing() {
  brimvale_install_packages "${brimvale_packages[@]}" "$@"
}

# Every build these scripts configure takes these options. CI sets
# BRIMVALE_WARNINGS_AS_ERRORS=ON, so that a compiler warning fails it; left
# unset, a build never fails on one (a newer compiler may warn of more).
brimvale_cmake_options=(-DBRIMVALE_WARNINGS_AS_ERRORS="${BRIMVALE_WARNINGS_AS_ERRORS:-OFF}")

brimvale_build() {
  cmake -S "$BRIMVALE_ROOT" -B "$BRIMVALE_BUILD" -G Ninja "${brimvale_cmake_options[@]}" "$@"
  cmake --build "$BRIMVALE_BUILD" --parallel
}
