#!/usr/bin/env bash
# Builds the whole project with AddressSanitizer and UndefinedBehaviorSanitizer
# (the "asan" preset, build-asan/) and runs every CTest test under them; any
# report fails its test. The sanitizer options live in the preset's test
# settings, so that "ctest --preset asan" on its own runs the same way.
# The compiler is the one CXX names (gcc when unset); extra arguments go to ctest.
set -euo pipefail
source "$(dirname "$0")/common.sh"

brimvale_install_missing "${brimvale_test_packages[@]}"
cd "$BRIMVALE_ROOT"
cmake --preset asan
cmake --build --preset asan --parallel
ctest --preset asan --parallel "$(nproc)" "$@"
