/*
 * Asks the version server whether a newer version exists, and on a reply offers the download page
 * or lets the user skip that version. CheckForLatestVersion fills the public fields, cuts each to
 * its width and sends a GET with queryValue as its query. The reply is handled in
 * Event_PageReceived, a failure in Event_Error. The static helpers turn the reply's first word
 * into a Debug line, the dialog text or the version number that is stored.
 */
#include "app/VersionCheck.h"

#include "app/App.h"
#include "mainwindow/DownloadLimitNote.h"
#include "platform/SystemServices.h"
#include "platform/TextUtil.h"

#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

VersionCheck::VersionCheck(QObject *parent)
    : HttpSocket(parent)
{
}

void VersionCheck::CheckForLatestVersion(qint64 productNumber, const QString &downloadUrlText)
{
    const SystemServices::OsVersion system = SystemServices::osVersion();
    OS = SystemServices::osLetter();
    // Two zero-padded digits each for major and minor, so system 14.2 gives "1402".
    osVersion = QStringLiteral("%1%2").arg(system.major, 2, 10, QLatin1Char('0')).arg(system.minor, 2, 10, QLatin1Char('0'));
    downloadUrl = downloadUrlText;
    version = QString::number(App::majorVersion) + QString::number(App::minorVersion)
        + QString::number(App::revisionVersion);
    // A skipped version stored by the Skip button replaces the program's own version when it is
    // larger, so the query reports that one instead.
    if (app().lastUpdateCheckVersion > TextUtil::toNumber(version))
        version = QString::number(app().lastUpdateCheckVersion);
    rNum = QStringLiteral("00000");
    // Zero-padded to four digits, so product 7 gives "0007".
    programNumber = QStringLiteral("%1").arg(productNumber, 4, 10, QLatin1Char('0'));

    // Each field is cut to its width (4, 3, 1, 4 and 5), so the query is 17 characters; version
    // 2.10.3 becomes "2103" and is cut to "210".
    programNumber.truncate(4);
    version.truncate(3);
    OS.truncate(1);
    osVersion.truncate(4);
    rNum.truncate(5);

    get(QStringLiteral("http://") + app().versionServer + QStringLiteral("/version/versionb.html?p=") + queryValue());
}

QString VersionCheck::queryValue() const
{
    return programNumber.left(4) + version.left(3) + OS.left(1) + osVersion.left(4) + rNum.left(5);
}

QString VersionCheck::firstWord(const QByteArray &body)
{
    // A space is one byte in UTF-8 and inside no other character's bytes.
    const qsizetype space = body.indexOf(' ');
    return QString::fromUtf8(space < 0 ? QByteArrayView(body) : QByteArrayView(body).first(space));
}

QString VersionCheck::tooLongText(qsizetype length)
{
    return QStringLiteral("Version check: the reply's first word has %1 characters, more than the %2 of any "
                          "version number; no new version is offered")
        .arg(length)
        .arg(maxWordLength);
}

QString VersionCheck::versionDigits(const QString &word)
{
    return QString(word).remove(QLatin1Char('.'));
}

QString VersionCheck::newVersionMessage(const QString &word)
{
    return QStringLiteral("A new version of this program, ") + word + QStringLiteral(", is now available.")
        + QStringLiteral(" Would you like your web browser to open the download page so you can get a copy?");
}

void VersionCheck::Event_PageReceived(const QString &, int, const Headers &, const QByteArray &body)
{
    // Called first so every return below still frees the object. Qt deletes it only after control
    // goes back to the event loop it was called from, not inside the dialog's nested loop, so the
    // fields stay valid throughout.
    deleteLater();
    const QString word = firstWord(body);
    if (TextUtil::equals(word, QStringLiteral("LATEST")))
        return;
    // Anything over maxWordLength characters is only noted, and no dialog is shown.
    if (word.size() > maxWordLength) {
        DownloadLimitNote::noteLine(*this, tooLongText(word.size()));
        return;
    }

    QMessageBox dialog;
    dialog.setObjectName(QStringLiteral("NewVersionDialog"));
    // The word is the server's: shown as the text it is, never as markup.
    dialog.setTextFormat(Qt::PlainText);
    dialog.setText(newVersionMessage(word));
    QPushButton *yes = dialog.addButton(QStringLiteral("Yes"), QMessageBox::AcceptRole);
    dialog.addButton(QStringLiteral("Not Now"), QMessageBox::RejectRole);
    QPushButton *skip = dialog.addButton(QStringLiteral("Skip This Version"), QMessageBox::DestructiveRole);
    dialog.setDefaultButton(yes);
    dialog.exec();

    if (dialog.clickedButton() == yes)
        SystemServices::openUrl(QUrl(downloadUrl));
    else if (dialog.clickedButton() == skip)
        app().lastUpdateCheckVersion = TextUtil::toInteger(versionDigits(word));
}

void VersionCheck::Event_Error(int code)
{
    // The failure is only noted; nothing is shown to the user.
    DownloadLimitNote::noteError(*this, code, QStringLiteral("Version check"));
    deleteLater();
}
