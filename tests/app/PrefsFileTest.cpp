/*
 * Tests the binary settings file: written settings read back and encode to the same bytes; the
 * layout has 400 zero bytes, two empty texts, big-endian 32-bit words, texts of one length byte
 * then UTF-8, and 40000 trailing zero bytes; a missing or cut file gives the defaults or what was
 * read so far; out-of-range values are adjusted on reading; damaged counts are bounded; and a
 * failed or needless write leaves the old file in place. The fixture resets the settings before
 * and after each test, and helpers fill every field with values off the defaults, so that a field
 * the reader skipped would be seen.
 */
#include "app/App.h"
#include "app/PrefsFile.h"
#include "mainwindow/Window1.h"
#include "support/FileSizeLimit.h"
#include "support/FinishesWithin.h"
#include "support/HangBound.h"
#include "support/MainWindowOfTheTest.h"
#include "support/SettingsReset.h"

#include "BuildConfig.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QPlainTextEdit>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

class PrefsFileTest : public ::testing::Test
{
protected:
    // The reset at both ends keeps one test's settings and file from reaching another.
    void SetUp() override { resetSettings(); }
    void TearDown() override { resetSettings(); }

    // Three receivers, two alarms and a value off the default in every field.
    static void fillEveryField(App &a)
    {
        // Three receivers, one with a non-ASCII address, so a two-byte UTF-8 character is encoded
        // and decoded too.
        a.numberOfKiwiSDR = 3;
        a.url = {"kiwi-one.example", "10.1.2.3", QString::fromUtf8("k\u00f8be.example")};
        a.port = {"8073", "8074", "80"};
        a.doNotifyLogonOff = {true, false, true};
        a.doSave = {false, true, true};
        a.numLines = {4, 8, 14};
        a.lastReceivedStatusTimestamp = {1.0, 2.0, 3.0};
        a.kiwiStatusMsg = {"a", "b", "c"};
        a.doNotifyFreqChange = {true, true, false};
        a.updateSecs = 17;
        a.ignoreIP = "192.168.";
        a.prefsWindowWidth = 1024;
        a.prefsWindowHeight = 700;
        AlarmClass first;
        first.range = "7000-7100";
        first.enabled = true;
        AlarmClass second;
        second.range = "6925";
        a.alarms = {first, second};
        a.prefsUserNameMarkers = "observer";
        a.prefsAddressMarkers = "labels.example";
        a.prefsPortMarkers = "8075";
        a.prefsAdminMarkers = true;
        a.prefsMarkerRangeLow = 100;
        a.prefsMarkerRangeHigh = 20000;
        a.prefsCheckStatusAndAlarm = true;
        a.noUpdateCheck = true;
        a.lastUpdateCheckVersion = 250;
    }

    // Values off what reading a missing or cut file gives for the fields it
    // sets, so that a reading that left them alone would show.
    static void offTheDefaults(App &a)
    {
        a.updateSecs = 0;
        a.prefsUserNameMarkers.clear();
        a.prefsAddressMarkers = "labels.example";
        a.prefsPortMarkers = "8075";
        a.prefsMarkerRangeLow = 100;
        a.prefsMarkerRangeHigh = 0;
    }

    // An ASSERT in this void helper returns from the helper only; the test itself carries on.
    static void writeFile(const QByteArray &bytes)
    {
        QFile file(PrefsFile::path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

// Reads the 32-bit big-endian word at offset; the caller must keep offset + 4 within the bytes.
quint32 wordAt(const QByteArray &bytes, qsizetype offset)
{
    return qFromBigEndian<quint32>(bytes.constData() + offset);
}

} // namespace

TEST_F(PrefsFileTest, WrittenFileReadsBackAndWritesAgainByteForByte)
{
    fillEveryField(app());
    app().WritePrefs();
    QFile file(PrefsFile::path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    file.close();

    resetSettings();
    writeFile(written);
    app().ReadPrefs();

    App &a = app();
    EXPECT_EQ(a.numberOfKiwiSDR, 3);
    EXPECT_EQ(a.url, (QList<QString>{"kiwi-one.example", "10.1.2.3", QString::fromUtf8("k\u00f8be.example")}));
    EXPECT_EQ(a.port, (QList<QString>{"8073", "8074", "80"}));
    EXPECT_EQ(a.doNotifyLogonOff, (QList<bool>{true, false, true}));
    EXPECT_EQ(a.doSave, (QList<bool>{false, true, true}));
    EXPECT_EQ(a.numLines, (QList<qint64>{4, 8, 14}));
    EXPECT_EQ(a.doNotifyFreqChange, (QList<bool>{true, true, false}));
    // Timestamps and status messages were filled with 1, 2, 3 and "a", "b", "c", yet read back as
    // zeros and empty texts: they do not come back from the file.
    EXPECT_EQ(a.lastReceivedStatusTimestamp, (QList<double>{0, 0, 0}));
    EXPECT_EQ(a.kiwiStatusMsg, (QList<QString>{"", "", ""}));
    EXPECT_EQ(a.updateSecs, 17);
    EXPECT_EQ(a.ignoreIP, QStringLiteral("192.168."));
    EXPECT_EQ(a.prefsWindowWidth, 1024);
    EXPECT_EQ(a.prefsWindowHeight, 700);
    ASSERT_EQ(a.alarms.size(), 2);
    EXPECT_EQ(a.alarms[0].range, QStringLiteral("7000-7100"));
    EXPECT_TRUE(a.alarms[0].enabled);
    EXPECT_EQ(a.alarms[1].range, QStringLiteral("6925"));
    EXPECT_FALSE(a.alarms[1].enabled);
    EXPECT_EQ(a.prefsUserNameMarkers, QStringLiteral("observer"));
    EXPECT_EQ(a.prefsAddressMarkers, QStringLiteral("labels.example"));
    EXPECT_EQ(a.prefsPortMarkers, QStringLiteral("8075"));
    EXPECT_TRUE(a.prefsAdminMarkers);
    EXPECT_EQ(a.prefsMarkerRangeLow, 100);
    EXPECT_EQ(a.prefsMarkerRangeHigh, 20000);
    EXPECT_TRUE(a.prefsCheckStatusAndAlarm);
    EXPECT_TRUE(a.noUpdateCheck);
    EXPECT_EQ(a.lastUpdateCheckVersion, 250);

    // Encoding what was read gives the written bytes again, byte for byte.
    EXPECT_EQ(PrefsFile::encode(a), written);
}

TEST_F(PrefsFileTest, LayoutMatchesTheFixedFieldOrder)
{
    fillEveryField(app());
    const QByteArray bytes = PrefsFile::encode(app());

    EXPECT_EQ(bytes.left(400), QByteArray(400, '\0'));
    EXPECT_EQ(bytes.mid(400, 2), QByteArray(2, '\0')); // two empty reserved texts
    EXPECT_EQ(wordAt(bytes, 402), 17u);                // refresh period
    EXPECT_EQ(wordAt(bytes, 406), 3u);                 // receiver count
    // A text is its length byte, 0x10 = 16, followed by the 16 bytes of the address; the port text
    // "8073" follows as length 4 plus its four bytes.
    EXPECT_EQ(bytes.mid(410, 17), QByteArray("\x10kiwi-one.example"));
    EXPECT_EQ(bytes.mid(427, 5), QByteArray("\x04" "8073"));
    // Two single bytes, 1 then 0, then the word 4, the first receiver's line count.
    EXPECT_EQ(bytes.mid(432, 2), QByteArray("\x01\x00", 2));
    EXPECT_EQ(wordAt(bytes, 434), 4u);
    EXPECT_EQ(bytes.right(40000), QByteArray(40000, '\0'));

    // 40448 bytes plus 9 and the two texts per receiver, 2 and the range per
    // alarm, and the four free texts.
    const qsizetype texts = 16 + 4 + 8 + 4 + QString::fromUtf8("k\u00f8be.example").toUtf8().size() + 2;
    const qsizetype alarms = 2 + 9 + 2 + 4;
    const qsizetype freeTexts = 8 + 8 + 14 + 4;
    // Worked: texts are 16 + 4 + 8 + 4 + 13 + 2 = 47, since "købe.example" is 13 bytes in UTF-8;
    // alarms are 2 + 9 + 2 + 4 = 17; free texts are 8 + 8 + 14 + 4 = 34; so 40448 + 27 + 47 + 17 +
    // 34 = 40573 bytes.
    EXPECT_EQ(bytes.size(), 40448 + 3 * 9 + texts + alarms + freeTexts);

    // The update-check word, then the skipped version, then the three switches.
    const qsizetype tail = bytes.size() - 40000;
    EXPECT_EQ(bytes.mid(tail - 3, 3), QByteArray("\x01\x01\x00", 3));
    EXPECT_EQ(wordAt(bytes, tail - 7), 250u);
    EXPECT_EQ(wordAt(bytes, tail - 11), 4592u);
}

// With the free texts empty, encoding reset settings gives exactly the 40448-byte base counted in
// the layout test.
TEST_F(PrefsFileTest, EmptySettingsGiveTheSmallestFile)
{
    app().prefsUserNameMarkers.clear();
    app().prefsAddressMarkers.clear();
    app().prefsPortMarkers.clear();
    EXPECT_EQ(PrefsFile::encode(app()).size(), 40448);
}

TEST_F(PrefsFileTest, NoFileGivesTheDefaults)
{
    // Values off the defaults are set first, so each default checked below must have been set by
    // ReadPrefs itself.
    offTheDefaults(app());
    app().ReadPrefs();
    const App &a = app();
    EXPECT_EQ(a.numberOfKiwiSDR, 1);
    EXPECT_EQ(a.url, QList<QString>{QString::fromUtf8(BuildConfig::defaultReceiver)});
    EXPECT_EQ(a.port, QList<QString>{"8073"});
    EXPECT_EQ(a.numLines, QList<qint64>{4});
    EXPECT_EQ(a.doNotifyLogonOff, QList<bool>{false});
    EXPECT_EQ(a.doSave, QList<bool>{false});
    EXPECT_EQ(a.doNotifyFreqChange, QList<bool>{false});
    EXPECT_EQ(a.lastReceivedStatusTimestamp, QList<double>{0});
    EXPECT_EQ(a.kiwiStatusMsg, QList<QString>{QString()});
    EXPECT_EQ(a.updateSecs, 4);
    EXPECT_EQ(a.prefsUserNameMarkers, QStringLiteral("name"));
    EXPECT_EQ(a.prefsAddressMarkers, QString::fromUtf8(BuildConfig::defaultReceiver));
    EXPECT_EQ(a.prefsPortMarkers, QStringLiteral("8073"));
    EXPECT_EQ(a.prefsMarkerRangeLow, 0);
    EXPECT_EQ(a.prefsMarkerRangeHigh, 30000);
    EXPECT_TRUE(a.alarms.isEmpty());
    EXPECT_EQ(a.prefsWindowWidth, 0);
    EXPECT_EQ(a.prefsWindowHeight, 0);
    EXPECT_FALSE(a.noUpdateCheck);
    EXPECT_FALSE(a.prefsCheckStatusAndAlarm);
    EXPECT_TRUE(a.ignoreIP.isEmpty());

    // The next quit stores one receiver record.
    const QByteArray bytes = PrefsFile::encode(a);
    // The receiver count word sits at offset 406, after the 400 zero bytes, the two empty texts
    // and the refresh word.
    EXPECT_EQ(wordAt(bytes, 406), 1u);
}

// Each case encodes filled settings with one field changed, fills everything again so that the old
// values differ, then decodes. Traced: refresh 0 gives 1, 3601 and -5 give 3600; a low end of
// 30001 gives 0; a high end of 30001 or 0 gives 30000; low above high is kept as it is; empty
// marker texts give their defaults; -7 survives as a signed word.
TEST_F(PrefsFileTest, ReadingAdjustsOutOfRangeValues)
{
    const struct {
        const char *name;
        std::function<void(App &)> set;
        std::function<void(const App &)> check;
    } cases[] = {
        {"refresh 0 reads as 1", [](App &a) { a.updateSecs = 0; }, [](const App &a) { EXPECT_EQ(a.updateSecs, 1); }},
        {"refresh 3601 reads as 3600", [](App &a) { a.updateSecs = 3601; }, [](const App &a) { EXPECT_EQ(a.updateSecs, 3600); }},
        {"negative refresh reads as 3600", [](App &a) { a.updateSecs = -5; }, [](const App &a) { EXPECT_EQ(a.updateSecs, 3600); }},
        {"low end 30001 reads as 0", [](App &a) { a.prefsMarkerRangeLow = 30001; }, [](const App &a) { EXPECT_EQ(a.prefsMarkerRangeLow, 0); }},
        {"high end 30001 reads as 30000", [](App &a) { a.prefsMarkerRangeHigh = 30001; }, [](const App &a) { EXPECT_EQ(a.prefsMarkerRangeHigh, 30000); }},
        {"high end 0 reads as 30000", [](App &a) { a.prefsMarkerRangeHigh = 0; }, [](const App &a) { EXPECT_EQ(a.prefsMarkerRangeHigh, 30000); }},
        {"low above high stays", [](App &a) { a.prefsMarkerRangeLow = 500; a.prefsMarkerRangeHigh = 400; },
         [](const App &a) { EXPECT_EQ(a.prefsMarkerRangeLow, 500); EXPECT_EQ(a.prefsMarkerRangeHigh, 400); }},
        {"empty DX texts read as defaults",
         [](App &a) { a.prefsUserNameMarkers.clear(); a.prefsAddressMarkers.clear(); a.prefsPortMarkers.clear(); },
         [](const App &a) {
             EXPECT_EQ(a.prefsUserNameMarkers, QStringLiteral("name"));
             EXPECT_EQ(a.prefsAddressMarkers, QString::fromUtf8(BuildConfig::defaultReceiver));
             EXPECT_EQ(a.prefsPortMarkers, QStringLiteral("8073"));
         }},
        {"skipped version is signed", [](App &a) { a.lastUpdateCheckVersion = -7; },
         [](const App &a) { EXPECT_EQ(a.lastUpdateCheckVersion, -7); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        resetSettings();
        fillEveryField(app());
        c.set(app());
        const QByteArray bytes = PrefsFile::encode(app());
        // Read over values that differ from what the reading must give.
        fillEveryField(app());
        PrefsFile::decode(bytes, app());
        c.check(app());
    }
}

// The word lies 11 bytes before the trailing zeros; only the exact value 4592 sets noUpdateCheck,
// and 0, 1, 4593 or any other word leaves the check on.
TEST_F(PrefsFileTest, UpdateCheckWordIsOffOnlyAt4592)
{
    fillEveryField(app());
    const QByteArray bytes = PrefsFile::encode(app());
    const qsizetype wordOffset = bytes.size() - 40000 - 11;
    for (const quint32 word : {4592u, 0u, 1u, 4593u, 0x11F00000u}) {
        QByteArray changed = bytes;
        qToBigEndian<quint32>(word, changed.data() + wordOffset);
        resetSettings();
        PrefsFile::decode(changed, app());
        EXPECT_EQ(app().noUpdateCheck, word == 4592u) << word;
    }
}

// Worked: 200 characters of two bytes each are 400 bytes; 127 of them make 254 bytes, while 128
// would make 256, more than the 255 a length byte can hold, so the text is cut to 254 bytes and
// the encoding is 255 bytes with the length byte.
TEST_F(PrefsFileTest, LongTextIsCutAtACharacterBoundary)
{
    // 200 two-byte characters are 400 bytes; 255 would split one.
    const QString longText(200, QChar(0x00f8));
    const QByteArray encoded = PrefsFile::encodeText(longText);
    EXPECT_EQ(quint8(encoded[0]), 254);
    EXPECT_EQ(encoded.size(), 255);
    EXPECT_EQ(QString::fromUtf8(encoded.mid(1)), QString(127, QChar(0x00f8)));

    // 300 one-byte characters are cut to 255; with no receivers stored, the marker text that
    // follows must still decode whole, which shows the reader consumed exactly the stored length.
    app().ignoreIP = QString(300, QLatin1Char('x'));
    app().prefsUserNameMarkers = QStringLiteral("observer");
    app().numberOfKiwiSDR = 0;
    const QByteArray bytes = PrefsFile::encode(app());
    resetSettings();
    PrefsFile::decode(bytes, app());
    EXPECT_EQ(app().ignoreIP, QString(255, QLatin1Char('x')));
    EXPECT_EQ(app().prefsUserNameMarkers, QStringLiteral("observer")); // the stream stayed in step
}

// Only the first numberOfKiwiSDR receivers are written, though the arrays still hold three
// entries.
TEST_F(PrefsFileTest, OnlyConfiguredReceiversAreStored)
{
    fillEveryField(app());
    app().numberOfKiwiSDR = 2; // "Update" shortened the list
    const QByteArray bytes = PrefsFile::encode(app());
    resetSettings();
    PrefsFile::decode(bytes, app());
    EXPECT_EQ(app().numberOfKiwiSDR, 2);
    EXPECT_EQ(app().url.size(), 2);
    EXPECT_EQ(app().doNotifyFreqChange, (QList<bool>{true, true}));
}

// Every length from 0 up to the end of the meaningful data is tried; the ASSERTs stop at the first
// failing length and print it.
TEST_F(PrefsFileTest, FileCutAtAnyByteReadsWithoutCrashing)
{
    fillEveryField(app());
    const QByteArray whole = PrefsFile::encode(app());
    const qsizetype meaningful = whole.size() - 40000;
    for (qsizetype length = 0; length <= meaningful; ++length) {
        resetSettings();
        offTheDefaults(app());
        writeFile(whole.left(length));
        app().ReadPrefs();
        const App &a = app();
        ASSERT_GE(a.numberOfKiwiSDR, 0) << length;
        ASSERT_LE(a.numberOfKiwiSDR, 3) << length;
        // The eight arrays stay together and hold every configured receiver.
        for (qsizetype size : {a.port.size(), a.doNotifyLogonOff.size(), a.doSave.size(), a.numLines.size(),
                               a.lastReceivedStatusTimestamp.size(), a.kiwiStatusMsg.size(),
                               a.doNotifyFreqChange.size()})
            ASSERT_EQ(size, a.url.size()) << length;
        ASSERT_GE(a.url.size(), a.numberOfKiwiSDR) << length;
        ASSERT_GE(a.updateSecs, 1) << length;
        ASSERT_LE(a.updateSecs, 3600) << length;
        ASSERT_FALSE(a.prefsUserNameMarkers.isEmpty()) << length;
    }
    // Cut before the receiver count: the default receiver.
    resetSettings();
    offTheDefaults(app());
    // 405 bytes also cut the refresh word, which spans offsets 402 to 405, so the refresh period
    // comes out as the default 4 as well.
    writeFile(whole.left(405));
    app().ReadPrefs();
    EXPECT_EQ(app().numberOfKiwiSDR, 1);
    EXPECT_EQ(app().updateSecs, 4);
    // Cut after the first receiver record: what was read stays.
    resetSettings();
    // 441 bytes: the 410-byte header plus the first receiver's record of 17 + 5 bytes of texts and
    // 9 bytes of fixed fields.
    writeFile(whole.left(410 + 16 + 1 + 4 + 1 + 2 + 4 + 3));
    app().ReadPrefs();
    EXPECT_EQ(app().numberOfKiwiSDR, 1);
    EXPECT_EQ(app().url.value(0), QStringLiteral("kiwi-one.example"));
    EXPECT_EQ(app().updateSecs, 17);
}

// The refresh word 5 comes before the damaged count, so it is still read; the count is bounded by
// App::maxReceivers and the arrays stay the same length as the count.
TEST_F(PrefsFileTest, HugeCountsAreNotTrusted)
{
    // A damaged count of four billion receivers over a short file.
    QByteArray bytes(400, '\0');
    bytes += QByteArray(2, '\0');
    bytes += QByteArray("\x00\x00\x00\x05", 4);
    bytes += QByteArray("\xff\xff\xff\xff", 4);
    bytes += QByteArray(40000, '\0');
    PrefsFile::decode(bytes, app());
    EXPECT_EQ(app().updateSecs, 5);
    EXPECT_LE(app().numberOfKiwiSDR, App::maxReceivers);
    EXPECT_EQ(app().url.size(), app().numberOfKiwiSDR);

    // More well-formed receivers than slots: the first are kept, the rest of
    // the file is still read in step.
    resetSettings();
    app().numberOfKiwiSDR = 30;
    app().growReceiverArrays(30);
    for (int i = 0; i < 30; ++i)
        app().url[i] = QStringLiteral("rx%1").arg(i);
    const qint64 last = App::maxReceivers - 1;
    // A flag in the last kept slot and the version after all 30 records must both come through, so
    // the surplus records are read past rather than ending the reading.
    app().doNotifyFreqChange[last] = true;
    app().lastUpdateCheckVersion = 333;
    const QByteArray many = PrefsFile::encode(app());
    resetSettings();
    PrefsFile::decode(many, app());
    EXPECT_EQ(app().numberOfKiwiSDR, App::maxReceivers);
    EXPECT_EQ(app().url.size(), App::maxReceivers);
    EXPECT_EQ(app().url.last(), QStringLiteral("rx%1").arg(last));
    EXPECT_TRUE(app().doNotifyFreqChange[last]);
    EXPECT_EQ(app().lastUpdateCheckVersion, 333);
}

// Traced: a stored count of 4000000000 or 102 reads as 101, while 101, 14 and 0 read as stored;
// the other receivers' counts stay 4 and 14.
TEST_F(PrefsFileTest, ChannelRowCountIsCutToTheMainTabRows)
{
    // A damaged count of four billion rows would have the Main tab make them all.
    const struct {
        qint64 stored;
        qint64 read;
    } cases[] = {{4000000000, 101}, {102, 101}, {101, 101}, {14, 14}, {0, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        resetSettings();
        fillEveryField(app());
        app().numLines[1] = c.stored;
        const QByteArray bytes = PrefsFile::encode(app());
        resetSettings();
        PrefsFile::decode(bytes, app());
        EXPECT_EQ(app().numLines, (QList<qint64>{4, c.read, 14}));
    }
}

// Decoding appends the file's two alarms after the one already in the list: three in all, with the
// existing one first.
TEST_F(PrefsFileTest, ReadingAppendsAlarmsToTheList)
{
    fillEveryField(app());
    const QByteArray bytes = PrefsFile::encode(app());
    resetSettings();
    AlarmClass existing;
    existing.range = "1000";
    app().alarms = {existing};
    PrefsFile::decode(bytes, app());
    ASSERT_EQ(app().alarms.size(), 3);
    EXPECT_EQ(app().alarms[0].range, QStringLiteral("1000"));
}

// A limit of 1000 bytes is far below the file's size, so the write cannot complete; the old file
// must still be there, whole.
TEST_F(PrefsFileTest, FailedWriteKeepsThePreviousFile)
{
    fillEveryField(app());
    app().WritePrefs();
    QFile file(PrefsFile::path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    // A file-size limit makes the write fail part way (for root too).
    {
        // The limit holds only inside this scope, so the file is read back afterwards without it.
        const FileSizeLimit limit(1000);
        ASSERT_TRUE(limit.isSet());
        app().updateSecs = 99;
        app().WritePrefs();
    }

    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

// Quitting without a change leaves the settings file as it was: same file,
// same time; a changed setting is written.
TEST_F(PrefsFileTest, UnchangedSettingsLeaveTheFileAlone)
{
    fillEveryField(app());
    app().WritePrefs();
    const QByteArray name = QFile::encodeName(PrefsFile::path());
    // Both access and modification times are set to a fixed second in the past, so a rewrite would
    // show as a new modification time.
    const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, name.constData(), old, 0), 0);
    struct stat before {};
    ASSERT_EQ(::stat(name.constData(), &before), 0);

    app().Event_CancelClose(); // what every quit runs
    struct stat after {};
    ASSERT_EQ(::stat(name.constData(), &after), 0);
    // An unchanged inode shows the file was not replaced by another; the old modification time
    // shows it was not written in place.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, old[1].tv_sec);

    app().updateSecs = 77;
    app().WritePrefs();
    ASSERT_EQ(::stat(name.constData(), &after), 0);
    EXPECT_NE(after.st_mtim.tv_sec, old[1].tv_sec);
    resetSettings(false);
    app().ReadPrefs();
    EXPECT_EQ(app().updateSecs, 77);
}

// A pipe in place of the file must not keep the window from ever opening,
// and is neither read nor replaced: the defaults apply, the Debug tab says why.
TEST_F(PrefsFileTest, PipeInPlaceOfTheFileIsNeitherWaitedOnNorReplaced)
{
    // A named pipe at the settings path: opening a pipe for reading can wait for a writer forever,
    // so both ReadPrefs and WritePrefs run under finishesWithin.
    const QByteArray name = QFile::encodeName(PrefsFile::path());
    ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
    const MainWindowOfTheTest ownWindow;
    window1().TextAreaDebug()->clear();
    offTheDefaults(app());
    ASSERT_TRUE(finishesWithin(hangBoundMs, [] { app().ReadPrefs(); })) << "reading the settings blocked";
    EXPECT_EQ(app().numberOfKiwiSDR, 1);
    EXPECT_EQ(app().url, QList<QString>{QString::fromUtf8(BuildConfig::defaultReceiver)});
    EXPECT_EQ(app().updateSecs, 4);
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return window1().TextAreaDebug()->toPlainText().contains(QStringLiteral("not a regular file")); }, hangBoundMs));

    app().updateSecs = 9;
    // The write must not replace the pipe with a regular file either; the mode checked below is
    // still a FIFO.
    ASSERT_TRUE(finishesWithin(hangBoundMs, [] { app().WritePrefs(); }));
    struct stat info {};
    ASSERT_EQ(::stat(name.constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the pipe was replaced";
}

TEST(AppReceiverArrays, GrowKeepsTheEightArraysTogether)
{
    resetSettings();
    // growReceiverArrays only grows: asking for 2 after 3 keeps all three slots and "keep", and
    // asking for 4 adds one default slot to each of the eight arrays.
    app().growReceiverArrays(3);
    app().url[0] = "keep";
    app().growReceiverArrays(2); // never shrinks
    app().growReceiverArrays(4);
    EXPECT_EQ(app().url, (QList<QString>{"keep", "", "", ""}));
    EXPECT_EQ(app().numLines, (QList<qint64>{0, 0, 0, 0}));
    EXPECT_EQ(app().doNotifyFreqChange.size(), 4);
    EXPECT_EQ(app().kiwiStatusMsg.size(), 4);
    resetSettings();
}
