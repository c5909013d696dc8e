#!/usr/bin/env bash
# Installs what is missing, builds and runs every test headless.
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"

brimvale_install_missing "${brimvale_test_packages[@]}"
brimvale_build -DBUILD_TESTING=ON
cd "$BRIMVALE_BUILD"
ctest --output-on-failure --parallel "$(nproc)" "$@"
