#pragma once

#include <QObject>

// Holds back the rest of slow links' replies until the test opens it, so a
// test decides when the rest comes instead of racing a timer.
class SlowLinkGate : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void open()
    {
        m_open = true;
        emit opened();
    }
    bool isOpen() const { return m_open; }

signals:
    void opened();

private:
    bool m_open = false;
};
