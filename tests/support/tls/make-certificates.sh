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
# and, for secure.test and issued by it unless said otherwise, the
# certificates a client refuses for what they are:
#   expired-with-root            its time over in 2021; the .pem sends after it
#                                the authority's own certificate and the six
#                                intermediates of the chains, eight in all,
#                                though the path that verifies is the server's
#                                certificate and the authority's
#   sha1-leaf                    signed with SHA-1 (ecdsa-with-SHA1)
#   rsa-1024                     a 1024-bit RSA key, signed with SHA-256
#   name-constraints             besides DNS:secure.test, 500 internationalised
#                                mail names (otherName SmtpUTF8Mailbox, UTF-8),
#                                issued by an intermediate authority whose
#                                name constraints exclude 1,000 internationalised
#                                mail domains, none of them the certificate's:
#                                the chain verifies after 500,000 comparisons.
#                                OpenSSL 3.0 compares such names with rfc822Name
#                                constraints alone, each decoding the
#                                constraint's A-label; the .pem holds the
#                                server's certificate, then the intermediate
# Valid for a hundred years from the day they are made (but the expired
# one), so that no test fails for a certificate run out. The CA's key is not
# kept: running this again makes a new set, which the tests take as they
# come. Needs the openssl command, and python3 for the A-labels (punycode).
set -euo pipefail
cd "$(dirname "$0")"
days=36500
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

key() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$1" 2>/dev/null; }
rsa_key() { openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$1" 2>/dev/null; }
rsa_1024_key() { openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -out "$1" 2>/dev/null; }

key "$work/ca.key"
openssl req -x509 -new -key "$work/ca.key" -days "$days" -subj "/CN=Tarnwick Test CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" -out ca.pem

# sign <csr> <extensions file> <issuer's certificate> <issuer's key> <out>
# with the digest in $digest, SHA-256 when unset
sign() {
  openssl x509 -req -"${digest:-sha256}" -in "$1" -CA "$3" -CAkey "$4" -CAcreateserial -CAserial "$work/ca.srl" \
    -days "$days" -extfile "$2" -out "$5" 2>/dev/null
}

# leaf_extensions <subject alternative names, or none>
leaf_extensions() {
  printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n'
  if [[ -n $1 ]]; then printf 'subjectAltName=%s\n' "$1"; fi
}

# issue <name> <subject alternative names, or none> <common name> [<key kind>]
issue() {
  "${4:-key}" "$1.key"
  openssl req -new -key "$1.key" -subj "/CN=$3" -out "$work/$1.csr"
  leaf_extensions "$2" > "$work/$1.ext"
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
digest=sha1 issue sha1-leaf "DNS:secure.test" secure.test
issue rsa-1024 "DNS:secure.test" secure.test rsa_1024_key

# The intermediates: i1 issued by the tests' authority, each next by the last.
printf 'basicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign,cRLSign\n' > "$work/ca.ext"
leaf_extensions "DNS:secure.test" > "$work/leaf.ext"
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

# Expired in 2021, though issued by an authority made today: only openssl ca
# sets both dates, and it wants a database of what it issued.
touch "$work/index.txt"
printf '[ca]\ndefault_ca=expired\n[expired]\ndatabase=%s\nnew_certs_dir=%s\nrand_serial=yes\ndefault_md=sha256\npolicy=any\n[any]\ncommonName=supplied\n' \
  "$work/index.txt" "$work" > "$work/expired.cnf"
key expired-with-root.key
openssl req -new -key expired-with-root.key -subj "/CN=secure.test" -out "$work/expired.csr"
openssl ca -batch -notext -config "$work/expired.cnf" -cert ca.pem -keyfile "$work/ca.key" \
  -startdate 20200101000000Z -enddate 20210101000000Z -extfile "$work/leaf.ext" -in "$work/expired.csr" \
  -out "$work/expired.pem" 2>/dev/null
cat "$work/expired.pem" ca.pem "${sent[@]}" > expired-with-root.pem

# The A-label ("xn--", then RFC 3492 punycode) of each U-label read, a line each.
a_labels() { python3 -c 'import sys; [print("xn--" + line.strip().encode("punycode").decode()) for line in sys.stdin]'; }

# constrained <name> <mail names> <excluded mail domains>
constrained() {
  local n
  {
    printf 'basicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign,cRLSign\n'
    printf 'nameConstraints=critical,@excluded\n[excluded]\n'
    for ((n = 1; n <= $3; n++)); do echo "müller$n"; done | a_labels | awk '{print "excluded;email." NR " = " $0 ".example"}'
  } > "$work/$1-ca.ext"
  key "$work/$1-ca.key"
  openssl req -new -key "$work/$1-ca.key" -subj "/CN=Tarnwick Test Constrained Authority" -out "$work/$1-ca.csr"
  sign "$work/$1-ca.csr" "$work/$1-ca.ext" ca.pem "$work/ca.key" "$work/$1-ca.pem"
  {
    leaf_extensions "@names"
    printf '[names]\nDNS.1 = secure.test\n'
    # FORMAT:UTF8, or the config's bytes are taken for Latin-1 and encoded twice.
    for ((n = 1; n <= $2; n++)); do
      echo "otherName.$n = 1.3.6.1.5.5.7.8.9;FORMAT:UTF8,UTF8:empfänger$n@bücher$n.example"
    done
  } > "$work/$1.ext"
  key "$1.key"
  openssl req -new -key "$1.key" -subj "/CN=secure.test" -out "$work/$1.csr"
  sign "$work/$1.csr" "$work/$1.ext" "$work/$1-ca.pem" "$work/$1-ca.key" "$work/$1-leaf.pem"
  cat "$work/$1-leaf.pem" "$work/$1-ca.pem" > "$1.pem"
}
constrained name-constraints 500 1000
