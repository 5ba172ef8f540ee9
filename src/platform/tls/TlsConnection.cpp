/*
 * Runs a TLS client over memory buffers. receive() feeds network bytes to the input BIO, where the
 * library's handshake and reads consume them; whatever the library writes collects in m_output for
 * takeOutput(), and decrypted data collects in m_page for takePage(). The constructor attaches the
 * chain check and observe(), which passes record sizes and server messages to the traffic watch
 * and keeps the server's certificate request and fatal alert. The first failure sticks and stops
 * further work, and failureFrom() words it, preferring the chain check's reasons and then the
 * alert seen.
 */
#include "platform/tls/TlsConnection.h"

#include "platform/tls/TlsContext.h"
#include "platform/tls/TlsLibrary.h"

#include <QHostAddress>
#include <QUrl>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <array>

namespace {

// The name sent in the handshake, as its extension wants it: ASCII, no
// final dot; none for an address.
QByteArray serverNameFor(const QString &host)
{
    // A literal IPv4 or IPv6 address parses to a non-null QHostAddress and gets no server name. A
    // name such as "example.org." is sent as "example.org".
    if (!QHostAddress(host).isNull())
        return {};
    QByteArray ace = QUrl::toAce(host);
    if (ace.endsWith('.'))
        ace.chop(1);
    return ace;
}

QString alertName(int alert)
{
    // TLS 1.3's own, which the library has no words for.
    if (alert == TLS13_AD_CERTIFICATE_REQUIRED)
        return QStringLiteral("certificate required");
    return QString::fromLatin1(SSL_alert_desc_string_long(alert));
}

} // namespace

void TlsConnection::SslFree::operator()(SSL *connection) const
{
    SSL_free(connection);
}

TlsConnection::TlsConnection(const QString &host, const std::optional<QByteArray> &trusted)
    : m_chainCheck(host)
{
    QString why;
    // If this fails, the failure is kept and no SSL exists; start(), receive() and send() all
    // check m_failure first, so none of them touches the missing SSL.
    m_ssl.reset(TlsContext::newConnection(trusted, why));
    if (!m_ssl) {
        fail(why);
        return;
    }
    m_inputBio = BIO_new(BIO_s_mem());
    m_outputBio = BIO_new(BIO_s_mem());
    // SSL_set_bio hands both buffers to the SSL, which frees them with itself; the raw pointers
    // are kept only to move bytes in and out.
    SSL_set_bio(m_ssl.get(), m_inputBio, m_outputBio);
    SSL_set_connect_state(m_ssl.get());
    const QByteArray serverName = serverNameFor(host);
    if (!serverName.isEmpty())
        SSL_set_tlsext_host_name(m_ssl.get(), serverName.constData());
    // Must come before the first handshake step, or verify() finds no check and refuses the chain.
    m_chainCheck.attach(m_ssl.get());
    SSL_set_msg_callback(m_ssl.get(), &TlsConnection::observe);
    SSL_set_msg_callback_arg(m_ssl.get(), this);
}

TlsConnection::~TlsConnection() = default;

void TlsConnection::start()
{
    if (m_failure.isEmpty())
        continueHandshake();
}

void TlsConnection::receive(QByteArrayView bytes)
{
    // For example, 10,000 bytes go in as slices of 4096, 4096 and 1808 bytes. The loop stops
    // between slices once a failure or the peer's close has been recorded.
    for (qsizetype at = 0; at < bytes.size() && m_failure.isEmpty() && !m_closedByPeer; at += inputSlice)
        takeSlice(bytes.sliced(at, std::min(inputSlice, bytes.size() - at)));
}

void TlsConnection::takeSlice(QByteArrayView slice)
{
    BIO_write(m_inputBio, slice.data(), int(slice.size()));
    // A slice may finish the handshake; any data after it in the same slice is read at once by the
    // next step.
    if (!m_secure)
        continueHandshake();
    if (m_secure && m_failure.isEmpty())
        readPage();
    // The watch is asked after every slice, so its bound stops the input within one slice of being
    // passed.
    if (const QString refusal = m_watch.refusal(); !refusal.isEmpty())
        fail(refusal);
}

void TlsConnection::send(QByteArrayView bytes)
{
    if (!m_failure.isEmpty() || bytes.isEmpty())
        return;
    ERR_clear_error();
    // requested() is called only after a successful write, so a failed write records no request
    // size.
    m_watch.requestStarting();
    // The buffer below takes all of it at once.
    if (SSL_write(m_ssl.get(), bytes.data(), int(bytes.size())) <= 0) {
        fail(QStringLiteral("Unable to write data: ") + TlsLibrary::takeErrors());
        return;
    }
    m_watch.requested(bytes.size());
    collectOutput();
}

void TlsConnection::continueHandshake()
{
    ERR_clear_error();
    // Each call advances the handshake as far as the buffered input allows.
    const int result = SSL_do_handshake(m_ssl.get());
    // The handshake's own bytes are counted by nobody: it is bounded by the
    // library's limits on its messages.
    collectOutput();
    if (result == 1) {
        m_secure = true;
        m_watch.handshakeFinished();
        return;
    }
    // WANT_READ only means more input is needed; any other result, including a refused chain,
    // becomes the failure.
    if (SSL_get_error(m_ssl.get(), result) != SSL_ERROR_WANT_READ)
        fail(failureFrom(QStringLiteral("Error during SSL handshake: ") + TlsLibrary::takeErrors()));
}

void TlsConnection::readPage()
{
    // A record's data at the most, which a read returns whole.
    std::array<char, TlsTrafficWatch::maxRecordData> buffer;
    for (;;) {
        ERR_clear_error();
        // Keeps reading until the library has no more plaintext from the buffered records.
        const int read = SSL_read(m_ssl.get(), buffer.data(), int(buffer.size()));
        if (read <= 0) {
            const int error = SSL_get_error(m_ssl.get(), read);
            // A close from the server ends reading without a failure.
            if (error == SSL_ERROR_ZERO_RETURN)
                m_closedByPeer = true;
            else if (error != SSL_ERROR_WANT_READ)
                fail(failureFrom(QStringLiteral("Error while reading: ") + TlsLibrary::takeErrors()));
            break;
        }
        m_page.append(buffer.data(), read);
        m_watch.delivered(read);
    }
    // Reading can make the library write, for example an answer to a key update, so output is
    // collected afterwards.
    collectOutput();
}

void TlsConnection::collectOutput()
{
    // Moves everything the library has written to the output buffer onto the end of m_output.
    const int pending = int(BIO_pending(m_outputBio));
    if (pending <= 0)
        return;
    const qsizetype at = m_output.size();
    m_output.resize(at + pending);
    BIO_read(m_outputBio, m_output.data() + at, pending);
}

void TlsConnection::fail(const QString &why)
{
    // Only the first failure is kept; later ones are dropped.
    if (m_failure.isEmpty())
        m_failure = why;
}

QString TlsConnection::failureFrom(const QString &libraryWords) const
{
    const QStringList reasons = m_chainCheck.reasons();
    // The chain check's reasons explain a refused handshake more exactly than the library's
    // message does, so they take precedence.
    if (!reasons.isEmpty())
        return reasons.join(QLatin1String("; "));
    if (!m_fatalAlert)
        return libraryWords;
    const int alert = *m_fatalAlert;
    if (alert == TLS13_AD_CERTIFICATE_REQUIRED) {
        return QStringLiteral("The server requires a client certificate, which the program does not have (its "
                              "alert: certificate required): ")
            + libraryWords;
    }
    // A TLS 1.2 server's alert does not say why it refused: what the client
    // saw tells the likely cause.
    if (m_certificateRequested) {
        return QStringLiteral("The server refused the connection (its alert: %1), likely because it asks for a "
                              "client certificate, which the program does not have: ")
                   .arg(alertName(alert))
            + libraryWords;
    }
    // Only before the handshake has finished; only there do these two alerts point to no shared
    // cipher or key exchange.
    if (!m_secure && (alert == SSL3_AD_HANDSHAKE_FAILURE || alert == TLS1_AD_INSUFFICIENT_SECURITY)) {
        return QStringLiteral("The server refused the handshake (its alert: %1), likely because it accepts none "
                              "of the key exchanges and ciphers offered (finite-field Diffie-Hellman is not "
                              "offered): ")
                   .arg(alertName(alert))
            + libraryWords;
    }
    return libraryWords;
}

// Called by the library for each message it reads or writes, from within
// the call that does so.
void TlsConnection::observe(int writing, int, int contentType, const void *message, size_t length, SSL *,
                            void *connection)
{
    auto *self = static_cast<TlsConnection *>(connection);
    const auto *bytes = static_cast<const unsigned char *>(message);
    if (contentType == SSL3_RT_HEADER && length == SSL3_RT_HEADER_LENGTH) {
        // A record header is 5 bytes, with the body length big-endian in its last two. Length
        // bytes 0x40 and 0x00 count 16384 + 5 = 16389 bytes.
        const qint64 record = SSL3_RT_HEADER_LENGTH + (bytes[3] << 8 | bytes[4]);
        if (writing)
            self->m_watch.recordSent(record);
        else
            self->m_watch.recordReceived(record);
        return;
    }
    // Only the server's messages matter from here on; an empty message has no type byte to read.
    if (writing || length == 0)
        return;
    if (contentType == SSL3_RT_HANDSHAKE) {
        if (bytes[0] == SSL3_MT_HELLO_REQUEST)
            self->m_watch.helloRequestReceived();
        else if (bytes[0] == SSL3_MT_CERTIFICATE_REQUEST)
            self->m_certificateRequested = true;
    } else if (contentType == SSL3_RT_ALERT && length >= 2 && bytes[0] == SSL3_AL_FATAL) {
        // bytes[1] is the alert's description, which failureFrom() turns into words.
        self->m_fatalAlert = bytes[1];
    }
}
