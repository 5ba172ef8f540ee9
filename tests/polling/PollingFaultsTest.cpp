#include "PollingFixture.h"

#include "mainwindow/BoundedTextArea.h"
#include "platform/Folders.h"
#include "polling/UsersPage.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextDocument>
#include <QPlainTextEdit>
#include <QTemporaryFile>

namespace {

const QByteArray busyChannel0 =
    R"({"i":0,"n":"owl","g":"Lyon","f":7040000,"m":"usb","t":"0:00:01","e":"","a":"192.0.2.5"})";

FakeReceiver::Response body(const QByteArray &text)
{
    FakeReceiver::Response r;
    r.body = text;
    return r;
}

int countStartingWith(const QStringList &lines, const QString &prefix)
{
    return int(std::count_if(lines.begin(), lines.end(),
                             [&](const QString &l) { return l.startsWith(prefix); }));
}

} // namespace

// A /users line the program cannot read is reported once on the Debug tab and
// skipped; channels handled before the fault keep their effects, and polling
// goes on with the next reply.
TEST_F(PollingFixture, BadUsersLinesAreReportedAndSkipped)
{
    struct Case {
        const char *name;
        QByteArray line;
        bool channel0Handled;
    };
    const Case cases[] = {
        {"not JSON", "[{\"i\":0,\"f\":7040000,]", false},
        {"element not an object", "[" + busyChannel0 + ",5]", true},
        {"channel number as text", "[" + busyChannel0 + R"(,{"i":"1","f":7000000}])", true},
        {"frequency as text", "[" + busyChannel0 + R"(,{"i":1,"f":"7000000"}])", true},
        {"name as a number", "[" + busyChannel0 + R"(,{"i":1,"n":5}])", true},
        {"null address", "[" + busyChannel0 + R"(,{"i":1,"a":null}])", true},
        {"nested garbage", R"([[[[[[{"i":0}]]]]]])", false},
    };
    configureReceivers(1);
    int second = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        configureReceivers(1);
        kiwi(0).setOverride("/users", body(c.line + '\n'));
        tickAndWaitAll(t0.addSecs(second += 5));

        const QStringList debug = debugLines();
        EXPECT_EQ(countStartingWith(debug, "Skipped /users line of kiwi 0 ("), 1);
        EXPECT_EQ(logRows(0).size(), c.channel0Handled ? 1 : 0);
        EXPECT_EQ(window.KiwiSDR[0].oldLines[0], c.channel0Handled ? "7040.000 usb" : "");
        EXPECT_EQ(window.KiwiSDR[0].oldLines[1], "");

        // Still polling: the next good reply is handled in full.
        kiwi(0).clearOverride("/users");
        kiwi(0).connectUser(1, {"ann", "Oslo", "198.51.100.7", 14074000, "usb", "0:00:10", ""});
        tickAndWaitAll(t0.addSecs(second += 5));
        EXPECT_EQ(window.KiwiSDR[0].oldLines[1], "14074.000 usb");
        EXPECT_EQ(countStartingWith(debugLines(), "Skipped"), 1);
    }
}

TEST_F(PollingFixture, LinesOfOtherShapesGoNoFurther)
{
    configureReceivers(1);
    window.ProcessLine(0, R"({"i":0,"f":7040000})");
    window.ProcessLine(0, R"("[text]")");
    EXPECT_EQ(countStartingWith(debugLines(), "Skipped /users line of kiwi 0 ("), 2);
    window.ProcessLine(0, "[]");
    EXPECT_EQ(app().numLines[0], 0);
    EXPECT_EQ(app().lastReceivedStatusTimestamp[0], 0.0) << "no entry, no reply time";

    // A slot without settings is dropped without indexing anything.
    window.ProcessLine(7, "[" + QString::fromUtf8(busyChannel0) + "]");
    window.ProcessLine(-1, "[" + QString::fromUtf8(busyChannel0) + "]");
    EXPECT_TRUE(logRows(7).isEmpty());
    EXPECT_TRUE(window.KiwiSDR[7].oldLines[0].isEmpty());
}

// A line is refused unread, with a Debug line, once it is longer than any
// receiver's can be; up to there it is read whatever its form.
TEST_F(PollingFixture, LinesPastTheLongestReceiverLineAreNotRead)
{
    const QString start = QStringLiteral(R"([{"i":0,"n":"o\/wl","g":")");
    const QString end = QStringLiteral(R"(","f":7040000,"m":"usb","t":"0:00:01","e":"","a":"192.0.2.5"}])");
    const auto lineOf = [&](qsizetype length) {
        return start + QString(length - start.size() - end.size(), u'x') + end;
    };
    const struct {
        const char *name;
        qsizetype length;
        bool read;
    } cases[] = {
        {"receiver-sized line", 2000, true},
        {"as long as a line may be", UsersPage::maxLineChars, true},
        {"one character longer", UsersPage::maxLineChars + 1, false},
        {"as long as a whole reply", HttpSocket::defaultMaxBodySize, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        configureReceivers(1);
        const QString line = lineOf(c.length);
        ASSERT_EQ(line.size(), c.length);
        window.ProcessLine(0, line);
        EXPECT_EQ(window.KiwiSDR[0].oldLines[0], c.read ? "7040.000 usb" : "");
        EXPECT_EQ(app().numLines[0], c.read ? 1 : 0);
        const QStringList debug = debugLines();
        EXPECT_EQ(countStartingWith(debug, "Skipped /users line of kiwi 0 ("), c.read ? 0 : 1);
        if (!c.read) {
            EXPECT_TRUE(debug.last().startsWith(QStringLiteral("Skipped /users line of kiwi 0 (%1 characters; lines of "
                                                               "more than %2 are not read): [{")
                                                    .arg(c.length)
                                                    .arg(UsersPage::maxLineChars)))
                << debug.last().left(300).toStdString();
            EXPECT_LT(debug.last().size(), 1000) << "the Debug line shows the start of the line only";
        }
    }
}

// The longest line a receiver sends: every channel with each text field
// past the length kept, and escapes in its texts. Every channel is read, its
// texts cut, each with its row and log line in the line's order.
TEST_F(PollingFixture, LongestReceiverLineIsReadWhole)
{
    configureReceivers(1, false, false, false);
    const qsizetype over = UsersPage::maxFieldChars + 76;
    QStringList entries;
    for (qsizetype channel = 0; channel < KiwiSDRClass::tunedChannels; ++channel) {
        const auto field = [&](QChar letter) { return QString(over, letter); };
        entries.append(QStringLiteral(R"({"i":%1,"n":"\u00e9%2","g":"%3","f":%4,"m":"%5","t":"%6","e":"%7",)"
                                      R"("a":"%8","z":0,"wf":0,"fc":0,"rt":0,"rn":0,"rs":"","c":0,"fo":0,"ca":0,)"
                                      R"("nc":0,"ns":0})")
                           .arg(channel)
                           .arg(field(u'n'), field(u'g'))
                           .arg(7000000 + 1000 * channel)
                           .arg(field(u'm'), field(u't'), field(u'e'), field(u'a')));
    }
    const QString line = u'[' + entries.join(u',') + u']';
    ASSERT_LT(line.size(), UsersPage::maxLineChars);
    window.ProcessLine(0, line);

    EXPECT_EQ(app().numLines[0], KiwiSDRClass::tunedChannels);
    const QStringList rows = mainRows();
    ASSERT_EQ(rows.size(), KiwiSDRClass::tunedChannels + 1);
    const QStringList logs = logRows(0);
    ASSERT_EQ(logs.size(), KiwiSDRClass::tunedChannels);
    const QString keptName = QString::fromUtf8("\u00e9") + QString(UsersPage::maxFieldChars - 1, u'n');
    for (qsizetype channel = 0; channel < KiwiSDRClass::tunedChannels; ++channel) {
        const QString start = QStringLiteral("RX%1: %2.000 ").arg(channel).arg(7000 + channel);
        EXPECT_TRUE(rows[channel + 1].startsWith(start)) << rows[channel + 1].left(40).toStdString();
        EXPECT_TRUE(rows[channel + 1].contains(u'(' + keptName + u' '));
        EXPECT_TRUE(logs[channel].contains(start)) << logs[channel].left(60).toStdString();
    }
    EXPECT_EQ(debugLines().count(QStringLiteral("Kiwi 0 sent a channel text longer than %1 characters; only its start "
                                                "is kept")
                                     .arg(UsersPage::maxFieldChars)),
              1);
}

// Channel numbers outside the tracked ones get their Main tab row (when it
// can have one) and go no further: no log line, segment, record or notice.
TEST_F(PollingFixture, ChannelsOutsideTheTrackedRange)
{
    configureReceivers(1);
    const QByteArray firstUntracked = QByteArray::number(KiwiSDRClass::tunedChannels);
    kiwi(0).setOverride("/users", body(R"([{"i":20,"f":7040000,"m":"usb","a":"x"},)"
                                       R"({"i":-1,"f":7050000,"m":"usb","a":"y"},)"
                                       R"({"i":)" + firstUntracked + R"(,"f":7060000,"m":"usb","a":"z"},)"
                                       R"({"i":99999999999,"f":7070000,"m":"usb","a":"w"}])"
                                       "\n"));
    tickAndWaitAll(t0);
    tickAndWaitAll(t0.addSecs(5));
    EXPECT_EQ(app().numLines[0], 4);
    const QStringList rows = mainRows();
    ASSERT_EQ(rows.size(), 22);
    // The rows of that channel and of 20 lie past the last receiver's block, whose
    // every channel write blanks what follows it; the huge number got no row.
    for (int r = 5; r < rows.size(); ++r)
        EXPECT_TRUE(rows[r].isEmpty()) << r;
    EXPECT_TRUE(logRows(0).isEmpty());
    EXPECT_TRUE(notices().isEmpty());
    EXPECT_EQ(fileText("LOGDATA0.TXT"), "<missing>");
    EXPECT_TRUE(app().kiwiStatusMsg[0].startsWith("Status OK")) << "the entries still count as replies";
}

// A log or record file that cannot be written is reported on the Debug tab;
// the log list keeps its row and polling goes on.
TEST_F(PollingFixture, UnwritableFilesAreReported)
{
    configureReceivers(1);
    QTemporaryFile notAFolder;
    ASSERT_TRUE(notAFolder.open());
    Folders::setProgramFolderForTesting(notAFolder.fileName());

    kiwi(0).connectUser(3, {"owl", "Lyon", "192.0.2.5", 7040000, "usb", "0:00:01", ""});
    tickAndWaitAll(t0);
    kiwi(0).retune(3, 7041000, "usb");
    tickAndWaitAll(t0.addSecs(5));

    EXPECT_EQ(logRows(0).size(), 2);
    const QStringList debug = debugLines();
    EXPECT_EQ(countStartingWith(debug, "Could not write " + QDir(notAFolder.fileName()).filePath("LOG0.TXT")), 2);
    EXPECT_EQ(countStartingWith(debug, "Could not write " + QDir(notAFolder.fileName()).filePath("LOGDATA0.TXT")), 1);
    EXPECT_EQ(window.KiwiSDR[0].receiverTunings[3].frequency, 7041.0);
}

TEST_F(PollingFixture, DebugTextKeepsNewestLines)
{
    constexpr int total = 20005;
    for (int i = 0; i < total; ++i)
        window.AppendDebugLine(QString::number(i));
    const QStringList lines = debugLines();
    ASSERT_EQ(lines.size(), 20000);
    EXPECT_EQ(lines.first(), "5");
    EXPECT_EQ(lines.last(), QString::number(total - 1));
}

// A receiver whose channels all change on every poll, each with text fields
// past the length kept, after a session's worth of earlier lines: the Debug
// tab keeps its newest whole lines within its character bound, long before
// its line bound would act.
TEST_F(PollingFixture, DebugTextKeepsNewestCharactersOfLongChangeLines)
{
    configureReceivers(1, false, false, false);
    const int channels = int(KiwiSDRClass::tunedChannels);
    // Each change line carries three fields kept to 1,024 characters.
    const int perTick = channels * 3 * 1024;
    // Earlier lines fill the area to a tick's worth below its bound.
    const QString filler(1990, u'f');
    const int earlier = (BoundedTextArea::keptCharacters - perTick) / (filler.size() + 10);
    for (int i = 0; i < earlier; ++i)
        window.AppendDebugLine(QStringLiteral("earlier %1 ").arg(i, 5, 10, QChar(u'0')) + filler);
    ASSERT_LT(window.TextAreaDebug()->document()->characterCount(), BoundedTextArea::keptCharacters);

    kiwi(0).setChannelCount(channels);
    const auto mark = [](int tick, int channel) { return QStringLiteral("<%1.%2>").arg(tick).arg(channel); };
    const auto longField = [&](int tick, int channel, char16_t letter) {
        return mark(tick, channel) + QString(1100, QChar(letter));
    };
    constexpr int ticks = 3;
    for (int tick = 0; tick < ticks; ++tick) {
        for (int channel = 0; channel < channels; ++channel) {
            kiwi(0).connectUser(channel, {longField(tick, channel, u'n'), longField(tick, channel, u'g'),
                                          longField(tick, channel, u'a'), 7000000.0 + 1000 * tick, "usb",
                                          "0:00:01", ""});
        }
        tickAndWaitAll(t0.addSecs(tick));
    }

    EXPECT_LE(window.TextAreaDebug()->document()->characterCount(), BoundedTextArea::keptCharacters);
    const QStringList lines = debugLines();
    const QString newest = QString::number(channels - 1) + u' ' + mark(ticks - 1, channels - 1);
    EXPECT_EQ(countStartingWith(lines, newest), 1) << "the newest change is kept";
    EXPECT_EQ(countStartingWith(lines, "earlier 00000 "), 0) << "the oldest lines are gone";
    EXPECT_EQ(countStartingWith(lines, QString::number(channels - 1) + u' ' + mark(0, channels - 1)), 1)
        << "the first tick's changes are kept";
    const QRegularExpression wholeLine(QStringLiteral("^earlier \\d{5} f{1990}$"));
    EXPECT_TRUE(wholeLine.match(lines.constFirst()).hasMatch())
        << "whole lines go: " << lines.constFirst().left(80).toStdString();
}

TEST_F(PollingFixture, ChannelBeyondTheTrackedRangeInAnEarlierBlock)
{
    configureReceivers(2);
    window.ProcessLine(0, R"([{"i":0},{"i":20,"f":7040000,"m":"usb","a":"x","t":"0:01"}])");
    const QStringList rows = mainRows();
    ASSERT_EQ(rows.size(), 22);
    EXPECT_EQ(rows[21], QString("RX20: 7040.000 usb ( x, ) 0:01 "));
    EXPECT_TRUE(logRows(0).isEmpty());
}
