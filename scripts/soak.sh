#!/usr/bin/env bash
# Long run: Tarnwick polls 21 busy fake receivers on 127.0.0.1 once a second
# while users come and go, then reports its resident memory over time, the
# CPU it used and how regularly the well-behaved receivers were polled.
#
# SOAK_MINUTES sets the length (default 30; SOAK_SECONDS overrides it).
# SOAK_KINDS gives the kinds of the first receivers (see fake-kiwi-farm
# --help; default: three on a slow link one sending an 8 MB channel list and
# one whose user name tries to forge tuning records; empty: all
# well-behaved). SOAK_RECEIVERS sets how many (default 21).
# Hostile surroundings besides the receivers: SOAK_IGNORE_BYTES writes an
# ignore file of about that size, SOAK_VERSION_WORD answers the start-up
# version query with one word of that many characters (the farm listens on
# 127.0.0.1:80 for it), SOAK_FSIZE runs the program under that file-size
# limit (prlimit --fsize), SOAK_DIRECTORY_LINEFEEDS serves the receiver
# directory as a page of that many line feeds and runs the program with its
# DX-label editor opened (dx-editor-run) a few seconds after the start, so
# that the page is read then.
# SOAK_DIRECTORY_NAME_BYTES serves instead a directory page whose first
# entry's name is that many bytes; the editor, opened at 6 s, then opens and
# closes its receiver pop-up by turns every 3 s. SOAK_DX_LABEL_CHARS starts
# a DX-label receiver (hostile-dx-peer) holding a label whose name is that
# many characters; the editor, opened at 3 s, connects to it and every 2 s
# selects its next label and asks for the labels again.
# SOAK_SNR_TAB=1 runs the program on a private X display (Xvfb, driven with
# xdotool) instead of offscreen and, 3 s into the measured time, chooses the
# SNR tab, where the last receiver's /snr history (fetched at start) is
# drawn; at 10 s and 17 s it makes the window larger, then smaller; at 24 s
# it chooses the Rankings tab and the SNR tab again.
# SOAK_RANKING_LONG=name or address serves the public ranking list with a
# first row whose name, or whose address (no web address), is
# SOAK_RANKING_CHARACTERS long (default 8,000,000), and runs the program with
# that list (ranking-list-run) on a private X display: 3 s into the measured
# time it chooses the Rankings tab; for address, at 8 s it double-clicks
# that row (the Debug area says why it opens nothing) and at 10 s chooses
# the Debug tab.
# Everything started here is ended here, the program first (as SIGTERM ends
# it, so it writes its preferences), then its session bus and the receivers.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${SOAK_SECONDS:-$((${SOAK_MINUTES:-30} * 60))}
receivers=${SOAK_RECEIVERS:-21}
first_port=${SOAK_FIRST_PORT:-18073}
build=${SOAK_BUILD_DIR:-build-soak}
kinds=${SOAK_KINDS-slow,slow,slow,flood,forged}
refresh=1
rss_limit_kb=$((300 * 1024))

# SOAK_SKIP_DEPS=1 leaves the package check out (where packages are managed apart).
[[ ${SOAK_SKIP_DEPS:-0} == 1 ]] || scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "${SOAK_JOBS:-$(nproc)}" --target tarnwick fake-kiwi-farm soak-prefs dx-editor-run \
  ranking-list-run hostile-dx-peer

work=$(mktemp -d)
farm_pid=
bus_pid=
program_pid=
xvfb_pid=
dx_peer_pid=
snr_tab=${SOAK_SNR_TAB:-0}
ranking_long=${SOAK_RANKING_LONG:-}
x_display=0
[[ $snr_tab == 1 || -n $ranking_long ]] && x_display=1

# Ends one process we started and waits for it; SIGKILL if it will not go.
end_process() {
  local pid=$1
  [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null || return 0
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.2
  done
  kill -KILL "$pid" 2>/dev/null || true
}

cleanup() {
  end_process "$program_pid"
  end_process "$bus_pid"
  end_process "$farm_pid"
  end_process "$xvfb_pid"
  end_process "$dx_peer_pid"
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$XDG_CONFIG_HOME" "$work/home/Documents" "$work/program"
# The program writes its logs beside itself: run a copy in a folder of its own.
cp "$build"/tarnwick "$work/program/"
program=("$work/program/tarnwick")
export QT_QPA_PLATFORM=offscreen

farm_options=()
prefs_options=()
if [[ -n ${SOAK_DIRECTORY_LINEFEEDS:-} || -n ${SOAK_DIRECTORY_NAME_BYTES:-} ]]; then
  directory_port=$((first_port - 1))
  farm_options+=(--directory-port "$directory_port")
  cp "$build"/dx-editor-run "$work/program/"
  program=("$work/program/dx-editor-run" --directory-url "http://127.0.0.1:$directory_port/public/"
           --open-after-ms 6000)
  if [[ -n ${SOAK_DIRECTORY_NAME_BYTES:-} ]]; then
    farm_options+=(--directory-name-bytes "$SOAK_DIRECTORY_NAME_BYTES")
    program+=(--popup-every-ms 3000)
  else
    farm_options+=(--directory-linefeeds "$SOAK_DIRECTORY_LINEFEEDS")
  fi
fi
if [[ -n $ranking_long ]]; then
  ranking_port=$((first_port - 3))
  farm_options+=(--ranking-port "$ranking_port" --ranking-long "$ranking_long"
                 --ranking-characters "${SOAK_RANKING_CHARACTERS:-8000000}")
  cp "$build"/ranking-list-run "$work/program/"
  program=("$work/program/ranking-list-run" --ranking-url "http://127.0.0.1:$ranking_port/kiwi.gps.json")
fi
if [[ -n ${SOAK_DX_LABEL_CHARS:-} ]]; then
  dx_port=$((first_port - 2))
  "$build"/hostile-dx-peer --mode biglabel --label-chars "$SOAK_DX_LABEL_CHARS" --port "$dx_port" \
    --seconds $((seconds + 60)) > "$work/dx-peer.log" 2>&1 &
  dx_peer_pid=$!
  cp "$build"/dx-editor-run "$work/program/"
  program=("$work/program/dx-editor-run" --dx-port "$dx_port" --open-after-ms 3000 --labels-every-ms 2000)
fi
if [[ -n ${SOAK_VERSION_WORD:-} ]]; then
  farm_options+=(--version-word "$SOAK_VERSION_WORD")
  prefs_options+=(--check-version)
fi
"$build"/fake-kiwi-farm --receivers "$receivers" --first-port "$first_port" --step-ms 1000 \
  --kinds "$kinds" --stats "$work/polls.txt" "${farm_options[@]}" &
farm_pid=$!
sleep 1
"$build"/soak-prefs --receivers "$receivers" --first-port "$first_port" --refresh $refresh "${prefs_options[@]}"
if [[ -n ${SOAK_IGNORE_BYTES:-} ]]; then
  # Rules that hold no frequency a receiver reports, so every line is read.
  awk -v bytes="$SOAK_IGNORE_BYTES" 'BEGIN { for (n = 0; n < bytes; n += 16) printf "%07d-%07d\n", 9000000 + n % 900000, 9000001 + n % 900000 }' \
    > "$work/home/Documents/tarnwick-ignore.txt"
fi
limit=()
[[ -n ${SOAK_FSIZE:-} ]] && limit=(prlimit --fsize="$SOAK_FSIZE" --)
if [[ $x_display == 1 ]]; then
  # The display's number comes back on descriptor 3 once it is ready.
  Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [[ -s $work/display ]] && break
    sleep 0.1
  done
  export DISPLAY=":$(cat "$work/display")" QT_QPA_PLATFORM=xcb
fi

# The program runs under a session bus of its own; the shell between them
# tells its process id before it becomes the program.
dbus-run-session -- sh -c 'echo $$ > "$1"; shift; exec "$@"' sh "$work/program.pid" \
  "${limit[@]}" "${program[@]}" > "$work/tarnwick.log" 2>&1 &
bus_pid=$!
for _ in $(seq 50); do
  [[ -s $work/program.pid ]] && break
  sleep 0.1
done
program_pid=$(cat "$work/program.pid")
sleep 2

window=
if [[ $x_display == 1 ]]; then
  window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tarnwick$' | head -n 1) || true
  [[ -n $window ]] || echo "no Tarnwick window on the display: it is not driven"
fi
# The wheel over the tab bar (the first tab's place) turns the tabs: n to the
# right, or to the left when n is negative. Past the last tab it stays there.
turn_tabs() {
  local n=$1 button=5
  ((n < 0)) && n=$((-n)) button=4
  xdotool mousemove --window "$window" 40 52 click --repeat "$n" --delay 50 "$button"
}
drive_snr_tab() {
  [[ $snr_tab == 1 && -n $window ]] || return 0
  case $1 in
    3) turn_tabs 9 && echo "SNR tab chosen at 3 s" ;;
    10) xdotool windowsize "$window" 1500 1000 && echo "window 1500x1000 at 10 s" ;;
    17) xdotool windowsize "$window" 1000 700 && echo "window 1000x700 at 17 s" ;;
    24) turn_tabs -1 && turn_tabs 9 && echo "Rankings tab, then the SNR tab again, at 24 s" ;;
  esac
}
# Where the program said the list's first row lies, once the list is filled.
double_click_first_ranking_row() {
  local at
  at=$(grep -m 1 '^first ranking row at ' "$work/tarnwick.log" | cut -d ' ' -f 5-6) || true
  [[ -n $at ]] || { echo "the ranking list is not filled at 8 s: no row double-clicked"; return 0; }
  # shellcheck disable=SC2086 # x and y
  xdotool mousemove --window "$window" $at click --repeat 2 --delay 80 1 \
    && echo "first ranking row double-clicked at 8 s"
}
drive_rankings_tab() {
  [[ -n $ranking_long && -n $window ]] || return 0
  case $1 in
    3) turn_tabs 7 && echo "Rankings tab chosen at 3 s" ;;
    8) [[ $ranking_long == address ]] && double_click_first_ranking_row ;;
    10) [[ $ranking_long == address ]] && turn_tabs -1 && echo "Debug tab chosen at 10 s" ;;
  esac
  return 0
}

ticks=$(getconf CLK_TCK)
alive() { kill -0 "$program_pid" 2>/dev/null; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$program_pid/stat"; }
rss_kb() { awk '/VmRSS/ {print $2}' "/proc/$program_pid/status"; }
peak_rss_kb() { awk '/VmHWM/ {print $2}' "/proc/$program_pid/status"; }
polls_at_start() { [[ -s $work/polls.txt ]] && cp "$work/polls.txt" "$work/polls-start.txt" || : > "$work/polls-start.txt"; }

echo "receiver kinds: ${kinds:-all good}; refresh ${refresh} s"
start_cpu=$(cpu_ticks)
start_time=$(date +%s)
start_ms=$(date +%s%3N)
polls_at_start
file_bytes() { stat -c %s "$work/program/$1" 2>/dev/null || echo 0; }
declare -A bytes_at_start
for f in "$work"/program/LOG*.TXT; do
  [[ -e $f ]] && bytes_at_start[$(basename "$f")]=$(file_bytes "$(basename "$f")")
done
# Sampled every second; one line a minute.
rss_values=()
echo "minute rss_kb"
for ((s = 0; s <= seconds; s++)); do
  if ! alive; then
    echo "$((s / 60)) the program is gone"
    break
  fi
  rss=$(rss_kb)
  rss_values+=("$rss")
  ((s % 60 == 0 || s == seconds)) && echo "$((s / 60)) $rss"
  drive_snr_tab "$s" || echo "driving the window failed at $s s"
  drive_rankings_tab "$s" || echo "driving the window failed at $s s"
  # The next sample a whole number of seconds after the start, however long
  # the driving took: what is done at s seconds is done s seconds after it.
  ((s < seconds)) && sleep "$(awk -v at=$((start_ms + (s + 1) * 1000)) -v now="$(date +%s%3N)" \
    'BEGIN { print (at > now ? (at - now) / 1000 : 0) }')"
done

crashed=no
if alive; then
  end_cpu=$(cpu_ticks)
  peak_rss=$(peak_rss_kb)
else
  crashed=yes
  end_cpu=$start_cpu
fi
elapsed=$(( $(date +%s) - start_time ))
cp "$work/polls.txt" "$work/polls-end.txt"

# Quit as a desktop session would; the program must go and write its settings.
quit_status=gone
if alive; then
  term_sent=$(date +%s%N)
  kill -TERM "$program_pid"
  quit_status="did not quit within 10 s"
  for _ in $(seq 1000); do
    if ! alive; then
      quit_status="quit on SIGTERM after $(( ($(date +%s%N) - term_sent) / 1000000 )) ms"
      break
    fi
    sleep 0.01
  done
fi
end_process "$program_pid"
wait "$bus_pid" 2>/dev/null && bus_status=0 || bus_status=$?
bus_pid=

grep -a '^dx-editor-run: ' "$work/tarnwick.log" || true
echo "load average at the end: $(cut -d ' ' -f 1-3 /proc/loadavg)"
grep -E '^(Rankings row|Debug area)' "$work/tarnwick.log" || true
echo "crashed during the run: $crashed"
echo "end: $quit_status (session exit status $bus_status)"
[[ "$XDG_CONFIG_HOME/Tarnwick2 Prefs" -nt "$work/program.pid" ]] \
  && echo "preferences written at quit: yes" || echo "preferences written at quit: no"
awk -v c=$((end_cpu - start_cpu)) -v t="$ticks" -v e="$elapsed" \
  'BEGIN { printf "cpu: %.1f s in %d s = %.2f%% of one core\n", c / t, e, 100 * c / t / e }'
printf '%s\n' "${rss_values[@]}" | awk -v limit=$rss_limit_kb '
  NR == 1 { first = $1; max = $1; min = $1 }
  { last = $1; if ($1 > max) max = $1; if ($1 < min) min = $1 }
  END { printf "rss: first %d kB, last %d kB, min %d kB, max %d kB (limit %d kB): %s\n",
               first, last, min, max, limit, max < limit ? "under" : "OVER" }'
if [[ $crashed == no ]]; then
  echo "peak rss (VmHWM): $peak_rss kB, $((peak_rss - rss_values[0])) kB above the first sample"
fi
# Polls of each receiver during the measured time: a well-behaved receiver
# is asked once a tick, and never waits much longer than one refresh.
awk -v elapsed="$elapsed" -v refresh=$refresh '
  FNR == NR { before[$1] = $4; next }
  {
    n = $4 - before[$1]; kind = $2
    if (!(kind in count) || n < least[kind]) least[kind] = n
    if ($5 > gap[kind]) gap[kind] = $5
    count[kind]++
  }
  END {
    for (kind in count)
      printf "polls of %d %s receiver(s): at least %d /users requests in %d s (%d ticks), longest gap %.1f s\n",
             count[kind], kind, least[kind], elapsed, elapsed / refresh, gap[kind] / 1000
  }' "$work/polls-start.txt" "$work/polls-end.txt" | sort
echo "records written: $(cat "$work"/program/LOGDATA*.TXT 2>/dev/null | wc -l)"
# Growth of the misbehaving receivers' files (slot n is the farm's receiver n).
awk '$2 != "good" { print $1, $2 }' "$work/polls-end.txt" | while read -r slot kind; do
  for f in LOG$slot.TXT LOGDATA$slot.TXT; do
    grown=$(( $(file_bytes "$f") - ${bytes_at_start[$f]:-0} ))
    echo "receiver $slot ($kind): $f grew $grown bytes in $elapsed s"
  done
done
echo "log lines written: $(cat "$work"/program/LOG[0-9]*.TXT 2>/dev/null | wc -l)"
# The forged receiver's user name spells a record for this address.
cat "$work"/program/LOGDATA*.TXT 2>/dev/null | awk -F'\t' '
  { if (NF != 10) other++; if ($6 == "203.0.113.66") forged++ }
  END { printf "records of other than ten fields: %d; records for the forged address: %d\n", other, forged }'
