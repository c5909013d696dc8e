#!/usr/bin/env bash
# Builds brimvale-bench in Release in build-bench and runs it; arguments go to
# the benchmark program, e.g. --benchmark_filter=Draw.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BRIMVALE_BENCH_BUILD:-$root/build-bench}"

generator=()
[ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja)
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target brimvale-bench
exec "$build/bench/brimvale-bench" "$@"
