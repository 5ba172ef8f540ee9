/*
 * Answers every request on a LocalHttpServer with one HTML page in the public directory's layout.
 * Each setter replaces the handler, and the constructor starts with an empty list.
 */
#include "support/FakeDirectoryServer.h"

FakeDirectoryServer::FakeDirectoryServer(QObject *parent)
    : LocalHttpServer(parent)
{
    setReceivers({});
}

void FakeDirectoryServer::setReceivers(const QList<Receiver> &receivers, int status)
{
    setPage(pageFor(receivers), status);
}

void FakeDirectoryServer::setPage(const QByteArray &body, int status)
{
    // Body and status are captured by value, so a change needs another setPage.
    setHandler([body, status](const Request &) { return Response{status, body}; });
}

QByteArray FakeDirectoryServer::pageFor(const QList<Receiver> &receivers)
{
    QByteArray page = "<html><body>\n";
    for (const auto &[name, address] : receivers) {
        page += "<div class='cl-entry'>\n";
        page += "<div><span class='cl-name'>" + name + "</span></div>\n";
        page += "<a href='http://" + address + "'>" + address + "</a>\n";
        page += "</div>\n";
    }
    return page + "</body></html>\n";
}
