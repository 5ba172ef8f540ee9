#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <QtMessageHandler>

// Qt warns, and goes on, when code reads a closed socket, starts a timer on
// an object that is going or uses a socket from the wrong thread; each of
// these is a fault of ours that a test would otherwise pass over. While a
// QtWarningCheck lives (the test main holds one), such a warning fails the
// running test with its text. Every message still goes on to the handler
// that was there before, and that handler is put back when the check goes.
class QtWarningCheck
{
public:
    Q_DISABLE_COPY_MOVE(QtWarningCheck)
    QtWarningCheck();
    ~QtWarningCheck();

    // Whether a warning with this text marks a fault.
    static bool marksAFault(const QString &message);

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);
};

// A test that provokes such a warning on purpose allows it for as long as
// this lives, by a piece of its text:
//     const AllowedQtWarnings allowed({QStringLiteral("QIODevice::write (QTcpSocket): device not open")});
// Keep the piece as narrow as the case; a warning it lets through is still
// printed.
class AllowedQtWarnings
{
public:
    Q_DISABLE_COPY_MOVE(AllowedQtWarnings)
    explicit AllowedQtWarnings(QStringList pieces);
    ~AllowedQtWarnings();

    static bool allows(const QString &message);

private:
    const QStringList m_pieces;
};
