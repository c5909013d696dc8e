#!/usr/bin/env bash
# Start-up in instructions, which stay the same on a busy machine where wall
# time does not: callgrind counts a fresh process from its start to the first
# paint of its shown window, for the editor and for an empty main window of
# the same size with a menu bar and a line of text, and the ratio is printed.
# Builds brimvale-bench in Release in build-bench first, as run-bench.sh does.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BRIMVALE_BENCH_BUILD:-$root/build-bench}"
goal=1.10

command -v valgrind >/dev/null || { echo "startup-instructions.sh: valgrind is not installed" >&2; exit 1; }
generator=()
[ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja)
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target brimvale-bench >/dev/null

export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

instructions() {
  local kind=$1
  if ! valgrind --tool=callgrind --callgrind-out-file="$work/$kind.out" \
      "$build/bench/brimvale-bench" --start-up-child "$kind" 2>"$work/$kind.log"; then
    echo "startup-instructions.sh: the $kind start-up failed under callgrind:" >&2
    cat "$work/$kind.log" >&2
    exit 1
  fi
  sed -n 's/^==[0-9]*== Collected : \([0-9]*\)$/\1/p' "$work/$kind.log"
}

editor=$(instructions editor)
empty=$(instructions empty)
awk -v editor="$editor" -v empty="$empty" -v goal="$goal" 'BEGIN {
  ratio = editor / empty
  printf "Instructions from exec to the first paint (callgrind):\n"
  printf "  editor window                %14d\n", editor
  printf "  empty shown window (floor)   %14d\n", empty
  printf "  ratio %.3fx (goal <= %.2fx) %s\n", ratio, goal, ratio <= goal ? "met" : "MISSED"
}'
