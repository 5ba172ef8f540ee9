// The editor's connection to a receiver: checks, upgrade, authorisation, the
// receiver's messages and the commands that answer them.
#include "dxlabels/WindowDxLabels.h"

#include "app/App.h"
#include "dxlabels/ReceiverCommands.h"
#include "mainwindow/BoundedTextArea.h"
#include "mainwindow/ListBox.h"
#include "platform/ConnectionRace.h"
#include "platform/HostLookup.h"
#include "platform/TextUtil.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpSocket>
#include <QTimer>

namespace {

// The areas cut a long message themselves and say how long it was.
void appendText(QPlainTextEdit *area, const QString &text)
{
    BoundedTextArea::appendLine(area, text);
}

} // namespace

QString WindowDxLabels::hostPort() const
{
    return theHost + QLatin1Char(':') + QString::number(thePort);
}

void WindowDxLabels::PushButtonConnect_Action()
{
    if (TextFieldAddress->text().size() < 5) {
        showMessage(QStringLiteral("Please enter a valid URL for the KiwiSDR you wish to connect to"));
        return;
    }
    if (TextUtil::toNumber(TextFieldPort->text()) < 1) {
        showMessage(QStringLiteral("Please enter a valid port number for the KiwiSDR you wish to connect to"));
        return;
    }
    DoConnect();
}

void WindowDxLabels::PushButtonDisconnect_Action()
{
    DoDisconnect();
}

void WindowDxLabels::DoConnect()
{
    Listbox1->deleteAllRows();
    ListboxMarkers->deleteAllRows();
    TextArea1->clear();
    TextArea2->clear();
    // A connection still pending is replaced, not failed: the new one's log
    // starts clean.
    abandonPendingConnection();
    DoDisconnect();
    // The new connection can't wait for the old one to finish closing.
    closeLimit->stop();
    if (TCPSocketAudio->state() != QAbstractSocket::UnconnectedState) {
        TCPSocketAudio->flush();
        TCPSocketAudio->abort();
    }
    if (audioWebsocket)
        audioWebsocket->Closing();
    audioWebsocket = std::make_unique<WebsocketsClass>();
    audioWebsocket->Init(TCPSocketAudio);
    connect(audioWebsocket.get(), &WebsocketsClass::frameError, this, [this](const QString &message) {
        setStatus(QStringLiteral("Disconnected: ") + message);
        appendLog(message);
    });
    connect(audioWebsocket.get(), &WebsocketsClass::moreToRead, this, &WindowDxLabels::TCPSocketAudio_DataAvailable);
    theHost = TextFieldAddress->text();
    thePort = TextUtil::toInteger(TextFieldPort->text());
    // A port outside 1..65535 cannot be reached; connecting reports the error.
    const auto port = static_cast<quint16>(thePort > 0 && thePort <= 65535 ? thePort : 0);
    // Looked up as the HTTP client looks names up, so that a name server
    // that never answers cannot hold up the quit. The lookup is charged to
    // this attempt alone: once it is given up, a name that still hangs
    // counts no more against the next Connect.
    auto *lookup = new QObject(this);
    pendingLookup = lookup;
    const auto lookedUp = [this, lookup, port](const HostLookup::Addresses &found) {
        // The answer may be an event delivered to it.
        lookup->deleteLater();
        pendingLookup = nullptr;
        if (found.isEmpty()) {
            showSocketError(QAbstractSocket::HostNotFoundError);
            return;
        }
        raceTo(found, port);
    };
    if (!HostLookup::lookUp(theHost, lookup, lookup, lookedUp)) {
        // Its empty answer would call the name unknown.
        delete lookup;
        setStatus(QStringLiteral("Disconnected"));
        appendLog(QStringLiteral("Too many name lookups are still in progress to look up ") + theHost);
        return;
    }
    setStatus(QStringLiteral("Connecting to ") + hostPort());
}

// Every address of the name gets its turn, the next beside one that is slow
// to answer; the one that connects becomes the window's socket.
void WindowDxLabels::raceTo(const QList<QHostAddress> &addresses, quint16 port)
{
    connectionRace = new ConnectionRace(this);
    connect(connectionRace, &ConnectionRace::connected, this, &WindowDxLabels::adoptConnection);
    connect(connectionRace, &ConnectionRace::failed, this, [this](QAbstractSocket::SocketError error) {
        ConnectionRace::end(connectionRace);
        showSocketError(error);
    });
    connectionRace->start(ConnectionRace::endpointsOf(addresses, port));
}

void WindowDxLabels::adoptConnection()
{
    const bool adopted = connectionRace->handOverTo(*TCPSocketAudio);
    ConnectionRace::end(connectionRace);
    if (!adopted) {
        showSocketError(TCPSocketAudio->error());
        return;
    }
    // A socket given a connection raises no connected event of its own.
    TCPSocketAudio_Connected();
}

// Ends a connection that is still looking up its name or connecting, so that
// neither a late answer nor a late connection goes on with it.
bool WindowDxLabels::abandonPendingConnection()
{
    const bool pending = pendingLookup || connectionRace;
    delete pendingLookup.data();
    ConnectionRace::end(connectionRace);
    return pending;
}

void WindowDxLabels::DoDisconnect()
{
    if (abandonPendingConnection()) {
        // It ends as a connection that failed ends.
        showSocketError(abandonedConnectionError);
        return;
    }
    switch (TCPSocketAudio->state()) {
    case QAbstractSocket::ConnectedState:
        // A command written just before (the label request a "too_busy="
        // message answers) still goes out before the connection ends; a peer
        // that stops reading is cut off after the limit.
        TCPSocketAudio->disconnectFromHost();
        if (TCPSocketAudio->state() != QAbstractSocket::UnconnectedState)
            closeLimit->start();
        break;
    case QAbstractSocket::ClosingState:
        break;
    default:
        TCPSocketAudio->abort();
        break;
    }
}

void WindowDxLabels::TCPSocketAudio_Connected()
{
    appendLog(QStringLiteral("Connected"));
    setStatus(QStringLiteral("Connected"));
    SendRequest(0, audioWebsocket.get());
}

void WindowDxLabels::SendRequest(int kind, WebsocketsClass *client)
{
    Q_UNUSED(kind); // 0, the sound channel, is the only one
    const QByteArray key = ReceiverCommands::newKey();
    if (!client)
        return;
    const qint64 stamp = ReceiverCommands::timeStamp();
    appendLog(QString::number(stamp));
    const QByteArray request = ReceiverCommands::upgradeRequest(stamp, theHost, thePort, key);
    client->waitingForConnectReply = true;
    SendString(request, TCPSocketAudio);
    appendLog(QStringLiteral("SendRequest "));
}

void WindowDxLabels::SendString(const QByteArray &text, QTcpSocket *socket)
{
    if (socket)
        socket->write(text);
}

void WindowDxLabels::TCPSocketAudio_DataAvailable()
{
    WebsocketsClass *client = audioWebsocket.get();
    if (!client)
        return;
    if (client->waitingForConnectReply) {
        const QString reply = QString::fromLatin1(TCPSocketAudio->readAll());
        appendText(TextArea1, reply);
        if (reply.contains(QLatin1String("101 Switching Protocols"))) {
            setStatus(QStringLiteral("Switched to WebSocket protocol"));
            SendSetAuthorization(client);
        }
        client->waitingForConnectReply = false;
        return;
    }
    client->ReadMessages([this, client](const QString &tag, const QString &body) {
        if (TextUtil::equals(tag, u"MSG"))
            ParseMessage(body);
        return audioWebsocket.get() == client;
    });
}

void WindowDxLabels::TCPSocketAudio_Error()
{
    showSocketError(TCPSocketAudio->error());
}

void WindowDxLabels::showSocketError(QAbstractSocket::SocketError error)
{
    setStatus(QStringLiteral("Disconnected"));
    appendLog(QStringLiteral("Audio Socket Error ") + QString::number(static_cast<int>(error)));
}

void WindowDxLabels::SendSetAuthorization(WebsocketsClass *client)
{
    if (!client)
        return;
    client->WebsocketWrite(ReceiverCommands::authorization(app().prefsAdminMarkers));
    appendLog(QStringLiteral("SendSetAuthorization"));
}

void WindowDxLabels::ParseMessage(const QString &message)
{
    QString text = message;
    if (text.contains(QLatin1String("mkr=[{"))) {
        text = ReceiverCommands::cutLabelMessage(text);
        ParseJsonTest(QLatin1Char('[') + text);
    }
    if (text.contains(QLatin1String("request_dx_update")))
        PushButtonGetMarkers->click();
    if (text.contains(QLatin1String("too_busy="))) {
        DoDisconnect();
        setStatus(QStringLiteral("Too many users on Kiwi, disconnecting"));
    }
    if (text.contains(QLatin1String("audio_init="))) {
        setStatus(QStringLiteral("Connected to ") + hostPort());
        appendLog(QStringLiteral("got audio_init="));
        SendSetAudioOK();
        SendSetModulation();
        SendSetAGC();
        SendSetIdentity(TextFieldIdentity->text());
        SendSetGeoLocation(QStringLiteral("Local"));
        PushButtonGetMarkers->click();
    }
    appendText(TextArea2, QStringLiteral("ParseMessage: ") + text);
}

void WindowDxLabels::SendSetAudioOK()
{
    if (!audioWebsocket)
        return;
    for (const QString &command : ReceiverCommands::audioOk())
        audioWebsocket->WebsocketWrite(command);
    appendLog(QStringLiteral("SendSetAudioOK "));
}

void WindowDxLabels::SendSetModulation()
{
    if (!audioWebsocket)
        return;
    lowCut = -2000;
    hiCut = 2000;
    audioWebsocket->WebsocketWrite(ReceiverCommands::modulation(lowCut, hiCut));
}

void WindowDxLabels::SendSetAGC()
{
    if (!audioWebsocket)
        return;
    audioWebsocket->WebsocketWrite(ReceiverCommands::agc());
}

void WindowDxLabels::SendSetIdentity(const QString &text)
{
    if (!audioWebsocket)
        return;
    audioWebsocket->WebsocketWrite(ReceiverCommands::identity(text));
    appendLog(QStringLiteral("SendSetIdentity ") + text);
}

void WindowDxLabels::SendSetGeoLocation(const QString &text)
{
    if (!audioWebsocket)
        return;
    audioWebsocket->WebsocketWrite(ReceiverCommands::geoLocation(text));
    appendLog(QStringLiteral("SendSetGeoLocation ") + text);
}

bool WindowDxLabels::Event_CancelClose()
{
    DoDisconnect();
    return false;
}
