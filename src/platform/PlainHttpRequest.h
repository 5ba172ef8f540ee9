#pragma once

#include "platform/HostLookup.h"
#include "platform/HttpResponseReader.h"

#include <QObject>
#include <QTcpSocket>
#include <QUrl>

// One GET over plain http on this thread's event loop.
//
// The host name is looked up by HostLookup and the connection made to its
// addresses in turn; the request's Host header still names the host.
//
// Receivers are polled every second or so; a request here costs a handful of
// system calls where the network access manager's worker thread costs many
// times that, so http goes this way and only https uses the manager.
//
// cancel() detaches the connection before it is closed, so nothing it emits
// while closing (a closing socket reports "disconnected") reaches this
// request; the destructor cancels first, and a cancelled request emits
// nothing more.
//
// Work per event is bounded: the socket holds at most readBufferBytes, and
// what the reader cannot parse in one slice is parsed in further slices from
// the event loop, so other receivers' answers and the timers go between.
class PlainHttpRequest : public QObject
{
    Q_OBJECT

public:
    // Four times a receiver's usual answer; a larger one comes in several reads.
    static constexpr qint64 readBufferBytes = 256 * 1024;

    PlainHttpRequest(const QUrl &url, qint64 maxBodySize, QObject *parent);
    ~PlainHttpRequest() override;

    void start();
    void cancel();
    const QUrl &url() const { return m_url; }
    // The request line and head sent for url.
    static QByteArray requestHead(const QUrl &url);

signals:
    void finished(int statusCode, const HttpResponseReader::Headers &headers, const QByteArray &body);
    void failed(int code);

private:
    void connectTo(const HostLookup::Addresses &addresses);
    void connectToNextAddress();
    void readAvailable();
    void continueReading();
    void peerClosed();
    void socketFailed(QAbstractSocket::SocketError error);
    void afterWork();
    void deliverIfDone();

    QUrl m_url;
    // Declared before the socket so that it outlives it.
    HttpResponseReader m_reader;
    QTcpSocket m_socket;
    HostLookup::Addresses m_untried;
    bool m_connected = false;
    bool m_delivered = false;
    bool m_continueQueued = false;
};
