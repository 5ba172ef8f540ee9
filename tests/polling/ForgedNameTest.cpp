#include "PollingFixture.h"

#include "usage/UsageTable.h"

#include <QDir>

namespace {

const QString realAddress = QStringLiteral("192.0.2.5");
const QString forgedAddress = QStringLiteral("203.0.113.66");

// A user whose name, once percent-decoded, ends the record it is written
// into and spells out a whole one of its own: a 23-hour session for an
// address the sender chose.
FakeReceiver::User forger()
{
    FakeReceiver::User user;
    user.name = "x\n0\t7000\tusb\tFORGED\tNowhere\t" + forgedAddress + "\t\t3848800000\t3848882800\t\n";
    user.location = "Lyon\r\nFR\t";
    user.address = realAddress;
    user.hz = 7040000;
    user.connectedTime = "0:01:05";
    user.extension = "\tFT8\n";
    return user;
}

} // namespace

// Every retune of that user writes one record of ten fields and one log
// line, all with the user's real address; the Debug lines stay one per step.
TEST_F(PollingFixture, ForgedUserNameWritesNoRecordOfItsOwn)
{
    configureReceivers(1);
    kiwi(0).connectUser(0, forger());
    tickAndWaitAll(t0);
    constexpr int retunes = 4;
    for (int i = 1; i <= retunes; ++i) {
        kiwi(0).retune(0, 7040000 + 1000.0 * i, "usb");
        tickAndWaitAll(t0.addSecs(5 * i));
    }

    const QStringList records = fileText("LOGDATA0.TXT").split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(records.size(), retunes);
    for (const QString &record : records) {
        const QStringList fields = record.split(u'\t');
        ASSERT_EQ(fields.size(), 10) << record.toStdString();
        EXPECT_EQ(fields[5], realAddress);
        EXPECT_TRUE(fields[3].startsWith("x 0 7000 usb FORGED Nowhere 203.0.113.66")) << fields[3].toStdString();
    }
    UsageTotals totals;
    UsageTable::Query byAddress;
    byAddress.upper = 1e12;
    ASSERT_TRUE(UsageTable::addFile(QDir(programFolder.path()).filePath("LOGDATA0.TXT"), byAddress, totals));
    EXPECT_EQ(totals.totalOf(forgedAddress.toUtf8()), 0.0);
    ASSERT_EQ(totals.size(), 1);
    EXPECT_EQ(totals.key(0), realAddress);

    const QStringList logLines = fileText("LOG0.TXT").split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(logLines.size(), retunes + 1);
    EXPECT_EQ(logRows(0), logLines);
    for (const QString &line : logLines)
        EXPECT_TRUE(line.startsWith("12/13/26 10:00:") && line.contains("(x 0 7000 usb FORGED"))
            << line.toStdString();

    for (const QString &line : debugLines()) {
        const bool known = line == "newUserOnKiwi" || line == "doNotify" || line == "not ShouldIgnore"
            || line.startsWith("0 " + realAddress + " 70");
        EXPECT_TRUE(known) << line.toStdString();
    }
}

// A name and a location holding line breaks (percent-encoded by the
// receiver) stay on one Main-tab row, each control character shown as one
// blank, the way the log line writes them.
TEST_F(PollingFixture, LineBreakInANameShowsAsBlanksOnTheMainRow)
{
    configureReceivers(1);
    FakeReceiver::User user;
    user.name = "night\nowl";
    user.location = "Lyon\r\nFR";
    user.address = realAddress;
    user.hz = 7040000;
    user.connectedTime = "0:01:05";
    user.extension = "\tFT8";
    kiwi(0).connectUser(0, user);
    tickAndWaitAll(t0);

    const QString shown = "7040.000 usb (night owl " + realAddress + ", Lyon  FR) 0:01:05  FT8";
    const QStringList rows = mainRows();
    ASSERT_GE(rows.size(), 2);
    EXPECT_EQ(rows[1], "RX0: " + shown);
    EXPECT_EQ(logRows(0), QStringList{"12/13/26 10:00:00 RX0: " + shown});
}
