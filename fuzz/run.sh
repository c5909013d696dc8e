#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (the "fuzz" preset, build-fuzz/) and
# runs each for a bounded time, default 60 seconds. Found inputs stay in
# build-fuzz/fuzz/corpus/<target>/ between runs; a crash leaves its input in
# build-fuzz/fuzz/artifacts/ and makes the script fail.
#
#   fuzz/run.sh [SECONDS]
set -euo pipefail

seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 [SECONDS]  (a whole number of seconds per target, default 60)" >&2
  exit 2
fi

source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"
root="$BRIMVALE_ROOT"
build="$root/build-fuzz"
targets=(fuzz_leading_number fuzz_bit_text fuzz_bps_apply)

# libFuzzer and the sanitizer runtimes come with clang's runtime package.
brimvale_install_missing clang libclang-rt-dev
cd "$root"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

failed=()
for target in "${targets[@]}"; do
  seeds="$root/fuzz/corpus/${target#fuzz_}"
  corpus="$build/fuzz/corpus/$target"
  artifacts="$build/fuzz/artifacts/$target/"
  mkdir -p "$corpus" "$artifacts"
  dirs=("$corpus")
  [ -d "$seeds" ] && dirs+=("$seeds")

  echo "== $target: ${seconds} s"
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$artifacts" "${dirs[@]}"; then
    failed+=("$target")
  fi
  echo "== $target: corpus $(find "$corpus" -type f | wc -l) inputs"
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzzing found faults in: ${failed[*]} (inputs in $build/fuzz/artifacts/)" >&2
  exit 1
fi
