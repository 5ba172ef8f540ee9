#!/usr/bin/env bash
# Runs a fresh-process benchmark several times per mode, each run a new
# process, and prints the median of every figure. A mode is the program's
# arguments, separated by commas.
# Usage: scripts/bench-first-fill.sh PATH/TO/ListFillFresh [runs [mode...]]
set -euo pipefail
program=$1
runs=${2:-5}
modes=("${@:3}")
((${#modes[@]})) || modes=(usage rankings)
for mode in "${modes[@]}"; do
  IFS=, read -ra arguments <<<"$mode"
  echo "-- $mode"
  samples=$(for ((i = 0; i < runs; ++i)); do "$program" "${arguments[@]}"; done)
  awk '{ values[$1] = values[$1] " " $2 }
       END {
         for (name in values) {
           n = split(substr(values[name], 2), v, " ")
           for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
           m = n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
           printf "%-28s median %8.1f   (%s)\n", name, m, substr(values[name], 2)
         }
       }' <<<"$samples" | sort
done
