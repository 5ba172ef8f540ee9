#pragma once

#include <QString>

// What a TLS connection may carry besides its handshake, its request and
// its page, counted record by record as the TLS library reads and writes
// them, and why the connection must end when it carries more.
//
// - A second handshake. TLS 1.2 lets a server ask for one (a HelloRequest)
//   whenever it likes, each as dear as the first. The client never makes
//   one (TlsOffer), and the connection ends at the first request the server
//   sends: during the first handshake, with its Finished, before, during or
//   after the request, in the middle of the reply. The library hands every
//   message it reads to the watch as it reads it, whatever came with it, so
//   no timing is left open.
// - Records that carry no page: key updates and the client's answers,
//   session tickets, alerts, empty records, and a page's record past its
//   page and recordOverhead bytes (padding). A server can send them without
//   end and never a page, or never read the client's answers, which would
//   pile up. Past extraBytes of them, in and out together, the connection
//   ends. A real server sends a few hundred such bytes a connection (two
//   session tickets, close_notify, a key update now and then); a flood of
//   key updates that ask for an answer, 27 bytes each way, ends after about
//   300 of them.
class TlsTrafficWatch
{
public:
    static constexpr qint64 extraBytes = 16 * 1024;
    // What a record holds besides its data, with any cipher suite offered:
    // at most 85 bytes (TLS 1.2 with CBC and SHA-384), 22 in TLS 1.3, with
    // room for a little padding.
    static constexpr qint64 recordOverhead = 256;
    static constexpr qint64 maxRecordData = 16 * 1024;

    // A HelloRequest came, at any time.
    void helloRequestReceived() { m_secondHandshakeAsked = true; }
    // The first handshake is complete: the records read and written from
    // now on are counted.
    void handshakeFinished() { m_counting = true; }
    // A record read or written, its header included.
    void recordReceived(qint64 bytes);
    void recordSent(qint64 bytes);
    // The page's bytes in the last record read.
    void delivered(qint64 bytes);
    // The request's bytes, written in the records sent since the request
    // started.
    void requestStarting();
    void requested(qint64 bytes);

    // Why the connection must end; empty while it may go on.
    QString refusal() const;

private:
    bool m_secondHandshakeAsked = false;
    bool m_counting = false;
    // Bytes of records that carry no page, in and out.
    qint64 m_extra = 0;
    qint64 m_lastReceived = 0;
    qint64 m_sentForRequest = 0;
};
