#include "app/App.h"
#include "mainwindow/Window1.h"
#include "platform/Folders.h"
#include "polling/IgnoreRules.h"

#include <QDir>
#include <QFile>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The main window's ignore test reads the prefix from the settings and the
// file from the documents folder.
class IgnoreWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedPrefix = app().ignoreIP;
        QFile::remove(path());
    }
    void TearDown() override
    {
        app().ignoreIP = savedPrefix;
        QFile::remove(path());
    }

    static QString path() { return QDir(Folders::documentsFolder()).filePath(QStringLiteral("tarnwick-ignore.txt")); }
    static void write(const QByteArray &content)
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    QString savedPrefix;
};

TEST_F(IgnoreWindow, FileInDocumentsFolderAppliesFromTheNextTest)
{
    ASSERT_EQ(IgnoreRules::filePath(), path());
    app().ignoreIP.clear();
    Window1 &w = window1();
    EXPECT_FALSE(w.ShouldIgnore(7100, QStringLiteral("192.0.2.5")));
    write("my ignored bands\n7000-7300\n");
    EXPECT_TRUE(w.ShouldIgnore(7100, QStringLiteral("192.0.2.5")));
    EXPECT_FALSE(w.ShouldIgnore(7300.001, QStringLiteral("192.0.2.5")));
}

// A pipe in place of the file ignores nothing and is told on the Debug tab
// once, not for every channel entry; a new problem is told again.
TEST_F(IgnoreWindow, PipeInPlaceOfTheFileIsReportedOnce)
{
    app().ignoreIP.clear();
    Window1 &w = window1();
    EXPECT_FALSE(w.ShouldIgnore(7100, QStringLiteral("192.0.2.5"))); // no file: nothing to tell
    const QByteArray name = QFile::encodeName(path());
    ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
    w.TextAreaDebug()->clear();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(w.ShouldIgnore(7100, QStringLiteral("192.0.2.5")));
    const QString told = "Could not read " + path() + ": not a regular file\n";
    EXPECT_EQ(w.TextAreaDebug()->toPlainText(), told);

    QFile::remove(path());
    write("7000-7300\n");
    EXPECT_TRUE(w.ShouldIgnore(7100, QStringLiteral("192.0.2.5")));
    QFile::remove(path());
    ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
    EXPECT_FALSE(w.ShouldIgnore(7100, QStringLiteral("192.0.2.5")));
    EXPECT_EQ(w.TextAreaDebug()->toPlainText(), told + told);
}

TEST_F(IgnoreWindow, PrefixFieldSetsThePrefixAtEveryChange)
{
    Window1 &w = window1();
    w.TextFieldIgnoreIP_TextChange(QStringLiteral("192.0."));
    EXPECT_EQ(app().ignoreIP, QStringLiteral("192.0."));
    EXPECT_TRUE(w.ShouldIgnore(14000, QStringLiteral("192.0.2.5")));
    EXPECT_FALSE(w.ShouldIgnore(14000, QStringLiteral("198.51.100.7")));
    w.TextFieldIgnoreIP_TextChange(QStringLiteral("192.0. "));
    EXPECT_EQ(app().ignoreIP, QStringLiteral("192.0. ")); // kept untrimmed
    EXPECT_FALSE(w.ShouldIgnore(14000, QStringLiteral("192.0.2.5")));
    w.TextFieldIgnoreIP_TextChange(QString());
    EXPECT_FALSE(w.ShouldIgnore(14000, QStringLiteral("192.0.2.5")));
}

} // namespace
