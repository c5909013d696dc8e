#!/usr/bin/env bash
# Makes the README's pictures: runs the README's examples ("$" lines) in
# order in an empty folder with the two programs' folders first on PATH, as
# a reader would, then copies each picture the README shows as
# docs/images/NAME from that folder, where the lines wrote NAME, to OUTDIR.
# The documentation test runs it into a folder of its own and compares the
# result with docs/images/ byte for byte; to bring the pictures up to date
# after a change: scripts/readme-images.sh build/cli/brimvale-sprite \
#   build/tools/brimvale-make-demo-rom README.md docs/images
set -euo pipefail

if [[ $# -ne 4 ]]; then
    echo "usage: $0 BRIMVALE_SPRITE BRIMVALE_MAKE_DEMO_ROM README OUTDIR" >&2
    exit 2
fi
tool_dir=$(cd "$(dirname "$1")" && pwd)
maker_dir=$(cd "$(dirname "$2")" && pwd)
readme=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
mkdir -p "$4"
outdir=$(cd "$4" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Some examples fail on purpose (a patch refused, diff finding differences);
# what they print is the transcript test's concern, not this script's.
while IFS= read -r line; do
    (cd "$work" && PATH="$tool_dir:$maker_dir:$PATH" sh -c "${line#\$ }" </dev/null >/dev/null 2>&1) || true
done < <(awk '/^```/ { fenced = !fenced; next } fenced && /^\$ / { print }' "$readme")

count=0
while IFS= read -r name; do
    if [[ ! -f "$work/$name" ]]; then
        echo "$0: $readme shows docs/images/$name, but no example line wrote $name" >&2
        exit 1
    fi
    cp "$work/$name" "$outdir/$name"
    count=$((count + 1))
done < <(grep -o '](docs/images/[^)]*)' "$readme" | sed 's|^](docs/images/||; s|)$||' | sort -u)

if [[ $count -eq 0 ]]; then
    echo "$0: $readme shows no picture from docs/images/" >&2
    exit 1
fi
