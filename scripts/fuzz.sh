#!/usr/bin/env bash
# Builds the fuzz targets with clang, ASan and UBSan into build-fuzz/ and runs each for
# SECONDS (default 600) at once, starting from and adding to its kept corpus in
# tests/fuzz/corpus/<target>. An input that fails is kept there too (crash-*, leak-*, ...)
# so the ordinary test run replays it. Prints executions, corpus size and findings per target.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-600}"
command -v clang++ > /dev/null || { echo "fuzz.sh needs clang (Debian: apt-get install clang)"; exit 1; }
targets=(image_info listing instance_message page_reader)
if [ ! -f build-fuzz/CMakeCache.txt ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELMORA_FUZZ=ON
fi
cmake --build build-fuzz --parallel 8 --target "${targets[@]/#/fuzz_}"
logs=build-fuzz/fuzz-logs
mkdir -p "$logs"
pids=()
for t in "${targets[@]}"; do
  corpus="tests/fuzz/corpus/$t"
  work="build-fuzz/fuzz-work/$t"
  mkdir -p "$corpus" "$work"
  # Qt keeps some allocations until exit: no leak report for those.
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "build-fuzz/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$corpus/" -fork=1 -ignore_crashes=1 \
    "$work" "$corpus" > "$logs/$t.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  wait "${pids[$i]}" || status=1
done
for t in "${targets[@]}"; do
  corpus="tests/fuzz/corpus/$t"
  # Keep a small corpus: what covers the same ground as before is merged away.
  merged="build-fuzz/fuzz-work/$t-merged"
  rm -rf "$merged" && mkdir -p "$merged"
  ASAN_OPTIONS=detect_leaks=0 "build-fuzz/tests/fuzz/fuzz_$t" -merge=1 "$merged" "$corpus" "build-fuzz/fuzz-work/$t" \
    > "$logs/$t-merge.log" 2>&1
  findings=$(find "$corpus" -maxdepth 1 \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  find "$corpus" -maxdepth 1 -type f ! \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) -delete
  cp "$merged"/* "$corpus"/ 2>/dev/null || true
  execs=$(grep -oE '^#[0-9]+' "$logs/$t.log" | tail -1 | tr -d '#')
  echo "fuzz $t: executions $execs, corpus $(find "$corpus" -type f | wc -l) files, failing inputs $findings"
done
exit $status
