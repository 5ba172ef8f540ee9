#include "platform/Folders.h"
#include "polling/ConnectionLog.h"
#include "polling/TunedFreqClass.h"
#include "polling/UsersPage.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ConnectionLogTest : public ::testing::Test
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    const QDateTime moment{QDate(2026, 12, 13), QTime(7, 5, 9), Qt::UTC};
};

} // namespace

TEST_F(ConnectionLogTest, ChangeAndEmptiedLines)
{
    UsersPage::ChannelEntry entry;
    entry.channel = 2;
    entry.hz = 7040000;
    entry.mode = "usb";
    entry.name = "night owl";
    entry.address = "192.0.2.5";
    entry.location = "Lyon, FR";
    entry.connectedTime = "0:01:05";
    EXPECT_EQ(ConnectionLog::changeLine(moment, entry),
              "12/13/26 07:05:09 RX2: 7040.000 usb (night owl 192.0.2.5, Lyon, FR) 0:01:05 ");
    EXPECT_EQ(ConnectionLog::emptiedLine(moment, 11), "12/13/26 07:05:09 RX11: Logged out");

    const QDateTime sameInstantElsewhere = moment.toOffsetFromUtc(5 * 3600);
    EXPECT_EQ(ConnectionLog::emptiedLine(sameInstantElsewhere, 0), "12/13/26 07:05:09 RX0: Logged out")
        << "log times are UTC whatever zone the moment carries";
}

TEST_F(ConnectionLogTest, TuningRecordHasTenFields)
{
    TunedFreqClass tuning;
    tuning.rx = 3;
    tuning.frequency = 14074.5;
    tuning.mode = "usb";
    tuning.name = "ann";
    tuning.location = "Oslo";
    tuning.ipAddress = "198.51.100.7";
    tuning.extension = "";
    tuning.startTimestamp = 3848800000.4;
    tuning.endTimestamp = 3848800065.0;
    const QString record = ConnectionLog::tuningRecord(tuning);
    EXPECT_EQ(record, "3\t14074.5\tusb\tann\tOslo\t198.51.100.7\t\t3848800000\t3848800065\t");
    EXPECT_EQ(record.split(u'\t').size(), 10);

    EXPECT_EQ(ConnectionLog::tuningRecord(TunedFreqClass()).split(u'\t').size(), 10);
}

TEST_F(ConnectionLogTest, FilesNamedBySlotInProgramFolder)
{
    EXPECT_EQ(ConnectionLog::logFilePath(0), QDir(Folders::programFolder()).filePath("LOG0.TXT"));
    EXPECT_EQ(ConnectionLog::recordFilePath(12),
              QDir(Folders::programFolder()).filePath("LOGDATA12.TXT"));
}

TEST_F(ConnectionLogTest, AppendsNeverRewrites)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("LOG5.TXT");
    EXPECT_TRUE(ConnectionLog::appendLine(path, QString::fromUtf8("first K\xC3\xB6ln")).isEmpty());
    EXPECT_TRUE(ConnectionLog::appendLine(path, "second").isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("first K\xC3\xB6ln\nsecond\n"));
}

TEST_F(ConnectionLogTest, UnwritableFileIsReported)
{
    QTemporaryDir dir;
    const QString missingFolder = dir.filePath("no/such/folder/LOG0.TXT");
    EXPECT_FALSE(ConnectionLog::appendLine(missingFolder, "x").isEmpty());
    if (QFile::exists("/dev/full"))
        EXPECT_FALSE(ConnectionLog::appendLine("/dev/full", "x").isEmpty()) << "disk full";
}
