#!/usr/bin/env bash
# Builds every fuzz target with clang (ASan + UBSan + libFuzzer) and runs each
# for a short, fixed time over its seed corpus. FUZZ_SECONDS sets the time per
# target (default 5); a longer hunt is e.g. FUZZ_SECONDS=600 scripts/fuzz-smoke.sh
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-5}
dir=${FUZZ_BUILD_DIR:-build-fuzz}

CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTARNWICK_FUZZ=ON -DTARNWICK_BUILD_TESTS=OFF -DTARNWICK_BUILD_BENCH=OFF
cmake --build "$dir" -j "$(nproc)"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
shopt -s nullglob
for target in "$dir"/fuzz/*Fuzz; do
  name=$(basename "$target")
  corpus=fuzz/corpus/$name
  work=$(mktemp -d)
  cp -r "$corpus"/. "$work"/ 2>/dev/null || true
  echo "-- $name (${seconds}s)"
  status=0
  "$target" -max_total_time="$seconds" -max_len=65536 -print_final_stats=1 \
    -artifact_prefix="$dir/fuzz/$name-" "$work" > "$work.log" 2>&1 || status=$?
  grep -E "stat::number_of_executed_units|ERROR|SUMMARY" "$work.log" || true
  [[ $status -ne 0 ]] && tail -40 "$work.log"
  rm -rf "$work" "$work.log"
  if [[ $status -ne 0 ]]; then
    echo "$name found a crash (artifacts in $dir/fuzz/)"; exit 1
  fi
done
