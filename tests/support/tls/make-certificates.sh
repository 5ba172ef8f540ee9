#!/usr/bin/env bash
# Writes the TLS fixtures of the tests into this folder (needs the openssl
# command). The tests trust ca.pem alone, through a scoped change of Qt's
# default TLS configuration; nothing here is trusted by the system.
#   ca.pem                       the tests' certificate authority
#   server.pem / server.key      issued by it for secure.test and *.secure.test
#   other-name.pem / .key        issued by it for other.test only
#   untrusted.pem / .key         self-signed, for secure.test and *.secure.test
# Valid for a hundred years from the day they are made, so that no test
# fails for a certificate run out. The CA's key is not kept: running this
# again makes a new set, which the tests take as they come.
set -euo pipefail
cd "$(dirname "$0")"
days=36500
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

key() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$1" 2>/dev/null; }

key "$work/ca.key"
openssl req -x509 -new -key "$work/ca.key" -days "$days" -subj "/CN=Tarnwick Test CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" -out ca.pem

# issue <name> <subject alternative names>
issue() {
  key "$1.key"
  openssl req -new -key "$1.key" -subj "/CN=$3" -out "$work/$1.csr"
  printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\nsubjectAltName=%s\n' \
    "$2" > "$work/$1.ext"
  openssl x509 -req -in "$work/$1.csr" -CA ca.pem -CAkey "$work/ca.key" -CAcreateserial -CAserial "$work/ca.srl" \
    -days "$days" -extfile "$work/$1.ext" -out "$1.pem" 2>/dev/null
}
issue server "DNS:secure.test,DNS:*.secure.test" secure.test
issue other-name "DNS:other.test" other.test

key untrusted.key
openssl req -x509 -new -key untrusted.key -days "$days" -subj "/CN=secure.test" \
  -addext "subjectAltName=DNS:secure.test,DNS:*.secure.test" -addext "extendedKeyUsage=serverAuth" -out untrusted.pem
