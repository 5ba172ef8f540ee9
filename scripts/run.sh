#!/usr/bin/env bash
# Installs what is missing, builds Tarnwick and starts it.
#
# Tarnwick writes its connection logs and tuning records (LOG<n>.TXT,
# LOGDATA<n>.TXT) beside itself, so it runs from a copy in the user's program
# folder, ${XDG_DATA_HOME:-~/.local/share}/Tarnwick, which no rebuild or clean
# of build/ touches. Each start puts the freshly built program there.
#
# scripts/run.sh --demo also builds the stand-in receiver fake-kiwi, starts it
# on 127.0.0.1:8073 and runs Tarnwick on throwaway settings, so the first
# start's default receiver is the fake and the user's own preferences and
# logs stay untouched. Quitting Tarnwick ends the fake and removes the lot.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
source scripts/build-options.sh
source scripts/program-files.sh

# build/ is configured as scripts/test.sh configures it, so neither undoes
# the other; only the programs needed here are built.
cmake -S . -B build -G Ninja "${normal_build_options[@]}"

if [[ ${1:-} != --demo ]]; then
  cmake --build build --target tarnwick
  program_folder=${XDG_DATA_HOME:-$HOME/.local/share}/Tarnwick
  mkdir -p "$program_folder"
  copy_program build "$program_folder"
  echo "Tarnwick runs from $program_folder (its logs and records are kept there)"
  exec "$program_folder/tarnwick" "$@"
fi
shift

# fake-kiwi is made from the test support, which the test build provides.
cmake --build build --target tarnwick fake-kiwi

demo=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-demo.XXXXXX")
fake=""
cleanup() {
  if [[ -n $fake ]]; then
    kill "$fake" 2>/dev/null || true
    wait "$fake" 2>/dev/null || true
  fi
  rm -rf "$demo"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Tarnwick writes its logs beside itself: a copy runs from the demo folder.
mkdir -p "$demo/program" "$demo/home/.config" "$demo/home/.local/share"
copy_program build "$demo/program"

build/fake-kiwi --port 8073 > "$demo/fake-kiwi.txt" 2>&1 &
fake=$!
for _ in $(seq 50); do
  grep -q "listening" "$demo/fake-kiwi.txt" && break
  kill -0 "$fake" 2>/dev/null || break
  sleep 0.1
done
if ! grep -q "listening" "$demo/fake-kiwi.txt"; then
  cat "$demo/fake-kiwi.txt" >&2
  echo "run.sh: the fake receiver did not start (is port 8073 taken?)" >&2
  exit 1
fi
cat "$demo/fake-kiwi.txt"
echo "Demo settings and logs in $demo (removed when Tarnwick quits)"

# The X display's key is found through HOME unless XAUTHORITY names it.
if [[ -z ${XAUTHORITY:-} && -f ${HOME:-}/.Xauthority ]]; then
  export XAUTHORITY=$HOME/.Xauthority
fi
status=0
HOME=$demo/home XDG_CONFIG_HOME=$demo/home/.config XDG_DATA_HOME=$demo/home/.local/share \
  XDG_CACHE_HOME=$demo/home/.cache "$demo/program/tarnwick" "$@" || status=$?
exit $status
