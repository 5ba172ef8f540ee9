// What the program's first https request costs its main thread, against the
// second one and against plain http: the TLS module (and OpenSSL) is loaded
// and the client's context made by the first connection, and the
// certificate store's folder read as the first certificate is checked, all
// on the TLS threads (TlsThreads), which
// the first https request starts; the main thread pays for the lookup, the
// connection, starting the threads and taking the outcome back. One mode
// per run, each in a fresh process; scripts/bench-first-fill.sh runs it
// several times and takes the medians. Prints "name value" lines: the wall
// time of each request, the processor time the main thread spent on it and
// that of the whole process (the TLS threads' share is the difference), in
// milliseconds.
//
// Modes: "http" (a plain server), "https-test-ca" (a certificate of the
// tests' authority, trusted alone, as the tests run), "https-system-store"
// (the system's store, as the program runs: the check reads the store and
// refuses the tests' certificate, which is what a first request to a real
// server reads as well). A second argument "load-first" loads the TLS
// module and makes the client's context before the first request, and
// times that on its own.
#include "platform/HostLookup.h"
#include "platform/HttpSocket.h"
#include "platform/TlsModule.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(TARNWICK_TLS_FIXTURES "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    return file.readAll();
}

// Answers every request with a short page, over TLS when secure.
class PageServer : public QTcpServer
{
public:
    explicit PageServer(bool secure)
        : m_secure(secure)
    {
        if (secure) {
            m_configuration = QSslConfiguration::defaultConfiguration();
            m_configuration.setLocalCertificate(QSslCertificate(fixture("server.pem")));
            m_configuration.setPrivateKey(QSslKey(fixture("server.key"), QSsl::Ec));
            m_configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        }
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        QTcpSocket *connection = m_secure ? new QSslSocket(this) : new QTcpSocket(this);
        connection->setSocketDescriptor(descriptor);
        connect(connection, &QTcpSocket::readyRead, connection, [connection] {
            if (!connection->readAll().contains("\r\n\r\n"))
                return;
            connection->write("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello");
            connection->disconnectFromHost();
        });
        connect(connection, &QTcpSocket::disconnected, connection, &QObject::deleteLater);
        if (auto *tls = qobject_cast<QSslSocket *>(connection)) {
            tls->setSslConfiguration(m_configuration);
            tls->startServerEncryption();
        }
    }

private:
    bool m_secure;
    QSslConfiguration m_configuration;
};

double cpuMs(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double threadCpuMs()
{
    return cpuMs(CLOCK_THREAD_CPUTIME_ID);
}

// One request to its end; prints its wall and main-thread processor time.
void request(const QString &url, const char *name)
{
    HttpSocket socket;
    bool ended = false;
    QObject::connect(&socket, &HttpSocket::pageReceived, [&] { ended = true; });
    QObject::connect(&socket, &HttpSocket::error, [&](int code) {
        ended = true;
        std::fprintf(stderr, "%s: error %d %s\n", name, code, qPrintable(socket.errorDetail()));
    });
    QElapsedTimer wall;
    wall.start();
    const double cpu = threadCpuMs();
    const double processCpu = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    socket.get(url);
    while (!ended)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double mainMs = threadCpuMs() - cpu;
    const double processMs = cpuMs(CLOCK_PROCESS_CPUTIME_ID) - processCpu;
    const double wallMs = double(wall.nsecsElapsed()) / 1e6;
    std::printf("%s_wall_ms %.2f\n%s_main_thread_cpu_ms %.2f\n%s_process_cpu_ms %.2f\n", name, wallMs, name, mainMs,
                name, processMs);
}

// The server, in a child process of its own: loading TLS there leaves the
// measured process to load it for its first request, as the program does.
// Writes its port to portPipe and serves until killed.
[[noreturn]] void serve(int argc, char **argv, bool secure, int portPipe)
{
    QCoreApplication application(argc, argv);
    PageServer server(secure);
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    if (::write(portPipe, &port, sizeof port) != sizeof port)
        std::_Exit(1);
    ::close(portPipe);
    application.exec();
    std::_Exit(0);
}

} // namespace

int main(int argc, char **argv)
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray("https-system-store");
    const bool secure = mode.startsWith("https");
    int portPipe[2];
    if (::pipe(portPipe) != 0)
        return 1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(portPipe[0]);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        serve(argc, argv, secure, portPipe[1]);
    }
    ::close(portPipe[1]);
    quint16 port = 0;
    if (child < 0 || ::read(portPipe[0], &port, sizeof port) != sizeof port)
        return 1;

    QCoreApplication application(argc, argv);
    HostLookup::setResolverForTesting([](const QString &) { return HostLookup::Addresses{QHostAddress::LocalHost}; });
    const QString url = QStringLiteral("%1://secure.test:%2/page").arg(secure ? "https" : "http").arg(port);
    if (mode == "https-test-ca")
        TlsModule::setTrustedForTesting(fixture("ca.pem"));
    // The TLS module loaded and its context made on their own, before the
    // first request, when asked for.
    if (argc > 2 && qstrcmp(argv[2], "load-first") == 0) {
        QElapsedTimer wall;
        wall.start();
        const double cpu = threadCpuMs();
        const QString why = TlsModule::prepare();
        if (!why.isEmpty())
            qFatal("%s", qPrintable(why));
        std::printf("tls_load_main_thread_cpu_ms %.2f\ntls_load_wall_ms %.2f\n", threadCpuMs() - cpu,
                    double(wall.nsecsElapsed()) / 1e6);
    }
    request(url, "first");
    request(url, "second");
    request(url, "third");
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return 0;
}
