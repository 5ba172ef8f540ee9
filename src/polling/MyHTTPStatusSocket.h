#pragma once

#include <QObject>
#include <QString>

// The /status client socket of one receiver slot: fills the slot's
// KiwiSDRClass from the reply, reports a failed request on the Debug tab.
class MyHTTPStatusSocket : public QObject
{
    Q_OBJECT

public:
    explicit MyHTTPStatusSocket(QObject *parent = nullptr);

    qint64 KiwiNumber = 0;

    void Get(const QString &url);
    void Event_Connected();
    void Event_PageReceived(const QString &content);
    void Event_Error(qint64 code);
};
