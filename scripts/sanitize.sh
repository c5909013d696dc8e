#!/usr/bin/env bash
# Builds the whole project with AddressSanitizer and UndefinedBehaviorSanitizer
# (the "asan" preset) and runs every CTest test under them; any report fails
# its test. The sanitizer options live in the preset's test settings, so that
# "ctest --preset asan" on its own runs the same way.
#
# The build runs from a copy of the working tree at a path such as a
# newcomer's checkout may have: over 150 bytes long, with a space and a
# non-ASCII letter in it, below a folder that only its owner may enter. A
# test whose fixtures depend on where the project lies then fails here, not
# on a newcomer's machine. The copy is kept in build-asan-tree/ and brought up
# to date on each run, so that the build inside it stays incremental.
# The compiler is the one CXX names (gcc when unset); extra arguments go to ctest.
set -euo pipefail
source "$(dirname "$0")/common.sh"

brimvale_install_missing "${brimvale_test_packages[@]}"

outer="$BRIMVALE_ROOT/build-asan-tree"
copy="$outer/a checkout with spaces and an é in its name/$(printf 'a-long-folder-name-%.0s' 1 2 3 4 5 6)/brimvale"
if [ "$(printf %s "$copy" | wc -c)" -le 150 ]; then
  copy="$copy/$(printf 'x%.0s' $(seq 150))"
fi
mkdir -p "$copy"
chmod 0700 "$outer"

# The files of the working tree, as git sees them (tracked or new, not
# ignored), or everything but the build folders when this is no git checkout.
list="$outer/files"
cd "$BRIMVALE_ROOT"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard | sort -z -u >"$list.all"
  : >"$list"
  while IFS= read -r -d '' file; do
    [ -e "$file" ] || [ -L "$file" ] && printf '%s\0' "$file" >>"$list"
  done <"$list.all"
  rm -f "$list.all"
else
  find . -path './build*' -prune -o \( -type f -o -type l \) -printf '%P\0' | sort -z >"$list"
fi
tar --null -T "$list" -cf - | tar -xf - -C "$copy"
# Files that went from the working tree go from the copy too.
(cd "$copy" && find . -path ./build-asan -prune -o \( -type f -o -type l \) -printf '%P\0' | sort -z) |
  comm -z -23 - "$list" | (cd "$copy" && xargs -0 -r rm -f --)
rm -f "$list"

cd "$copy"
echo "sanitize.sh: building in \"$copy\" ($(printf %s "$copy" | wc -c) bytes)"
cmake --preset asan "${brimvale_cmake_options[@]}"
cmake --build --preset asan --parallel
ctest --preset asan --parallel "$(nproc)" "$@"
