#!/usr/bin/env bash
# Long run: Tarnwick polls 21 busy fake receivers on 127.0.0.1 once a second
# while users come and go, then reports its resident memory over time, the
# CPU it used and how regularly the well-behaved receivers were polled.
#
# SOAK_MINUTES sets the length (default 30; SOAK_SECONDS overrides it).
# SOAK_CPU pins the program to that processor, or to those of a list such as
# 0-3 or 0,2 (taskset -c; see below). SOAK_REFRESH sets the program's
# refresh in seconds (default 1; the program's own default is 4).
# SOAK_THREAD_TIMES=1 prints, at the end, the processor time each of the
# program's threads used over the measured time, by its name.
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
# Three more run the program (shown-texts-run) on a private X display and,
# at the end, say how long the texts are that its lists hold and show, and
# how long its event loop was held up each time that was over half a second.
# SOAK_MAIN_TAB=1 keeps its Main tab shown (the receivers' status rows).
# SOAK_USAGE_FILE writes the first receiver's tuning-record file before the
# start: long-field, 10,000 records and one whose user name is 1 MB;
# normal, SOAK_USAGE_BYTES (default 200,000,000) of records; no-line-feed,
# the same records ended by carriage returns, so that the file holds no line
# feed. At 3 s the Usage tab is chosen and at 5 s "Generate" pressed. Then
# long-field lists by user name (chosen at 4 s) and, from 8 s, moves the
# table down and back up every 2 s, with keys and with the wheel by turns;
# the others press Page_Down in the table at 14 s, 15 s and 16 s, choose
# the Graphs tab at 22 s and, at 28 s, make the window larger in ten steps
# a tenth of a second apart. SOAK_FAVOURITE_NAME_BYTES writes a
# favourites file of 40 receivers, the second named by that many bytes; the
# DX-label editor opens 3 s after the start, its "Edit Favorites" is clicked
# at 6 s (the time to the window is printed), and from 10 s the favourites
# window is resized or its list moved down and back up every 2 s. Each such
# step, from the click that starts it to the next, prints its own peak
# resident memory over the memory before it.
# SOAK_HANGING_NAMES=N adds N Setup rows (hang-1.invalid ...) before the
# farm's receivers, which are then named localhost, and runs everything in
# private mount and network namespaces whose /etc/resolv.conf names a name
# server on 127.0.0.1 that takes queries and never answers (/etc/hosts is
# kept, so localhost resolves); nothing leaves the machine.
# The same namespaces serve these (see "namespaces of the run's own" below):
# SOAK_NAMES, names the name server answers (NAME=ADDRESS[,ADDRESS...],
# separated by spaces; every other name it takes and never answers);
# SOAK_NAMES_ONCE=1, each name answered once and then never again;
# SOAK_RESOLVER_OPTIONS, the resolver's options (default "timeout:30
# attempts:5"); SOAK_RANKING_HTTPS=1, the ranking list (SOAK_RANKING_LONG)
# on https://ranking.test through a TLS server of the run's own whose
# certificate authority, made here, is the only one the system's store in
# the namespace holds; receivers of the kinds redirect-https (to names
# under redirect.test, answered, served by that TLS server) and
# redirect-hanging (to names under hang.test, never answered); and
# SOAK_DROP_FIRST_ADDRESS=1, the name dual.test giving ::1 and then
# 127.0.0.1, with every packet to ::1 at the first receiver's port and the
# DX peer's port dropped (nftables).
# TLS servers that cost a client dearly, answer badly or name another host
# (see "hostile TLS servers" below): SOAK_TLS_SERVER=dhe-10000,
# chain-70 or chain-70-trusted makes the run's TLS server one of those;
# dhe-only, renegotiate-dhe-10000 or renegotiate-cheap makes it a server
# on OpenSSL itself (tests/tools/openssl-forwarder, built from this
# checkout) that takes only TLS 1.2 DHE on scripts/tls-dhe-10000.pem, the
# same asking for a new handshake after each request every
# SOAK_RENEGOTIATION_MS (default 100) for as long as the client goes
# along, or ECDHE asking for them with no wait between;
# renegotiate-with-finished, the same ECDHE server asking for a new
# handshake in the same send as its Finished of every handshake, before
# any request, without end; name-constraints, a server whose chain of five
# intermediates, its root trusted, has three authorities that each exclude
# 1,000 internationalised mail domains over a leaf with 950 such mail
# names, and two whose keys have public exponents of 3,072 bits (some
# 2,900,000 name comparisons and two dear signatures to verify it);
# chain-5-huge-exponent, for comparison, five intermediates whose keys all
# have such exponents, its root trusted; key-update-flood, a TLS 1.3
# server sending key updates without end after each request, each asking
# for the client's, reading the answers; key-update-flood-no-read, the
# same reading nothing once the flood has started (the chains are made
# once, into SOAK_KEY_CACHE);
# SOAK_RANKING_END=cut-no-length, cut-with-length or close-notify ends the
# ranking list so (SOAK_RANKING_ROWS sets its rows; default 21); receivers
# of the kind redirect-to go each to an https server of its own whose
# certificate names it wrongly, the last rightly; SOAK_REDIRECT_TO picks
# those servers by number, in turn (default "1 2 3 4"; "4": a receiver
# polled over https from a well-behaved server, named rightly).
# SOAK_HOSTS names the receivers' hosts in turn, comma-separated (the last
# for the rest; default 127.0.0.1).
# SOAK_CLOCK_STEPS="s:+n s:-n ..." steps the program's wall clock (only its
# own: libfaketime, its steady clock untouched) n seconds forward or back s
# seconds into the measured time, with receiver-status notices on, and
# prints what was notified; a receiver of the kind falls-silent stops
# answering SOAK_SILENT_AFTER seconds (default 20) after the farm starts.
# Everything started here is ended here, the program first (as SIGTERM ends
# it, so it writes its preferences), then its session bus and the receivers.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/program-files.sh
seconds=${SOAK_SECONDS:-$((${SOAK_MINUTES:-30} * 60))}
receivers=${SOAK_RECEIVERS:-21}
first_port=${SOAK_FIRST_PORT:-18073}
build=${SOAK_BUILD_DIR:-build-soak}
kinds=${SOAK_KINDS-slow,slow,slow,flood,forged}
refresh=${SOAK_REFRESH:-1}
rss_limit_kb=$((300 * 1024))

# SOAK_SKIP_DEPS=1 leaves the package check out (where packages are managed apart).
[[ ${SOAK_SKIP_DEPS:-0} == 1 ]] || scripts/install-deps.sh
# --- namespaces of the run's own, part 1 of 2 ---
https_port=18443
tls=0
[[ ${SOAK_RANKING_HTTPS:-0} == 1 || $kinds == *redirect-https* || $kinds == *redirect-to* ]] && tls=1
namespaces=0
[[ -n ${SOAK_HANGING_NAMES:-} || -n ${SOAK_NAMES:-} || $tls == 1 || $kinds == *redirect-* \
   || ${SOAK_DROP_FIRST_ADDRESS:-0} == 1 ]] && namespaces=1
if [[ $namespaces == 1 && -z ${SOAK_IN_NAMESPACE:-} ]]; then
  command -v unshare ip >/dev/null && [[ $(id -u) == 0 ]] \
    || { echo "this run needs root, unshare and ip (iproute2): it runs in namespaces of its own"; exit 1; }
  # The mounts made in there (resolv.conf, the certificate store) stay there.
  exec unshare --mount --propagation private --net env SOAK_IN_NAMESPACE=1 SOAK_SKIP_DEPS=1 "$0"
fi
# --- end of namespaces of the run's own, part 1 ---
# The program of a run reaches no outside address: the ranking list and the
# directory point at closed ports here unless a run serves them itself (the
# SNR-tab runs pass through the Rankings tab, which asks for the list).
# SOAK_BUILD_DIR may be the soak build of another checkout (another branch's
# program beside this one's): it goes on building that checkout's sources,
# with these options; the program and the tools the run starts come from
# it, the scripts (name server, TLS servers, key material) from here.
# The run's services that are programs (openssl-forwarder) come from this
# checkout's own soak build, whichever program the run measures: another
# checkout may have none of them. Two runs at once may build one folder:
# they take turns.
sources=.
[[ -e $build/CMakeCache.txt ]] && sources=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
services_build=$PWD/build-soak
soak_build() {
  local folder=$1; shift
  mkdir -p "$folder"
  (
    flock 9
    cmake -S "$sources" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_BUILD_BENCH=OFF \
      -DTARNWICK_RANKING_URL=http://127.0.0.1:9/ -DTARNWICK_DIRECTORY_URL=http://127.0.0.1:1/public/ \
      -DTARNWICK_VERSION_SERVER=127.0.0.1 >/dev/null
    cmake --build "$folder" -j "${SOAK_JOBS:-$(nproc)}" --target "$@"
  ) 9> "$folder/.soak-build.lock"
}
soak_build "$build" tarnwick fake-kiwi-farm soak-prefs dx-editor-run ranking-list-run hostile-dx-peer shown-texts-run
# The kinds of SOAK_TLS_SERVER that tests/tools/openssl-forwarder serves.
openssl_server=0
case ${SOAK_TLS_SERVER:-} in
  dhe-only | renegotiate-* | name-constraints | chain-5-huge-exponent | key-update-flood*) openssl_server=1 ;;
esac
[[ $openssl_server == 1 ]] && sources=. soak_build "$services_build" openssl-forwarder

work=$(mktemp -d)
farm_pid=
bus_pid=
program_pid=
xvfb_pid=
dx_peer_pid=
snr_tab=${SOAK_SNR_TAB:-0}
ranking_long=${SOAK_RANKING_LONG:-}
main_tab=${SOAK_MAIN_TAB:-0}
usage_file=${SOAK_USAGE_FILE:-}
favourite_name_bytes=${SOAK_FAVOURITE_NAME_BYTES:-}
shown_texts=0
[[ $main_tab == 1 || -n $usage_file || -n $favourite_name_bytes ]] && shown_texts=1
x_display=0
[[ $snr_tab == 1 || -n $ranking_long || $shown_texts == 1 ]] && x_display=1

# ---- SOAK_DEBUG_TAB: the Debug tab shown while it is full ----
# SOAK_DEBUG_TAB=1 runs the program (shown-texts-run) on a private X display
# and, 3 s into the measured time, chooses the Debug tab, which then stays
# shown; at quit the program says how many lines and characters the area
# held. With receivers that change every channel on every poll the area is
# full within seconds, and every line appended then drops the oldest.
debug_tab=${SOAK_DEBUG_TAB:-0}
[[ $debug_tab == 1 ]] && shown_texts=1 x_display=1
drive_debug_tab() {
  [[ $debug_tab == 1 && -n $window && $1 == 3 ]] || return 0
  click_on Window1 tab:Debug "$window" && echo "Debug tab chosen at 3 s"
}
# ---- end of SOAK_DEBUG_TAB ----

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

# --- namespaces of the run's own, part 2 of 2 ---
# Services of the run (name server, TLS server): ended after the program,
# each then says what it did.
service_pids=()
service_logs=()
end_services() {
  local i
  for i in "${!service_pids[@]}"; do
    end_process "${service_pids[$i]}"
    grep -v ": listening on " "${service_logs[$i]}" || true
  done
  service_pids=()
}
trap 'end_services; cleanup' EXIT
# Starts a service whose first line on its log says it is ready.
start_service() {
  local log=$1; shift
  "$@" > "$log" 2>&1 &
  service_pids+=($!)
  service_logs+=("$log")
  for _ in $(seq 50); do
    [[ -s $log ]] && return 0
    sleep 0.1
  done
  echo "$* did not start:"; cat "$log"; return 1
}
# The ports of the receivers of a kind, in order (the farm's receivers in
# order); the first alone, and a failure when there is none.
ports_of_kind() {
  local kind index=0
  for kind in ${kinds//,/ }; do
    [[ $kind == "$1" ]] && echo $((first_port + index))
    index=$((index + 1))
  done
}
port_of_kind() {
  local ports
  ports=$(ports_of_kind "$1")
  [[ -n $ports ]] && head -n 1 <<< "$ports"
}
hanging_names=${SOAK_HANGING_NAMES:-}
# ---- hostile TLS servers, part 1 of 2: certificates that name another host ----
# Where the receivers of the kind redirect-to send their polls, in turn: an
# https server of the run's own on a port of its own for each, whose
# certificate, from the run's authority, names the host it serves in its
# own way (address, subject, extension, what that is).
cert_name_servers=(
  "https://127.0.0.1:18444|/CN=127.0.0.1||the address as its common name, no alternative names"
  "https://127.0.0.1:18445|/CN=Tarnwick run server|subjectAltName=DNS:127.0.0.1|the address as a DNS alternative name"
  "https://cn-only.test:18446|/CN=cn-only.test|subjectAltName=DNS:other-host.test|the name as its common name, another host its only alternative name"
  "https://127.0.0.1:18447|/CN=Tarnwick run server|subjectAltName=IP:127.0.0.1|the address as an IP alternative name: named rightly"
)
# SOAK_REDIRECT_TO: the servers above that the run starts, by number.
chosen_servers=()
for n in ${SOAK_REDIRECT_TO:-1 2 3 4}; do chosen_servers+=("${cert_name_servers[$((n - 1))]}"); done
cert_name_servers=("${chosen_servers[@]}")
# A key and a certificate for it from the run's authority (in $work/tls):
# file name, subject, an extension line (or none) and the key's kind
# (openssl req -newkey; default an EC key on P-256).
issue_certificate() {
  local name=$1 subject=$2 extension=$3 key=${4:-ec}
  local key_options=(-newkey "$key")
  [[ $key == ec ]] && key_options+=(-pkeyopt ec_paramgen_curve:prime256v1)
  (
    cd "$work/tls"
    openssl req "${key_options[@]}" -nodes -keyout "$name.key" -out "$name.csr" -subj "$subject"
    printf '%s\n' ${extension:+"$extension"} "basicConstraints=CA:FALSE" "extendedKeyUsage=serverAuth" > "$name.ext"
    openssl x509 -req -in "$name.csr" -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile "$name.ext" \
      -out "$name.pem"
  ) >> "$work/tls/openssl.log" 2>&1 || { cat "$work/tls/openssl.log"; return 1; }
}
start_cert_name_servers() {
  local port index=0 url subject extension what
  for port in $(ports_of_kind redirect-to); do
    IFS='|' read -r url subject extension what <<< "${cert_name_servers[$index]}"
    index=$((index + 1))
    issue_certificate "names-$index" "$subject" "$extension" || return 1
    echo "TLS server for $url, where the receiver at port $port redirects: its certificate has $what"
    start_service "$work/tls-names-$index.log" /usr/bin/python3 scripts/tls-forwarder.py --port "${url##*:}" \
      --cert "$work/tls/names-$index.pem" --key "$work/tls/names-$index.key" --route "*=$port"
  done
}
# Key material too slow to make for every run is made once and kept here.
key_cache=${SOAK_KEY_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tarnwick-hostile-runs}
# A chain of intermediates from a root of its own to a leaf for the names
# the run's TLS server answers for, each intermediate's key with a public
# exponent as long as its 3,072-bit modulus, so that checking each
# signature costs what signing with an ordinary key costs. Short subjects:
# the whole chain goes in one handshake message, which an OpenSSL client
# takes up to 100 KiB. Its length, then the folder it goes in.
make_long_chain() {
  local length=$1 dir=$2 i
  seq 0 "$length" | xargs -P 4 -I {} /usr/bin/python3 scripts/huge-exponent-key.py "$dir/{}.key"
  echo "basicConstraints=critical,CA:TRUE" > "$dir/ca.ext"
  openssl req -x509 -new -key "$dir/0.key" -subj /CN=c0 -days 3650 -addext "basicConstraints=critical,CA:TRUE" \
    -out "$dir/0.pem"
  for i in $(seq "$length"); do
    openssl req -new -key "$dir/$i.key" -subj "/CN=c$i" \
      | openssl x509 -req -CA "$dir/$((i - 1)).pem" -CAkey "$dir/$((i - 1)).key" -set_serial "$i" -days 3650 \
          -extfile "$dir/ca.ext" -out "$dir/$i.pem"
  done
  issue_chain_leaf "$dir" "$length" "$server_names"
  # The leaf first, then each issuer in turn; the root is not sent.
  for i in leaf $(seq "$length" -1 1); do cat "$dir/$i.pem"; done > "$dir/chain.pem"
  cp "$dir/0.pem" "$dir/root.pem"
}
# The leaf of a chain in dir (leaf.pem, leaf.key), an EC key on P-256 issued
# by the intermediate <issuer>.pem there, with the extension lines given.
issue_chain_leaf() {
  local dir=$1 issuer=$2
  shift 2
  printf '%s\n' "basicConstraints=CA:FALSE" "extendedKeyUsage=serverAuth" "$@" > "$dir/leaf.ext"
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout "$dir/leaf.key" -subj /CN=ranking.test \
    | openssl x509 -req -CA "$dir/$issuer.pem" -CAkey "$dir/$issuer.key" -set_serial 0 -days 3650 \
        -extfile "$dir/leaf.ext" -out "$dir/leaf.pem"
}
# A chain whose name constraints cost its checker dearly, with signatures
# that do too: from a root of its own (an EC key), two intermediates whose
# keys have public exponents as long as their moduli (as above), then three
# whose name constraints each exclude 1,000 internationalised mail domains,
# then a leaf that carries, besides the run's names, 950 internationalised
# mail names (otherName SmtpUTF8Mailbox), none in an excluded domain, so
# that the chain verifies. OpenSSL 3.0 compares each such name with every
# rfc822Name constraint of each authority above it, decoding the
# constraint's A-label each time: some 2,900,000 comparisons, each pair of
# certificate and authority just under the library's own bound of 2^20.
# Names and domains are short, so that the chain, about 98 KB, stays within
# the 100 KiB an OpenSSL client takes in one handshake message.
constrained_mail_domains=1000
constrained_mail_names=950
make_name_constraints_chain() {
  local dir=$1 i n
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout "$dir/0.key" -subj /CN=n0 \
    -days 3650 -addext "basicConstraints=critical,CA:TRUE" -out "$dir/0.pem"
  printf '%s\n' 1 2 | xargs -P 2 -I {} /usr/bin/python3 scripts/huge-exponent-key.py "$dir/{}.key"
  for i in 3 4 5; do
    openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$dir/$i.key"
  done
  echo "basicConstraints=critical,CA:TRUE" > "$dir/ca.ext"
  # The A-label ("xn--", then RFC 3492 punycode) of each domain's U-label.
  {
    echo "basicConstraints=critical,CA:TRUE"
    printf 'nameConstraints=critical,@excluded\n[excluded]\n'
    for ((n = 1; n <= constrained_mail_domains; n++)); do echo "müller$n"; done \
      | /usr/bin/python3 -c 'import sys; [print("xn--" + line.strip().encode("punycode").decode()) for line in sys.stdin]' \
      | awk '{ print "excluded;email." NR " = " $0 ".t" }'
  } > "$dir/constrained.ext"
  for i in 1 2 3 4 5; do
    local extensions=$dir/ca.ext
    ((i >= 3)) && extensions=$dir/constrained.ext
    openssl req -new -key "$dir/$i.key" -subj "/CN=n$i" \
      | openssl x509 -req -CA "$dir/$((i - 1)).pem" -CAkey "$dir/$((i - 1)).key" -set_serial "$i" -days 3650 \
          -extfile "$extensions" -out "$dir/$i.pem"
  done
  # FORMAT:UTF8, or the config's bytes are taken for Latin-1 and encoded twice.
  issue_chain_leaf "$dir" 5 "subjectAltName=@names" \
    "$(printf '[names]\nDNS.1 = ranking.test\nDNS.2 = *.redirect.test\n'
       for ((n = 1; n <= constrained_mail_names; n++)); do
         echo "otherName.$n = 1.3.6.1.5.5.7.8.9;FORMAT:UTF8,UTF8:ä$n@bü$n.t"
       done)"
  for i in leaf 5 4 3 2 1; do cat "$dir/$i.pem"; done > "$dir/chain.pem"
  cp "$dir/0.pem" "$dir/root.pem"
}
# The folder of a chain made by a function above, with the arguments
# given and a folder of its own last, made in the key cache the first time
# (by one run at a time) under that name.
cached_chain() {
  local name=$1 dir=$key_cache/$1 made
  shift
  mkdir -p "$key_cache"
  (
    flock 9
    [[ -e $dir/chain.pem ]] && exit 0
    echo "making the chain $name, once, in $dir (up to a minute)" >&2
    made=$(mktemp -d "$key_cache/chain.XXXXXX")
    "$@" "$made" > "$made/openssl.log" 2>&1 || { cat "$made/openssl.log" >&2; exit 1; }
    rm -rf "$dir" && mv "$made" "$dir"
  ) 9> "$key_cache/lock" || return 1
  echo "$dir"
}
long_chain() { cached_chain "chain-$1" make_long_chain "$1"; }
# ---- end of hostile TLS servers, part 1 ----
if [[ $namespaces == 1 ]]; then
  ip link set lo up
  # By default each lookup of a name that is not answered waits 30 s for
  # each of five tries: far longer than a run.
  resolver_options=${SOAK_RESOLVER_OPTIONS-timeout:30 attempts:5}
  printf 'nameserver 127.0.0.1\n%s\n' "${resolver_options:+options $resolver_options}" > "$work/resolv.conf"
  mount --bind "$work/resolv.conf" /etc/resolv.conf
  read -r -a names <<< "${SOAK_NAMES:-}"
  [[ ${SOAK_RANKING_HTTPS:-0} == 1 ]] && names+=(ranking.test=127.0.0.1)
  [[ $kinds == *redirect-https* ]] && names+=('*.redirect.test=127.0.0.1')
  [[ ${SOAK_DROP_FIRST_ADDRESS:-0} == 1 ]] && names+=('dual.test=::1,127.0.0.1')
  [[ $kinds == *redirect-to* ]] && names+=(cn-only.test=127.0.0.1)
  name_options=()
  for name in "${names[@]}"; do name_options+=(--name "$name"); done
  how_often=
  [[ ${SOAK_NAMES_ONCE:-0} == 1 ]] && name_options+=(--once) how_often=", each once and then never again"
  shown_options="none, the C library's defaults"
  [[ -n $resolver_options ]] && shown_options=$resolver_options
  echo "namespaces of the run's own: resolver options $shown_options; the name server" \
    "answers ${names[*]:-no name}$how_often; every other name it takes and never answers"
  start_service "$work/name-server.log" /usr/bin/python3 scripts/name-server.py "${name_options[@]}"
fi
if [[ $tls == 1 ]]; then
  # A certificate authority of the run's own, the only one in the system's
  # store here: the program's TLS client finds a peer's issuer by the hash
  # of its name in /etc/ssl/certs, the TLS library's folder of the system's
  # certificates on Debian.
  command -v openssl > /dev/null || { echo "https runs need openssl"; exit 1; }
  mkdir -p "$work/tls/store"
  (
    cd "$work/tls"
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout ca.key -out ca.pem \
      -days 2 -subj "/CN=Tarnwick hostile run CA" -addext "basicConstraints=critical,CA:TRUE" \
      -addext "keyUsage=critical,keyCertSign,cRLSign"
    cp ca.pem store/tarnwick-hostile-run-ca.pem
  ) > "$work/tls/openssl.log" 2>&1 || { cat "$work/tls/openssl.log"; exit 1; }
  server_names="subjectAltName=DNS:ranking.test,DNS:*.redirect.test"
  server=("$work/tls/server.pem" "$work/tls/server.key")
  tls_options=()
  # Where the run's TLS server is tests/tools/openssl-forwarder, its options.
  openssl_options=()
  # ---- hostile TLS servers, part 2 of 2 ----
  case ${SOAK_TLS_SERVER:-} in
    dhe-10000)
      issue_certificate server /CN=ranking.test "$server_names" rsa:2048
      tls_options+=(--dhe-params scripts/tls-dhe-10000.pem)
      echo "TLS server: TLS 1.2 with ephemeral Diffie-Hellman on a 10,000-bit modulus only, no session resumed" ;;
    chain-70 | chain-70-trusted | chain-5-huge-exponent)
      length=70 served="TLS server"
      [[ $SOAK_TLS_SERVER == chain-5-* ]] && length=5 served="TLS server (OpenSSL)"
      chain=$(long_chain $length) || exit 1
      server=("$chain/chain.pem" "$chain/leaf.key")
      trust="its root not trusted"
      [[ $SOAK_TLS_SERVER != chain-70 ]] && cp "$chain/root.pem" "$work/tls/store/" && trust="its root trusted"
      echo "$served: a chain of $length intermediates whose keys have public exponents of about" \
        "3,072 bits, $trust" ;;
    name-constraints)
      chain=$(cached_chain name-constraints make_name_constraints_chain) || exit 1
      server=("$chain/chain.pem" "$chain/leaf.key")
      cp "$chain/root.pem" "$work/tls/store/"
      bytes=$(for i in leaf 1 2 3 4 5; do openssl x509 -in "$chain/$i.pem" -outform der; done | wc -c)
      echo "TLS server (OpenSSL): a chain of 5 intermediates ($bytes bytes with the leaf), its root trusted:" \
        "two whose keys have public exponents of about 3,072 bits, then three whose" \
        "name constraints each exclude $constrained_mail_domains internationalised mail domains, over a leaf" \
        "with $constrained_mail_names internationalised mail names, none of them excluded" ;;
    dhe-only | renegotiate-dhe-10000)
      issue_certificate server /CN=ranking.test "$server_names" rsa:2048
      openssl_options+=(--tls12-only --ciphers kDHE --dh-params scripts/tls-dhe-10000.pem)
      what="TLS 1.2 with ephemeral Diffie-Hellman on a 10,000-bit modulus only, no session resumed"
      if [[ $SOAK_TLS_SERVER == renegotiate-dhe-10000 ]]; then
        openssl_options+=(--renegotiations -1 --renegotiation-interval-ms "${SOAK_RENEGOTIATION_MS:-100}")
        what+=", asking for a new handshake every ${SOAK_RENEGOTIATION_MS:-100} ms after each request for as"
        what+=" long as the client goes along"
      fi
      echo "TLS server (OpenSSL): $what" ;;
    renegotiate-cheap | renegotiate-with-finished)
      issue_certificate server /CN=ranking.test "$server_names"
      openssl_options+=(--tls12-only --ciphers kECDHE --groups X25519 --renegotiations -1)
      what="after each request, with no wait between"
      if [[ $SOAK_TLS_SERVER == renegotiate-with-finished ]]; then
        openssl_options+=(--renegotiate-at with-finished)
        what="in the same send as its Finished of every handshake, the first before any request"
      fi
      echo "TLS server (OpenSSL): TLS 1.2 with ECDHE on X25519, a P-256 key, asking for a new handshake $what," \
        "for as long as the client goes along" ;;
    key-update-flood | key-update-flood-no-read)
      issue_certificate server /CN=ranking.test "$server_names"
      openssl_options+=(--key-updates -1)
      what="reading the client's answers"
      if [[ $SOAK_TLS_SERVER == key-update-flood-no-read ]]; then
        openssl_options+=(--no-reads-during-key-updates)
        what="reading nothing more from the first on, so that the client's answers pile up"
      fi
      echo "TLS server (OpenSSL): TLS 1.3, after each request key updates without end, each asking for the" \
        "client's, $what; no reply" ;;
    *) issue_certificate server /CN=ranking.test "$server_names" ;;
  esac
  case ${SOAK_RANKING_END:-} in
    cut-no-length) tls_options+=(--body-percent 40 --drop-length) ;;
    cut-with-length) tls_options+=(--body-percent 40) ;;
    close-notify) tls_options+=(--body-percent 100 --drop-length --close-notify) ;;
  esac
  [[ -n ${SOAK_RANKING_END:-} ]] && echo "TLS server ends every answer: ${SOAK_RANKING_END} (${tls_options[*]})"
  # ---- end of hostile TLS servers, part 2 ----
  openssl rehash "$work/tls/store" > /dev/null
  mount --bind "$work/tls/store" /etc/ssl/certs
  routes=()
  [[ ${SOAK_RANKING_HTTPS:-0} == 1 ]] && routes+=(--route "ranking.test=$((first_port - 3))")
  redirect_port=$(port_of_kind redirect-https) && routes+=(--route "*.redirect.test=$redirect_port") || redirect_port=
  echo "TLS servers' authority, the only one in /etc/ssl/certs here: $(ls "$work/tls/store" | tr '\n' ' ')"
  if [[ $openssl_server == 1 ]]; then
    # One backend only: every name under redirect.test goes to the first
    # redirecting receiver, which answers for them all.
    [[ -n $redirect_port ]] || { echo "SOAK_TLS_SERVER=$SOAK_TLS_SERVER needs a receiver of the kind redirect-https"; exit 1; }
    start_service "$work/tls-server.log" "$services_build"/openssl-forwarder --cert "${server[0]}" --key "${server[1]}" \
      --backend-port "$redirect_port" "${openssl_options[@]}"
    https_port=$(sed -n 's/.* listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/tls-server.log")
    [[ -n $https_port ]] || { echo "openssl-forwarder did not say its port:"; cat "$work/tls-server.log"; exit 1; }
    echo "TLS server on 127.0.0.1:$https_port for *.redirect.test, each request handed to 127.0.0.1:$redirect_port"
  elif ((${#routes[@]})); then
    echo "TLS server on 127.0.0.1:$https_port for ranking.test and *.redirect.test"
    start_service "$work/tls-server.log" /usr/bin/python3 scripts/tls-forwarder.py --port "$https_port" \
      --cert "${server[0]}" --key "${server[1]}" "${routes[@]}" "${tls_options[@]}"
  fi
  start_cert_name_servers
fi
if [[ ${SOAK_DROP_FIRST_ADDRESS:-0} == 1 ]]; then
  # A dual-stack host whose IPv6 path is broken: what goes to ::1 at these
  # ports is dropped, so a connection there neither succeeds nor fails.
  command -v nft > /dev/null || { echo "SOAK_DROP_FIRST_ADDRESS needs nft (Debian's nftables)"; exit 1; }
  nft add table inet hostile
  nft add chain inet hostile out '{ type filter hook output priority 0; }'
  nft add rule inet hostile out ip6 daddr ::1 tcp dport "{ $first_port, $((first_port - 2)) }" drop
  dual_addresses=$(/usr/bin/python3 -c '
import socket
found = socket.getaddrinfo("dual.test", None, 0, socket.SOCK_STREAM, 0, socket.AI_ADDRCONFIG)
print(", ".join(dict.fromkeys(entry[4][0] for entry in found)))')
  echo "dual.test gives, in the order a program gets them: $dual_addresses; packets to [::1]:$first_port" \
    "and [::1]:$((first_port - 2)) are dropped"
fi
# --- end of namespaces of the run's own, part 2 ---

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$XDG_CONFIG_HOME" "$work/home/Documents" "$work/program"
# The program writes its logs beside itself: run a copy in a folder of its own.
copy_program "$build" "$work/program"
program=("$work/program/tarnwick")
export QT_QPA_PLATFORM=offscreen

farm_options=()
prefs_options=()
[[ $kinds == *redirect-https* ]] && farm_options+=(--https-port "$https_port")
[[ $kinds == *redirect-to* ]] && for target in "${cert_name_servers[@]}"; do farm_options+=(--redirect-to "${target%%|*}"); done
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
# ---- directory-long-names ----
# SOAK_DIRECTORY_LONG_NAMES serves a directory page of that many
# mixed-script receiver names of 1,030 characters; the editor, opened at 6 s,
# opens and closes its receiver pop-up by turns every 3 s and says how long
# each opening took, until its list was drawn.
if [[ -n ${SOAK_DIRECTORY_LONG_NAMES:-} ]]; then
  directory_port=$((first_port - 1))
  farm_options+=(--directory-port "$directory_port" --directory-long-names "$SOAK_DIRECTORY_LONG_NAMES")
  cp "$build"/dx-editor-run "$work/program/"
  program=("$work/program/dx-editor-run" --directory-url "http://127.0.0.1:$directory_port/public/"
           --open-after-ms 6000 --popup-every-ms 3000)
fi
# ---- end of directory-long-names ----
if [[ -n $ranking_long ]]; then
  ranking_port=$((first_port - 3))
  farm_options+=(--ranking-port "$ranking_port" --ranking-long "$ranking_long"
                 --ranking-characters "${SOAK_RANKING_CHARACTERS:-8000000}" --ranking-rows "${SOAK_RANKING_ROWS:-21}")
  cp "$build"/ranking-list-run "$work/program/"
  ranking_url=http://127.0.0.1:$ranking_port/kiwi.gps.json
  [[ ${SOAK_RANKING_HTTPS:-0} == 1 ]] && ranking_url=https://ranking.test:$https_port/kiwi.gps.json
  program=("$work/program/ranking-list-run" --ranking-url "$ranking_url")
fi
if [[ -n ${SOAK_DX_LABEL_CHARS:-} ]]; then
  dx_port=$((first_port - 2))
  "$build"/hostile-dx-peer --mode biglabel --label-chars "$SOAK_DX_LABEL_CHARS" --port "$dx_port" \
    --seconds $((seconds + 60)) > "$work/dx-peer.log" 2>&1 &
  dx_peer_pid=$!
  cp "$build"/dx-editor-run "$work/program/"
  # SOAK_DX_HOST: the name the editor connects to (default 127.0.0.1).
  # SOAK_DX_HOSTS_BEFORE: names it connects to first, a second apart, as a
  # user trying one address after another, who asks for no labels meanwhile.
  labels_every_ms=2000
  [[ -n ${SOAK_DX_HOSTS_BEFORE:-} ]] && labels_every_ms=0
  program=("$work/program/dx-editor-run" --dx-host "${SOAK_DX_HOST:-127.0.0.1}" --dx-port "$dx_port"
           --open-after-ms 3000 --labels-every-ms "$labels_every_ms" --dx-hosts-before "${SOAK_DX_HOSTS_BEFORE:-}")
fi
if [[ $shown_texts == 1 ]]; then
  cp "$build"/shown-texts-run "$work/program/"
  program=("$work/program/shown-texts-run" --debug-lines 'sw_version|antenna|/status|LOGDATA|favo')
  [[ -n $favourite_name_bytes ]] && program+=(--editor-after-ms 3000)
fi
# --- Interim heads (begin) ---
# SOAK_DEBUG_LINES prints, at the end, the Debug lines that match that
# pattern: the runner chosen above says them, or else shown-texts-run
# (offscreen, unless another choice here needs the display).
# SOAK_RANKING_INTERIM_HEADS=1 has the ranking list's port answer with
# "100 Continue" heads without end instead of the list (with
# SOAK_RANKING_LONG, whose driving chooses the Rankings tab).
if [[ -n ${SOAK_DEBUG_LINES:-} ]]; then
  if [[ ${program[0]} == "$work/program/tarnwick" ]]; then
    cp "$build"/shown-texts-run "$work/program/"
    program=("$work/program/shown-texts-run")
  fi
  program+=(--debug-lines "$SOAK_DEBUG_LINES")
fi
[[ ${SOAK_RANKING_INTERIM_HEADS:-0} == 1 ]] && farm_options+=(--ranking-interim-heads)
# --- Interim heads (end) ---
if [[ -n ${SOAK_VERSION_WORD:-} ]]; then
  farm_options+=(--version-word "$SOAK_VERSION_WORD")
  prefs_options+=(--check-version)
fi
# ---- clock change: SOAK_SPRING_FORWARD_AT, SOAK_CLOCK_STEPS ----
# SOAK_SPRING_FORWARD_AT=s runs the program, with receiver-status notices on,
# in a made-up zone (a POSIX TZ rule, UTC+1, then UTC+2) whose clock springs
# forward about s seconds into the measured time, which starts some 3 s from
# here. SOAK_CLOCK_STEPS steps the program's wall clock itself (see the top);
# its steady clock, which Qt's timers follow, keeps running as it was, as
# when the clock is set or the machine wakes from sleep. What the program
# posts to the notification service of its private bus is recorded there
# (dbus-monitor) and told at the end.
spring_forward_at=
clock_env=()
if [[ -n ${SOAK_SPRING_FORWARD_AT:-} ]]; then
  spring_forward_at=$(($(date +%s) + 3 + SOAK_SPRING_FORWARD_AT))
  # The rule's day is zero-based and counts 29 February; its time is the
  # local standard time of the change. Summer time ends 100 days later.
  read -r day clock < <(date -u -d "@$((spring_forward_at + 3600))" '+%j %H:%M:%S')
  day=$((10#$day - 1))
  clock_zone="TWS-1TWD,$day/$clock,$(((day + 100) % 365))/$clock"
  echo "program's TZ: $clock_zone"
  clock_env+=("TZ=$clock_zone")
fi
clock_steps=${SOAK_CLOCK_STEPS:-}
clock_offset=0
if [[ -n $clock_steps ]]; then
  faketime_library=$(ls /usr/lib/*/faketime/libfaketimeMT.so.1 2>/dev/null | head -n 1) || true
  [[ -n $faketime_library ]] || { echo "SOAK_CLOCK_STEPS needs libfaketime (Debian's libfaketime)"; exit 1; }
  # Read again at every reading of the clock; only the wall clock moves.
  echo +0 > "$work/clock-offset"
  clock_env+=("LD_PRELOAD=$faketime_library" "FAKETIME_TIMESTAMP_FILE=$work/clock-offset" FAKETIME_NO_CACHE=1
              FAKETIME_DONT_FAKE_MONOTONIC=1)
  echo "the program's wall clock steps (s into the measured time:seconds): $clock_steps"
fi
# The farm starts about 3 s before the measured time.
[[ $kinds == *falls-silent* ]] && farm_options+=(--silent-after $((${SOAK_SILENT_AFTER:-20} + 3)))
if ((${#clock_env[@]})); then
  prefs_options+=(--check-status)
  program=(sh -c 'dbus-monitor --session \
    "type=method_call,interface=org.freedesktop.Notifications,member=Notify" > "$1" 2>&1 &
    shift; exec env "$@"' sh "$work/notices.txt" "${clock_env[@]}" "${program[@]}")
fi
# Steps the program's wall clock at s seconds into the measured time.
step_clock() {
  local step
  for step in $clock_steps; do
    [[ ${step%%:*} == "$1" ]] || continue
    clock_offset=$((clock_offset + ${step#*:}))
    printf '%+d\n' "$clock_offset" > "$work/clock-offset.new"
    mv "$work/clock-offset.new" "$work/clock-offset"
    echo "the program's wall clock stepped ${step#*:} s at $1 s (now $clock_offset s off the real one)"
  done
}
# ---- end of clock change ----
"$build"/fake-kiwi-farm --receivers "$receivers" --first-port "$first_port" --step-ms 1000 \
  --kinds "$kinds" --stats "$work/polls.txt" "${farm_options[@]}" &
farm_pid=$!
sleep 1
[[ -n ${hanging_names:-} ]] && prefs_options+=(--hanging-names "$hanging_names" --host localhost)
[[ -n ${SOAK_HOSTS:-} ]] && prefs_options+=(--host "$SOAK_HOSTS")
"$build"/soak-prefs --receivers "$receivers" --first-port "$first_port" --refresh $refresh "${prefs_options[@]}"
prefs_file="$XDG_CONFIG_HOME/Tarnwick2 Prefs"
prefs_sum=$(md5sum < "$prefs_file")
if [[ -n ${SOAK_IGNORE_BYTES:-} ]]; then
  # Rules that hold no frequency a receiver reports, so every line is read.
  awk -v bytes="$SOAK_IGNORE_BYTES" 'BEGIN { for (n = 0; n < bytes; n += 16) printf "%07d-%07d\n", 9000000 + n % 900000, 9000001 + n % 900000 }' \
    > "$work/home/Documents/tarnwick-ignore.txt"
fi
letters() { head -c "$1" /dev/zero | tr '\0' "$2"; }
# Tuning records as the program writes them (ConnectionLog::tuningRecord):
# that many, or as many as fill that many bytes, over the last 30 days, by
# that many different user names and eight addresses.
tuning_records() {
  awk -v records="$1" -v bytes="$2" -v names="$3" -v now=$(($(date +%s) + 2082844800)) 'BEGIN {
    for (n = 0; n < records && size < bytes; n++) {
      start = now - 2592000 + n * 7919 % 2592000
      line = sprintf("%d\t%d\tusb\tlistener %d\tTown %d, XX\t198.51.100.%d\t\t%.0f\t%.0f\t", n % 14,
                     7000 + n % 3000, n % names, n % 97, n % 8 + 1, start, start + 60 + n % 600)
      print line
      size += length(line) + 1
    }
  }'
}
usage_file_path=$work/program/LOGDATA0.TXT
case $usage_file in
  long-field)
    {
      tuning_records 9999 1e15 9999
      printf '0\t7000\tusb\t'
      letters 1000000 n
      printf '\tTown\t198.51.100.9\t\t%s\t%s\t\n' $(($(date +%s) + 2082840000)) $(($(date +%s) + 2082843000))
      tuning_records 1 1e15 1
    } > "$usage_file_path" ;;
  normal) tuning_records 1e15 "${SOAK_USAGE_BYTES:-200000000}" 8 > "$usage_file_path" ;;
  no-line-feed) tuning_records 1e15 "${SOAK_USAGE_BYTES:-200000000}" 8 | tr '\n' '\r' > "$usage_file_path" ;;
esac
# The bytes of the first tuning-record file that the program did not write
# (after bytes that end in no line feed it starts a line of its own).
bytes_before=0
if [[ -n $usage_file ]]; then
  bytes_before=$(stat -c %s "$usage_file_path")
  echo "LOGDATA0.TXT: $bytes_before bytes, $(tr -cd '\n' < "$usage_file_path" | wc -c) line feeds"
  [[ $(tail -c 1 "$usage_file_path") == "" ]] || bytes_before=$((bytes_before + 1))
fi
# A receiver that never answered has no file: no records, and no failure
# (this runs in pipelines, where a failure would end the script).
records_written() {
  { tail -c +$((bytes_before + 1)) "$work/program/LOGDATA0.TXT" || true; cat "$work"/program/LOGDATA[1-9]*.TXT || true
  } 2>/dev/null
}
favourites_path=$XDG_DATA_HOME/Tarnwick/favorite-kiwi.txt
if [[ -n $favourite_name_bytes ]]; then
  mkdir -p "$(dirname "$favourites_path")"
  {
    echo "192.0.2.1;8073;Favourite 1"
    printf '192.0.2.2;8073;'
    letters "$favourite_name_bytes" n
    echo
    for n in $(seq 3 40); do echo "192.0.2.$n;8073;Favourite $n"; done
  } > "$favourites_path"
  favourites_sum=$(md5sum < "$favourites_path")
fi
limit=()
[[ -n ${SOAK_FSIZE:-} ]] && limit=(prlimit --fsize="$SOAK_FSIZE" --)
# SOAK_CPU keeps the program on that one processor (taskset), so that two
# runs side by side, each on its own, do not take turns on one.
[[ -n ${SOAK_CPU:-} ]] && limit+=(taskset -c "$SOAK_CPU")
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
# SOAK_RANKINGS_TAB_AT: when the Rankings tab is chosen (default 3 s).
rankings_tab_at=${SOAK_RANKINGS_TAB_AT:-3}
drive_rankings_tab() {
  [[ -n $ranking_long && -n $window ]] || return 0
  if (($1 == rankings_tab_at)); then
    turn_tabs 7 && echo "Rankings tab chosen at $1 s"
    return 0
  fi
  case $1 in
    8) [[ $ranking_long == address ]] && double_click_first_ranking_row ;;
    10) [[ $ranking_long == address ]] && turn_tabs -1 && echo "Debug tab chosen at 10 s" ;;
  esac
  return 0
}
# Where the program last said a control of one of its windows lies
# (shown-texts-run prints it when the window is shown or its tab changes).
place_of() { grep -a "^place $1 $2 " "$work/tarnwick.log" | tail -n 1 | cut -d ' ' -f 4-5; }
# A click on a control of a window: its name for the program, its X window.
click_on() {
  local at
  at=$(place_of "$1" "$2")
  [[ -n $at ]] || { echo "no $2 in $1 to click"; return 1; }
  # shellcheck disable=SC2086 # x and y
  xdotool mousemove --window "$3" $at click 1
}
# Moves a list down and back up to its top, with the keys when turn is odd,
# else with the wheel over it, so that its first rows are drawn again.
scroll_list() {
  local at
  if (($1 % 2)); then
    xdotool key --delay 300 Page_Down Page_Up Page_Up
  else
    at=$(place_of "$2" "$3")
    # shellcheck disable=SC2086 # x and y
    xdotool mousemove --window "$4" $at click --repeat 3 --delay 100 5 click --repeat 3 --delay 100 4
  fi
}
# The X window of that name once it is on the screen, looked for every 50 ms
# for up to 30 s.
visible_window() {
  local id
  for _ in $(seq 600); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
    [[ -n $id ]] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}
# A drag of the window's corner: ten sizes a tenth of a second apart.
drag_window() {
  local step
  for step in $(seq 10); do
    xdotool windowsize "$window" $((900 + 20 * step)) $((650 + 10 * step)) || return 1
    sleep 0.1
  done
}
drive_usage_tab() {
  [[ -n $usage_file && -n $window ]] || return 0
  case $usage_file:$1 in
    *:3) click_on Window1 tab:Usage "$window" && echo "Usage tab chosen at 3 s" ;;
    long-field:4) click_on Window1 PopupMenuUsageBy "$window" && sleep 0.5 && xdotool key Down Return \
                    && echo "usage by user name chosen at 4 s" ;;
    *:5) begin_step "Generate pressed at 5 s" && click_on Window1 PushButtonGenerateUsage "$window" ;;
    long-field:8) begin_step "Usage table scrolled from 8 s" && click_on Window1 ListboxUsage "$window" ;;
    long-field:*) (($1 > 8 && $1 % 2 == 0)) && scroll_list $(($1 / 2)) Window1 ListboxUsage "$window" ;;
    *:14) begin_step "Page_Down in the Usage table at 14 s, 15 s and 16 s" \
            && click_on Window1 ListboxUsage "$window" && xdotool key Page_Down ;;
    *:1[56]) xdotool key Page_Down ;;
    *:22) begin_step "Graphs tab chosen at 22 s" && click_on Window1 tab:Graphs "$window" ;;
    *:28) begin_step "window resized in ten steps at 28 s" && drag_window ;;
  esac
  return 0
}
favourites=
open_favourites() {
  local editor clicked shown
  editor=$(visible_window '^DX Labels$') || { echo "no DX-label editor on the display at 6 s"; return 1; }
  begin_step "Edit Favorites clicked at 6 s"
  clicked=$(date +%s%N)
  click_on WindowDxLabels PushButtonFavorites "$editor" || return 1
  favourites=$(visible_window '^Favorite Kiwis$') || { echo "no favourites window 30 s after the click"; return 1; }
  shown=$((($(date +%s%N) - clicked) / 1000000))
  # The idle 0.3 s that ends the wait are not part of the answer.
  wait_until_idle
  echo "Edit Favorites clicked at 6 s: its window was on the screen $shown ms later, and the program free" \
    "again $((($(date +%s%N) - clicked) / 1000000 - 300)) ms after the click"
}
drive_favourites() {
  [[ -n $favourite_name_bytes && -n $window ]] || return 0
  case $1 in
    6) open_favourites ;;
    10) [[ -n $favourites ]] && begin_step "favourites window resized and scrolled from 10 s" \
          && click_on WindowFavoriteKiwis Listbox1 "$favourites" ;;
  esac
  [[ -n $favourites ]] && (($1 > 10 && $1 % 2 == 0)) || return 0
  # Every third turn a new size, the others a move of the list.
  if (($1 % 3 == 0)); then
    xdotool windowsize "$favourites" $((560 + $1 * 4)) $((380 + $1 * 2))
  else
    scroll_list $(($1 % 3)) WindowFavoriteKiwis Listbox1 "$favourites"
  fi
}

ticks=$(getconf CLK_TCK)
alive() { kill -0 "$program_pid" 2>/dev/null; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$program_pid/stat"; }
rss_kb() { awk '/VmRSS/ {print $2}' "/proc/$program_pid/status"; }
thread_count() { awk '/^Threads/ {print $2}' "/proc/$program_pid/status"; }
# The threads that used the most processor time, with their names.
busiest_threads() {
  local task
  for task in /proc/"$program_pid"/task/*; do
    # The name is in parentheses and may hold spaces; the times follow it.
    sed -E 's/^[0-9]+ \((.*)\) [A-Z] (.*)$/\2\t\1/' "$task/stat" 2>/dev/null \
      | awk -F '\t' -v t="$ticks" '{ split($1, f, " "); printf "%.1f\t%s\n", (f[11] + f[12]) / t, $2 }'
  done | sort -rn | head -n 3 | awk -F '\t' '{ printf "%s%s %s s", (NR > 1 ? ", " : ""), $2, $1 } END { print "" }'
}
peak_kb() { awk '/VmHWM/ {print $2}' "/proc/$program_pid/status"; }
# Each thread's id, processor time in ticks and name (SOAK_THREAD_TIMES).
thread_ticks() {
  local task
  for task in /proc/"$program_pid"/task/*; do
    sed -E 's/^([0-9]+) \((.*)\) [A-Z] (.*)$/\1\t\3\t\2/' "$task/stat" 2>/dev/null \
      | awk -F '\t' '{ split($2, f, " "); printf "%s\t%d\t%s\n", $1, f[11] + f[12], $3 }'
  done
}
# A driven step's own peak: at its start the peak (VmHWM) is set back to
# the resident memory (clear_refs), and it is read when the next step
# starts or the run ends; the run's peak is the largest of them all.
# Each step also says how long the event loop was held up in it
# (shown-texts-run), and starts once the previous one is over; the last one
# ends with the run, over or not, so that SIGTERM finds the program as it is.
peak_kept=0
step=
peak_rss_kb() { local peak; peak=$(peak_kb); echo $((peak > peak_kept ? peak : peak_kept)); }
main_thread_ticks() { awk '{print $14 + $15}' "/proc/$program_pid/task/$program_pid/stat"; }
# Waits until the program's main thread has used less than a third of a core
# for 0.3 s (its event loop is free again), for at most 20 s.
wait_until_idle() {
  local before
  for _ in $(seq 60); do
    before=$(main_thread_ticks)
    sleep 0.3
    (($(main_thread_ticks) - before < ticks / 10)) && return 0
  done
  echo "the program was still busy 20 s after the step before"
}
end_step() {
  [[ -n $step ]] && alive || return 0
  awk -v since="$step_ms" -v step="$step" -v peak=$(($(peak_kb) - step_rss)) -v before="$step_rss" '
    /^held up / && $6 > since { held += $3; if ($3 > longest) longest = $3 }
    END { printf "%s: event loop held up %.1f s (the longest %.1f s); peak %d kB above the %d kB before it\n",
                 step, held / 1000, longest / 1000, peak, before }' "$work/tarnwick.log"
  step=
}
begin_step() {
  wait_until_idle
  end_step
  alive || return 1
  peak_kept=$(peak_rss_kb)
  step=$1 step_rss=$(rss_kb) step_ms=$(date +%s%3N)
  echo 5 > "/proc/$program_pid/clear_refs"
}
polls_at_start() { [[ -s $work/polls.txt ]] && cp "$work/polls.txt" "$work/polls-start.txt" || : > "$work/polls-start.txt"; }

echo "receiver kinds: ${kinds:-all good}; refresh ${refresh} s"
start_cpu=$(cpu_ticks)
start_main_thread=$(main_thread_ticks)
start_time=$(date +%s)
start_ms=$(date +%s%3N)
polls_at_start
[[ ${SOAK_THREAD_TIMES:-0} == 1 ]] && thread_ticks > "$work/threads-start.txt"
file_bytes() { stat -c %s "$work/program/$1" 2>/dev/null || echo 0; }
declare -A bytes_at_start
for f in "$work"/program/LOG*.TXT; do
  [[ -e $f ]] && bytes_at_start[$(basename "$f")]=$(file_bytes "$(basename "$f")")
done
# Sampled every second; one line a minute.
rss_values=()
thread_counts=()
echo "minute rss_kb"
for ((s = 0; s <= seconds; s++)); do
  if ! alive; then
    echo "the program is gone $s s into the measured time; the last it said:"
    tail -n 5 "$work/tarnwick.log"
    break
  fi
  rss=$(rss_kb)
  rss_values+=("$rss")
  # Read every second too, so that a program that goes before the end
  # still has its peak told.
  peak_seen=$(peak_rss_kb 2>/dev/null) && peak_seen_at=$s || true
  thread_counts+=("$(thread_count)")
  ((s % 60 == 0 || s == seconds)) && echo "$((s / 60)) $rss"
  step_clock "$s"
  drive_snr_tab "$s" || echo "driving the window failed at $s s"
  drive_rankings_tab "$s" || echo "driving the window failed at $s s"
  drive_usage_tab "$s" || echo "driving the window failed at $s s"
  drive_favourites "$s" || echo "driving the window failed at $s s"
  drive_debug_tab "$s" || echo "driving the window failed at $s s"
  # The next sample a whole number of seconds after the start, however long
  # the driving took: what is done at s seconds is done s seconds after it.
  ((s < seconds)) && sleep "$(awk -v at=$((start_ms + (s + 1) * 1000)) -v now="$(date +%s%3N)" \
    'BEGIN { print (at > now ? (at - now) / 1000 : 0) }')"
done

end_step
crashed=no
if alive; then
  end_cpu=$(cpu_ticks)
  end_main_thread=$(main_thread_ticks)
  peak_rss=$(peak_rss_kb)
else
  crashed=yes
  end_cpu=$start_cpu
  end_main_thread=$start_main_thread
fi
elapsed=$(( $(date +%s) - start_time ))
cp "$work/polls.txt" "$work/polls-end.txt"
alive && threads_at_end=$(busiest_threads)
[[ ${SOAK_THREAD_TIMES:-0} == 1 ]] && alive && thread_ticks > "$work/threads-end.txt"

# Quit as a desktop session would; the program must go and write its
# settings. The wait is long enough to tell how long a quit that waits for
# the network takes.
quit_status=gone
if alive; then
  term_sent=$(date +%s%N)
  kill -TERM "$program_pid"
  quit_status="did not quit within 30 s"
  for _ in $(seq 3000); do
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

grep -aE '^(dx-editor-run|shown-texts-run|ranking-list-run): ' "$work/tarnwick.log" || true
# The event loop's hold-ups, placed in the measured time.
awk -v start="$start_ms" '/^held up / {
    n++; all += $3; if ($3 > longest) longest = $3
    printf "event loop held up %.1f s from %.1f s\n", $3 / 1000, ($6 - $3 - start) / 1000
  }
  END { if (n) printf "event loop held up over 0.5 s: %d times, %.1f s in all, the longest %.1f s\n", n, all / 1000, longest / 1000 }' \
  "$work/tarnwick.log"
if [[ -n $favourite_name_bytes ]]; then
  [[ $(md5sum < "$favourites_path") == "$favourites_sum" ]] && echo "favourites file kept its bytes: yes" \
    || echo "favourites file kept its bytes: no"
fi
echo "load average at the end: $(cut -d ' ' -f 1-3 /proc/loadavg)"
grep -E '^(Rankings (row|list)|Debug area)' "$work/tarnwick.log" || true
echo "crashed during the run: $crashed"
echo "end: $quit_status (session exit status $bus_status)"
# The program leaves settings that did not change as they are.
if [[ $prefs_file -nt $work/program.pid ]]; then
  echo "preferences at quit: written"
elif [[ -e $prefs_file && $(md5sum < "$prefs_file") == "$prefs_sum" ]]; then
  echo "preferences at quit: unchanged, left as they were"
else
  echo "preferences at quit: changed, but not by the program, or gone"
fi
awk -v c=$((end_cpu - start_cpu)) -v t="$ticks" -v e="$elapsed" \
  'BEGIN { printf "cpu: %.1f s in %d s = %.2f%% of one core\n", c / t, e, 100 * c / t / e }'
# The main thread alone: what it spends is time its event loop is not free.
awk -v c=$((end_main_thread - start_main_thread)) -v t="$ticks" -v e="$elapsed" \
  'BEGIN { printf "main thread: %.1f s of processor time in %d s = %.0f%% of the window\n", c / t, e, 100 * c / t / e }'
printf '%s\n' "${rss_values[@]}" | awk -v limit=$rss_limit_kb '
  NR == 1 { first = $1; max = $1; min = $1 }
  { last = $1; if ($1 > max) max = $1; if ($1 < min) min = $1 }
  END { printf "rss: first %d kB, last %d kB, min %d kB, max %d kB (limit %d kB): %s\n",
               first, last, min, max, limit, max < limit ? "under" : "OVER" }'
printf '%s\n' "${thread_counts[@]}" | awk '
  NR == 1 { first = $1; max = $1 } { last = $1; if ($1 > max) max = $1 }
  END { printf "threads: first %d, last %d, most %d\n", first, last, max }'
[[ -n ${threads_at_end:-} ]] && echo "busiest threads (processor time): $threads_at_end"
# Over the measured time: a thread that began in it counts from nothing, one
# that ended in it is not seen. Threads of one name are summed, then the
# busiest first.
if [[ -s $work/threads-end.txt ]]; then
  awk -F '\t' -v t="$ticks" -v e="$elapsed" -v main="$program_pid" '
    FNR == NR { before[$1] = $2; next }
    {
      name = ($1 == main ? "main thread" : $3)
      used[name] += $2 - before[$1]; threads[name]++; all += $2 - before[$1]
    }
    END {
      # The first field orders the lines: the sum first, then the busiest.
      printf "%d\tprocessor time per thread over the %d s: %.2f s in all = %.1f%% of one processor\n",
             all + 1, e, all / t, 100 * all / t / e
      for (name in used)
        printf "%d\t  %s%s: %.2f s = %.1f%% of one processor\n", used[name], name,
               (threads[name] > 1 ? " (" threads[name] " threads)" : ""), used[name] / t, 100 * used[name] / t / e
    }' "$work/threads-start.txt" "$work/threads-end.txt" | sort -t $'\t' -k 1,1 -rn -s | cut -f 2-
fi
if [[ $crashed == no ]]; then
  echo "peak rss (VmHWM): $peak_rss kB, $((peak_rss - rss_values[0])) kB above the first sample"
elif [[ -n ${peak_seen:-} ]]; then
  echo "peak rss (VmHWM) as last read, $peak_seen_at s into the measured time: $peak_seen kB," \
    "$((peak_seen - rss_values[0])) kB above the first sample"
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
    for (kind in count) {
      printf "polls of %d %s receiver(s): at least %d /users requests in %d s (%d ticks), longest gap %.1f s",
             count[kind], kind, least[kind], elapsed, elapsed / refresh, gap[kind] / 1000
      # A redirecting receiver answers a poll twice: the redirect, then the
      # request it leads to, which comes back here through the TLS server.
      if (kind ~ /^redirect-(to|https)$/)
        printf " (a redirect and the request it leads to: %d polls, if each redirect was followed)", least[kind] / 2
      print ""
    }
  }' "$work/polls-start.txt" "$work/polls-end.txt" | sort
# The host each receiver's Setup row names (soak-prefs --host).
host_of() {
  local hosts
  IFS=, read -r -a hosts <<< "${SOAK_HOSTS:-${hanging_names:+localhost}}"
  ((${#hosts[@]})) || hosts=(127.0.0.1)
  echo "${hosts[$(($1 < ${#hosts[@]} ? $1 : ${#hosts[@]} - 1))]}"
}
# Each of a few receivers on its own line.
if ((receivers <= 4)); then
  while read -r slot kind port requests gap _; do
    before=$(awk -v slot="$slot" '$1 == slot { print $4 }' "$work/polls-start.txt")
    echo "receiver $slot ($kind, $(host_of "$slot"):$port): $((requests - ${before:-0})) /users requests in" \
      "$elapsed s, longest gap $(awk -v g="$gap" 'BEGIN { printf "%.1f", g / 1000 }') s"
  done < "$work/polls-end.txt"
fi
echo "records written: $(records_written | wc -l)"
# Growth of the misbehaving receivers' files (slot n is the farm's receiver n).
awk '$2 != "good" { print $1, $2 }' "$work/polls-end.txt" | while read -r slot kind; do
  for f in LOG$slot.TXT LOGDATA$slot.TXT; do
    grown=$(( $(file_bytes "$f") - ${bytes_at_start[$f]:-0} ))
    echo "receiver $slot ($kind): $f grew $grown bytes in $elapsed s"
  done
done
echo "log lines written: $(cat "$work"/program/LOG[0-9]*.TXT 2>/dev/null | wc -l)"
# The forged receiver's user name spells a record for this address.
records_written | awk -F'\t' '
  { if (NF != 10) other++; if ($6 == "203.0.113.66") forged++ }
  END { printf "records of other than ten fields: %d; records for the forged address: %d\n", other, forged }'
# ---- clock change: what was notified ----
if [[ -n $spring_forward_at ]]; then
  echo "the clock sprang forward $((spring_forward_at - start_time)) s into the measured time"
fi
if [[ -e $work/notices.txt ]]; then
  # dbus-monitor writes each call's time on its first line, then its
  # arguments: the third text is the summary, the fourth the body.
  awk -v start="$start_ms" '
    /^method call / { split($3, t, "="); at = t[2] - start / 1000; n = 0; next }
    /^   string / && ++n >= 3 && n <= 4 {
      text = substr($0, 12, length($0) - 12)
      if (n == 3) { summary = text; next }
      all++
      if (summary == "KiwiSDR Not Responding") { down++; times = times sprintf(" %.1f", at) }
      if (all <= 20) printf "notice at %.1f s: %s: %s\n", at, summary, text
    }
    END {
      if (all > 20) printf "... %d notices in all\n", all
      printf "\"KiwiSDR Not Responding\" notified: %d times%s\n", down, down ? " (at" times " s)" : ""
    }' "$work/notices.txt"
fi
# The program's wall clock as its first receiver's log lines show it
# (times of day, UTC): each jump between two lines a second or so apart.
if [[ -n $clock_steps ]]; then
  awk -v said="the program's wall clock, as its log lines show it," '
    match($0, /[0-9][0-9]:[0-9][0-9]:[0-9][0-9]/) {
      time = substr($0, RSTART, 8); split(time, t, ":"); now = t[1] * 3600 + t[2] * 60 + t[3]
      d = now - last; if (d > 43200) d -= 86400; if (d < -43200) d += 86400
      if (seen && (d > 30 || d < -30)) { printf "%s went from %s to %s (%+d s)\n", said, was, time, d; jumps++ }
      seen = 1; last = now; was = time
    }
    END { if (!jumps) print said " never stepped" }' "$work/program/LOG0.TXT" 2>/dev/null || true
fi
# When a receiver that fell silent was reported, counted from its last reply.
silent_slot=$(awk '$2 == "falls-silent" { print $1; exit }' "$work/polls-end.txt")
if [[ -n $silent_slot && -e $work/notices.txt ]]; then
  silent_host=$(host_of "$silent_slot")
  last_answer_ms=$(awk -v slot="$silent_slot" '$1 == slot { print $6 }' "$work/polls-end.txt")
  awk -v start="$start_ms" -v last="$last_answer_ms" -v host="$silent_host" '
    /^method call / { split($3, t, "="); at = t[2] * 1000; n = 0; next }
    /^   string / && ++n == 4 && index($0, "KiwiSDR " host " might be down?") && at >= last && !reported {
      reported = at
    }
    END {
      printf "the falls-silent receiver (%s) last answered at %.1f s; ", host, (last - start) / 1000
      if (reported) printf "reported silent at %.1f s, %.1f s after its last reply\n", (reported - start) / 1000,
                            (reported - last) / 1000
      else print "never reported silent"
    }' "$work/notices.txt"
fi
# ---- end of clock change ----
