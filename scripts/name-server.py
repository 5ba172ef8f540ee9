#!/usr/bin/env python3
"""A name server on 127.0.0.1:53 (UDP and TCP) that takes every query and
never answers, for runs whose name lookups must hang. Prints how many
queries it took when it is ended."""
import selectors
import signal
import socket
import sys

queries = 0


def finish(*_):
    print(f"silent name server: {queries} queries taken, none answered", flush=True)
    sys.exit(0)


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
while True:
    for key, _ in selector.select():
        if key.fileobj is udp:
            udp.recvfrom(4096)
            queries += 1
        elif key.fileobj is tcp:
            connection, _ = tcp.accept()
            selector.register(connection, selectors.EVENT_READ)
        elif key.fileobj.recv(4096):
            queries += 1
        else:
            selector.unregister(key.fileobj)
            key.fileobj.close()
