#!/usr/bin/env bash
# Installs what is missing, builds and runs every test headless.
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"

brimvale_install_missing "${brimvale_test_packages[@]}"
# No test runs the benchmarks: they are left out here, and CI builds them in
# the package step's Release build, as the scripts in bench/ do.
brimvale_build -DBUILD_TESTING=ON -DBRIMVALE_BENCH=OFF
cd "$BRIMVALE_BUILD"
ctest --output-on-failure --parallel "$(nproc)" "$@"
