#!/usr/bin/env python3
"""A name server on 127.0.0.1:53 (UDP and TCP) for runs in a network
namespace of their own. It answers the names it is given (--name
NAME=ADDRESS[,ADDRESS...]; "*.zone" stands for every name under zone) with
those addresses, IPv4 ones for A queries and IPv6 ones for AAAA queries, and
takes every other query without ever answering it, so that lookups of any
other name hang. With --once it answers each name and query type once and
then never again. Prints what it did when it is ended (SIGTERM)."""
import argparse
import ipaddress
import selectors
import signal
import socket
import struct
import sys

A, AAAA = 1, 28
counts = {"queries": 0, "answered": 0, "taken": 0}


def parse_table(entries):
    table = {}
    for entry in entries:
        name, _, addresses = entry.partition("=")
        table[name.lower().rstrip(".")] = [ipaddress.ip_address(a) for a in addresses.split(",") if a]
    return table


def addresses_for(table, name):
    if name in table:
        return table[name]
    for pattern, addresses in table.items():
        if pattern.startswith("*.") and name.endswith(pattern[1:]):
            return addresses
    return None


def question(message):
    """The first question's name, type, and the offset after it."""
    labels, at = [], 12
    while message[at]:
        length = message[at]
        labels.append(message[at + 1:at + 1 + length].decode("ascii", "replace"))
        at += 1 + length
    qtype = struct.unpack_from("!H", message, at + 1)[0]
    return ".".join(labels).lower(), qtype, at + 5


def reply(message, table, once, answered_before):
    """The answer to a query, or None to take it in silence."""
    counts["queries"] += 1
    try:
        name, qtype, end = question(message)
    except (IndexError, struct.error):
        counts["taken"] += 1
        return None
    addresses = addresses_for(table, name)
    if addresses is None or (once and (name, qtype) in answered_before):
        counts["taken"] += 1
        return None
    answered_before.add((name, qtype))
    counts["answered"] += 1
    version = 4 if qtype == A else 6 if qtype == AAAA else None
    records = b"".join(
        struct.pack("!HHHIH", 0xC00C, qtype, 1, 0, len(a.packed)) + a.packed
        for a in addresses if a.version == version)
    count = sum(1 for a in addresses if a.version == version)
    identity, flags = struct.unpack_from("!HH", message)
    # A response, authoritative, recursion as asked and available, no error.
    header = struct.pack("!HHHHHH", identity, 0x8480 | (flags & 0x0100), 1, count, 0, 0)
    return header + message[12:end] + records


def finish(*_):
    print(f"name server: {counts['queries']} queries, {counts['answered']} answered, "
          f"{counts['taken']} taken and never answered", flush=True)
    sys.exit(0)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--name", action="append", default=[], help="NAME=ADDRESS[,ADDRESS...]")
    parser.add_argument("--once", action="store_true", help="answer each name and type once only")
    options = parser.parse_args()
    table = parse_table(options.name)
    answered_before = set()
    signal.signal(signal.SIGTERM, finish)
    selector = selectors.DefaultSelector()
    udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    udp.bind(("127.0.0.1", 53))
    tcp = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    tcp.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    tcp.bind(("127.0.0.1", 53))
    tcp.listen(64)
    selector.register(udp, selectors.EVENT_READ)
    selector.register(tcp, selectors.EVENT_READ)
    print("name server: listening on 127.0.0.1:53", flush=True)
    while True:
        for key, _ in selector.select():
            if key.fileobj is udp:
                message, peer = udp.recvfrom(4096)
                answer = reply(message, table, options.once, answered_before)
                if answer:
                    udp.sendto(answer, peer)
            elif key.fileobj is tcp:
                connection, _ = tcp.accept()
                selector.register(connection, selectors.EVENT_READ)
            else:
                # One query per read: the two-byte length, then the message.
                data = key.fileobj.recv(4096)
                if not data:
                    selector.unregister(key.fileobj)
                    key.fileobj.close()
                    continue
                answer = reply(data[2:], table, options.once, answered_before)
                if answer:
                    key.fileobj.sendall(struct.pack("!H", len(answer)) + answer)


if __name__ == "__main__":
    main()
