#!/usr/bin/env bash
# The command-line tool beside its floors, on the demo ROM: each command and
# a small program that gives the same visible and durable result with the
# least system calls (bench/tool/), run in turn in one loop so that both meet
# the same machine, with the median wall time of each and the ratio; then
# the instructions of the commands under callgrind, which a busy machine
# does not change (export-all's also waits on the disk, which they leave out).
# Builds in Release in build-bench first, as run-bench.sh does.
#
#   bench/tool-bench.sh [RUNS]     (default 21 runs of each)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BRIMVALE_BENCH_BUILD:-$root/build-bench}"
runs="${1:-21}"
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [RUNS]" >&2; exit 2; }

generator=()
[ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja)
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target brimvale-sprite brimvale-make-demo-rom brimvale-floor_list brimvale-floor_diff \
  brimvale-floor_export_all brimvale-floor_import_all brimvale-make_fixtures >/dev/null

tool="$build/cli/brimvale-sprite"
floor="$build/bench/tool/brimvale-floor"
work="$(mktemp -d "${TMPDIR:-/tmp}/brimvale-tool-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
cd "$work"

"$build/tools/brimvale-make-demo-rom" demo.gbc
"$build/bench/tool/brimvale-make_fixtures" demo.gbc every.gbc one.gbc
"$tool" export-all every.gbc changed >/dev/null   # every sprite differs from the demo's
"$tool" export-all demo.gbc same >/dev/null       # nothing differs from the demo's
"$tool" export-all demo.gbc reference >/dev/null  # what export-all writes, for its floor
mkdir -p out-tool out-floor
cp demo.gbc rom.gbc
"$tool" import-all rom.gbc changed >/dev/null
cp rom.gbc imported.gbc                           # what import-all of "changed" makes

# Both sides must give the same visible result before they are timed.
"$tool" list >list-tool.txt
"$floor"_list >list-floor.txt
cmp -s list-tool.txt list-floor.txt || { echo "tool-bench.sh: the list floor prints other lines" >&2; exit 1; }
status=0; "$tool" diff demo.gbc one.gbc >diff-tool.txt || status=$?
floorStatus=0; "$floor"_diff demo.gbc one.gbc >diff-floor.txt || floorStatus=$?
if ! cmp -s diff-tool.txt diff-floor.txt || [ "$status" != "$floorStatus" ]; then
  echo "tool-bench.sh: the diff floor prints other lines or exits otherwise" >&2; exit 1
fi

now() { date +%s%N; }
# time_once NAME SETUP COMMAND...: runs SETUP untimed, then times COMMAND.
time_once() {
  local name=$1 setup=$2; shift 2
  eval "$setup"
  local start end
  start=$(now)
  "$@" >/dev/null
  end=$(now)
  echo $(( (end - start) / 1000 )) >>"$work/$name.times"
}

cases=(import-changed import-same export-all diff list)
for ((run = 0; run < runs; ++run)); do
  time_once import-changed.tool "cp demo.gbc rom.gbc" "$tool" import-all rom.gbc changed
  time_once import-changed.floor "cp demo.gbc rom.gbc" "$floor"_import_all rom.gbc changed imported.gbc
  time_once import-same.tool "" "$tool" import-all demo.gbc same
  time_once import-same.floor "" "$floor"_import_all demo.gbc same demo.gbc
  time_once export-all.tool "" "$tool" export-all demo.gbc out-tool
  time_once export-all.floor "" "$floor"_export_all reference out-floor
  time_once diff.tool "" sh -c '"$0" diff demo.gbc one.gbc; [ $? -eq 1 ]' "$tool"
  time_once diff.floor "" sh -c '"$0" demo.gbc one.gbc; [ $? -eq 1 ]' "$floor"_diff
  time_once list.tool "" "$tool" list
  time_once list.floor "" "$floor"_list
done

median() { sort -n "$work/$1.times" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
goal() { case $1 in import-*) echo 2.0 ;; export-all) echo 1.3 ;; *) echo 1.5 ;; esac; }
printf 'Wall time, median of %d runs each, alternating (microseconds):\n' "$runs"
printf '  %-16s %10s %10s %8s %6s\n' command tool floor ratio goal
for name in "${cases[@]}"; do
  t=$(median "$name.tool"); f=$(median "$name.floor"); g=$(goal "$name")
  awk -v n="$name" -v t="$t" -v f="$f" -v g="$g" 'BEGIN {
    r = t / f; printf "  %-16s %10d %10d %7.2fx %5.1fx %s\n", n, t, f, r, g, r <= g ? "met" : "MISSED" }'
done

if command -v valgrind >/dev/null; then
  instructions() {
    # diff exits 1 for files that differ, which is no failure here.
    { valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null || true; } |
      sed -n 's/^==[0-9]*== Collected : \([0-9]*\)$/\1/p'
  }
  printf 'Instructions (callgrind), tool over floor:\n'
  pair() {
    local name=$1 t f; shift
    t=$(eval "instructions $1"); f=$(eval "instructions $2")
    awk -v n="$name" -v t="$t" -v f="$f" 'BEGIN { printf "  %-16s %12d %12d %7.2fx\n", n, t, f, t / f }'
  }
  pair list "\"$tool\" list" "\"${floor}_list\""
  pair diff "\"$tool\" diff demo.gbc one.gbc" "\"${floor}_diff\" demo.gbc one.gbc"
  pair import-same "\"$tool\" import-all demo.gbc same" "\"${floor}_import_all\" demo.gbc same demo.gbc"
  pair export-all "\"$tool\" export-all demo.gbc out-tool" "\"${floor}_export_all\" reference out-floor"
else
  echo "valgrind is not installed: no instruction counts"
fi
