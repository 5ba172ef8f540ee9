#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the editor says to a receiver to open its sound channel, and how a
// label message is cut before the list reads it.
namespace ReceiverCommands {

// Seconds since 1970, the time stamp in the upgrade request's path.
qint64 timeStamp();

// 16 bytes from the system's cryptographic source, Base64-encoded.
QByteArray newKey();

// The HTTP upgrade request on "/kiwi/<stamp>/SND", lines ended by CR LF.
QByteArray upgradeRequest(qint64 stamp, const QString &host, qint64 port, const QByteArray &key);

QString authorization(bool admin);
// The five audio commands sent after "audio_init=".
QStringList audioOk();
QString modulation(qint64 lowCut, qint64 hiCut);
QString agc();
QString identity(const QString &name);
QString geoLocation(const QString &place);

// The message after its first object: from just after the first "}," (from
// the second character when there is none), at most 5,000,000 characters.
QString cutLabelMessage(const QString &message);

} // namespace ReceiverCommands
