#include "PollingFixture.h"

#include "polling/UsersPage.h"

#include <QDir>
#include <QFile>

#include <functional>

namespace {

// One /users line with one busy channel 0.
QByteArray channelLine(double hz, const QByteArray &name)
{
    return R"([{"i":0,"n":")" + name + R"(","g":"Lyon","f":)" + QByteArray::number(hz, 'f', 0)
        + R"(,"m":"usb","t":"0:00:05","e":"","a":"203.0.113.9","ca":0}])" + '\n';
}

FakeReceiver::User listener()
{
    FakeReceiver::User user;
    user.name = QStringLiteral("beside");
    user.address = QStringLiteral("192.0.2.5");
    user.hz = 7100000;
    return user;
}

QStringList fileLines(const QString &text)
{
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

// A hostile receiver answers every poll with a reply built to write as much
// as it can: many lines whose channel changes from line to line, or a user
// name of megabytes that changes on every poll. What it gets written per
// poll stays small, and the receiver beside it is read on every tick.
TEST_F(PollingFixture, HostileReplyWritesABoundedAmountPerPoll)
{
    const struct {
        const char *name;
        std::function<QByteArray(int poll)> body;
        QString told;
    } hostiles[] = {
        {"many lines, each one a retune",
         [](int poll) {
             QByteArray body;
             for (int i = 0; i < 5000; ++i)
                 body += channelLine(7000000 + 1000.0 * ((poll + i) % 2), "many");
             return body;
         },
         QStringLiteral("Kiwi 0 sent 5000 lines of channels; only the first 4 are read")},
        {"a name past the length kept, new on every poll",
         [](int poll) {
             return channelLine(7000000 + 1000.0 * (poll % 2), QByteArray(1100, 'a') + QByteArray::number(poll));
         },
         QStringLiteral("Kiwi 0 sent a channel text longer than 1024 characters; only its start is kept")},
        {"a name of 2 MB, new on every poll",
         [](int poll) {
             return channelLine(7000000 + 1000.0 * (poll % 2), QByteArray(2 * 1024 * 1024, 'a') + QByteArray::number(poll));
         },
         // The line without its line feed; the poll's number is one digit.
         QStringLiteral("Skipped /users line of kiwi 0 (%1 characters; lines of more than %2 are not read): ")
             .arg(channelLine(7000000, QByteArray(2 * 1024 * 1024 + 1, 'a')).size() - 1)
             .arg(UsersPage::maxLineChars)},
    };
    constexpr int ticks = 5;
    // A log line or record holds six texts of the entry and a few dozen
    // characters of its own.
    constexpr qsizetype longestLine = 6 * UsersPage::maxFieldChars + 100;
    for (const auto &hostile : hostiles) {
        SCOPED_TRACE(hostile.name);
        QFile::remove(QDir(programFolder.path()).filePath(QStringLiteral("LOG0.TXT")));
        QFile::remove(QDir(programFolder.path()).filePath(QStringLiteral("LOGDATA0.TXT")));
        window.TextAreaDebug()->clear();
        configureReceivers(2);
        int polls = 0;
        kiwi(0).setHandler("/users", [&](const FakeReceiver::Request &) {
            FakeReceiver::Response response;
            response.body = hostile.body(polls++);
            return response;
        });
        kiwi(1).connectUser(0, listener());

        double lastGoodReply = 0;
        for (int t = 0; t < ticks; ++t) {
            tickAndWaitAll(t0.addSecs(5 * t));
            EXPECT_GT(app().lastReceivedStatusTimestamp.value(1), lastGoodReply) << "tick " << t;
            lastGoodReply = app().lastReceivedStatusTimestamp.value(1);
        }
        EXPECT_EQ(kiwi(1).requestCount("/users"), ticks);

        for (const char *file : {"LOG0.TXT", "LOGDATA0.TXT"}) {
            const QStringList lines = fileLines(fileText(QLatin1String(file)));
            EXPECT_LE(lines.size(), ticks * UsersPage::maxLinesPerReply) << file;
            for (const QString &line : lines)
                ASSERT_LE(line.size(), longestLine) << file;
        }
        for (const QString &row : mainRows())
            EXPECT_LE(row.size(), longestLine);
        const QStringList debug = debugLines();
        EXPECT_TRUE(std::any_of(debug.begin(), debug.end(),
                                [&](const QString &line) { return line.startsWith(hostile.told); }))
            << debug.join(u'\n').left(2000).toStdString();
    }
}

// A /status page whose text field is megabytes long: the field is kept to
// its start where the page is read, so the Main tab's header row, rebuilt on
// every tick, stays short; the Debug tab names the receiver and the field
// for every page that sent it.
TEST_F(PollingFixture, LongStatusFieldIsKeptToItsStart)
{
    const QByteArray value = "\xC3\xA9" + QByteArray(8'000'000, 'v'); // "é" and 8 MB
    const QString kept = QChar(0xE9) + QString(UsersPage::maxFieldChars - 1, u'v');
    const QString version = QStringLiteral("KiwiSDR_v1.665");
    const QString gpsToSnr = QStringLiteral(" GPS:8 4 240 12345  uptime: 2.0 hours   SNR: 23 17   ");
    const QString antenna = QStringLiteral("Test dipole");
    const struct {
        const char *key;
        QString KiwiSDRClass::*field;
        QString status;
    } cases[] = {
        {"sw_version", &KiwiSDRClass::sw_version, "Status OK " + kept + gpsToSnr + antenna},
        {"antenna", &KiwiSDRClass::antenna, "Status OK " + version + gpsToSnr + kept},
        {"name", &KiwiSDRClass::name, "Status OK " + version + gpsToSnr + antenna},
        {"status", &KiwiSDRClass::status, "Status OK " + version + gpsToSnr + antenna},
        {"offline", &KiwiSDRClass::offline, "Status OK " + version + gpsToSnr + antenna},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        window.TextAreaDebug()->clear();
        configureReceivers(1);
        kiwi(0).setStatusValue(c.key, value);
        tickAndWaitAll(t0);
        tickAndWaitAll(t0.addSecs(5));

        EXPECT_TRUE(window.KiwiSDR[0].*c.field == kept) << (window.KiwiSDR[0].*c.field).size() << " characters kept";
        const QStringList rows = mainRows();
        ASSERT_FALSE(rows.isEmpty());
        const QString header = QStringLiteral("127.0.0.1: %1 ").arg(kiwi(0).port()) + c.status;
        EXPECT_TRUE(rows.first() == header) << rows.first().size() << " characters: "
                                            << rows.first().left(300).toStdString();
        const QString told = QStringLiteral("Kiwi 0 sent a /status %1 longer than %2 characters; only its start is kept")
                                 .arg(QLatin1String(c.key))
                                 .arg(UsersPage::maxFieldChars);
        EXPECT_EQ(debugLines().count(told), 2) << "one line for each page read";
    }
}
