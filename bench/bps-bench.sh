#!/usr/bin/env bash
# Builds brimvale-bench-bps and the demo ROM maker in Release in build-bench,
# makes a demo ROM in a fresh folder and prints the BPS patch figures of its
# edits; an argument is the number of repeats of each timing (default 21).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BRIMVALE_BENCH_BUILD:-$root/build-bench}"

generator=()
[ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja)
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target brimvale-bench-bps brimvale-make-demo-rom >/dev/null

folder="$(mktemp -d)"
trap 'rm -rf -- "$folder"' EXIT
"$build/tools/brimvale-make-demo-rom" "$folder/demo.gbc" >/dev/null
"$build/bench/brimvale-bench-bps" "$folder/demo.gbc" "$@"
