// An https server on 127.0.0.1 (tests/support/OpenSslServer, OpenSSL
// itself) for the hostile runs, where Python's ssl module falls short: it
// can ask for a second handshake, with its Finished or in the middle of the
// reply too, and flood its client with TLS 1.3 key updates. Each request is handed to a plain http
// receiver on 127.0.0.1 (the fake-kiwi-farm), and its reply, read to the
// receiver's close, is sent back whole.
//
// The port is the system's choice: the first line says it ("listening on
// 127.0.0.1:<port>"), for the run to hand to what redirects here. Runs until
// SIGTERM or SIGINT, then says what its clients did.
#include "support/OpenSslServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <optional>

namespace {

// Ends the process when the file cannot be read, so the server's options never hold an empty PEM
// from a missing file.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "Cannot read " << path << Qt::endl;
        ::exit(1);
    }
    return file.readAll();
}

// The backend's reply to the request, or a 502 when it cannot be had.
// Blocking is fine here: each connection has a thread of its own.
QByteArray forward(quint16 backendPort, const QByteArray &requestHead)
{
    // Returned both when the backend cannot be reached and when it replies with nothing at all.
    static const QByteArray badGateway = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // No socket means no backend; the client still gets a complete reply.
    if (descriptor < 0)
        return badGateway;
    // A backend that stops answering must not keep the server from ending.
    const timeval bound{10, 0};
    ::setsockopt(descriptor, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    ::setsockopt(descriptor, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(backendPort);
    QByteArray reply;
    // The blank line is added after the head as it is handed over, which ends the request. No body
    // is ever sent.
    const QByteArray request = requestHead + "\r\n\r\n";
    // A short send counts as a failure and leads to the 502, just as a refused connection does.
    if (::connect(descriptor, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0
        && ::send(descriptor, request.constData(), size_t(request.size()), MSG_NOSIGNAL) == request.size()) {
        std::array<char, 16 * 1024> buffer;
        for (;;) {
            // Reads until the backend closes the connection (recv returns 0). EINTR retries the
            // read. Any other error, including the 10-second receive timeout, ends the loop and
            // keeps whatever was already read.
            const ssize_t got = ::recv(descriptor, buffer.data(), buffer.size(), 0);
            if (got > 0) {
                reply.append(buffer.data(), got);
            } else if (got == 0 || errno != EINTR) {
                break;
            }
        }
    }
    ::close(descriptor);
    // A reply cut short by a timeout is still returned as it stands; only a reply with no bytes at
    // all becomes the 502.
    return reply.isEmpty() ? badGateway : reply;
}

// Unknown names give nullopt, and main rejects them with status 2 before the server starts.
std::optional<OpenSslServer::Renegotiation> renegotiationPlace(const QString &name)
{
    if (name == QLatin1String("after-request"))
        return OpenSslServer::Renegotiation::AfterRequest;
    if (name == QLatin1String("with-finished"))
        return OpenSslServer::Renegotiation::WithFinished;
    if (name == QLatin1String("mid-reply"))
        return OpenSslServer::Renegotiation::MidReply;
    return std::nullopt;
}

} // namespace

int main(int argc, char **argv)
{
    // Blocked before the server starts its threads, which inherit the mask,
    // so that only the wait below takes these.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGTERM);
    sigaddset(&endSignals, SIGINT);
    // The mask must be set before any thread exists: threads started later inherit it. If it were
    // set later, one of them could take SIGTERM with the default action and end the process before
    // the counts below are printed.
    pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);

    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("An https server on 127.0.0.1 on OpenSSL that hands each request to an http backend."));
    parser.addHelpOption();
    const QCommandLineOption certificate(QStringLiteral("cert"),
                                         QStringLiteral("The server's certificate, then its intermediates (PEM)."),
                                         QStringLiteral("file"));
    const QCommandLineOption key(QStringLiteral("key"), QStringLiteral("The certificate's key (PEM)."),
                                 QStringLiteral("file"));
    const QCommandLineOption backend(QStringLiteral("backend-port"),
                                     QStringLiteral("The plain http server on 127.0.0.1 that answers."),
                                     QStringLiteral("port"));
    const QCommandLineOption tls12Only(QStringLiteral("tls12-only"), QStringLiteral("Speak TLS 1.2 and nothing newer."));
    const QCommandLineOption ciphers(QStringLiteral("ciphers"),
                                     QStringLiteral("TLS 1.2 cipher list, in OpenSSL's syntax (default: OpenSSL's)."),
                                     QStringLiteral("list"));
    const QCommandLineOption groups(QStringLiteral("groups"),
                                    QStringLiteral("Key exchange groups, in OpenSSL's syntax (default: OpenSSL's)."),
                                    QStringLiteral("list"));
    const QCommandLineOption dhParameters(QStringLiteral("dh-params"),
                                          QStringLiteral("Diffie-Hellman parameters (PEM) for the DHE suites."),
                                          QStringLiteral("file"));
    const QCommandLineOption renegotiations(
        QStringLiteral("renegotiations"),
        QStringLiteral("Ask this many times for a new handshake (TLS 1.2), where --renegotiate-at says "
                       "(by default after each request, before the reply); -1: for as long as the client goes "
                       "along."),
        QStringLiteral("count"), QStringLiteral("0"));
    const QCommandLineOption interval(QStringLiteral("renegotiation-interval-ms"),
                                      QStringLiteral("The wait between two asks (0: none; never with-finished)."),
                                      QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption renegotiateAt(
        QStringLiteral("renegotiate-at"),
        QStringLiteral("Where the asks go: after-request (after the request, before the reply), with-finished "
                       "(in the same send as the server's Finished of every handshake, the first before any "
                       "request) or mid-reply (in the same send as the first half of the reply)."),
        QStringLiteral("place"), QStringLiteral("after-request"));
    const QCommandLineOption keyUpdates(
        QStringLiteral("key-updates"),
        QStringLiteral("After each request, send this many TLS 1.3 key updates, each asking for the client's, "
                       "before the reply; -1: without end, and no reply."),
        QStringLiteral("count"), QStringLiteral("0"));
    const QCommandLineOption unreadKeyUpdates(
        QStringLiteral("no-reads-during-key-updates"),
        QStringLiteral("From the first key update on, read nothing from the client until the close, so that its "
                       "answers pile up on its side."));
    parser.addOptions({certificate, key, backend, tls12Only, ciphers, groups, dhParameters, renegotiations, interval,
                       renegotiateAt, keyUpdates, unreadKeyUpdates});
    parser.process(application);
    // The remaining options have defaults or are flags; these three do not, so their absence stops
    // the program with status 2 and the help text.
    if (!parser.isSet(certificate) || !parser.isSet(key) || !parser.isSet(backend)) {
        QTextStream(stderr) << "--cert, --key and --backend-port are needed\n" << parser.helpText();
        return 2;
    }

    OpenSslServer::Options options;
    // The certificate file (the server's certificate followed by its intermediates) comes first,
    // then its key; an unreadable file ends the process here.
    options.identity = {fileBytes(parser.value(certificate)), fileBytes(parser.value(key))};
    options.tls12Only = parser.isSet(tls12Only);
    // When an option is unset, the value is an empty string and becomes an empty byte array. The
    // help text pairs that case with OpenSSL's defaults.
    options.cipherList = parser.value(ciphers).toLatin1();
    options.groups = parser.value(groups).toLatin1();
    if (parser.isSet(dhParameters))
        options.dhParametersPem = fileBytes(parser.value(dhParameters));
    const auto backendPort = static_cast<quint16>(parser.value(backend).toUInt());
    // The port is captured by value. The handler runs once per request, on that connection's own
    // thread, and blocks there until the backend answers or times out.
    options.handler = [backendPort](const QByteArray &head) { return forward(backendPort, head); };
    // -1 is passed through unchanged; the help text gives it as "for as long as the client goes
    // along".
    options.renegotiations = parser.value(renegotiations).toInt();
    options.renegotiationInterval = std::chrono::milliseconds(parser.value(interval).toInt());
    const std::optional<OpenSslServer::Renegotiation> place = renegotiationPlace(parser.value(renegotiateAt));
    if (!place) {
        QTextStream(stderr) << "--renegotiate-at takes after-request, with-finished or mid-reply\n";
        return 2;
    }
    options.renegotiationAt = *place;
    options.keyUpdates = parser.value(keyUpdates).toInt();
    // The flag's presence turns reading off, so the option holds its negation.
    options.readsDuringKeyUpdates = !parser.isSet(unreadKeyUpdates);

    QTextStream out(stdout);
    {
        // The block ends the server's life before main returns, and only after its counts have
        // been printed.
        OpenSslServer server(options);
        // This is the line a run parses for the port the system chose.
        out << "OpenSSL server: listening on 127.0.0.1:" << server.port() << Qt::endl;
        int signal = 0;
        // Blocks this thread until SIGTERM or SIGINT arrives. The signal number is not looked at:
        // either signal leads to the same report.
        sigwait(&endSignals, &signal);
        // Every count is read after the signal, so it covers the server's whole life up to that
        // point.
        out << "OpenSSL server on 127.0.0.1:" << server.port() << ": " << server.connections() << " connections, "
            << server.failedHandshakes() << " of them failed in the first handshake; handshakes: "
            << server.handshakesStarted() << " started, " << server.handshakes() << " completed (renegotiations "
            << "included); " << server.keyUpdatesSent() << " key updates sent whole; " << server.replies()
            << " replies written whole" << Qt::endl;
    }
    // Status 0 whichever signal ended the run.
    return 0;
}
