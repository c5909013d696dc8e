#!/usr/bin/env bash
# The tool and the demo maker for 64-bit Windows, cross-built with Debian's
# MinGW-w64 compiler and packed as
# build-windows/brimvale-sprite-VERSION-windows-x86_64.zip. With --test the
# tests of the tool are built too and run under wine64 (CI does this after
# the Linux suite); further arguments go to ctest.
#
# Every library is Debian's: zlib from libz-mingw-w64-dev, libpng and giflib
# built from their Debian source packages at the versions the Linux build
# links (libpng-dev's and libgif-dev's), GoogleTest from /usr/src/googletest.
# Everything is linked statically, so the programs need no DLL but Windows'
# own; the check at the end refuses any other. The libraries are kept in
# build-windows/libraries/, one stamp each, so a second run builds only the
# tool. The editor is not built: Debian has no Qt for MinGW.
set -euo pipefail
source "$(dirname "$0")/common.sh"

run_tests=false
if [[ ${1:-} == --test ]]; then
  run_tests=true
  shift
fi

# make builds giflib by its own Makefile; wine64 runs what the build makes:
# the program that fills the manual page in, the test programs as the build
# lists their tests, and the tests.
brimvale_install_packages cmake ninja-build make dpkg-dev groff-base \
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev \
  libpng-dev libgif-dev googletest wine wine64

out="$BRIMVALE_ROOT/build-windows"
libraries="$out/libraries"
sources="$out/sources"
toolchain="$BRIMVALE_ROOT/scripts/windows-toolchain.cmake"
mingw=x86_64-w64-mingw32
mkdir -p "$libraries" "$sources"

# apt-get source needs deb-src entries; a fresh Debian 12 lists only binary
# ones. The source entries added mirror them, in the form they are written in.
brimvale_add_source_entries() {
  [ -n "$(apt-cache showsrc giflib 2>/dev/null)" ] && return 0
  local added=/etc/apt/sources.list.d/brimvale-sources
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      brimvale_as_root tee "$added.sources" >/dev/null
  elif [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list | brimvale_as_root tee "$added.list" >/dev/null
  else
    echo "windows-build.sh: no APT sources found to add source entries beside" >&2
    exit 1
  fi
  brimvale_as_root apt-get update -qq
}

# The source package SOURCE at VERSION, unpacked with Debian's patches in
# $sources/SOURCE-VERSION. Each file's SHA-256 is checked against the one
# the signed source index gives for it, and dpkg-source checks the tarballs
# against the .dsc.
brimvale_debian_source() {
  local source=$1 version=$2 folder="$sources/$1-$2"
  [ -d "$folder" ] && return 0
  local downloads="$sources/$source-$version.download"
  rm -rf "$downloads"
  mkdir -p "$downloads"
  (
    cd "$downloads"
    # The list first: once the files are here, apt-get lists none of them.
    local files dsc=""
    files=$(apt-get source --print-uris -qq "$source=$version" | grep "^'" | tr -d "'")
    apt-get source --download-only -qq "$source=$version"
    while read -r uri name size hash; do
      local expected=${hash#SHA256:}
      if [[ $expected == "$hash" ]]; then
        echo "windows-build.sh: the index gives no SHA-256 for $name ($hash)" >&2
        exit 1
      fi
      if ! echo "$expected  $name" | sha256sum --quiet -c -; then
        echo "windows-build.sh: $name of $source $version does not match its SHA-256 in the source index" >&2
        exit 1
      fi
      if [[ $name == *.dsc ]]; then
        dsc=$name
      fi
    done <<<"$files"
    if [[ -z $dsc ]]; then
      echo "windows-build.sh: the source index lists no .dsc for $source $version" >&2
      exit 1
    fi
    dpkg-source -x "$dsc" unpacked
  )
  mv "$downloads/unpacked" "$folder"
  rm -rf "$downloads"
}

# The source package and version that the installed binary PACKAGE came
# from. When the archive no longer holds that version's source (a security
# update replaced it), PACKAGE is first brought up to the archive's version,
# so that the Linux and the Windows builds still link the same one.
brimvale_source_of() {
  local source version
  brimvale_add_source_entries
  read -r source version < <(dpkg-query -W -f='${source:Package} ${source:Version}\n' "$1")
  if ! apt-cache showsrc "$source" 2>/dev/null | grep -qx "Version: $version"; then
    echo "windows-build.sh: the source of $1 $version is no longer in the archive; upgrading $1" >&2
    brimvale_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --only-upgrade "$1" >&2
    read -r source version < <(dpkg-query -W -f='${source:Package} ${source:Version}\n' "$1")
  fi
  echo "$source $version"
}

brimvale_built() { [ -f "$libraries/.built-$1" ]; }
brimvale_mark_built() { touch "$libraries/.built-$1"; }

read -r png_source png_version < <(brimvale_source_of libpng-dev)
png="$png_source-$png_version"
if ! brimvale_built "$png"; then
  brimvale_debian_source "$png_source" "$png_version"
  cmake --fresh -S "$sources/$png" -B "$out/library-builds/$png" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$libraries" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON
  cmake --build "$out/library-builds/$png" --parallel
  cmake --install "$out/library-builds/$png"
  brimvale_mark_built "$png"
fi

read -r gif_source gif_version < <(brimvale_source_of libgif-dev)
gif="$gif_source-$gif_version"
if ! brimvale_built "$gif"; then
  brimvale_debian_source "$gif_source" "$gif_version"
  make -C "$sources/$gif" clean >/dev/null
  make -C "$sources/$gif" -j "$(nproc)" libgif.a CC="$mingw-gcc-posix" AR="$mingw-ar" OFLAGS=-O2
  install -D -m 0644 "$sources/$gif/libgif.a" "$libraries/lib/libgif.a"
  install -D -m 0644 "$sources/$gif/gif_lib.h" "$libraries/include/gif_lib.h"
  brimvale_mark_built "$gif"
fi

gtest="googletest-$(dpkg-query -W -f='${Version}' googletest)"
if ! brimvale_built "$gtest"; then
  cmake --fresh -S /usr/src/googletest -B "$out/library-builds/$gtest" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$libraries" \
    -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON
  cmake --build "$out/library-builds/$gtest" --parallel
  cmake --install "$out/library-builds/$gtest"
  brimvale_mark_built "$gtest"
fi

# A wine prefix of the build's own, and one wine server for the whole build,
# started here, instead of one started per program. Its first program
# (wineboot, which makes the prefix the first time) starts the services that
# live as long as the server: they are started here too, with output to a
# log of their own, because a service that a program under CMake or CTest
# started would hold its output pipe open after the program ended, and CMake
# or CTest would wait for it. A server of this prefix left from an earlier run
# is ended first, and waited for: -p refuses to start beside it.
export WINEPREFIX="$out/wine" WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
/usr/lib/wine/wineserver -k 2>/dev/null || true
/usr/lib/wine/wineserver -w
/usr/lib/wine/wineserver -p
trap '/usr/lib/wine/wineserver -k || true' EXIT
if ! /usr/lib/wine/wine64 wineboot --init </dev/null >"$out/wineboot.log" 2>&1; then
  echo "windows-build.sh: wine64 could not start in $WINEPREFIX:" >&2
  cat "$out/wineboot.log" >&2
  exit 1
fi

tool="$out/tool"
cmake -S "$BRIMVALE_ROOT" -B "$tool" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DBRIMVALE_WINDOWS_LIBRARIES="$libraries" -DBRIMVALE_WINEPREFIX="$WINEPREFIX" \
  -DBRIMVALE_WINDOWS_ZIP_DIR="$out" -DCMAKE_BUILD_TYPE=Release -DBRIMVALE_BENCH=OFF \
  -DBUILD_TESTING="$($run_tests && echo ON || echo OFF)" "${brimvale_cmake_options[@]}"
cmake --build "$tool" --parallel
cmake --build "$tool" --target brimvale-windows-zip

# Only Windows' own DLLs: anything else would have to travel with the zip.
for program in cli/brimvale-sprite.exe tools/brimvale-make-demo-rom.exe; do
  while read -r dll; do
    case "${dll,,}" in
      kernel32.dll | msvcrt.dll | user32.dll | advapi32.dll | shell32.dll | ws2_32.dll | bcrypt.dll | \
        api-ms-win-*.dll) ;;
      *)
        echo "windows-build.sh: $program needs $dll, which is not a DLL of Windows itself" >&2
        exit 1
        ;;
    esac
  done < <("$mingw-objdump" -p "$tool/$program" | sed -n 's/^\s*DLL Name: //p')
done
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$tool/CMakeCache.txt")
echo "windows-build.sh: made $out/brimvale-sprite-$version-windows-x86_64.zip"

# A test under wine spends most of its time waiting on the wine server, so
# twice as many run at once as there are cores (on two cores: 43 s for all,
# against 62 s one a core).
if $run_tests; then
  ctest --test-dir "$tool" --output-on-failure --parallel "$(($(nproc) * 2))" "$@"
fi
