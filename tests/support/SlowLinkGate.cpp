#include "support/SlowLinkGate.h"

#include <QTcpSocket>
#include <QTimer>

#include <memory>

void SlowLinkGate::open()
{
    m_open = true;
    release();
}

void SlowLinkGate::release()
{
    for (const auto &sendRest : std::exchange(m_waiting, {}))
        sendRest();
}

void SlowLinkGate::hold(QTcpSocket *link, std::function<void()> sendRest)
{
    ++m_held;
    auto over = std::make_shared<bool>(false);
    const auto end = [this, over] {
        if (!std::exchange(*over, true))
            ++m_ended;
    };
    if (link->state() != QAbstractSocket::ConnectedState)
        end();
    connect(link, &QAbstractSocket::disconnected, this, end);
    connect(link, &QObject::destroyed, this, end);
    if (m_open)
        QTimer::singleShot(0, link, std::move(sendRest));
    else
        m_waiting.push_back(std::move(sendRest));
}
