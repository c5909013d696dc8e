#!/usr/bin/env bash
# Builds the tool, the demo ROM maker and brimvale-bench-watch in Release in
# build-bench, makes a demo ROM in a fresh folder and prints how long a save
# takes to reach the ROM under `watch`, against its settle time; an argument
# is the number of saves (default 50).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BRIMVALE_BENCH_BUILD:-$root/build-bench}"

generator=()
[ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja)
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target brimvale-sprite brimvale-make-demo-rom brimvale-bench-watch >/dev/null

folder="$(mktemp -d "${TMPDIR:-/tmp}/brimvale-watch-bench.XXXXXX")"
trap 'rm -rf -- "$folder"' EXIT
"$build/tools/brimvale-make-demo-rom" "$folder/demo.gbc" >/dev/null
"$build/bench/brimvale-bench-watch" "$build/cli/brimvale-sprite" "$folder/demo.gbc" "$@"
