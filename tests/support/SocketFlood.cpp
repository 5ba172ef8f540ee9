/*
 * Keeps a socket's Qt write buffer filled with copies of one frame, and fills it again on every
 * bytesWritten.
 */
#include "support/SocketFlood.h"

#include <utility>

namespace {
// Writing stops once 1 MiB (1048576 bytes) is queued; each bytesWritten tops the buffer back up.
constexpr qint64 queuedAhead = 1 << 20;
} // namespace

SocketFlood::SocketFlood(QTcpSocket *socket, QByteArray frame)
    : m_socket(socket)
    , m_frame(std::move(frame))
{
    if (socket)
        QObject::connect(socket, &QTcpSocket::bytesWritten, &m_context, [this] { topUp(); });
    topUp();
}

void SocketFlood::topUp()
{
    while (m_socket && m_socket->state() == QAbstractSocket::ConnectedState
           && m_socket->bytesToWrite() < queuedAhead) {
        m_socket->write(m_frame);
        m_sent += m_frame.size();
    }
}
