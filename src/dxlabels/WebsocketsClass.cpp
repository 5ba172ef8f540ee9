#include "dxlabels/WebsocketsClass.h"

#include <QRandomGenerator>

WebsocketsClass::WebsocketsClass(QObject *parent)
    : QObject(parent)
{
}

void WebsocketsClass::Init(QTcpSocket *socket)
{
    theSocket = socket;
    if (theSocket) {
        theSocket->setReadBufferSize(socketReadBufferBytes);
        connect(theSocket, &QAbstractSocket::disconnected, this, &WebsocketsClass::socketDisconnected);
    }
    myTimer = new QTimer(this);
    myTimer->setInterval(1000);
    connect(myTimer, &QTimer::timeout, this, &WebsocketsClass::MyTimerAction);
    myTimer->start();
}

qint64 WebsocketsClass::BytesInInputBuffer() const
{
    return inputDataFifoMB.bytesUnread();
}

std::optional<QByteArray> WebsocketsClass::GetBytesFromInputBuffer(qint64 count)
{
    return inputDataFifoMB.take(count);
}

std::optional<QByteArray> WebsocketsClass::ReadAheadBytesFromInputBuffer(qint64 count)
{
    return inputDataFifoMB.peek(count);
}

qint64 WebsocketsClass::ReadNewData()
{
    // A socket closed by this end has nothing left to give.
    if (!theSocket || failed() || !theSocket->isReadable())
        return 0;
    // Only what fits is taken; the rest waits in the socket until frames
    // have been read out of the ring, so no unread byte is overwritten.
    const qint64 room = inputDataFifoMB.room();
    if (room <= 0)
        return 0;
    return inputDataFifoMB.append(theSocket->read(room));
}

bool WebsocketsClass::WebsocketRead(QString &tag, QString &body)
{
    if (failed())
        return false;
    const WebsocketFrame::ReadResult frame = WebsocketFrame::readServerFrame(inputDataFifoMB);
    switch (frame.outcome) {
    case WebsocketFrame::Outcome::NeedMore:
        return false;
    case WebsocketFrame::Outcome::Malformed:
        fail(frame.error);
        return false;
    case WebsocketFrame::Outcome::Frame:
        break;
    }
    if (frame.carriesMessage && frame.opcode == WebsocketFrame::opcodePing) {
        // RFC 6455 has the pong carry the ping's data back; peers match them up.
        writeFrame(WebsocketFrame::pongFinal, frame.payload);
        tag.clear();
        body.clear();
        return true;
    }
    if (!frame.carriesMessage) {
        tag.clear();
        body.clear();
        return true;
    }
    WebsocketFrame::splitMessage(frame.payload, tag, body);
    return true;
}

void WebsocketsClass::ReadMessages(const MessageHandler &handle)
{
    // New data while a share is waiting for its turn is read in that turn.
    if (moreToReadQueued)
        return;
    qint64 bytes = 0;
    int frames = 0;
    const auto shareSpent = [&] { return bytes >= bytesPerEvent || frames >= framesPerEvent; };
    for (;;) {
        const qint64 moved = ReadNewData();
        bool read = false;
        QString tag, body;
        while (!shareSpent() && WebsocketRead(tag, body)) {
            read = true;
            ++frames;
            bytes += 2 + tag.size() + body.size();
            if (!handle(tag, body))
                return;
        }
        if (failed())
            return;
        if (shareSpent()) {
            // No new data event may come for what is already here.
            queueMoreToRead();
            return;
        }
        // The ring holds no whole frame: go on only while the socket has more.
        if (!theSocket || theSocket->bytesAvailable() == 0 || (moved == 0 && !read)) {
            releaseWhenClosed();
            return;
        }
    }
}

void WebsocketsClass::socketDisconnected()
{
    // Whole frames that arrived before the end are still read; that reading
    // gives the memory back when it is done.
    if (inputDataFifoMB.bytesUnread() == 0 && (!theSocket || theSocket->bytesAvailable() == 0))
        releaseWhenClosed();
    else
        queueMoreToRead();
}

void WebsocketsClass::releaseWhenClosed()
{
    if (theSocket && theSocket->state() != QAbstractSocket::UnconnectedState)
        return;
    inputDataFifoMB.release();
    // The start of a frame whose rest can no longer come.
    if (theSocket && theSocket->isReadable())
        theSocket->skip(theSocket->bytesAvailable());
}

void WebsocketsClass::queueMoreToRead()
{
    if (moreToReadQueued)
        return;
    moreToReadQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            moreToReadQueued = false;
            emit moreToRead();
        },
        Qt::QueuedConnection);
}

void WebsocketsClass::Closing()
{
    if (myTimer) {
        myTimer->stop();
        disconnect(myTimer, nullptr, this, nullptr);
    }
    if (theSocket)
        theSocket->close();
    inputDataFifoMB.release();
}

void WebsocketsClass::MyTimerAction()
{
    if (theSocket && theSocket->state() == QAbstractSocket::ConnectedState)
        WebsocketWrite(QStringLiteral("SET keepalive"));
}

void WebsocketsClass::WebsocketWrite(QStringView text)
{
    writeFrame(WebsocketFrame::binaryFinal, WebsocketFrame::commandBytes(text));
}

void WebsocketsClass::writeFrame(quint8 firstByte, QByteArrayView payload)
{
    if (!theSocket)
        return;
    // A fresh key per frame from the system's cryptographic source, so the
    // masking does what RFC 6455 asks of it.
    WebsocketFrame::MaskKey key;
    const quint32 random = QRandomGenerator::system()->generate();
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<quint8>(random >> (8 * i));
    theSocket->write(WebsocketFrame::clientFrame(firstByte, payload, key));
    // A receiver that stops reading (and keeps sending pings) would have its
    // answers pile up here without end.
    if (theSocket->bytesToWrite() > maxUnsentBytes)
        fail(QStringLiteral("The receiver does not take what is sent (%1 bytes waiting); disconnected")
                 .arg(theSocket->bytesToWrite()));
}

void WebsocketsClass::fail(const QString &message)
{
    failure = message;
    if (theSocket)
        theSocket->abort();
    inputDataFifoMB.release();
    emit frameError(message);
}
