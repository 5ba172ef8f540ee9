#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, one test
# a process, twice: once in a normal build and once under AddressSanitizer
# and UBSan. Each test program of the normal build then also runs whole, in
# one process and a shuffled order, so a test that leaves something behind
# for the next one fails here though it passes alone; the order's seed is
# printed, and TEST_SEED=<seed> runs the same order again. Each build is
# configured with every option it relies on, whatever its folder held
# before, and a run that finds no test fails. TEST_JOBS sets how many
# compile and test jobs run at once (default: one per processor).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
source scripts/build-options.sh

jobs=${TEST_JOBS:-$(nproc)}
# Paths relative to the checkout let ccache reuse objects across checkouts.
export CCACHE_BASEDIR=$PWD
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

build_and_test() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$jobs"
  # Notification tests need a session bus of their own.
  dbus-run-session -- ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs"
}

# Every test program of a build, each whole in one process, in the order the
# seed shuffles them into; all programs run, and any failure fails the run.
run_whole_shuffled() {
  local dir=$1 seed=$2 failed=()
  local programs=() file
  # CTest and automoc leave files and folders named like the programs beside them.
  for file in "$dir"/tests/test_*; do
    if [[ -f $file && -x $file ]]; then programs+=("$file"); fi
  done
  ((${#programs[@]})) || { echo "no test program in $dir/tests" >&2; return 1; }
  for program in "${programs[@]}"; do
    echo "-- $program --gtest_shuffle --gtest_random_seed=$seed"
    "$program" --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1 || failed+=("$program")
  done
  if ((${#failed[@]})); then
    echo "failed whole and shuffled with seed $seed: ${failed[*]}" >&2
    return 1
  fi
}

echo "== normal build =="
build_and_test build "${normal_build_options[@]}"

# GoogleTest's seeds run from 1 to 99999.
seed=${TEST_SEED:-$((RANDOM % 99999 + 1))}
echo "== normal build, each test program whole, shuffled (TEST_SEED=$seed) =="
dbus-run-session -- bash -c "$(declare -f run_whole_shuffled); run_whole_shuffled build $seed"

echo "== sanitizer build =="
build_and_test build-asan -DCMAKE_BUILD_TYPE=Debug -DTARNWICK_BUILD_TESTS=ON -DTARNWICK_BUILD_BENCH=OFF \
  -DTARNWICK_SANITIZE=ON -DTARNWICK_FUZZ=OFF

if [[ -x scripts/fuzz-smoke.sh ]]; then
  echo "== fuzz smoke run =="
  scripts/fuzz-smoke.sh
fi
