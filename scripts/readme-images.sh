#!/usr/bin/env bash
# Makes the README's pictures: runs each README command line that writes into
# docs/images/ on a demo ROM made now, with the picture going to OUTDIR
# instead. The documentation test runs it into a folder of its own and
# compares the result with docs/images/ byte for byte; to bring the pictures
# up to date after a change: scripts/readme-images.sh build/cli/brimvale-sprite \
#   build/tools/brimvale-make-demo-rom README.md docs/images
set -euo pipefail

if [[ $# -ne 4 ]]; then
    echo "usage: $0 BRIMVALE_SPRITE BRIMVALE_MAKE_DEMO_ROM README OUTDIR" >&2
    exit 2
fi
tool=$1
maker=$2
readme=$3
outdir=$4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$maker" "$work/demo.gbc"
mkdir -p "$outdir"

count=0
while IFS= read -r line; do
    read -r -a words <<<"${line#\$ brimvale-sprite }"
    arguments=()
    for word in "${words[@]}"; do
        case $word in
        demo.gbc) arguments+=("$work/demo.gbc") ;;
        docs/images/*) arguments+=("$outdir/${word#docs/images/}") ;;
        *) arguments+=("$word") ;;
        esac
    done
    "$tool" "${arguments[@]}" >/dev/null
    count=$((count + 1))
done < <(grep -E '^\$ brimvale-sprite .* docs/images/[^ ]+' "$readme")

if [[ $count -eq 0 ]]; then
    echo "$0: $readme has no command that writes into docs/images/" >&2
    exit 1
fi
