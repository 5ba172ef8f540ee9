/*
 * Serves a receiver's HTTP answers from a QTcpServer on loopback. Each socket's readyRead runs
 * readRequest until a full head is there. The request then goes to an upgrade handler matched by
 * path prefix, or is answered once and the socket closed. answer takes an override first, then a
 * path handler, else 404, and can make every Nth answer slow. Channels and status lines set by
 * tests feed the /users and /status handlers, which build their bodies at request time.
 */
#include "support/FakeReceiver.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace {

// A socket whose pending bytes pass this size without a blank line is aborted.
constexpr qsizetype maxHeadSize = 64 * 1024;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    // Any other status goes out with the word "Status".
    default: return "Status";
    }
}

} // namespace

QByteArray FakeReceiver::Request::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        // Header names compare without case, and the first match wins. A missing header gives an
        // empty array.
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

FakeReceiver::FakeReceiver(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &FakeReceiver::acceptConnections);
    setChannelCount(4);
    // Lines keep this order. statusBody writes the count of channels with a user in place of the
    // users value.
    m_status = {
        {"status", "active"},       {"offline", "no"},
        {"name", "Fake KiwiSDR"},   {"sdr_hw", "KiwiSDR v1.0 | GPS"},
        {"op_email", ""},           {"bands", "0-30000000"},
        {"users", "0"},             {"users_max", "4"},
        {"gps", "(51.500000, -0.120000)"},
        {"gps_good", "8"},          {"fixes", "12345"},
        {"fixes_min", "4"},         {"fixes_hour", "240"},
        {"tdoa_id", ""},            {"asl", "30"},
        {"loc", "Test Bench"},      {"sw_version", "KiwiSDR_v1.665"},
        {"antenna", "Test dipole"}, {"snr", "23,17"},
        {"ant_connected", "1"},     {"adc_ov", "0"},
        {"uptime", "7200"},         {"date", "Sun Dec 13 12:00:00 2026"},
    };
    setHandler("/users", [this](const Request &) {
        Response r;
        r.body = usersBody();
        return r;
    });
    setHandler("/status", [this](const Request &) {
        Response r;
        r.body = statusBody();
        return r;
    });
}

FakeReceiver::~FakeReceiver() = default;

bool FakeReceiver::start(quint16 port)
{
    return m_server->listen(QHostAddress::LocalHost, port);
}

void FakeReceiver::stop()
{
    m_server->close();
}

quint16 FakeReceiver::port() const
{
    return m_server->serverPort();
}

void FakeReceiver::setChannelCount(int count)
{
    // A negative count gives no channels. Growing adds default channels at the end, and shrinking
    // drops the highest-numbered ones.
    m_channels.resize(qMax(0, count));
}

FakeReceiver::Channel *FakeReceiver::channel(int index)
{
    // An out-of-range index gives nullptr, so the setters below ignore it.
    return index >= 0 && index < m_channels.size() ? &m_channels[index] : nullptr;
}

void FakeReceiver::connectUser(int index, const User &user)
{
    if (Channel *c = channel(index))
        c->user = user;
}

void FakeReceiver::retune(int index, double hz, const QString &mode)
{
    Channel *c = channel(index);
    // Retuning an idle channel does nothing.
    if (c && c->user) {
        c->user->hz = hz;
        c->user->mode = mode;
    }
}

void FakeReceiver::disconnectUser(int index)
{
    if (Channel *c = channel(index))
        c->user.reset();
}

void FakeReceiver::setCampers(int index, int campers)
{
    if (Channel *c = channel(index))
        c->campers = campers;
}

void FakeReceiver::setStatusValue(const QByteArray &key, const QByteArray &value)
{
    // An existing key keeps its place in the order, and a new key goes at the end.
    for (auto &line : m_status) {
        if (line.first == key) {
            line.second = value;
            return;
        }
    }
    m_status.append({key, value});
}

namespace {

// JSON text of one value, as the receiver writes it.
QByteArray json(const QJsonValue &value)
{
    // Serializes the value inside a one-element array, then strips the brackets. json(7074.5)
    // gives 7074.5, and a string keeps its quotes.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QByteArray percentEncoded(const QString &text)
{
    // Percent-encodes, then quotes: "Test Bench" becomes "Test%20Bench" with quotes.
    return json(QString::fromLatin1(QUrl::toPercentEncoding(text)));
}

} // namespace

QByteArray FakeReceiver::usersBody() const
{
    // Keys in the order the receivers send them; an idle channel is {"i":N}.
    QByteArray body = "[";
    for (qsizetype i = 0; i < m_channels.size(); ++i) {
        const Channel &c = m_channels[i];
        if (i > 0)
            body += ',';
        // For example, a user on channel 0 and two campers on idle channel 1 give
        // [{"i":0,"n":...},{"i":1,"ca":2}].
        body += "{\"i\":" + QByteArray::number(i);
        if (c.user) {
            const User &u = *c.user;
            body += ",\"n\":" + percentEncoded(u.name) + ",\"g\":" + percentEncoded(u.location)
                + ",\"f\":" + json(u.hz) + ",\"m\":" + json(u.mode)
                + ",\"z\":0,\"wf\":0,\"fc\":0,\"t\":" + json(u.connectedTime)
                + ",\"rt\":0,\"rn\":0,\"rs\":\"\",\"e\":" + json(u.extension)
                + ",\"a\":" + json(u.address) + ",\"c\":0,\"fo\":0,\"ca\":"
                + QByteArray::number(c.campers) + ",\"nc\":0,\"ns\":0";
        } else if (c.campers > 0) {
            body += ",\"ca\":" + QByteArray::number(c.campers);
        }
        body += '}';
    }
    return body + "]\n";
}

QByteArray FakeReceiver::statusBody() const
{
    int users = 0;
    for (const Channel &c : m_channels)
        users += c.user ? 1 : 0;
    QByteArray body;
    for (const auto &line : m_status) {
        // The count of channels with a user replaces whatever users value was set.
        const QByteArray value = line.first == "users" ? QByteArray::number(users) : line.second;
        body += line.first + '=' + value + '\n';
    }
    return body;
}

void FakeReceiver::setHandler(const QByteArray &path, Handler handler)
{
    m_handlers[path] = std::move(handler);
}

void FakeReceiver::setUpgradeHandler(const QByteArray &pathPrefix, UpgradeHandler handler)
{
    m_upgradeHandlers[pathPrefix] = std::move(handler);
}

void FakeReceiver::setOverride(const QByteArray &path, const Response &response)
{
    m_overrides[path] = response;
}

void FakeReceiver::clearOverride(const QByteArray &path)
{
    m_overrides.erase(path);
}

void FakeReceiver::setSlowAnswers(int everyNth, const SlowLink &link)
{
    // everyNth of 0 or less turns slow answers off. The counter restarts, so the Nth answer from
    // now is the first slow one.
    m_slowEvery = qMax(0, everyNth);
    m_answered = 0;
    m_slowLink = link;
}

void FakeReceiver::acceptConnections()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // Each socket deletes itself on disconnect. Its readyRead connection runs readRequest
        // until a head is complete.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
    }
}

std::optional<FakeReceiver::Request> FakeReceiver::parseHead(const QByteArray &head)
{
    // Lines split on \n and are trimmed, which drops the \r. "GET /users?x=1 HTTP/1.1" gives path
    // /users and query x=1. Header lines without a colon, or with one first, are skipped.
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() < 2)
        return std::nullopt;
    Request request;
    request.method = requestLine[0];
    const QByteArray target = requestLine[1];
    const qsizetype query = target.indexOf('?');
    request.path = query < 0 ? target : target.left(query);
    request.query = query < 0 ? QByteArray() : target.mid(query + 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
    }
    return request;
}

void FakeReceiver::readRequest(QTcpSocket *socket)
{
    // Peeks so a partial head stays buffered for the next readyRead. Only a complete head is
    // consumed.
    const QByteArray pending = socket->peek(socket->bytesAvailable());
    const qsizetype end = pending.indexOf("\r\n\r\n");
    if (end < 0) {
        if (pending.size() > maxHeadSize)
            socket->abort();
        return;
    }
    const QByteArray head = socket->read(end + 4);
    // Only one request per connection is read here, and later bytes are left to an upgrade handler
    // or ignored.
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    std::optional<Request> request = parseHead(head);
    if (!request) {
        Response bad;
        bad.status = 400;
        send(socket, bad);
        return;
    }
    // Counted and announced before routing, so upgrades and 404s count, but unparsable heads do
    // not.
    ++m_requestCounts[request->path];
    emit requestReceived(request->path);

    // Only requests with an Upgrade header reach upgrade handlers, and the first matching prefix
    // met wins. body carries the bytes already past the head. An Upgrade request with no matching
    // prefix is answered as plain HTTP.
    if (!request->header("Upgrade").isEmpty()) {
        for (const auto &[prefix, handler] : m_upgradeHandlers) {
            if (request->path.startsWith(prefix)) {
                request->body = socket->readAll();
                handler(socket, *request);
                return;
            }
        }
    }
    answer(socket, *request);
}

void FakeReceiver::answer(QTcpSocket *socket, const Request &request)
{
    Response response;
    if (const auto o = m_overrides.find(request.path); o != m_overrides.end()) {
        response = o->second;
    } else if (const auto h = m_handlers.find(request.path); h != m_handlers.end()) {
        response = h->second(request);
    } else {
        response.status = 404;
        response.body = "Not found\n";
    }
    // With everyNth 3, the 3rd, 6th and later multiples get the slow link unless the response has
    // its own. Drops and noAnswer responses count too.
    if (m_slowEvery > 0 && ++m_answered % m_slowEvery == 0 && !response.slowLink)
        response.slowLink = m_slowLink;
    // dropConnection resets the connection with no bytes sent. noAnswer leaves the socket open and
    // silent.
    if (response.dropConnection) {
        socket->abort();
        return;
    }
    if (response.noAnswer)
        return;
    send(socket, response);
}

void FakeReceiver::send(QTcpSocket *socket, const Response &response)
{
    // Content-Length is always the full body's length, even when cutShort sends less.
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status)
        + "\r\nContent-Type: " + response.contentType + "\r\nContent-Length: "
        + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n";
    for (const auto &[name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    head += "\r\n";
    QByteArray out = head + response.body;
    if (response.slowLink) {
        // The slow link gets the head's size, and this function then neither writes nor closes the
        // socket.
        response.slowLink->send(socket, out, head.size(), this);
        return;
    }
    if (response.cutShort)
        out.chop(response.body.size() / 2 + 1);
    socket->write(out);
    // Closes once the queued bytes are written, as the Connection: close header announces.
    socket->disconnectFromHost();
}
