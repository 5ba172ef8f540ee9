#!/usr/bin/env bash
# Times Tarnwick from its start to its mapped main window against a bare Qt
# window with the same nine tabs, under a private Xvfb, in the same run.
#
#   scripts/startup-bench.sh [PAIRS]      (default 41 pairs)
#
# Each pair starts both programs once, taking turns at going first, so that a
# change in the machine's load reaches both alike. One start of the same
# program varies by a fifth even on a quiet machine, so a median needs some
# forty pairs to settle within a few hundredths. For each start it prints
# the time on the clock and the processor time used up to the mapped window,
# then the medians of both and of their ratios. Tarnwick runs from a
# throwaway folder with throwaway settings (its first start), like
# scripts/run.sh --demo. JOBS sets the build's parallel jobs.
#
# STARTUP_COMPARE=<another build folder> (a build-bench of another checkout)
# starts that build's Tarnwick too in every round, the three in turns, and
# prints its figures and ratios beside this build's: a before and an after
# measured in one run, under the same load.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/program-files.sh
pairs=${1:-41}
[[ $pairs =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [PAIRS]" >&2; exit 2; }

scripts/install-deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNWICK_BUILD_TESTS=OFF -DTARNWICK_BUILD_BENCH=ON >/dev/null
cmake --build build-bench -j "${JOBS:-$(nproc)}" --target tarnwick bare-tabs-window map-timer

work=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-startup.XXXXXX")
trap 'rm -rf "$work"' EXIT
# Tarnwick writes its logs beside itself: a copy runs from the work folder.
mkdir -p "$work/program" "$work/home/.config" "$work/home/.local/share" "$work/runtime"
chmod 700 "$work/runtime"
copy_program build-bench "$work/program"
cp build-bench/bench-startup/bare-tabs-window build-bench/bench-startup/map-timer "$work/program/"
compare=${STARTUP_COMPARE:-}
if [[ -n $compare ]]; then
  [[ -x $compare/tarnwick ]] || { echo "no program in $compare" >&2; exit 2; }
  # Its own folder: each program writes its logs beside itself.
  mkdir -p "$work/other"
  copy_program "$compare" "$work/other"
fi

cat > "$work/pairs.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
work=$1 pairs=$2 compare=$3
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb
# Each start prints "clock-ms processor-ms"; the programs' own output goes to a file.
start() { "$work/program/map-timer" "$1" 2>>"$work/programs.log"; }
programs=("$work/program/tarnwick" "$work/program/bare-tabs-window")
[[ -n $compare ]] && programs+=("$work/other/tarnwick")
# One of each first, unrecorded: the libraries come into the page cache.
for program in "${programs[@]}"; do start "$program" >/dev/null; done
header=(pair "clock ms" "cpu ms" "bare clock" "bare cpu" ratio "cpu ratio")
[[ -n $compare ]] && header+=("other clock" "other cpu" "other ratio" "other cpu ratio")
printf '%-5s %10s %10s %10s %10s %7s %7s %11s %10s %11s %15s\n' "${header[@]}"
for ((i = 1; i <= pairs; i++)); do
  # Each program goes first in turn.
  declare -A took=()
  count=${#programs[@]}
  for ((k = 0; k < count; k++)); do
    program=${programs[$(((i + k) % count))]}
    took[$program]=$(start "$program")
  done
  read -r pc pp <<<"${took[${programs[0]}]}"
  read -r bc bp <<<"${took[${programs[1]}]}"
  oc= op=
  [[ -n $compare ]] && read -r oc op <<<"${took[${programs[2]}]}"
  awk -v i="$i" -v pc="$pc" -v pp="$pp" -v bc="$bc" -v bp="$bp" -v oc="$oc" -v op="$op" \
    'BEGIN { printf "%-5s %10s %10s %10s %10s %7.3f %7.3f", i, pc, pp, bc, bp, pc / bc, pp / bp
             if (oc != "") printf " %11s %10s %11.3f %15.3f", oc, op, oc / bc, op / bp
             printf "\n" }'
  unset took
done
INNER

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
column() { awk -v c="$1" 'NR > 1 { print $c }' "$work/table.txt" | median; }

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- bash "$work/pairs.sh" "$work" "$pairs" "$compare" \
  | tee "$work/table.txt"
echo "load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"
printf 'median of %d pairs: Tarnwick %s ms (cpu %s ms), bare window %s ms (cpu %s ms)\n' "$pairs" \
  "$(column 2)" "$(column 3)" "$(column 4)" "$(column 5)"
printf 'median ratio: %s on the clock, %s in processor time\n' "$(column 6)" "$(column 7)"
if [[ -n $compare ]]; then
  printf 'the other build (%s): median %s ms (cpu %s ms), ratio %s on the clock, %s in processor time\n' \
    "$compare" "$(column 8)" "$(column 9)" "$(column 10)" "$(column 11)"
fi
