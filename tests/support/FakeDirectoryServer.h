#pragma once

#include "support/LocalHttpServer.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

// The public receiver directory on 127.0.0.1: answers every request with one
// directory page listing the receivers it is given.
class FakeDirectoryServer : public LocalHttpServer
{
    Q_OBJECT

public:
    // One listed receiver: its name and its link's "host:port" text.
    using Receiver = std::pair<QByteArray, QByteArray>;

    explicit FakeDirectoryServer(QObject *parent = nullptr);

    // The directory's address, as the program is configured with it.
    QString directoryUrl() const { return url(QStringLiteral("/public/")); }

    void setReceivers(const QList<Receiver> &receivers, int status = 200);
    void setPage(const QByteArray &body, int status = 200);

    // A directory page in the layout of the public directory.
    static QByteArray pageFor(const QList<Receiver> &receivers);
};
