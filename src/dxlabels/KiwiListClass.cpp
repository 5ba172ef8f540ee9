#include "dxlabels/KiwiListClass.h"

#include "BuildConfig.h"
#include "dxlabels/WindowDxLabels.h"
#include "mainwindow/DownloadLimitNote.h"

#include <QMessageBox>

namespace {
QString &directoryUrlOverride()
{
    static QString url;
    return url;
}
} // namespace

KiwiListClass::KiwiListClass(QObject *parent)
    : HttpSocket(parent)
{
}

void KiwiListClass::Init()
{
    get(directoryUrl());
}

void KiwiListClass::ProcessLine(QByteArrayView line)
{
    const auto entry = m_parser.processLine(line);
    if (!entry)
        return;
    names.append(entry->name);
    urls.append(entry->url);
    ports.append(entry->port);
}

void KiwiListClass::putInFront(const QList<DirectoryEntry> &entries)
{
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        names.prepend(it->name);
        urls.prepend(it->url);
        ports.prepend(it->port);
    }
}

QString KiwiListClass::directoryUrl()
{
    if (!directoryUrlOverride().isEmpty())
        return directoryUrlOverride();
    return QString::fromUtf8(BuildConfig::directoryUrl);
}

void KiwiListClass::setDirectoryUrlForTesting(const QString &url)
{
    directoryUrlOverride() = url;
}

QString KiwiListClass::errorMessage(int code)
{
    return QStringLiteral("Could not download KiwiSDR list, error ") + QString::number(code);
}

QString KiwiListClass::refusedLine(qsizetype entries)
{
    return QStringLiteral("Receiver directory: %1 entries not listed, their address longer than %2 characters")
        .arg(entries)
        .arg(DirectoryEntry::maxHostCharacters);
}

void KiwiListClass::Event_Error(int code)
{
    DownloadLimitNote::noteError(*this, code, QStringLiteral("Receiver directory download"));
    // Modal, but shown without a nested event loop: the download's caller
    // has long returned, and nothing else waits for the answer. It belongs to
    // the editor when one is open, else it owns itself until closed.
    auto *box = new QMessageBox(QMessageBox::NoIcon, QString(), errorMessage(code), QMessageBox::Ok,
                                existingWindowDxLabels());
    box->setObjectName(QStringLiteral("KiwiListErrorBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
}

void KiwiListClass::Event_PageReceived(const QString &, int, const Headers &, const QByteArray &body)
{
    // Any status is parsed: an error page simply lists no receivers.
    DirectoryPageParser::forEachLine(body, [this](QByteArrayView line) { ProcessLine(line); });
    if (const qsizetype refused = m_parser.refusedEntries())
        DownloadLimitNote::noteLine(*this, refusedLine(refused));
    emit listReceived();
}
