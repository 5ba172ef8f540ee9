#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test twice:
# once in a normal build and once under AddressSanitizer and UBSan. Each
# build is configured with every option it relies on, whatever its folder
# held before, and a run that finds no test fails. TEST_JOBS sets how many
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

echo "== normal build =="
build_and_test build "${normal_build_options[@]}"

echo "== sanitizer build =="
build_and_test build-asan -DCMAKE_BUILD_TYPE=Debug -DTARNWICK_BUILD_TESTS=ON -DTARNWICK_BUILD_BENCH=OFF \
  -DTARNWICK_SANITIZE=ON -DTARNWICK_FUZZ=OFF

if [[ -x scripts/fuzz-smoke.sh ]]; then
  echo "== fuzz smoke run =="
  scripts/fuzz-smoke.sh
fi
