#pragma once

#include <QObject>
#include <QString>

// The /users client socket of one receiver slot. Each bracketed line of a
// reply goes to Window1::ProcessLine with the slot the socket carries.
class MyHTTPSocket : public QObject
{
    Q_OBJECT

public:
    explicit MyHTTPSocket(QObject *parent = nullptr);

    // The receiver slot whose replies this socket carries; the only routing key.
    qint64 KiwiNumber = 0;

    void Get(const QString &url);
    void Event_PageReceived(const QString &content);
};
