/*
 * Keeps one running count of bytes that carry no page. Once counting starts, every record read or
 * written adds its whole size. delivered() and requested() then take back what the page and the
 * request account for, but never more than was counted for them. refusal() reads the count less
 * the record still being read.
 */
#include "platform/TlsTrafficWatch.h"

#include <algorithm>

void TlsTrafficWatch::recordReceived(qint64 bytes)
{
    if (!m_counting)
        return;
    // Counted as carrying no page until its page is delivered.
    m_extra += bytes;
    m_lastReceived = bytes;
}

void TlsTrafficWatch::recordSent(qint64 bytes)
{
    if (!m_counting)
        return;
    m_extra += bytes;
    m_sentForRequest += bytes;
}

void TlsTrafficWatch::delivered(qint64 bytes)
{
    m_extra -= std::min(m_lastReceived, bytes + recordOverhead);
    m_lastReceived = 0;
}

void TlsTrafficWatch::requestStarting()
{
    m_sentForRequest = 0;
}

void TlsTrafficWatch::requested(qint64 bytes)
{
    // Records the request needs, rounded up: 20,000 bytes need 2, so at most 20,000 + 2 × 256
    // bytes sent are taken back.
    const qint64 records = (bytes + maxRecordData - 1) / maxRecordData;
    m_extra -= std::min(m_sentForRequest, bytes + records * recordOverhead);
    m_sentForRequest = 0;
}

QString TlsTrafficWatch::refusal() const
{
    if (m_secondHandshakeAsked)
        return QStringLiteral("The server asked for a second handshake on the connection, which is refused");
    // The record being read may yet bring page.
    const qint64 extra = m_extra - m_lastReceived;
    if (extra > extraBytes) {
        return QStringLiteral("The connection carried %1 bytes of records that carry no page (key updates, "
                              "session tickets, alerts, empty records or padding), more than the %2 allowed")
            .arg(extra)
            .arg(extraBytes);
    }
    return {};
}
