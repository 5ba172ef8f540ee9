#!/usr/bin/env python3
"""A TLS server on 127.0.0.1 for runs in a network namespace of their own:
it takes TLS connections with one certificate (--cert, --key), and hands
what each one carries to a plain http server on 127.0.0.1 chosen by the
name the client asked for (SNI): --route NAME=PORT, "*.zone" standing for
every name under zone. A connection for no routed name is closed after the
handshake. Prints what it did when it is ended (SIGTERM)."""
import argparse
import selectors
import signal
import socket
import ssl
import sys
import threading

# Each connection has two threads' worth of work; a run makes a few a second.
MAX_CONNECTIONS = 256
counts = {"connections": 0, "refused": 0, "failed": 0, "unrouted": 0}
per_route = {}
lock = threading.Lock()
open_connections = threading.BoundedSemaphore(MAX_CONNECTIONS)
# The name asked for in the handshake, which runs on the connection's thread.
handshake = threading.local()


def note_name(_socket, name, _context):
    handshake.name = name


def count(key, table=counts):
    with lock:
        table[key] = table.get(key, 0) + 1


def route_for(routes, name):
    name = (name or "").lower()
    if name in routes:
        return name, routes[name]
    for pattern, port in routes.items():
        if pattern.startswith("*.") and name.endswith(pattern[1:]):
            return pattern, port
    return None, None


def pipe(client, backend):
    """Copies both ways until either side closes."""
    selector = selectors.DefaultSelector()
    selector.register(client, selectors.EVENT_READ, backend)
    selector.register(backend, selectors.EVENT_READ, client)
    while True:
        for key, _ in selector.select():
            try:
                data = key.fileobj.recv(65536)
                if not data:
                    return
                # Records already decrypted wake no select: take them too.
                while isinstance(key.fileobj, ssl.SSLSocket) and key.fileobj.pending():
                    data += key.fileobj.recv(65536)
                key.data.sendall(data)
            except ssl.SSLWantReadError:
                continue
            except OSError:
                return


def serve(raw, context, routes):
    handshake.name = None
    try:
        with context.wrap_socket(raw, server_side=True) as client:
            pattern, port = route_for(routes, handshake.name)
            if port is None:
                count("unrouted")
                return
            count(pattern, per_route)
            with socket.create_connection(("127.0.0.1", port)) as backend:
                pipe(client, backend)
    except (ssl.SSLError, OSError):
        count("failed")
    finally:
        raw.close()
        open_connections.release()


def finish(*_):
    routed = ", ".join(f"{name}: {n}" for name, n in per_route.items()) or "none"
    print(f"TLS server: {counts['connections']} connections (routed: {routed}; "
          f"{counts['unrouted']} for no routed name, {counts['failed']} failed in the handshake or the connection, "
          f"{counts['refused']} refused over {MAX_CONNECTIONS} at once)", flush=True)
    sys.exit(0)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--route", action="append", default=[], help="NAME=PORT")
    options = parser.parse_args()
    routes = {}
    for entry in options.route:
        name, _, port = entry.partition("=")
        routes[name.lower()] = int(port)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(options.cert, options.key)
    context.sni_callback = note_name
    signal.signal(signal.SIGTERM, finish)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", options.port))
    listener.listen(64)
    print(f"TLS server: listening on 127.0.0.1:{options.port}", flush=True)
    while True:
        raw, _ = listener.accept()
        count("connections")
        if not open_connections.acquire(blocking=False):
            count("refused")
            raw.close()
            continue
        raw.settimeout(30)
        threading.Thread(target=serve, args=(raw, context, routes), daemon=True).start()


if __name__ == "__main__":
    main()
