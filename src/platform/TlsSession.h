#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The TLS side of one https connection, the client's, over buffers: what
// the connection reads goes in with receive(), what it must write comes out
// of takeOutput(); once isSecure(), the request goes in with send() and the
// page comes out of takePage(). Once failure() says why the connection must
// end, nothing more is taken or given. TlsModule makes them.
class TlsSession
{
public:
    virtual ~TlsSession() = default;

    // Starts the handshake: its hello is then in takeOutput().
    virtual void start() = 0;
    virtual void receive(QByteArrayView bytes) = 0;
    // Once isSecure(): bytes of the request.
    virtual void send(QByteArrayView bytes) = 0;

    virtual QByteArray takeOutput() = 0;
    virtual QByteArray takePage() = 0;

    // The first handshake is complete and the server's certificate accepted.
    virtual bool isSecure() const = 0;
    // The server said it has sent everything (close_notify).
    virtual bool isClosedByPeer() const = 0;
    // Why the connection must end, as the Debug tab shows it: the
    // program's words and, where it has them, the TLS library's; empty
    // while it may go on.
    virtual const QString &failure() const = 0;
};
