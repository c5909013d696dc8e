#!/usr/bin/env bash
# Installs what is missing, builds, makes the demo ROM and opens the editor.
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"

brimvale_install_missing
brimvale_build -DBUILD_TESTING=OFF
"$BRIMVALE_BUILD/tools/brimvale-make-demo-rom" "$BRIMVALE_BUILD/demo/brimvale-demo.gbc"
echo "Demo ROM: $BRIMVALE_BUILD/demo/brimvale-demo.gbc"
exec "$BRIMVALE_BUILD/app/brimvale-sprite-editor"
