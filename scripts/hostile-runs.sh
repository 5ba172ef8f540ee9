#!/usr/bin/env bash
# One short run per kind of hostile peer, each beside one good receiver
# polled every second: what each costs the program in memory, disk, polls of
# the good receiver and time to quit. HOSTILE_SECONDS sets each run's length
# (default 60; a run whose figures are for a set length keeps it); arguments
# pick runs by name (default: all of them). The runs in network namespaces of
# their own (name lookups, https, a dropped address) need root.
# Two builds side by side: run this script of each checkout, each building
# its own program; the runs in namespaces of their own share no port, so
# two of them may run at once, SOAK_CPU giving each program processors of
# its own (SOAK_CPU=2 in one, SOAK_CPU=5 in the other; or lists, 0-3 and
# 4-7). The other checkout's build may also be given (SOAK_BUILD_DIR): the
# runs' own servers that are programs are built from this checkout.
set -euo pipefail
cd "$(dirname "$0")/.."
export SOAK_SECONDS=${HOSTILE_SECONDS:-60} SOAK_RECEIVERS=2 SOAK_SKIP_DEPS=${SOAK_SKIP_DEPS:-0}

run() {
  local name=$1; shift
  [[ ${#chosen[@]} -eq 0 || " ${chosen[*]} " == *" $name "* ]] || return 0
  echo "=== $name"
  env "$@" scripts/soak.sh | grep -v '^[0-9]* [0-9]*$' || echo "$name: exit status $?"
  export SOAK_SKIP_DEPS=1
}

chosen=("$@")
run manylines SOAK_KINDS=manylines
run bigname SOAK_KINDS=bigname
run chunks SOAK_KINDS=chunks
run escape SOAK_KINDS=escape,escape,escape,escape SOAK_RECEIVERS=5
run longfields SOAK_KINDS=longfields
run ignore SOAK_KINDS=good SOAK_IGNORE_BYTES=$((4 * 1024 * 1024 - 64))
run version SOAK_KINDS=good SOAK_VERSION_WORD=4000000
run fsize SOAK_KINDS=good SOAK_FSIZE=3000
# The editor reads the directory page once, 6 s after the start: its peak shows
# in VmHWM; the empty page gives the editor's own cost beside it.
run directory SOAK_KINDS=good SOAK_DIRECTORY_LINEFEEDS=$((8 * 1024 * 1024 - 1024))
run directory-empty SOAK_KINDS=good SOAK_DIRECTORY_LINEFEEDS=0
run snr8m SOAK_KINDS=good,snr8m SOAK_SNR_TAB=1
run snr1m SOAK_KINDS=good,snr1m SOAK_SNR_TAB=1
# The public ranking list's first row: an 8 MB name, shown as the Rankings
# tab is chosen; an 8 MB address that is no web address, double-clicked, so
# that the Debug area says why it opens nothing.
run ranking-name SOAK_KINDS=good SOAK_RANKING_LONG=name
run ranking-address SOAK_KINDS=good SOAK_RANKING_LONG=address
# The editor reads a directory entry named by 8 MB, then opens its receiver
# pop-up every 6 s; and it loads and selects, every 2 s, the labels of a
# receiver holding one named by 900,000 characters.
run directory-name SOAK_KINDS=good SOAK_DIRECTORY_NAME_BYTES=8000000
run dx-label SOAK_KINDS=good SOAK_DX_LABEL_CHARS=900000
# A receiver whose /status page gives an 8 MB software version or antenna
# text, beside the good one, with the Main tab and its status rows shown.
run status-version SOAK_KINDS=status-version SOAK_MAIN_TAB=1
run status-antenna SOAK_KINDS=status-antenna SOAK_MAIN_TAB=1
# Tuning records read by the Usage tab's "Generate" and by the Graphs tab: a
# user name of 1 MB among 10,000 records, listed by user name and scrolled;
# 200 MB without a line feed, and the same 200 MB of records with their line
# feeds, for what the same clicks cost over a file that reads as records.
run usage-long-field SOAK_KINDS=good SOAK_USAGE_FILE=long-field
run usage-no-line-feed SOAK_KINDS=good SOAK_USAGE_FILE=no-line-feed
run usage-normal-200m SOAK_KINDS=good SOAK_USAGE_FILE=normal
# A favourites file with a 1 MB name, shown in the favourites window that
# the DX-label editor's "Edit Favorites" opens, resized and scrolled.
run favourites-name SOAK_KINDS=good SOAK_FAVOURITE_NAME_BYTES=1000000
# Twenty receivers that give every channel a new user, with texts longer
# than the program keeps, on every poll, beside the good one, with the Debug
# tab shown from 3 s: its area is full within seconds, and every line then
# drops the oldest.
run debug-tab-full SOAK_KINDS="$(printf 'longfields,%.0s' {1..19})longfields" SOAK_RECEIVERS=21 SOAK_DEBUG_TAB=1
# A receiver, and then the ranking list's server, answering every request
# with "100 Continue" heads without end; the Debug lines say how the
# requests ended.
run interim-heads SOAK_KINDS=interim-heads SOAK_DEBUG_LINES='abandoned|^Error [0-9]+ kiwi'
run interim-heads-ranking SOAK_KINDS=good SOAK_RANKING_LONG=name SOAK_RANKING_INTERIM_HEADS=1
# With receiver-status notices on, the program's clock springs forward 20 s
# into the run (a made-up zone): no answering receiver may be reported silent.
run clock-change SOAK_KINDS=good SOAK_SPRING_FORWARD_AT=20
# The editor reads a directory of 3,700 mixed-script names of 1,030
# characters, then opens its receiver pop-up every 6 s: how long each opening
# took, and the good receiver's polls meanwhile.
run directory-long-names SOAK_KINDS=good SOAK_DIRECTORY_LONG_NAMES=3700
# Setup rows whose names a name server on 127.0.0.1 takes and never answers
# (in namespaces of the run's own), before a good receiver named localhost:
# one such row, then twenty (Qt's lookup pool has twenty threads) for 80 s.
run name-lookup-hangs SOAK_KINDS=good SOAK_RECEIVERS=1 SOAK_HANGING_NAMES=1
run name-lookups-hang-many SOAK_KINDS=good SOAK_RECEIVERS=1 SOAK_HANGING_NAMES=20 SOAK_SECONDS=80
# The ranking list on https: a TLS server of the run's own on its own name,
# ranking.test, whose certificate authority is made at the start and is the
# only one in the system's store inside the run's namespaces; the name
# server answers each name once and never again, with the C library's
# resolver defaults. The Rankings tab is chosen 2 s before the end, then
# SIGTERM: how long the quit takes.
run https-ranking-once SOAK_KINDS=good SOAK_RECEIVERS=1 SOAK_RANKING_LONG=name SOAK_RANKING_CHARACTERS=40 \
  SOAK_RANKING_HTTPS=1 SOAK_NAMES_ONCE=1 SOAK_RESOLVER_OPTIONS="timeout:5 attempts:2" \
  SOAK_RANKINGS_TAB_AT=$((SOAK_SECONDS - 2)) SOAK_DEBUG_LINES='Rankings|abandoned'
# A Setup row whose receiver redirects every poll to a new https name
# (r-<n>.redirect.test, each answered once, served by the run's TLS server)
# beside the good receiver, for 40 s.
run https-redirects SOAK_KINDS=good,redirect-https SOAK_NAMES_ONCE=1 SOAK_RESOLVER_OPTIONS="timeout:5 attempts:2" \
  SOAK_SECONDS=40 SOAK_DEBUG_LINES='^Error|abandoned'
# The ranking list's https server answering with "100 Continue" heads
# without end: the download must end with a Debug line.
run https-interim-heads SOAK_KINDS=good SOAK_RECEIVERS=1 SOAK_RANKING_LONG=name SOAK_RANKING_HTTPS=1 \
  SOAK_RANKING_INTERIM_HEADS=1 SOAK_DEBUG_LINES='Rankings|abandoned'
# Two receivers that redirect every poll to a new name that never answers
# (h-<n>.hang.test; resolver options timeout:30 attempts:5) beside the good
# receiver named localhost, for 240 s.
run redirects-hanging-names SOAK_KINDS=good,redirect-hanging,redirect-hanging SOAK_RECEIVERS=3 \
  SOAK_HOSTS=localhost,127.0.0.1 SOAK_SECONDS=240 SOAK_DEBUG_LINES='^Error|abandoned'
# A receiver named dual.test, which gives ::1, where packets are dropped,
# before 127.0.0.1, where it serves, beside the good one, for 60 s; the
# DX-label editor connects to dual.test 3 s in, and says when each of its
# statuses came.
run first-address-drops SOAK_KINDS=good SOAK_HOSTS=dual.test,127.0.0.1 SOAK_DROP_FIRST_ADDRESS=1 \
  SOAK_DX_LABEL_CHARS=40 SOAK_DX_HOST=dual.test SOAK_SECONDS=60 SOAK_DEBUG_LINES='^Error'
# With receiver-status notices on, the program's wall clock steps 2 minutes
# forward 10 s in and an hour back 50 s in (libfaketime; its steady clock
# untouched), while the good receiver (127.0.0.1) answers and the other
# (localhost) falls silent 20 s in, for 100 s: what was notified, and when
# the silent one was reported, counted from its last reply.
run clock-step SOAK_KINDS=good,falls-silent SOAK_HOSTS=127.0.0.1,localhost SOAK_CLOCK_STEPS="10:+120 50:-3600" \
  SOAK_SILENT_AFTER=20 SOAK_SECONDS=100 SOAK_DEBUG_LINES='^Error'
# A Setup row whose receiver redirects every poll to a new https name
# served by a TLS server that costs its clients dearly, beside the good
# receiver: TLS 1.2 with ephemeral Diffie-Hellman on a 10,000-bit modulus
# (OpenSSL's largest; sent without its subgroup's order, so the client's
# exponent is as long as the modulus), no session resumed.
run tls-dhe-10000 SOAK_KINDS=good,redirect-https SOAK_TLS_SERVER=dhe-10000 SOAK_DEBUG_LINES='^Error'
# The same with a certificate chain of 70 intermediates whose public
# exponents are about 3,072 bits long, its root unknown: refused in the
# end, each signature checked first. Then with its root trusted, for 30 s.
run tls-chain-70 SOAK_KINDS=good,redirect-https SOAK_TLS_SERVER=chain-70 SOAK_DEBUG_LINES='^Error'
run tls-chain-70-trusted SOAK_KINDS=good,redirect-https SOAK_TLS_SERVER=chain-70-trusted SOAK_SECONDS=30 \
  SOAK_DEBUG_LINES='^Error'
# Rows whose receivers redirect every poll to https servers whose
# certificates name the host wrongly, each its own way: https://127.0.0.1
# with the address as the common name alone, or as a DNS alternative name;
# a host name as the common name beside another host as the only
# alternative name. The last row's certificate names 127.0.0.1 rightly
# (an IP alternative name). The Debug lines say which were refused, and why.
run tls-cert-names SOAK_KINDS=good,redirect-to,redirect-to,redirect-to,redirect-to SOAK_RECEIVERS=5 \
  SOAK_DEBUG_LINES='^Error|certificate|host ?name'
# The ranking list on https, 50 rows, cut at 40 % by a TCP close without
# TLS's close_notify: sent without a length, then with its Content-Length
# promised; and, as the control, sent whole without a length and ended
# with close_notify. The rows shown, and the Debug lines about it.
for end in cut-no-length cut-with-length close-notify; do
  run "tls-cut-list-$end" SOAK_KINDS=good SOAK_RECEIVERS=1 SOAK_RANKING_LONG=name SOAK_RANKING_CHARACTERS=40 \
    SOAK_RANKING_ROWS=50 SOAK_RANKING_HTTPS=1 SOAK_RANKING_END="$end" SOAK_DEBUG_LINES='rank|download|abandoned|^Error'
done
# The DX-label editor connects to five names whose lookups hang (resolver
# options timeout:30 attempts:5), a second apart, then to dx.test, which
# the name server answers at once and where a DX-label receiver serves:
# its statuses, how long each took, and its event log.
run dx-after-hanging-names SOAK_KINDS=good SOAK_RECEIVERS=1 SOAK_NAMES=dx.test=127.0.0.1 \
  SOAK_DX_LABEL_CHARS=40 SOAK_DX_HOST=dx.test SOAK_DX_HOSTS_BEFORE="$(printf 'h-%d.hang.test,' {1..5})" \
  SOAK_DEBUG_LINES='^Error'
# Https servers on OpenSSL itself (tests/tools/openssl-forwarder) that cost
# their clients dearly, beside a good receiver polled over http and one
# polled over https (its receiver redirects every poll to a well-behaved
# TLS server of the run, its certificate naming 127.0.0.1 rightly), with
# the program on four processors (SOAK_CPU, default 0-3), for 60 s: the
# processor time of each of its threads, its memory (the first and last
# samples, the largest, and the peak, VmHWM), both good receivers' polls, the
# Debug lines that say how the hostile rows' requests ended, what the TLS
# server saw, and how long SIGTERM takes. Two rows whose receivers redirect
# every poll to a server that takes only TLS 1.2 DHE on the 10,000-bit
# modulus and, after each request, asks for a new handshake every 100 ms
# for as long as the client goes along, at the program's default refresh
# (4 s); four rows whose server takes only that DHE, at a 1 s refresh; two
# rows whose server, on ECDHE, asks for new handshakes with no wait
# between, at a 1 s refresh. Then, each at a 1 s refresh: two rows whose
# server, on ECDHE with a P-256 key, asks for a new handshake in the same
# send as its Finished of every handshake, before any request, without
# end; four rows whose server sends a chain of five intermediates, its
# root trusted, three of whose name constraints exclude 1,000
# internationalised mail domains each over a leaf with 950 such mail names
# (some 2,900,000 comparisons) and two of whose keys have public exponents
# of 3,072 bits; four rows whose server sends, for comparison, five
# intermediates whose keys all have such exponents, its root trusted; two
# rows whose TLS 1.3 server, after each request, sends key updates without
# end, each asking for the client's, reading the answers; and one row
# whose server reads nothing once its flood has started, for 120 s.
tls_cost_run() {
  local name=$1 rows=$2; shift 2
  run "$name" SOAK_KINDS="good,redirect-to$(printf ',redirect-https%.0s' $(seq "$rows"))" \
    SOAK_RECEIVERS=$((rows + 2)) SOAK_REDIRECT_TO=4 SOAK_CPU="${SOAK_CPU:-0-3}" SOAK_SECONDS=60 \
    SOAK_THREAD_TIMES=1 SOAK_DEBUG_LINES='^Error|abandon|fail|handshake' "$@"
}
tls_cost_run tls-renegotiate-dhe-10000 2 SOAK_TLS_SERVER=renegotiate-dhe-10000 SOAK_REFRESH=4
tls_cost_run tls-dhe-only 4 SOAK_TLS_SERVER=dhe-only SOAK_REFRESH=1
tls_cost_run tls-renegotiate-cheap 2 SOAK_TLS_SERVER=renegotiate-cheap SOAK_REFRESH=1
tls_cost_run tls-renegotiate-with-finished 2 SOAK_TLS_SERVER=renegotiate-with-finished SOAK_REFRESH=1
tls_cost_run tls-name-constraints 4 SOAK_TLS_SERVER=name-constraints SOAK_REFRESH=1
tls_cost_run tls-chain-5-huge-exponent 4 SOAK_TLS_SERVER=chain-5-huge-exponent SOAK_REFRESH=1
tls_cost_run tls-key-update-flood 2 SOAK_TLS_SERVER=key-update-flood SOAK_REFRESH=1
tls_cost_run tls-key-update-flood-no-read 1 SOAK_TLS_SERVER=key-update-flood-no-read SOAK_REFRESH=1 SOAK_SECONDS=120
