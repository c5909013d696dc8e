#!/usr/bin/env bash
# The tool's outputs beside the least that makes the same pixels and what a
# user would otherwise run, on the demo ROM, each pair in turn in one loop so
# that both meet the same machine:
#   sheet at scale 1 and 16   against floor_sheet (bench/tool/), libpng
#                             writing the same pixels from memory as a 4-bit
#                             PNG with the same durable steps: time, peak
#                             memory, size;
#   preview GIF at scale 16   against gifsicle assembling the same six frames
#                             (single-frame GIFs made beforehand): time; size
#                             against gifsicle -O3 of the tool's GIF;
#   preview APNG at scale 16  size against apngasm of the same six frames
#                             (PNGs made beforehand by export);
#   apply of a 16 MiB BPS     instructions under callgrind, and those of
#                             each pair above, which a busy machine does
#                             not change.
# Before any figure, each pair is checked to show the same frames and pixels
# (ImageMagick's -coalesce, or a plain decoding). Builds in Release in
# build-bench first, as tool-bench.sh does. Needs gifsicle, apngasm,
# imagemagick and GNU time; valgrind for the instruction counts.
#
#   bench/output-bench.sh [RUNS]     (default 21 runs of each)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BRIMVALE_BENCH_BUILD:-$root/build-bench}"
runs="${1:-21}"
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [RUNS]" >&2; exit 2; }
for program in gifsicle apngasm convert /usr/bin/time; do
  command -v "$program" >/dev/null || { echo "output-bench.sh: $program is not installed" >&2; exit 1; }
done

generator=()
[ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja)
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target brimvale-sprite brimvale-make-demo-rom brimvale-floor_sheet >/dev/null

tool="$build/cli/brimvale-sprite"
floor="$build/bench/tool/brimvale-floor_sheet"
work="$(mktemp -d "${TMPDIR:-/tmp}/brimvale-output-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
cd "$work"

"$build/tools/brimvale-make-demo-rom" demo.gbc >/dev/null
"$tool" sheet demo.gbc sheet-1x.png >/dev/null
frames=()
for f in 0 1 2 3 4 5; do
  "$tool" preview demo.gbc 0 "frame$f.gif" --frames "$f" --scale 16 >/dev/null
  "$tool" export demo.gbc 0 "frame$f.png" --frame "$f" --scale 16 >/dev/null
  frames+=("frame$f")
done

pixels() { convert "$1" -coalesce -depth 8 rgba:- | md5sum | cut -d' ' -f1; }
same() {
  [ "$(pixels "$1")" = "$(pixels "$2")" ] || { echo "output-bench.sh: $1 and $2 show other pixels" >&2; exit 1; }
}

# Both sides of each pair must show the same before they are timed.
for scale in 1 16; do
  "$tool" sheet demo.gbc "sheet$scale.png" --scale "$scale" >/dev/null
  "$floor" sheet-1x.png "$scale" "floor$scale.png"
  same "sheet$scale.png" "floor$scale.png"
done
"$tool" preview demo.gbc 0 tool.gif --scale 16 >/dev/null
gifsicle --delay 15 --loopcount=forever "${frames[@]/%/.gif}" -o peer.gif
same tool.gif peer.gif
gifsicle -O3 tool.gif -o smallest.gif
same tool.gif smallest.gif
"$tool" preview demo.gbc 0 tool.apng --scale 16 >/dev/null
apngasm peer.apng "${frames[@]/%/.png}" 15 100 >/dev/null
# ImageMagick reads an animated PNG's first frame only: the frames are
# compared by giflib and libpng in the test suite; here the first.
same "png:tool.apng" "png:peer.apng"

now() { date +%s%N; }
time_once() {
  local name=$1; shift
  local start end
  start=$(now)
  "$@" >/dev/null
  end=$(now)
  echo $(( (end - start) / 1000 )) >>"$work/$name.times"
}
for ((run = 0; run < runs; ++run)); do
  time_once sheet1.tool "$tool" sheet demo.gbc out1.png
  time_once sheet1.floor "$floor" sheet-1x.png 1 out1.png
  time_once sheet16.tool "$tool" sheet demo.gbc out16.png --scale 16
  time_once sheet16.floor "$floor" sheet-1x.png 16 out16.png
  time_once gif.tool "$tool" preview demo.gbc 0 out.gif --scale 16
  time_once gif.peer gifsicle --delay 15 --loopcount=forever "${frames[@]/%/.gif}" -o out.gif
done

median() { sort -n "$work/$1.times" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }
ratio() { awk -v a="$1" -v b="$2" -v g="$3" 'BEGIN { r = a / b; printf "%7.2fx %5.2fx %s\n", r, g, r <= g ? "met" : "MISSED" }'; }

printf 'Wall time, median of %d runs each, alternating (microseconds):\n' "$runs"
printf '  %-28s %10s %10s %8s %6s\n' pair tool other ratio goal
for pair in sheet1:floor:1.3 sheet16:floor:1.3 gif:peer:1.0; do
  IFS=: read -r name other goal <<<"$pair"
  t=$(median "$name.tool"); o=$(median "$name.$other")
  printf '  %-28s %10d %10d %s' "$name (against $other)" "$t" "$o" "$(ratio "$t" "$o" "$goal")"
  echo
done

printf 'Peak memory (KiB, GNU time):\n'
for scale in 1 16; do
  t=$(peak "$tool" sheet demo.gbc out.png --scale "$scale"); f=$(peak "$floor" sheet-1x.png "$scale" out.png)
  printf '  %-28s %10d %10d %s\n' "sheet$scale (against floor)" "$t" "$f" "$(ratio "$t" "$f" 1.5)"
done

size() { stat -c %s "$1"; }
printf 'Bytes:\n'
printf '  %-28s %10d %10d %s\n' "sheet1 (4-bit PNG)" "$(size sheet1.png)" "$(size floor1.png)" \
  "$(ratio "$(size sheet1.png)" "$(size floor1.png)" 1.0)"
printf '  %-28s %10d %10d %s\n' "sheet16 (4-bit PNG)" "$(size sheet16.png)" "$(size floor16.png)" \
  "$(ratio "$(size sheet16.png)" "$(size floor16.png)" 1.0)"
printf '  %-28s %10d %10d %s\n' "GIF (gifsicle -O3)" "$(size tool.gif)" "$(size smallest.gif)" \
  "$(ratio "$(size tool.gif)" "$(size smallest.gif)" 1.0)"
printf '  %-28s %10d %10d %s\n' "APNG (apngasm)" "$(size tool.apng)" "$(size peer.apng)" \
  "$(ratio "$(size tool.apng)" "$(size peer.apng)" 1.0)"

if command -v valgrind >/dev/null; then
  instructions() {
    { valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null || true; } |
      sed -n 's/^==[0-9]*== Collected : \([0-9]*\)$/\1/p'
  }
  # A target of 16 MiB of random bytes: its patch holds them all, and apply
  # checks the CRC-32 of the patch, the source and the target.
  head -c 16777216 /dev/urandom >big.gbc
  "$tool" diff demo.gbc big.gbc --bps big.bps >/dev/null || true
  printf 'Instructions (callgrind):\n'
  printf '  %-28s %12d\n' "apply of $(size big.bps) bytes" "$(instructions "$tool" apply demo.gbc big.bps applied.gbc)"
  cmp -s applied.gbc big.gbc || { echo "output-bench.sh: apply made another target" >&2; exit 1; }
  for scale in 1 16; do
    t=$(instructions "$tool" sheet demo.gbc out.png --scale "$scale")
    f=$(instructions "$floor" sheet-1x.png "$scale" out.png)
    printf '  %-28s %12d %12d %7.2fx\n' "sheet$scale (against floor)" "$t" "$f" "$(awk -v a="$t" -v b="$f" 'BEGIN { print a / b }')"
  done
  t=$(instructions "$tool" preview demo.gbc 0 out.gif --scale 16)
  p=$(instructions gifsicle --delay 15 --loopcount=forever "${frames[@]/%/.gif}" -o out.gif)
  printf '  %-28s %12d %12d %7.2fx\n' "GIF (against gifsicle)" "$t" "$p" "$(awk -v a="$t" -v b="$p" 'BEGIN { print a / b }')"
else
  echo "valgrind is not installed: no instruction counts"
fi
