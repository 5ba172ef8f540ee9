#!/usr/bin/env bash
# Runs one of these scripts for two soak builds at the same time, each
# program on processors of its own, and prints what each said in two
# columns, the first build's on the left:
#
#   scripts/side-by-side.sh /old/checkout/build-soak build-soak -- scripts/hostile-runs.sh tls-dhe-only
#   scripts/side-by-side.sh /old/checkout/build-soak build-soak -- env SOAK_KINDS= SOAK_MINUTES=12 scripts/soak.sh
#
# SIDE_CPUS gives the two processor lists (default "0-3 4-7"; SOAK_CPU of
# each run). The runs' receivers listen on ports of their own (SOAK_FIRST_PORT
# 18073 and 19073), so runs outside namespaces of their own do not meet
# either. Each build must be a soak build (scripts/soak.sh makes one of a
# checkout in its build-soak); build both before, or the two builds load
# the machine while it measures. SIDE_LOGS keeps the whole outputs there
# (default: a new folder, named at the end).
set -euo pipefail
cd "$(dirname "$0")/.."
(($# >= 4)) && [[ $3 == -- ]] || { sed -n '2,16p' "$0" >&2; exit 2; }
builds=("$(realpath "$1")" "$(realpath "$2")")
shift 3
read -r -a cpus <<< "${SIDE_CPUS:-0-3 4-7}"
ports=(18073 19073)
logs=${SIDE_LOGS:-$(mktemp -d "${TMPDIR:-/tmp}/side-by-side.XXXXXX")}
mkdir -p "$logs"
pids=()
for i in 0 1; do
  SOAK_BUILD_DIR=${builds[$i]} SOAK_CPU=${cpus[$i]} SOAK_FIRST_PORT=${ports[$i]} SOAK_SKIP_DEPS=1 \
    "$@" > "$logs/$i.log" 2>&1 &
  pids+=($!)
done
# Ended here, the runs end what they started.
trap 'kill -TERM "${pids[@]}" 2>/dev/null || true; wait' INT TERM
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=$?; done
width=${COLUMNS:-240}
half=$((width / 2 - 2))
printf '%-*s  %s\n' "$half" "${builds[0]} (processors ${cpus[0]})" "${builds[1]} (processors ${cpus[1]})"
# Padded with spaces, so that the right column starts where it should
# whatever the terminal's tab stops.
paste -d '' <(fold -w "$half" "$logs/0.log" | awk -v w=$((half + 2)) '{ printf "%-*s\n", w, $0 }') \
  <(fold -w "$half" "$logs/1.log") | sed 's/ *$//'
echo "whole outputs: $logs/0.log and $logs/1.log"
exit "$status"
