#pragma once

#include "dxlabels/WebsocketFrame.h"
#include "dxlabels/WebsocketRing.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <optional>

// The DX-label editor's own websocket client over a TCP socket that the
// editor owns: received bytes go into a ring, server frames are cut out of
// it, pings are answered, and "SET keepalive" goes out every second.
// One client serves one connection.
class WebsocketsClass : public QObject
{
    Q_OBJECT

public:
    explicit WebsocketsClass(QObject *parent = nullptr);

    // Reads at most one frame: true when one was consumed (tag and body then
    // hold its message, or are empty), false when no whole frame is buffered
    // or the stream was malformed (see failed()).
    bool WebsocketRead(QString &tag, QString &body);
    qint64 BytesInInputBuffer() const;
    std::optional<QByteArray> GetBytesFromInputBuffer(qint64 count);
    void Init(QTcpSocket *socket);
    std::optional<QByteArray> ReadAheadBytesFromInputBuffer(qint64 count);
    // Moves what the socket has received into the ring, as much as fits.
    qint64 ReadNewData();
    void Closing();
    void MyTimerAction();
    void WebsocketWrite(QStringView text);

    // One data event reads at most this much before the event loop turns
    // again, so a flooding receiver can't hold the program in one event.
    static constexpr qint64 bytesPerEvent = 256 * 1024;
    static constexpr int framesPerEvent = 200;
    // The socket takes in at most this much ahead of the ring (as much as the
    // ring holds); the rest waits at the sender, under TCP's flow control.
    static constexpr qint64 socketReadBufferBytes = WebsocketRing::size;
    // Written bytes the receiver has not taken beyond this end the
    // connection. A receiver that reads never gets near it: the commands
    // are a few hundred bytes, the keepalive one small frame a second, and
    // the system's own send buffer holds megabytes before any byte waits here.
    static constexpr qint64 maxUnsentBytes = 4 * 1024 * 1024;

    // Returns false when the client may no longer be touched (it has been
    // replaced), which ends the reading at once.
    using MessageHandler = std::function<bool(const QString &tag, const QString &body)>;

    // The data event's reading: ReadNewData and WebsocketRead in turn, each
    // message handed on, until no whole frame is left or the event's share
    // is spent; then moreToRead follows once the event loop has turned.
    void ReadMessages(const MessageHandler &handle);

    // True between the upgrade request and the reading of its reply.
    bool waitingForConnectReply = false;

    // Set once a malformed frame has ended the connection.
    bool failed() const { return !failure.isEmpty(); }
    QString failureText() const { return failure; }

    QTimer *keepaliveTimer() const { return myTimer; }
    // The memory the receive ring holds: none once the connection has ended.
    qint64 bufferedMemory() const { return inputDataFifoMB.allocatedBytes(); }

signals:
    // A frame that can never be read arrived, or the receiver stopped taking
    // what is sent; the socket has been dropped.
    void frameError(const QString &message);
    // Frames may be left over from a data event that spent its share.
    void moreToRead();

private:
    void writeFrame(quint8 firstByte, QByteArrayView payload);
    void fail(const QString &message);
    void queueMoreToRead();
    void socketDisconnected();
    void releaseWhenClosed();

    WebsocketRing inputDataFifoMB;
    QPointer<QTcpSocket> theSocket;
    QTimer *myTimer = nullptr;
    QString failure;
    bool moreToReadQueued = false;
};
