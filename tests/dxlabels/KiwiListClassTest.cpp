/*
 * Tests KiwiListClass, which downloads the public receiver directory page and parses it into
 * parallel names, urls and ports lists. The fixture points the directory URL at a
 * FakeDirectoryServer, then restores the previous URL afterwards and closes any error box the
 * download left. The tests cover a normal page, a page served with an error status, a refused
 * connection, and favourites placed ahead of directory entries.
 */
#include "dxlabels/KiwiListClass.h"
#include "support/FakeDirectoryServer.h"
#include "support/HangBound.h"

#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class KiwiListClassTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The directory URL is process-wide, so it is saved here and restored in TearDown to keep
        // tests independent.
        previousUrl = KiwiListClass::directoryUrl();
        KiwiListClass::setDirectoryUrlForTesting(server.directoryUrl());
    }
    void TearDown() override
    {
        KiwiListClass::setDirectoryUrlForTesting(previousUrl);
        closeErrorBoxes();
    }

    // Finds the visible download-error boxes among the top-level widgets by their object name.
    static QList<QMessageBox *> errorBoxes()
    {
        QList<QMessageBox *> boxes;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (box && box->isVisible() && box->objectName() == QStringLiteral("KiwiListErrorBox"))
                boxes.append(box);
        }
        return boxes;
    }
    static void closeErrorBoxes()
    {
        for (QMessageBox *box : errorBoxes())
            box->close();
    }

    FakeDirectoryServer server;
    QString previousUrl;
};

TEST_F(KiwiListClassTest, DownloadsAndParsesTheDirectoryPage)
{
    server.setReceivers({{"Alpha", "alpha.example:8073"}, {"Beta", "10.0.0.2:8074/"}});
    KiwiListClass list;
    QSignalSpy received(&list, &KiwiListClass::listReceived);
    list.Init();
    ASSERT_TRUE(received.wait(hangBoundMs));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().at(0).method, QByteArray("GET"));
    EXPECT_EQ(server.requests().at(0).target, QByteArray("/public/"));
    EXPECT_EQ(list.names, (QList<QString>{"Alpha", "Beta"}));
    EXPECT_EQ(list.urls, (QList<QString>{"alpha.example", "10.0.0.2"}));
    EXPECT_EQ(list.ports, (QList<qint64>{8073, 8074}));
}

TEST_F(KiwiListClassTest, PageWithAnErrorStatusIsParsedLikeAnyOther)
{
    // A 404 status still delivers the body, which is parsed and listed without any error box.
    server.setReceivers({{"Alpha", "alpha.example:8073"}}, 404);
    KiwiListClass list;
    QSignalSpy received(&list, &KiwiListClass::listReceived);
    list.Init();
    ASSERT_TRUE(received.wait(hangBoundMs));
    EXPECT_EQ(list.names, (QList<QString>{"Alpha"}));
    EXPECT_TRUE(errorBoxes().isEmpty());
}

TEST_F(KiwiListClassTest, FailedDownloadShowsTheErrorCodeAndListsNothing)
{
    // Binds a local port and then closes it, so a connection to that port should be refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    KiwiListClass::setDirectoryUrlForTesting(QStringLiteral("http://127.0.0.1:%1/public/").arg(port));

    KiwiListClass list;
    QSignalSpy received(&list, &KiwiListClass::listReceived);
    // The failure arrives as HttpSocket's error signal, whose first argument is the code that the
    // box shows.
    QSignalSpy failed(&list, &HttpSocket::error);
    list.Init();
    ASSERT_TRUE(failed.wait(hangBoundMs));
    const int code = failed.at(0).at(0).toInt();
    EXPECT_NE(code, 0);
    const QList<QMessageBox *> boxes = errorBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.at(0)->text(), QStringLiteral("Could not download KiwiSDR list, error %1").arg(code));
    // The box must be modal and name the code, while no list is delivered and the list stays
    // empty.
    EXPECT_TRUE(boxes.at(0)->isModal());
    EXPECT_EQ(received.count(), 0);
    EXPECT_EQ(list.count(), 0);
}

TEST(KiwiListClass, PutsEntriesInFrontInTheirOwnOrder)
{
    KiwiListClass list;
    // Feeds two raw page lines by hand, a name span and then a link, which builds one directory
    // entry without any download.
    list.ProcessLine("<span class='cl-name'>Dir</span>");
    list.ProcessLine("<a href='http://dir.example:8073'>");
    // putInFront inserts its entries ahead of the existing ones in their given order, giving A,
    // then B, then Dir.
    list.putInFront({{"A", "a", 1}, {"B", "b", 2}});
    EXPECT_EQ(list.names, (QList<QString>{"A", "B", "Dir"}));
    EXPECT_EQ(list.urls, (QList<QString>{"a", "b", "dir.example"}));
    EXPECT_EQ(list.ports, (QList<qint64>{1, 2, 8073}));
}

} // namespace
