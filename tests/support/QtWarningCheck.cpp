#include "support/QtWarningCheck.h"

#include <QMutex>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// How Qt 6 begins the warnings that mark a fault of ours: a read or write on
// a closed device, a timer or a socket notifier used from a thread that does
// not own it or on an object that is going, a child given to a parent on
// another thread.
const char *const faultMarks[] = {
    "QIODevice::",
    "QObject::startTimer",
    "QObject::killTimer",
    "QSocketNotifier:",
    "QBasicTimer::start",
    "QBasicTimer::stop",
    "QObject: Cannot create children for a parent that is in a different thread",
    "QObject::setParent: Cannot set parent, new parent is in a different thread",
};

// The handler that was there before the check: handle() passes every
// message on to it, and the check puts it back when it goes.
QtMessageHandler s_previous = nullptr;

QMutex s_allowedMutex;
std::vector<const QStringList *> s_allowed; // innermost last

} // namespace

QtWarningCheck::QtWarningCheck()
{
    s_previous = qInstallMessageHandler(&QtWarningCheck::handle);
}

QtWarningCheck::~QtWarningCheck()
{
    qInstallMessageHandler(s_previous);
    s_previous = nullptr;
}

bool QtWarningCheck::marksAFault(const QString &message)
{
    return std::any_of(std::begin(faultMarks), std::end(faultMarks),
                       [&](const char *mark) { return message.startsWith(QLatin1String(mark)); });
}

void QtWarningCheck::handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (const QtMessageHandler previous = s_previous)
        previous(type, context, message);
    const bool warning = type == QtWarningMsg || type == QtCriticalMsg;
    if (warning && marksAFault(message) && !AllowedQtWarnings::allows(message))
        ADD_FAILURE() << "Qt warned: " << message.toStdString();
}

AllowedQtWarnings::AllowedQtWarnings(QStringList pieces)
    : m_pieces(std::move(pieces))
{
    const QMutexLocker lock(&s_allowedMutex);
    s_allowed.push_back(&m_pieces);
}

AllowedQtWarnings::~AllowedQtWarnings()
{
    const QMutexLocker lock(&s_allowedMutex);
    s_allowed.erase(std::find(s_allowed.begin(), s_allowed.end(), &m_pieces));
}

bool AllowedQtWarnings::allows(const QString &message)
{
    const QMutexLocker lock(&s_allowedMutex);
    return std::any_of(s_allowed.begin(), s_allowed.end(), [&](const QStringList *pieces) {
        return std::any_of(pieces->begin(), pieces->end(),
                           [&](const QString &piece) { return message.contains(piece); });
    });
}
