#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs every one of them.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNWICK_BUILD_TESTS=OFF -DTARNWICK_BUILD_BENCH=ON
cmake --build build-bench -j "$(nproc)"
export QT_QPA_PLATFORM=offscreen
shopt -s nullglob
for b in build-bench/bench/*; do
  [[ -f $b && -x $b ]] || continue
  case $(basename "$b") in
    ListFillFresh | HttpsFirstRequest) continue ;; # a new process per sample, below
    *.so) continue ;; # the TLS module, beside the benchmark that loads it
  esac
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true "$@"
done
echo "== ListFillFresh (a new process per sample, median of 5)"
scripts/bench-first-fill.sh build-bench/bench/ListFillFresh 5
echo "== HttpsFirstRequest (a new process per sample, median of 9)"
scripts/bench-first-fill.sh build-bench/bench/HttpsFirstRequest 9 http https-system-store https-system-store,load-first https-test-ca
echo "== start-up to a mapped window"
scripts/startup-bench.sh
