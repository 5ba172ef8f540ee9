/*
 * Wraps a LocalHttpServer, plain or TLS, whose one handler builds each answer from the current
 * members. A setter called between requests changes the next answer.
 */
#include "support/FakeRankingServer.h"

FakeRankingServer::FakeRankingServer(QObject *parent)
    : QObject(parent)
{
    serve();
}

FakeRankingServer::FakeRankingServer(const LocalHttpServer::TlsIdentity &identity, QObject *parent)
    : QObject(parent)
    , m_server(identity)
{
    serve();
}

void FakeRankingServer::serve()
{
    m_server.setHandler([this](const LocalHttpServer::Request &) {
        LocalHttpServer::Response response;
        response.body = m_body;
        response.hold = m_hold;
        response.rawReply = m_rawReply;
        response.closeUnderTls = m_closeUnderTls;
        return response;
    });
}

QByteArray FakeRankingServer::listBody(const QList<Entry> &entries)
{
    QByteArray out = "[\n";
    for (const Entry &e : entries) {
        // Values are inserted unescaped. Every object, the last one included, ends with "},", and
        // an empty snr leaves its line out.
        out += "{\n\"id\":\"" + e.id.toUtf8() + "\",\n\"name\":\"" + e.name.toUtf8() + "\",\n";
        if (!e.snr.isEmpty())
            out += "\"snr\":\"" + e.snr.toUtf8() + "\",\n";
        out += "\"url\":\"" + e.url.toUtf8() + "\"\n},\n";
    }
    out += "]\n";
    return out;
}
