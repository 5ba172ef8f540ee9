#pragma once

#include <QByteArray>
#include <QLocale>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

// What a test leaves behind reaches the tests after it whenever a program
// runs as one process, in whatever order: a window still shown takes their
// pointer and keys, a polling main window still polls, a time zone, locale or
// setting still in force changes their texts, a trusted test certificate
// authority or a name-lookup seam still in place changes their requests, a listening socket or a file
// in the program's folders is still there for them to meet. The test main
// installs this check, which compares the process after each test with the
// process before it, fails the test that left something behind with what it
// was, and puts it back so that the next test starts as it would alone.
class LeftBehindCheck : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo &test) override;
    void OnTestEnd(const ::testing::TestInfo &test) override;

    // What is compared; public for the check's own test.
    struct State
    {
        QList<QPointer<QWidget>> windows; // top-level widgets
        QByteArray settings;
        QString environment;
        QLocale locale;
        QString addresses;
        QString folders;
        QStringList files;
        QString currentFolder;
        bool overrideCursor = false;
        bool recordingNotifier = false;
        // What new https connections trust instead of the system's store.
        std::optional<QByteArray> trustedForTesting;
        bool lookupResolverReplaced = false;
        bool lookupClockReplaced = false;
        QSet<quint64> tcpSockets; // socket inodes of this process
    };
    static State current();
    // What the test left that was not there before it, one line each.
    static QStringList leftBehind(const State &before, const State &after);

private:
    static void putBack(const State &before, const State &after);

    State m_before;
};
