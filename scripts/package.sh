#!/usr/bin/env bash
# The README's Install section as a newcomer follows it: a Release build
# without tests in its folder (build-release/), configured afresh, the
# build, and `cpack -G DEB`; then the package is checked to hold the three
# programs and to depend on what they link. CI runs it, so that the section
# cannot break unseen. The folder is configured afresh rather than removed:
# it holds the lists that uninstall an earlier `cmake --install` from it.
set -euo pipefail
source "$(dirname "$0")/common.sh"

brimvale_install_missing
build="$BRIMVALE_ROOT/build-release"
cmake --fresh -S "$BRIMVALE_ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  "${brimvale_cmake_options[@]}"
cmake --build "$build" --parallel
rm -f "$build"/brimvale-sprite-editor_*.deb
(cd "$build" && cpack -G DEB)

shopt -s nullglob
packages=("$build"/brimvale-sprite-editor_*_"$(dpkg --print-architecture)".deb)
if [ ${#packages[@]} -ne 1 ]; then
  echo "package.sh: expected one package in $build, found ${#packages[@]}" >&2
  exit 1
fi
package=${packages[0]}
contents=$(dpkg-deb --contents "$package")
for program in brimvale-sprite-editor brimvale-sprite brimvale-make-demo-rom; do
  if ! grep -q "\./usr/bin/$program\$" <<<"$contents"; then
    echo "package.sh: $package does not hold /usr/bin/$program" >&2
    exit 1
  fi
done
depends=$(dpkg-deb --field "$package" Depends)
for needed in libqt6widgets6 libpng16-16 fonts-liberation; do
  if ! grep -q "$needed" <<<"$depends"; then
    echo "package.sh: $package does not depend on $needed (Depends: $depends)" >&2
    exit 1
  fi
done
echo "package.sh: $(basename "$package") holds the three programs; Depends: $depends"
