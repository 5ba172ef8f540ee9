#!/usr/bin/env bash
# Builds every fuzz target with clang (ASan + UBSan + libFuzzer) and runs each
# for a short, fixed time over its seed corpus. FUZZ_SECONDS sets the time per
# target (default 5) and FUZZ_JOBS how many run at once (default 1); a longer
# hunt is e.g. FUZZ_SECONDS=600 FUZZ_JOBS=4 scripts/fuzz-smoke.sh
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
jobs_at_once=${FUZZ_JOBS:-1}

# Runs one target over a copy of its seed corpus; prints its figures.
run_target() {
  local target=$1 name work status=0
  name=$(basename "$target")
  work=$(mktemp -d)
  cp -r "fuzz/corpus/$name"/. "$work"/ 2>/dev/null || true
  "$target" -max_total_time="$seconds" -max_len=65536 -print_final_stats=1 \
    -artifact_prefix="$dir/fuzz/$name-" "$work" > "$work.log" 2>&1 || status=$?
  {
    echo "-- $name (${seconds}s)"
    grep -E "stat::number_of_executed_units|ERROR|SUMMARY" "$work.log" || true
    if [[ $status -ne 0 ]]; then
      tail -40 "$work.log"
      echo "$name found a crash (artifacts in $dir/fuzz/)"
    fi
  } > "$work.out"
  cat "$work.out"
  rm -rf "$work" "$work.log" "$work.out"
  return $status
}

shopt -s nullglob
failed=0
pids=()
for target in "$dir"/fuzz/*Fuzz; do
  run_target "$target" &
  pids+=($!)
  if (( ${#pids[@]} >= jobs_at_once )); then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do
  wait "$pid" || failed=1
done
exit $failed
