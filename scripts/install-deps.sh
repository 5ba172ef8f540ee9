#!/usr/bin/env bash
# Installs what building, running and testing Tarnwick needs on Debian 12.
# Safe to run again: apt-get only adds what is missing. Names are real
# packages, not virtual ones, so that the check below finds them installed.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache
  # Qt Core, Gui, Widgets, Network, DBus and Test; Core5Compat for the
  # receiver directory's "macintosh" text codec. Qt Gui's CMake files ask
  # for the OpenGL headers.
  qt6-base-dev qt6-base-dev-tools qt6-5compat-dev libgl-dev
  # https: the program's TLS client is built on OpenSSL, and checks servers
  # against the system's certificate store in /etc/ssl/certs. The tests'
  # own TLS servers use OpenSSL directly too, for what Qt's server side
  # cannot do (ask for a second handshake, hold a closed connection).
  libssl-dev ca-certificates
  libgtest-dev googletest libbenchmark-dev
  # absl::flat_hash_map keeps the usage sums.
  libabsl-dev
  # The fuzz targets: clang with libFuzzer and the sanitizer runtimes.
  clang libclang-rt-14-dev
  # dbus-run-session gives the notification tests a session bus of their own.
  dbus
  # xvfb-run, for the screenshot tools in tests/tools; xdotool drives the
  # windows in scripts/soak.sh's runs on a private display.
  xvfb xauth xdotool
  # The start-up timer watches the X display through libxcb, found by pkg-config.
  libxcb1-dev pkg-config
  # The websocket client's test against an independent server.
  python3 python3-websockets
  # scripts/soak.sh's runs with a name server that never answers bring up
  # the loopback of a network namespace of their own.
  iproute2
  # Its https runs make a certificate authority and a server certificate of
  # their own; the run whose host's first address drops packets drops them
  # with nftables inside its namespace; the clock-step run steps the
  # program's wall clock alone with libfaketime.
  openssl nftables libfaketime
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
