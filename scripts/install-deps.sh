#!/usr/bin/env bash
# Installs the Debian packages that building the project and its Debian
# package need, when they are missing (with sudo when not root). run.sh and
# test.sh do the same before they build; the README's Install section begins
# with this.
set -euo pipefail
source "$(dirname "$0")/common.sh"
brimvale_install_missing
