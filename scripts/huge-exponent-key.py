#!/usr/bin/env python3
"""Writes an RSA private key (PEM, PKCS #1) whose modulus is 3,072 bits and
whose public exponent is about as long: each signature it makes costs its
checker a full-length exponentiation instead of the usual 17 bits. OpenSSL
refuses public exponents over 64 bits only for moduli over 3,072 bits, so
this is the dearest key it checks. Its private exponent is short, so that
signing with it stays cheap. The primes come from `openssl prime`."""
import argparse
import base64
import math
import secrets
import subprocess

MODULUS_BITS = 3072
PRIVATE_EXPONENT_BITS = 256


def prime(bits):
    # The two top bits are set, so that two of them make a full-length modulus.
    return int(subprocess.run(["openssl", "prime", "-generate", "-bits", str(bits)],
                              check=True, capture_output=True, text=True).stdout)


def der_integer(value):
    body = value.to_bytes(value.bit_length() // 8 + 1, "big")
    return b"\x02" + der_length(len(body)) + body


def der_length(length):
    if length < 0x80:
        return bytes([length])
    octets = length.to_bytes((length.bit_length() + 7) // 8, "big")
    return bytes([0x80 | len(octets)]) + octets


def key_numbers():
    while True:
        p, q = prime(MODULUS_BITS // 2), prime(MODULUS_BITS // 2)
        n, order = p * q, math.lcm(p - 1, q - 1)
        d = secrets.randbits(PRIVATE_EXPONENT_BITS) | 1 << (PRIVATE_EXPONENT_BITS - 1) | 1
        if p == q or n.bit_length() != MODULUS_BITS or math.gcd(d, order) != 1:
            continue
        e = pow(d, -1, order)
        if e.bit_length() > MODULUS_BITS - 8:
            return n, e, d, p, q


def pem(n, e, d, p, q):
    fields = [0, n, e, d, p, q, d % (p - 1), d % (q - 1), pow(q, -1, p)]
    body = b"".join(der_integer(value) for value in fields)
    text = base64.encodebytes(b"\x30" + der_length(len(body)) + body).decode().replace("\n", "")
    lines = [text[i:i + 64] for i in range(0, len(text), 64)]
    return "\n".join(["-----BEGIN RSA PRIVATE KEY-----", *lines, "-----END RSA PRIVATE KEY-----", ""])


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("path")
    with open(parser.parse_args().path, "w", encoding="ascii") as out:
        out.write(pem(*key_numbers()))


if __name__ == "__main__":
    main()
