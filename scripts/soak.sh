#!/usr/bin/env bash
# Long run: Tarnwick polls 21 busy fake receivers on 127.0.0.1 once a second
# while users come and go, then reports its resident memory over time and the
# CPU it used. SOAK_MINUTES sets the length (default 30).
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${SOAK_MINUTES:-30}
receivers=21
first_port=${SOAK_FIRST_PORT:-18073}
build=${SOAK_BUILD_DIR:-build-soak}

scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target tarnwick fake-kiwi-farm soak-prefs

work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$XDG_CONFIG_HOME" "$work/home/Documents" "$work/program"
# The program writes its logs beside itself: run a copy in a folder of its own.
cp "$build"/tarnwick "$work/program/"
export QT_QPA_PLATFORM=offscreen

"$build"/fake-kiwi-farm --receivers $receivers --first-port "$first_port" --step-ms 1000 &
sleep 1
"$build"/soak-prefs --receivers $receivers --first-port "$first_port" --refresh 1

dbus-run-session -- "$work/program/tarnwick" > "$work/tarnwick.log" 2>&1 &
sleep 2
pid=$(pgrep -n -f "$work/program/tarnwick")
ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
rss_kb() { awk '/VmRSS/ {print $2}' "/proc/$pid/status"; }

start_cpu=$(cpu_ticks)
start_time=$(date +%s)
echo "minute rss_kb"
for ((m = 0; m <= minutes; m++)); do
  echo "$m $(rss_kb)"
  ((m < minutes)) && sleep 60
done
end_cpu=$(cpu_ticks)
elapsed=$(( $(date +%s) - start_time ))
awk -v c=$((end_cpu - start_cpu)) -v t="$ticks" -v e="$elapsed" \
  'BEGIN { printf "cpu: %.1f s in %d s = %.2f%% of one core\n", c / t, e, 100 * c / t / e }'
echo "records written: $(cat "$work"/program/LOGDATA*.TXT 2>/dev/null | wc -l)"
echo "log lines written: $(cat "$work"/program/LOG[0-9]*.TXT 2>/dev/null | wc -l)"
