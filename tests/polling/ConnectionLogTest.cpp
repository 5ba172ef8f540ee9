/*
 * Tests ConnectionLog's line building and file writing. changeLine and emptiedLine build the
 * readable LOGn.TXT lines with UTC times, and tuningRecord builds the ten-field, tab-separated
 * LOGDATAn.TXT record. appendLine adds a line followed by a line feed and returns an empty string
 * on success or a problem text on failure. The length test passes its JSON entries through
 * UsersPage::readEntry first, since that step cuts the fields. The fixture fixes a US English
 * locale and a UTC moment, so dates read month/day/year.
 */
#include "platform/Folders.h"
#include "polling/ConnectionLog.h"
#include "polling/TunedFreqClass.h"
#include "polling/UsersPage.h"
#include "support/FileSizeLimit.h"
#include "support/FinishesWithin.h"
#include "support/HangBound.h"
#include "support/ScopedDefaultLocale.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

#include <sys/stat.h>

namespace {

class ConnectionLogTest : public ::testing::Test
{
protected:
    // The fixed locale makes the date order and the decimal point in "7040.000" the same on every
    // machine.
    const ScopedDefaultLocale locale{ScopedDefaultLocale::usEnglish()};
    const QDateTime moment{QDate(2026, 12, 13), QTime(7, 5, 9), Qt::UTC};
};

QByteArray contents(const QString &path)
{
    QFile file(path);
    // An unreadable file yields "<missing>", so a comparison fails visibly instead of matching
    // empty contents.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A user name that, written unchanged, would end the record and add one of
// its own: ten fields for an address of the sender's choosing.
const QString forgedName = QStringLiteral("x\n0\t7000\tusb\tFORGED\tNowhere\t203.0.113.66\t\t3848800000\t3848882800\t\n");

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
    // The frequency is given in Hz and written in kHz with three decimals: 7040000 becomes
    // 7040.000.
    EXPECT_EQ(ConnectionLog::changeLine(moment, entry),
              "12/13/26 07:05:09 RX2: 7040.000 usb (night owl 192.0.2.5, Lyon, FR) 0:01:05 ");
    EXPECT_EQ(ConnectionLog::emptiedLine(moment, 11), "12/13/26 07:05:09 RX11: Logged out");

    // The same instant carried at +05:00 still prints 07:05:09.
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
    // The start time 3848800000.4 is written without its fraction. The empty extension leaves two
    // adjacent tabs, and the trailing tab makes the tenth field empty.
    EXPECT_EQ(record, "3\t14074.5\tusb\tann\tOslo\t198.51.100.7\t\t3848800000\t3848800065\t");
    EXPECT_EQ(record.split(u'\t').size(), 10);

    // Even a default record with all its fields empty splits into ten fields.
    EXPECT_EQ(ConnectionLog::tuningRecord(TunedFreqClass()).split(u'\t').size(), 10);
}

// Every text field of a /users entry at more than the length kept, in
// characters of three UTF-8 bytes, in percent escapes that are no UTF-8 or
// that meet characters written as themselves, in lone or cut surrogates;
// the numbers at their widest. No record is longer than the longest record,
// and the widest one is exactly that long.
TEST_F(ConnectionLogTest, NoRecordIsLongerThanTheLongestRecord)
{
    // Appends whole units until the text is longer than maxFieldChars, so each field is at least
    // one character past the length kept.
    const auto repeated = [](const QString &unit) {
        QString text;
        while (text.size() <= UsersPage::maxFieldChars)
            text += unit;
        return text;
    };
    const QChar euro(0x20AC);
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The euro sign takes three UTF-8 bytes, so this field gives the most bytes per kept
    // character; it is the case expected to reach longestRecordBytes exactly.
    const QString widest = repeated(euro);
    const QString fields[] = {
        widest,
        repeated("%E2" + QString(euro)),
        repeated("%C3%E2" + QString(euro)),
        repeated("%F0%9F%98" + QString(euro)),
        repeated("%ED%A0%80"),
        repeated("%FF"),
        repeated("%" + QString(euro)),
        repeated(QString(QChar(0xD800))),
        "a" + repeated(emoji),
        repeated("%E2" + emoji),
        repeated(QString(QChar(0x7F)) + QChar(0x1F) + euro),
    };
    for (const QString &text : fields) {
        SCOPED_TRACE(text.left(12).toStdString());
        const QJsonObject object{{"i", 13}, {"f", 14074000.0}, {"g", text}, {"a", text},
                                 {"n", text}, {"m", text},     {"e", text}};
        UsersPage::ChannelEntry entry;
        QString problem;
        ASSERT_TRUE(UsersPage::readEntry(object, entry, &problem)) << problem.toStdString();
        TunedFreqClass tuning;
        // Numbers are set to their widest printed forms, the most negative qint64 and negative
        // doubles with many digits, so that only the text fields vary.
        tuning.rx = std::numeric_limits<qint64>::min();
        tuning.frequency = -1.23456789012e-308;
        tuning.mode = entry.mode;
        tuning.name = entry.name;
        tuning.location = entry.location;
        tuning.ipAddress = entry.address;
        tuning.extension = entry.extension;
        tuning.startTimestamp = -std::numeric_limits<double>::max();
        tuning.endTimestamp = -std::numeric_limits<double>::max();
        // Measured in UTF-8 bytes, the form in which the record is stored.
        const qsizetype bytes = ConnectionLog::tuningRecord(tuning).toUtf8().size();
        EXPECT_LE(bytes, ConnectionLog::longestRecordBytes);
        if (text == widest)
            EXPECT_EQ(bytes, ConnectionLog::longestRecordBytes);
    }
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
    // An empty return means the line was written; the non-ASCII text is stored as UTF-8.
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
    // A folder that does not exist, and where present /dev/full, make the write fail with a
    // problem text.
    EXPECT_FALSE(ConnectionLog::appendLine(missingFolder, "x").isEmpty());
    if (QFile::exists("/dev/full"))
        EXPECT_FALSE(ConnectionLog::appendLine("/dev/full", "x").isEmpty()) << "disk full";
}

TEST_F(ConnectionLogTest, ControlCharactersOfValuesBecomeBlanks)
{
    struct Case
    {
        QString value;
        QString written;
    };
    // A tab becomes one blank and CR LF two, and controls 0x01 and 0x1F become blanks while 0x7F
    // stays. The forged name's tabs and line feeds are blanked, so it cannot start a record of its
    // own.
    const Case cases[] = {
        {"night owl", "night owl"},
        {"a\tb", "a b"},
        {"a\r\nb", "a  b"},
        {QString::fromUtf8("\x01\x1f K\xC3\xB6ln \x7f"), QString::fromUtf8("   K\xC3\xB6ln \x7f")},
        {forgedName, QString(forgedName).replace(u'\t', u' ').replace(u'\n', u' ')},
    };
    for (const Case &c : cases) {
        TunedFreqClass tuning;
        tuning.rx = 1;
        tuning.frequency = 7040;
        tuning.mode = "usb";
        tuning.name = c.value;
        tuning.location = c.value;
        tuning.ipAddress = "192.0.2.5";
        tuning.extension = c.value;
        // Field 3 is the name, 4 the location, 5 the address and 6 the extension.
        const QStringList fields = ConnectionLog::tuningRecord(tuning).split(u'\t');
        ASSERT_EQ(fields.size(), 10) << c.value.toStdString();
        EXPECT_EQ(fields[3], c.written);
        EXPECT_EQ(fields[4], c.written);
        EXPECT_EQ(fields[5], "192.0.2.5");
        EXPECT_EQ(fields[6], c.written);

        UsersPage::ChannelEntry entry;
        entry.channel = 1;
        entry.hz = 7040000;
        entry.mode = "usb";
        entry.name = c.value;
        entry.address = "192.0.2.5";
        entry.location = c.value;
        entry.connectedTime = "0:01:05";
        entry.extension = c.value;
        // The extension follows the connected time, after a blank.
        EXPECT_EQ(ConnectionLog::changeLine(moment, entry),
                  "12/13/26 07:05:09 RX1: 7040.000 usb (" + c.written + " 192.0.2.5, " + c.written
                      + ") 0:01:05 " + c.written);
    }
}

TEST_F(ConnectionLogTest, FullDiskLeavesTheFileOnItsLastWholeLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("LOGDATA0.TXT");
    put(path, "0\t7040\tusb\tann\tOslo\t198.51.100.7\t\t1\t2\t\n");
    const QByteArray before = contents(path);
    {
        // Room for part of the next record only.
        const FileSizeLimit limit(before.size() + 10);
        ASSERT_TRUE(limit.isSet());
        // With only 10 bytes to spare, the longer record cannot fit and the append reports a
        // problem.
        EXPECT_FALSE(ConnectionLog::appendLine(path, "1\t7074\tusb\tbob\tRome\t192.0.2.9\t\t3\t4\t").isEmpty());
    }
    EXPECT_EQ(contents(path), before) << "what was stored stays, and no cut record is left";
    // Once there is room again the next record is whole and readable.
    EXPECT_EQ(ConnectionLog::appendLine(path, "2\t7100\tcw\tcy\tBern\t192.0.2.7\t\t5\t6\t"), QString());
    EXPECT_EQ(contents(path), before + "2\t7100\tcw\tcy\tBern\t192.0.2.7\t\t5\t6\t\n");
}

TEST_F(ConnectionLogTest, AppendAfterACutLineStartsOnANewLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("LOGDATA0.TXT");
    // The file ends inside a record, with no line feed.
    put(path, "0\t7040\tusb\tann\tOslo\t198.51.100.7\t\t1\t2\t\n1\t70");
    EXPECT_EQ(ConnectionLog::appendLine(path, "2\t7100\tcw\tcy\tBern\t192.0.2.7\t\t5\t6\t"), QString());
    // appendLine first ends the cut piece with a line feed, so the new record starts its own line
    // while the piece itself is kept.
    EXPECT_EQ(contents(path), "0\t7040\tusb\tann\tOslo\t198.51.100.7\t\t1\t2\t\n1\t70\n"
                              "2\t7100\tcw\tcy\tBern\t192.0.2.7\t\t5\t6\t\n");
}

TEST_F(ConnectionLogTest, APipeInPlaceOfTheLogIsReportedWithoutBlocking)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("LOG0.TXT");
    // A pipe with no reader: opening it for writing could wait forever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    QString problem;
    // finishesWithin fails the test if the append takes longer than hangBoundMs.
    ASSERT_TRUE(finishesWithin(hangBoundMs, [&] { problem = ConnectionLog::appendLine(path, "line"); }))
        << "appending to a pipe nobody reads blocked";
    EXPECT_FALSE(problem.isEmpty());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The pipe is still in place after the append; no regular file replaced it.
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}
