#include "platform/DBusNotifier.h"

#include "platform/TextUtil.h"

#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

DBusNotifier::DBusNotifier(const QDBusConnection &bus)
    : m_bus(bus)
{
    if (!m_bus.isConnected())
        return;
    m_capabilitiesCall = m_bus.asyncCall(
        QDBusMessage::createMethodCall(service, path, service, QStringLiteral("GetCapabilities")));
}

bool DBusNotifier::capabilitiesKnown()
{
    if (!m_bodyMarkup && m_capabilitiesCall && m_capabilitiesCall->isFinished()) {
        const QDBusPendingReply<QStringList> reply = *m_capabilitiesCall;
        m_bodyMarkup = reply.isValid() && reply.value().contains(QStringLiteral("body-markup"));
        m_capabilitiesCall.reset();
    }
    return m_bodyMarkup.has_value();
}

bool DBusNotifier::bodyIsMarkup()
{
    // Escaping for a server that turns out to show plain text only shows an
    // entity; not escaping for one that reads markup shows a receiver's markup.
    return !capabilitiesKnown() || *m_bodyMarkup;
}

void DBusNotifier::post(const QString &subtitle, const QString &informativeText,
                        const QString &soundName)
{
    if (!m_bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Notify"));
    QVariantMap hints;
    if (!soundName.isEmpty())
        hints.insert(QStringLiteral("sound-name"), soundName);
    // The texts carry a receiver's address and its users' names, drawn by
    // the server; cut before escaping, so no entity is split.
    const QString shownText = TextUtil::shortened(informativeText);
    const QString body = bodyIsMarkup() ? shownText.toHtmlEscaped() : shownText;
    call << QStringLiteral("Tarnwick") // app_name
         << uint(0)                    // replaces_id: always a new notification
         << QString()                  // app_icon
         << TextUtil::shortened(subtitle) << body
         << QStringList()              // actions
         << hints
         << int(-1);                   // expire_timeout: the server's default
    m_bus.call(call, QDBus::NoBlock);
}
