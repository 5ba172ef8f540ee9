// Many busy fake receivers in one process, for long runs: every receiver has
// all of its channels taken, and on each step a few users leave, arrive or
// retune, so the program under test logs, records and redraws all the time.
//
// Some receivers may misbehave the way real ones on bad links do (--kinds);
// --stats keeps a file with each receiver's /users requests and the longest
// wait between two of them, to show that the good ones were polled on time.
#include "app/App.h"
#include "platform/HttpSocket.h"
#include "polling/KiwiSDRClass.h"
#include "support/EndlessReplyServer.h"
#include "support/FakeDirectoryServer.h"
#include "support/FakeReceiver.h"
#include "support/FakeRankingServer.h"
#include "support/FakeReceiverSnr.h"
#include "support/MixedScriptNames.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTextStream>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

namespace {

// How a receiver behaves. A new kind is one more row: its name, what it
// does, and how it sets a receiver up.
struct Kind
{
    const char *name;
    const char *description;
    std::function<void(FakeReceiver &)> setUp;
    // What it does on each step besides the common churn (may be empty).
    std::function<void(FakeReceiver &, QRandomGenerator &)> everyStep = {};
};

// What the redirecting kinds need to know of the run.
struct RedirectTargets
{
    // The port of the run's TLS server, which hands names under
    // redirectZone back to the redirecting receiver.
    quint16 httpsPort = 18443;
    // Where the redirect-to receivers send their polls, one address each,
    // in the receivers' order; taken as they are set up.
    QList<QByteArray> fixedTargets;
};

RedirectTargets &redirectTargets()
{
    static RedirectTargets targets;
    return targets;
}

// Names under these zones exist only for a name server of the run's own
// (scripts/name-server.py): the first answers, the second never does.
const QByteArray redirectZone = ".redirect.test";
const QByteArray hangingZone = ".hang.test";

// Every request of /users and /status, asked for by address, answered with
// a redirect to the same path on a name never used before; a request that
// comes back under the redirect zone (through the TLS server) is answered.
void redirectEveryPoll(FakeReceiver &kiwi, const QByteArray &namePrefix, const QByteArray &zone, quint16 port)
{
    for (const QByteArray path : {QByteArrayLiteral("/users"), QByteArrayLiteral("/status")}) {
        kiwi.setHandler(path, [&kiwi, path, namePrefix, zone, port](const FakeReceiver::Request &request) {
            static int serial = 0;
            FakeReceiver::Response response;
            if (request.header("Host").contains(redirectZone)) {
                response.body = path == "/users" ? kiwi.usersBody() : kiwi.statusBody();
                return response;
            }
            response.status = 302;
            response.headers = {{"Location", namePrefix + QByteArray::number(++serial) + zone + ':'
                                                 + QByteArray::number(port) + path}};
            return response;
        });
    }
}

// Every request of /users and /status answered with a redirect to the same
// path under the next of the fixed targets (an https server of the run's
// own, a certificate of its choosing); a request that comes back under that
// target's host and port (through the TLS server) is answered.
void redirectToFixedTarget(FakeReceiver &kiwi)
{
    QList<QByteArray> &targets = redirectTargets().fixedTargets;
    const QByteArray target = targets.isEmpty() ? QByteArray() : targets.takeFirst();
    const QByteArray authority = QUrl(QString::fromLatin1(target)).authority().toLatin1();
    for (const QByteArray path : {QByteArrayLiteral("/users"), QByteArrayLiteral("/status")}) {
        kiwi.setHandler(path, [&kiwi, path, target, authority](const FakeReceiver::Request &request) {
            FakeReceiver::Response response;
            if (request.header("Host") == authority) {
                response.body = path == "/users" ? kiwi.usersBody() : kiwi.statusBody();
                return response;
            }
            response.status = 302;
            response.headers = {{"Location", target + path}};
            return response;
        });
    }
}

FakeReceiver::User randomUser(QRandomGenerator &random, int serial)
{
    FakeReceiver::User user;
    user.name = QStringLiteral("listener %1").arg(serial);
    user.location = QStringLiteral("Town %1, XX").arg(serial % 97);
    // Documentation ranges only: these addresses are never contacted.
    user.address = QStringLiteral("198.51.100.%1").arg(serial % 250 + 1);
    user.hz = 1000.0 * random.bounded(100, 30000);
    static const char *const modes[] = {"am", "usb", "lsb", "cw", "nbfm"};
    user.mode = QString::fromLatin1(modes[random.bounded(5)]);
    user.connectedTime = QStringLiteral("0:%1:00").arg(random.bounded(10, 59));
    return user;
}

// A listener whose name, once percent-decoded, ends the record it is written
// into and spells out a whole one of its own for the address 203.0.113.66.
FakeReceiver::User forgingUser(QRandomGenerator &random)
{
    FakeReceiver::User user = randomUser(random, 0);
    user.name = QStringLiteral("x\n0\t7000\tusb\tFORGED\tNowhere\t203.0.113.66\t\t3848800000\t3848882800\t\n");
    return user;
}

// A /users line of empty channel objects just under the program's body limit.
QByteArray floodLine()
{
    const qsizetype objects = (HttpSocket::defaultMaxBodySize - 16) / 3;
    QByteArray line;
    line.reserve(objects * 3 + 2);
    line += "[{}";
    for (qsizetype i = 1; i < objects; ++i)
        line += ",{}";
    return line + "]\n";
}

// /users as many one-channel lines (about 8 MB) whose frequency alternates
// from one line to the next, so every line is a new tuning.
FakeReceiver::Response manyLines()
{
    constexpr int lines = 150000;
    // Short enough for 150,000 of them to stay under the program's 8 MB body limit.
    const auto line = [](const char *hz) {
        return QByteArrayLiteral("[{\"i\":0,\"n\":\"a\",\"f\":") + hz
            + QByteArrayLiteral(",\"m\":\"usb\",\"a\":\"9\"}]\n");
    };
    const QByteArray pair = line("7000000") + line("7100000");
    FakeReceiver::Response response;
    response.body = pair.repeated(lines / 2);
    return response;
}

// A listener whose 2 MB name is new on every step.
FakeReceiver::User bigNameUser(QRandomGenerator &random, int serial)
{
    FakeReceiver::User user = randomUser(random, serial);
    user.name = QString(2 * 1024 * 1024, QChar(u'a' + serial % 26));
    return user;
}

// A listener whose text fields are each 1,100 characters, longer than the
// program keeps, and new on every step.
FakeReceiver::User longFieldsUser(QRandomGenerator &random, int serial)
{
    FakeReceiver::User user = randomUser(random, serial);
    const auto longText = [serial](QChar letter) { return QString::number(serial) + QString(1100, letter); };
    user.name = longText(u'n');
    user.location = longText(u'g');
    user.address = longText(u'a');
    user.extension = longText(u'e');
    user.connectedTime = longText(u't');
    return user;
}

// One 8 MB /users line whose only JSON escape sends it down the slow path.
QByteArray escapedFloodLine()
{
    QByteArray line = floodLine();
    line.replace(0, 3, QByteArrayLiteral("[{\"n\":\"\\u0041\"}"));
    return line;
}

// A /snr history of about `bytes` bytes: a sample a minute up to now, each
// band swinging through the day with a few dB of noise, written in the
// shortest form the program reads (no quotes, no noise statistics), so that
// the program's 8 MiB body limit holds about 100,000 samples.
QByteArray snrHistory(qsizetype bytes)
{
    QRandomGenerator random(20261214);
    const QDateTime now = QDateTime::currentDateTime();
    QList<QByteArray> samples; // newest first
    qsizetype size = 2;
    for (qint64 minute = 0;; ++minute) {
        const QDateTime at = now.addSecs(-60 * minute);
        QByteArray sample = "{ts:" + FakeReceiverSnr::stamp(at).toLatin1() + ",snr:[{lo:0";
        for (int band = 0; band < 6; ++band) {
            static constexpr int base[] = {28, 24, 36, 30, 18, 9};
            const double phase = 2.0 * std::numbers::pi * at.time().msecsSinceStartOfDay() / 86400000.0 + 0.7 * band;
            const int snr = base[band] + int(std::lround(5 * std::sin(phase))) + random.bounded(-3, 4);
            sample += ",snr:" + QByteArray::number(qBound(0, snr, 50));
        }
        sample += "}";
        if (size + sample.size() + 2 > bytes)
            break;
        size += sample.size() + 2;
        samples.append(sample);
    }
    std::reverse(samples.begin(), samples.end());
    return "[" + samples.join(",\n") + "]\n";
}

// From the fifth request of /status on, the key's value is 8 MB (with the
// rest of the page under the program's 8 MiB body limit), so that a run
// samples the program's memory before it.
void setLongStatusValue(FakeReceiver &kiwi, const QByteArray &key)
{
    if (kiwi.requestCount("/status") >= 5)
        kiwi.setStatusValue(key, QByteArray(8 * 1000 * 1000, 'v'));
}

// The public ranking list, that many rows: ordinary receivers below one,
// ranked first, whose name or whose address (with a scheme other than
// http, so no web address) is a text of the given length.
QByteArray rankingList(const QString &longPart, qsizetype characters, int rows)
{
    const QString text(characters, u'r');
    QList<FakeRankingServer::Entry> entries = {
        {QStringLiteral("long"), longPart == QLatin1String("name") ? text : QStringLiteral("Long address"),
         longPart == QLatin1String("address") ? QLatin1String("ftp://") + text : QStringLiteral("127.0.0.1:9"),
         QStringLiteral("60")}};
    // Their SNRs from 40 down to 21, however many there are.
    for (int i = 0; i + 1 < rows; ++i) {
        entries.append({QString::number(i), QStringLiteral("Ranked receiver %1").arg(i),
                        QStringLiteral("127.0.0.1:9"), QString::number(40 - i * 19 / qMax(1, rows - 2))});
    }
    return FakeRankingServer::listBody(entries);
}

// The options of the ranking list: where it is served, and which part of
// its first row is how long.
QList<QCommandLineOption> rankingOptions()
{
    const auto option = [](const char *name, const char *help, const char *value, const char *byDefault) {
        return QCommandLineOption(QLatin1String(name), QLatin1String(help), QLatin1String(value),
                                  QLatin1String(byDefault));
    };
    return {option("ranking-port", "Also serve the public ranking list at http://127.0.0.1:<port>/kiwi.gps.json.",
                   "port", ""),
            option("ranking-long", "The part of its first row that is long: name or address (no web address).",
                   "part", "name"),
            option("ranking-characters", "How long that part is.", "count", "8000000"),
            option("ranking-rows", "How many rows the list has, the long one first.", "count", "21"),
            QCommandLineOption(QStringLiteral("ranking-interim-heads"),
                               QStringLiteral("Answer at the ranking list's port with \"100 Continue\" heads "
                                              "without end instead of the list."))};
}

const std::vector<Kind> &kinds()
{
    static const std::vector<Kind> table = {
        {"good", "answers at once", [](FakeReceiver &) {}},
        {"slow", "every third answer: the head and half the body, the rest 2.5 s later",
         [](FakeReceiver &kiwi) { kiwi.setSlowAnswers(3, SlowLink{2500, false}); }},
        {"flood", "/users is one line of about 2.8 million channels (8 MB)",
         [](FakeReceiver &kiwi) {
             FakeReceiver::Response flood;
             flood.body = floodLine();
             kiwi.setOverride("/users", flood);
         }},
        {"forged", "channel 0's user name forges a tuning record; it reconnects on every step",
         [](FakeReceiver &) {},
         [](FakeReceiver &kiwi, QRandomGenerator &random) { kiwi.connectUser(0, forgingUser(random)); }},
        {"manylines", "/users is 150,000 one-channel lines (8 MB), each tuned away from the one before",
         [](FakeReceiver &kiwi) { kiwi.setOverride("/users", manyLines()); }},
        {"bigname", "channel 0's user has a 2 MB name, new on every step",
         [](FakeReceiver &) {},
         [](FakeReceiver &kiwi, QRandomGenerator &random) {
             static int serial = 0;
             kiwi.connectUser(0, bigNameUser(random, ++serial));
         }},
        {"longfields", "every channel gets a new user on every step, each text field 1,100 characters",
         [](FakeReceiver &) {},
         [](FakeReceiver &kiwi, QRandomGenerator &random) {
             static int serial = 0;
             for (int channel = 0; channel < KiwiSDRClass::tunedChannels; ++channel)
                 kiwi.connectUser(channel, longFieldsUser(random, ++serial));
         }},
        {"escape", "/users is one 8 MB line holding one JSON escape",
         [](FakeReceiver &kiwi) {
             FakeReceiver::Response flood;
             flood.body = escapedFloodLine();
             kiwi.setOverride("/users", flood);
         }},
        {"chunks", "every answer is an endless stream of one-byte chunks (replaces the receiver)",
         [](FakeReceiver &) {}},
        {"interim-heads", "every answer is \"100 Continue\" heads without end (replaces the receiver)",
         [](FakeReceiver &) {}},
        {"redirect-https",
         "every /users and /status request is redirected to https://r-<n>.redirect.test:<https-port>, a new name "
         "each time; asked for under that name (through the run's TLS server) it answers",
         [](FakeReceiver &kiwi) {
             redirectEveryPoll(kiwi, "https://r-", redirectZone, redirectTargets().httpsPort);
         }},
        {"redirect-hanging",
         "every /users and /status request is redirected to http://h-<n>.hang.test:8073, a new name each time",
         [](FakeReceiver &kiwi) { redirectEveryPoll(kiwi, "http://h-", hangingZone, 8073); }},
        {"redirect-to",
         "every /users and /status request is redirected to the same path under the next --redirect-to address; "
         "asked for under that address (through the run's TLS server) it answers",
         redirectToFixedTarget},
        {"falls-silent",
         "answers until --silent-after seconds from the start, then takes every request and never answers",
         [](FakeReceiver &) {}},
        {"snr8m", "/snr is a history of about 100,000 samples a minute apart, just under 8 MiB",
         [](FakeReceiver &kiwi) { FakeReceiverSnr::servePage(kiwi, snrHistory(8 * 1024 * 1024 - 1024)); }},
        {"snr1m", "/snr is a history of about 12,000 samples a minute apart (1 MB)",
         [](FakeReceiver &kiwi) { FakeReceiverSnr::servePage(kiwi, snrHistory(1000 * 1000)); }},
        {"status-version", "/status has sw_version= followed by 8 MB from its fifth request on",
         [](FakeReceiver &) {},
         [](FakeReceiver &kiwi, QRandomGenerator &) { setLongStatusValue(kiwi, "sw_version"); }},
        {"status-antenna", "/status has antenna= followed by 8 MB from its fifth request on",
         [](FakeReceiver &) {},
         [](FakeReceiver &kiwi, QRandomGenerator &) { setLongStatusValue(kiwi, "antenna"); }},
    };
    return table;
}

const Kind *kindNamed(const QString &name)
{
    for (const Kind &kind : kinds()) {
        if (name == QLatin1String(kind.name))
            return &kind;
    }
    return nullptr;
}

// The kinds whose receiver is replaced by a server of endless replies.
std::optional<EndlessReplyServer::Stream> endlessReplyOf(const Kind &kind)
{
    if (qstrcmp(kind.name, "chunks") == 0)
        return EndlessReplyServer::Stream::OneByteChunks;
    if (qstrcmp(kind.name, "interim-heads") == 0)
        return EndlessReplyServer::Stream::InterimHeads;
    return std::nullopt;
}

QString kindsHelp()
{
    QString help = QStringLiteral("Comma-separated kinds of the first receivers; the rest are good. Kinds:");
    for (const Kind &kind : kinds())
        help += QStringLiteral(" %1 (%2);").arg(QLatin1String(kind.name), QLatin1String(kind.description));
    return help;
}

// Requests of one receiver's /users page and the longest wait between two.
struct PollRecord
{
    int requests = 0;
    qint64 lastMs = -1;
    qint64 longestGapMs = 0;
    // The last /users request answered, in ms since the epoch (0: none).
    qint64 lastAnsweredEpochMs = 0;
    bool silent = false;
};

// From then on the receiver takes every request and answers none, as one
// whose computer hangs; says when, and when it last answered /users.
void fallSilentLater(FakeReceiver &kiwi, PollRecord &record, int receiver, int seconds)
{
    QTimer::singleShot(seconds * 1000, &kiwi, [&kiwi, &record, receiver] {
        FakeReceiver::Response silence;
        silence.noAnswer = true;
        for (const char *path : {"/users", "/status", "/snr", "/"})
            kiwi.setOverride(path, silence);
        record.silent = true;
        QTextStream(stdout) << "receiver " << receiver << " fell silent at " << QDateTime::currentMSecsSinceEpoch()
                            << " ms since the epoch; its last /users answer at " << record.lastAnsweredEpochMs
                            << Qt::endl;
    });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Busy fake KiwiSDR receivers on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption firstPort(QStringLiteral("first-port"), QStringLiteral("Port of the first receiver."),
                                       QStringLiteral("port"), QStringLiteral("18073"));
    const QCommandLineOption count(QStringLiteral("receivers"), QStringLiteral("Number of receivers."),
                                   QStringLiteral("count"), QString::number(App::maxReceivers));
    const QCommandLineOption changes(QStringLiteral("changes"), QStringLiteral("Channel changes per receiver per step."),
                                     QStringLiteral("count"), QStringLiteral("2"));
    const QCommandLineOption stepMs(QStringLiteral("step-ms"), QStringLiteral("Milliseconds between steps."),
                                    QStringLiteral("ms"), QStringLiteral("1000"));
    const QCommandLineOption kindList(QStringLiteral("kinds"), kindsHelp(), QStringLiteral("list"));
    const QCommandLineOption statsFile(QStringLiteral("stats"),
                                       QStringLiteral("File rewritten every step: receiver, kind, port, "
                                                      "/users requests, longest gap in ms, the last /users "
                                                      "answer in ms since the epoch."),
                                       QStringLiteral("file"));
    const QCommandLineOption versionWord(QStringLiteral("version-word"),
                                         QStringLiteral("Also answer the version query on 127.0.0.1:80 with one "
                                                        "word of this many characters."),
                                         QStringLiteral("characters"));
    const QCommandLineOption directoryLineFeeds(
        QStringLiteral("directory-linefeeds"),
        QStringLiteral("Also serve a receiver directory page of this many line feeds at "
                       "http://127.0.0.1:<directory-port>/public/."),
        QStringLiteral("count"));
    const QCommandLineOption directoryNameBytes(
        QStringLiteral("directory-name-bytes"),
        QStringLiteral("Also serve a receiver directory page whose first entry's name is this many bytes, "
                       "at http://127.0.0.1:<directory-port>/public/."),
        QStringLiteral("bytes"));
    const QCommandLineOption directoryPort(QStringLiteral("directory-port"),
                                           QStringLiteral("Port of the receiver directory."), QStringLiteral("port"),
                                           QStringLiteral("18072"));
    parser.addOptions(
        {firstPort, count, changes, stepMs, kindList, statsFile, versionWord, directoryLineFeeds, directoryNameBytes,
         directoryPort});
    parser.addOptions(rankingOptions());
    const QCommandLineOption directoryLongNames(
        QStringLiteral("directory-long-names"),
        QStringLiteral("Also serve a receiver directory page of this many mixed-script names of 1,030 characters, "
                       "at http://127.0.0.1:<directory-port>/public/."),
        QStringLiteral("count"));
    parser.addOption(directoryLongNames);
    const QCommandLineOption httpsPort(QStringLiteral("https-port"),
                                       QStringLiteral("The port that redirect-https receivers redirect to."),
                                       QStringLiteral("port"), QStringLiteral("18443"));
    const QCommandLineOption silentAfter(QStringLiteral("silent-after"),
                                         QStringLiteral("When falls-silent receivers stop answering."),
                                         QStringLiteral("seconds"), QStringLiteral("20"));
    const QCommandLineOption redirectTo(QStringLiteral("redirect-to"),
                                        QStringLiteral("Where the next redirect-to receiver sends its polls "
                                                       "(https://host:port, no path)."),
                                        QStringLiteral("address"));
    parser.addOptions({httpsPort, silentAfter, redirectTo});
    parser.process(application);
    redirectTargets().httpsPort = static_cast<quint16>(parser.value(httpsPort).toUInt());
    for (const QString &target : parser.values(redirectTo))
        redirectTargets().fixedTargets.append(target.toLatin1());

    std::vector<const Kind *> kindOf;
    for (const QString &name : parser.value(kindList).split(u',', Qt::SkipEmptyParts)) {
        const Kind *kind = kindNamed(name.trimmed());
        if (!kind) {
            QTextStream(stderr) << "Unknown receiver kind: " << name << "\n" << kindsHelp() << "\n";
            return 1;
        }
        kindOf.push_back(kind);
    }

    const int receivers = qBound<int>(1, parser.value(count).toInt(), App::maxReceivers);
    const auto port0 = static_cast<quint16>(parser.value(firstPort).toUInt());
    QRandomGenerator random(20261213);
    int serial = 0;

    kindOf.resize(size_t(receivers), &kinds().front());
    QElapsedTimer clock;
    clock.start();
    std::vector<PollRecord> polls(static_cast<size_t>(receivers));
    std::vector<std::unique_ptr<FakeReceiver>> farm;
    // On threads of their own, so that the flood does not hold up the others.
    std::vector<std::unique_ptr<EndlessReplyServer>> chunkStreams;
    for (int r = 0; r < receivers; ++r) {
        auto kiwi = std::make_unique<FakeReceiver>();
        kiwi->setChannelCount(KiwiSDRClass::tunedChannels);
        kiwi->setStatusValue("name", QStringLiteral("Farm receiver %1").arg(r).toUtf8());
        for (int c = 0; c < KiwiSDRClass::tunedChannels; ++c)
            kiwi->connectUser(c, randomUser(random, serial++));
        kindOf[size_t(r)]->setUp(*kiwi);
        QObject::connect(kiwi.get(), &FakeReceiver::requestReceived, &application,
                         [&record = polls[size_t(r)], &clock](const QByteArray &path) {
                             if (path != "/users")
                                 return;
                             const qint64 now = clock.elapsed();
                             if (record.lastMs >= 0)
                                 record.longestGapMs = qMax(record.longestGapMs, now - record.lastMs);
                             record.lastMs = now;
                             ++record.requests;
                             if (!record.silent)
                                 record.lastAnsweredEpochMs = QDateTime::currentMSecsSinceEpoch();
                         });
        if (qstrcmp(kindOf[size_t(r)]->name, "falls-silent") == 0)
            fallSilentLater(*kiwi, polls[size_t(r)], r, parser.value(silentAfter).toInt());
        const auto port = static_cast<quint16>(port0 + r);
        if (const auto stream = endlessReplyOf(*kindOf[size_t(r)])) {
            chunkStreams.push_back(std::make_unique<EndlessReplyServer>(*stream));
            if (!chunkStreams.back()->start(port)) {
                QTextStream(stderr) << "Cannot listen on 127.0.0.1:" << port << "\n";
                return 1;
            }
            farm.push_back(std::move(kiwi));
            continue;
        }
        if (!kiwi->start(port)) {
            QTextStream(stderr) << "Cannot listen on 127.0.0.1:" << port0 + r << "\n";
            return 1;
        }
        farm.push_back(std::move(kiwi));
    }
    QTextStream(stdout) << receivers << " fake receivers on 127.0.0.1:" << port0 << "-"
                        << port0 + receivers - 1 << Qt::endl;

    FakeReceiver versionServer;
    if (parser.isSet(versionWord)) {
        const QByteArray word(parser.value(versionWord).toInt(), '9');
        versionServer.setHandler("/version/versionb.html", [word](const FakeReceiver::Request &) {
            FakeReceiver::Response response;
            response.body = word;
            return response;
        });
        if (!versionServer.start(80)) {
            QTextStream(stderr) << "Cannot listen on 127.0.0.1:80\n";
            return 1;
        }
    }

    FakeReceiver directoryServer;
    if (parser.isSet(directoryLineFeeds) || parser.isSet(directoryNameBytes) || parser.isSet(directoryLongNames)) {
        FakeReceiver::Response page;
        QString what;
        if (parser.isSet(directoryLongNames)) {
            const int names = parser.value(directoryLongNames).toInt();
            page.body = FakeDirectoryServer::pageFor(MixedScriptNames::directory<FakeDirectoryServer::Receiver>(names));
            what = QStringLiteral("of %1 mixed-script names of %2 characters (%3 bytes)")
                       .arg(names)
                       .arg(MixedScriptNames::reportedCharacters)
                       .arg(page.body.size());
        } else if (parser.isSet(directoryNameBytes)) {
            // Addresses in the documentation range: nothing connects to them.
            const QByteArray name(parser.value(directoryNameBytes).toLongLong(), 'n');
            page.body = FakeDirectoryServer::pageFor({{name, "192.0.2.1:8073"}, {"Short name", "192.0.2.2:8073"}});
            what = QStringLiteral("with a name of %1 bytes").arg(name.size());
        } else {
            page.body = QByteArray(parser.value(directoryLineFeeds).toLongLong(), '\n');
            what = QStringLiteral("of %1 line feeds").arg(page.body.size());
        }
        directoryServer.setOverride("/public/", page);
        QObject::connect(&directoryServer, &FakeReceiver::requestReceived, &application,
                         [what](const QByteArray &path) {
                             QTextStream(stdout) << "directory page " << what << " asked for at " << path << Qt::endl;
                         });
        if (!directoryServer.start(static_cast<quint16>(parser.value(directoryPort).toUInt()))) {
            QTextStream(stderr) << "Cannot listen on 127.0.0.1:" << parser.value(directoryPort) << "\n";
            return 1;
        }
    }

    FakeReceiver rankingServer;
    EndlessReplyServer endlessRanking(EndlessReplyServer::Stream::InterimHeads);
    const QString rankingPort = parser.value(QStringLiteral("ranking-port"));
    if (!rankingPort.isEmpty() && parser.isSet(QStringLiteral("ranking-interim-heads"))) {
        if (!endlessRanking.start(static_cast<quint16>(rankingPort.toUInt()))) {
            QTextStream(stderr) << "Cannot listen on 127.0.0.1:" << rankingPort << "\n";
            return 1;
        }
        QTextStream(stdout) << "the ranking list's port answers with interim heads without end" << Qt::endl;
    } else if (!rankingPort.isEmpty()) {
        FakeReceiver::Response list;
        list.body = rankingList(parser.value(QStringLiteral("ranking-long")),
                                parser.value(QStringLiteral("ranking-characters")).toLongLong(),
                                qMax(1, parser.value(QStringLiteral("ranking-rows")).toInt()));
        rankingServer.setOverride("/kiwi.gps.json", list);
        QObject::connect(&rankingServer, &FakeReceiver::requestReceived, &application,
                         [bytes = list.body.size()](const QByteArray &) {
                             QTextStream(stdout) << "ranking list of " << bytes << " bytes asked for" << Qt::endl;
                         });
        if (!rankingServer.start(static_cast<quint16>(rankingPort.toUInt()))) {
            QTextStream(stderr) << "Cannot listen on 127.0.0.1:" << rankingPort << "\n";
            return 1;
        }
    }

    const int changesPerStep = parser.value(changes).toInt();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &application, [&] {
        for (auto &kiwi : farm) {
            for (int i = 0; i < changesPerStep; ++i) {
                const int channel = random.bounded(int(KiwiSDRClass::tunedChannels));
                switch (random.bounded(3)) {
                case 0: kiwi->disconnectUser(channel); break;
                case 1: kiwi->connectUser(channel, randomUser(random, serial++)); break;
                default: kiwi->retune(channel, 1000.0 * random.bounded(100, 30000), QStringLiteral("usb")); break;
                }
            }
        }
        for (int r = 0; r < receivers; ++r) {
            if (const auto &everyStep = kindOf[size_t(r)]->everyStep)
                everyStep(*farm[size_t(r)], random);
        }
    });
    if (parser.isSet(statsFile)) {
        QObject::connect(&timer, &QTimer::timeout, &application, [&] {
            QSaveFile file(parser.value(statsFile));
            if (!file.open(QIODevice::WriteOnly))
                return;
            QTextStream out(&file);
            for (int r = 0; r < receivers; ++r) {
                const PollRecord &record = polls[size_t(r)];
                out << r << ' ' << kindOf[size_t(r)]->name << ' ' << port0 + r << ' ' << record.requests << ' '
                    << record.longestGapMs << ' ' << record.lastAnsweredEpochMs << '\n';
            }
            out.flush();
            file.commit();
        });
    }
    timer.start(qMax(10, parser.value(stepMs).toInt()));
    return application.exec();
}
