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

brimvale_install_missing() {
  local missing=()
  local pkg
  for pkg in "${brimvale_packages[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  echo "Installing missing packages: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
  fi
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Every build these scripts configure takes these options. CI sets
# BRIMVALE_WARNINGS_AS_ERRORS=ON, so that a compiler warning fails it; left
# unset, a build never fails on one (a newer compiler may warn of more).
brimvale_cmake_options=(-DBRIMVALE_WARNINGS_AS_ERRORS="${BRIMVALE_WARNINGS_AS_ERRORS:-OFF}")

brimvale_build() {
  cmake -S "$BRIMVALE_ROOT" -B "$BRIMVALE_BUILD" -G Ninja "${brimvale_cmake_options[@]}" "$@"
  cmake --build "$BRIMVALE_BUILD" --parallel
}
