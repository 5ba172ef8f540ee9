#!/usr/bin/env bash
# Writes the TLS fixtures of the tests into this folder (needs the openssl
# command). The tests trust ca.pem alone, through a scoped change of Qt's
# default TLS configuration; nothing here is trusted by the system.
#   ca.pem                       the tests' certificate authority
#   server.pem / server.key      issued by it for secure.test and *.secure.test
#   other-name.pem / .key        issued by it for other.test only
#   untrusted.pem / .key         self-signed, for secure.test and *.secure.test
# and, issued by it, the certificates whose names only some checks accept
# (common name first, then the alternative names):
#   address-in-common-name       127.0.0.1; DNS:localhost
#   address-in-common-name-only  127.0.0.1; none
#   address-as-dns-name          127.0.0.1; DNS:127.0.0.1
#   name-in-common-name          secure.test; DNS:other.test
#   address-entry                Tarnwick test server; IP:127.0.0.1
#   name-in-alternative-names    other.test; DNS:secure.test
#   common-name-only             secure.test; none
# and, for the key exchanges and chains a client may refuse:
#   rsa-server.pem / .key        issued by it for secure.test, an RSA key
#                                (TLS 1.2's Diffie-Hellman suites sign with RSA)
#   chain-<n>.pem / .key         for secure.test, issued under <n> intermediate
#                                authorities (5 and 6) below the tests' one; the
#                                .pem holds the server's certificate, then the
#                                intermediates, the nearest first, as a server
#                                sends them
# Valid for a hundred years from the day they are made, so that no test
# fails for a certificate run out. The CA's key is not kept: running this
# again makes a new set, which the tests take as they come.
set -euo pipefail
cd "$(dirname "$0")"
days=36500
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

key() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$1" 2>/dev/null; }
rsa_key() { openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$1" 2>/dev/null; }

key "$work/ca.key"
openssl req -x509 -new -key "$work/ca.key" -days "$days" -subj "/CN=Tarnwick Test CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" -out ca.pem

# sign <csr> <extensions file> <issuer's certificate> <issuer's key> <out>
sign() {
  openssl x509 -req -in "$1" -CA "$3" -CAkey "$4" -CAcreateserial -CAserial "$work/ca.srl" \
    -days "$days" -extfile "$2" -out "$5" 2>/dev/null
}

# issue <name> <subject alternative names, or none> <common name> [<key kind>]
issue() {
  "${4:-key}" "$1.key"
  openssl req -new -key "$1.key" -subj "/CN=$3" -out "$work/$1.csr"
  printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n' > "$work/$1.ext"
  if [[ -n $2 ]]; then printf 'subjectAltName=%s\n' "$2" >> "$work/$1.ext"; fi
  sign "$work/$1.csr" "$work/$1.ext" ca.pem "$work/ca.key" "$1.pem"
}
issue server "DNS:secure.test,DNS:*.secure.test" secure.test
issue other-name "DNS:other.test" other.test
issue address-in-common-name "DNS:localhost" 127.0.0.1
issue address-in-common-name-only "" 127.0.0.1
issue address-as-dns-name "DNS:127.0.0.1" 127.0.0.1
issue name-in-common-name "DNS:other.test" secure.test
issue address-entry "IP:127.0.0.1" "Tarnwick test server"
issue name-in-alternative-names "DNS:secure.test" other.test
issue common-name-only "" secure.test
issue rsa-server "DNS:secure.test" secure.test rsa_key

# The intermediates: i1 issued by the tests' authority, each next by the last.
printf 'basicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign,cRLSign\n' > "$work/ca.ext"
printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\nsubjectAltName=DNS:secure.test\n' \
  > "$work/leaf.ext"
issuer=ca.pem issuer_key=$work/ca.key sent=()
for n in 1 2 3 4 5 6; do
  key "$work/i$n.key"
  openssl req -new -key "$work/i$n.key" -subj "/CN=Tarnwick Test Intermediate $n" -out "$work/i$n.csr"
  sign "$work/i$n.csr" "$work/ca.ext" "$issuer" "$issuer_key" "$work/i$n.pem"
  issuer=$work/i$n.pem issuer_key=$work/i$n.key sent=("$work/i$n.pem" "${sent[@]}")
  ((n >= 5)) || continue
  key "chain-$n.key"
  openssl req -new -key "chain-$n.key" -subj "/CN=secure.test" -out "$work/chain-$n.csr"
  sign "$work/chain-$n.csr" "$work/leaf.ext" "$issuer" "$issuer_key" "$work/chain-$n-leaf.pem"
  cat "$work/chain-$n-leaf.pem" "${sent[@]}" > "chain-$n.pem"
done

key untrusted.key
openssl req -x509 -new -key untrusted.key -days "$days" -subj "/CN=secure.test" \
  -addext "subjectAltName=DNS:secure.test,DNS:*.secure.test" -addext "extendedKeyUsage=serverAuth" -out untrusted.pem
