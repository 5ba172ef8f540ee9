#!/usr/bin/env python3
"""A TLS server on 127.0.0.1 for runs in a network namespace of their own:
it takes TLS connections with one certificate (--cert, --key), and hands
what each one carries to a plain http server on 127.0.0.1 chosen by the
name the client asked for (SNI): --route NAME=PORT, "*.zone" standing for
every name under zone and "*" for every name, or none (a client that asked
for an address sends none). A connection for no routed name is closed after
the handshake. Prints what it did when it is ended (SIGTERM).

Servers that cost their clients dearly or end their answers badly:
--dhe-params PEM speaks only TLS 1.2 with ephemeral Diffie-Hellman on those
parameters, with no session resumed (no tickets, and each connection a
context of its own, whose session cache is empty); --body-percent N sends
each answer's head and that share of its body, and --drop-length its head
without its Content-Length. A connection ends as the backend's does, by a
TCP close without TLS's close_notify, or with --close-notify with one."""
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
    if "*" in routes:
        return "*", routes["*"]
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


def receive_all(connection):
    data = b""
    while chunk := connection.recv(65536):
        data += chunk
    return data


def answer_in_part(client, backend, options):
    """Hands on the request and the head of the answer, and then the share
    of its body that --body-percent keeps (the backend closes after one)."""
    request = b""
    while b"\r\n\r\n" not in request:
        chunk = client.recv(65536)
        if not chunk:
            return
        request += chunk
    backend.sendall(request)
    head, _, body = receive_all(backend).partition(b"\r\n\r\n")
    if options.drop_length:
        head = b"\r\n".join(line for line in head.split(b"\r\n")
                             if not line.lower().startswith(b"content-length:"))
    client.sendall(head + b"\r\n\r\n" + body[:len(body) * options.body_percent // 100])


def end_with_close_notify(client):
    # The client may close at once on it, or never answer it.
    client.settimeout(1)
    try:
        client.unwrap()
    except (ssl.SSLError, OSError):
        pass


def serve(raw, context, routes, options):
    handshake.name = None
    try:
        with context().wrap_socket(raw, server_side=True) as client:
            pattern, port = route_for(routes, handshake.name)
            if port is None:
                count("unrouted")
                return
            count(pattern, per_route)
            with socket.create_connection(("127.0.0.1", port)) as backend:
                if options.body_percent is None:
                    pipe(client, backend)
                else:
                    answer_in_part(client, backend, options)
            # Closing the socket sends no close_notify: the client sees the
            # TCP connection end, and cannot tell a cut from the end.
            if options.close_notify:
                end_with_close_notify(client)
    except (ssl.SSLError, OSError):
        count("failed")
    finally:
        raw.close()
        open_connections.release()


def context_maker(options):
    """What makes the context of a connection: one shared by all, or, for
    ephemeral Diffie-Hellman, a new one each time."""
    def make():
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(options.cert, options.key)
        context.sni_callback = note_name
        if options.dhe_params:
            context.maximum_version = ssl.TLSVersion.TLSv1_2
            context.set_ciphers("kDHE")
            context.load_dh_params(options.dhe_params)
            context.options |= ssl.OP_NO_TICKET
        return context
    if options.dhe_params:
        return make
    shared = make()
    return lambda: shared


def finish(port):
    routed = ", ".join(f"{name}: {n}" for name, n in per_route.items()) or "none"
    print(f"TLS server on 127.0.0.1:{port}: {counts['connections']} connections (routed: {routed}; "
          f"{counts['unrouted']} for no routed name, {counts['failed']} failed in the handshake or the connection, "
          f"{counts['refused']} refused over {MAX_CONNECTIONS} at once)", flush=True)
    sys.exit(0)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--route", action="append", default=[], help="NAME=PORT")
    parser.add_argument("--dhe-params", help="Diffie-Hellman parameters (PEM): TLS 1.2 DHE only, no resumption")
    parser.add_argument("--body-percent", type=int, help="send this share of each answer's body, then close")
    parser.add_argument("--drop-length", action="store_true", help="with --body-percent: no Content-Length")
    parser.add_argument("--close-notify", action="store_true", help="end each connection with close_notify")
    options = parser.parse_args()
    routes = {}
    for entry in options.route:
        name, _, port = entry.partition("=")
        routes[name.lower()] = int(port)
    context = context_maker(options)
    signal.signal(signal.SIGTERM, lambda *_: finish(options.port))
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
        threading.Thread(target=serve, args=(raw, context, routes, options), daemon=True).start()


if __name__ == "__main__":
    main()
