#!/usr/bin/env bash
# Tarnwick polls two fake receivers on 127.0.0.1 once a second: on the first,
# the user of channel 0 has a name that spells out a whole tuning record for
# 203.0.113.66 and retunes every second; the second is an ordinary busy one.
# After FORGED_MINUTES (default 10) every LOGDATA line must hold ten fields
# and no record may carry the forged address; every LOG line must hold its
# time and channel. Prints the figures; exits non-zero when a check fails.
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${FORGED_MINUTES:-10}
first_port=${FORGED_FIRST_PORT:-18273}
build=${FORGED_BUILD_DIR:-build}
forged_address=203.0.113.66

source scripts/build-options.sh
source scripts/program-files.sh
cmake -S . -B "$build" -G Ninja "${normal_build_options[@]}" >/dev/null
cmake --build "$build" -j 3 --target tarnwick fake-kiwi-farm soak-prefs >/dev/null

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$XDG_CONFIG_HOME" "$work/home/Documents" "$work/program"
# The program writes its logs beside itself: run a copy in a folder of its own.
copy_program "$build" "$work/program"
export QT_QPA_PLATFORM=offscreen

"$build"/fake-kiwi-farm --receivers 2 --kinds forged --first-port "$first_port" --step-ms 1000 >/dev/null &
pids+=($!)
sleep 1
"$build"/soak-prefs --receivers 2 --first-port "$first_port" --refresh 1 >/dev/null

dbus-run-session -- "$work/program/tarnwick" > "$work/tarnwick.log" 2>&1 &
pids+=($!)
sleep 3
pid=$(pgrep -n -f "^$work/program/tarnwick")
pids=("$pid" "${pids[@]}")
echo "running $minutes minute(s) against 127.0.0.1:$first_port (forged name) and :$((first_port + 1))"
sleep $((minutes * 60))
kill "$pid"
sleep 1

status=0
for file in "$work"/program/LOGDATA*.TXT; do
  awk -F'\t' -v forged="$forged_address" -v name="$(basename "$file")" '
    { lines++; if (NF == 10) ten++; else other++; if ($6 == forged) forgedRecords++
      if (index($0, "FORGED")) named++ }
    END { printf "%s: %d lines, %d of ten fields, %d of other counts, %d with the forged address, %d holding the forged name as a field\n",
                 name, lines, ten, other, forgedRecords, named
          exit (lines == 0 || other > 0 || forgedRecords > 0) }' "$file" || status=1
done
for file in "$work"/program/LOG[0-9]*.TXT; do
  awk -v name="$(basename "$file")" '
    { lines++; if ($0 !~ / [0-9][0-9]:[0-9][0-9]:[0-9][0-9] RX[0-9]+: /) cut++ }
    END { printf "%s: %d lines, %d without their time and channel\n", name, lines, cut; exit (cut > 0) }' "$file" || status=1
done
echo "$([ $status -eq 0 ] && echo PASS || echo FAIL)"
exit $status
