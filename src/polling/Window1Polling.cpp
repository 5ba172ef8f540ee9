#include "mainwindow/Window1.h"

#include "app/App.h"
#include "mainwindow/BoundedTextArea.h"
#include "platform/TextUtil.h"
#include "platform/TimeValue.h"
#include "polling/ConnectionLog.h"
#include "polling/MainTabLayout.h"
#include "polling/MyHTTPSocket.h"
#include "polling/MyHTTPStatusSocket.h"
#include "polling/NoticeTexts.h"
#include "polling/ReceiverHealth.h"
#include "polling/UsersPage.h"

#include <QJsonArray>
#include <QScopeGuard>
#include <QTextDocument>
#include <QPlainTextEdit>

namespace {

// How much of a refused /users line its Debug line quotes: enough to tell
// what the receiver sent. The line comes again on every poll, and a longer
// quote would push the other receivers' lines out of the Debug tab sooner.
constexpr qsizetype quotedUsersLineCharacters = 200;

template<typename T>
T entryOr(const QList<T> &list, qint64 index, T fallback)
{
    return index >= 0 && index < list.size() ? list[index] : fallback;
}

// A channel whose number has memory (log line, segment, notice) behind it.
bool isTrackedChannel(qint64 channel)
{
    return channel >= 0 && channel < KiwiSDRClass::tunedChannels;
}

// Stores the slot's channel count, cut to the rows the Main tab has; false
// when it had to be cut.
bool setChannelCount(qint64 slot, qint64 count)
{
    if (slot >= 0 && slot < app().numLines.size())
        app().numLines[slot] = UsersPage::boundedChannelCount(count);
    return count <= UsersPage::maxChannels;
}

QString tooManyChannels(qint64 slot, qint64 count)
{
    return QStringLiteral("Kiwi %1 lists %2 channels; only the first %3 are shown")
        .arg(slot)
        .arg(count)
        .arg(UsersPage::maxChannels);
}

QString textCut(qint64 slot)
{
    return QStringLiteral("Kiwi %1 sent a channel text longer than %2 characters; only its start is kept")
        .arg(slot)
        .arg(UsersPage::maxFieldChars);
}

} // namespace

void Window1::Timer1_Action()
{
    // Edits to the ignore file apply from this tick on.
    m_ignoreFile.lookAgain();
    for (qint64 slot = 0; slot <= app().numberOfKiwiSDR - 1; ++slot)
        GetUsersPage(slot);
    for (qint64 slot = 0; slot <= app().numberOfKiwiSDR - 1; ++slot)
        CheckKiwiStatus(slot);
}

void Window1::GetUsersPage(qint64 slot)
{
    // Only the window's slots exist; a longer receiver list is not polled past them.
    if (slot < 0 || slot >= mySockets.size() || slot >= myStatusSockets.size()
        || slot >= app().url.size() || slot >= app().port.size())
        return;
    const QString base = QLatin1String("http://") + app().url[slot] + u':' + app().port[slot];
    mySockets[slot]->get(base + QLatin1String("/users"));
    myStatusSockets[slot]->get(base + QLatin1String("/status"));
}

void Window1::ProcessLine(qint64 slot, const QString &line)
{
    QString problem;
    const std::optional<QJsonArray> channels = UsersPage::readLine(line, &problem);
    if (!channels) {
        reportBadUsersLine(slot, line, problem);
        return;
    }
    if (!setChannelCount(slot, channels->size()))
        AppendDebugLine(tooManyChannels(slot, channels->size()));
    m_usersLineReading = {};
    const auto tellCut = qScopeGuard([&] {
        if (m_usersLineReading.textCut)
            AppendDebugLine(textCut(slot));
    });
    for (qsizetype i = 0; i < UsersPage::boundedChannelCount(channels->size()); ++i) {
        const QJsonValue element = channels->at(i);
        if (!element.isObject())
            m_usersLineReading.refusal = QStringLiteral("a channel is not an object");
        else
            ProcessReceiver(slot, element.toObject());
        if (!m_usersLineReading.refusal.isEmpty()) {
            // Channels before the fault keep their effects; the rest waits for the next tick.
            reportBadUsersLine(slot, line, m_usersLineReading.refusal);
            return;
        }
    }
}

void Window1::ProcessReceiver(qint64 slot, const QJsonObject &object)
{
    App &settings = app();
    if (slot < 0 || slot > settings.lastReceivedStatusTimestamp.size() - 1)
        return;
    UsersPage::ChannelEntry entry;
    QString problem;
    if (!UsersPage::readEntry(object, entry, &problem)) {
        m_usersLineReading.refusal = QLatin1String("a channel's ") + problem;
        return;
    }
    m_usersLineReading.textCut = m_usersLineReading.textCut || entry.cut;
    const double kHz = entry.kHz();
    const QString key = UsersPage::frequencyModeKey(entry);
    SetRxString(slot, entry.channel, UsersPage::mainTabRow(entry));

    const bool tracked = isTrackedChannel(entry.channel) && slot < KiwiSDR.size();
    if (tracked && !ShouldIgnore(kHz, entry.address))
        CheckAlarms(slot, entry.channel, kHz);
    const QDateTime now = pollingNow();
    const double timeValue = TimeValue::fromDateTime(now);
    settings.lastReceivedStatusTimestamp[slot] = timeValue;
    m_replyAges.noteReply(slot, steadyNow());

    if (!tracked)
        return;
    KiwiSDRClass &receiver = KiwiSDR[slot];
    const qint64 channel = entry.channel;
    if (TextUtil::equals(key, receiver.oldLines[channel]))
        return;
    if (receiver.receiverTunings.size() <= channel)
        return;

    const QDateTime utc = now.toUTC();
    QString line = ConnectionLog::changeLine(utc, entry);
    TunedFreqClass &tuning = receiver.receiverTunings[channel];
    if (kHz <= 0.0) {
        if (!(tuning.frequency > 0.0))
            return;
        line = ConnectionLog::emptiedLine(utc, channel);
    }
    if (kHz != tuning.frequency || !TextUtil::equals(entry.mode, tuning.mode))
        updateSegment(slot, tuning, entry, timeValue);
    addLogLine(slot, line);

    receiver.oldLines[channel] = key;
    const bool newUser = !TextUtil::equals(entry.address, receiver.oldIP[channel]);
    if (newUser)
        AppendDebugLine(QStringLiteral("newUserOnKiwi"));
    receiver.oldIP[channel] = entry.address;
    AppendDebugLine(QString::number(channel) + u' ' + entry.address + u' ' + key + u' '
                    + UsersPage::userText(entry));

    const bool notify = (newUser && entryOr(settings.doNotifyLogonOff, slot, false))
        || (!newUser && entryOr(settings.doNotifyFreqChange, slot, false));
    if (!notify)
        return;
    AppendDebugLine(QStringLiteral("doNotify"));
    if (ShouldIgnore(TextUtil::toNumber(key), receiver.oldIP[channel]))
        return;
    AppendDebugLine(QStringLiteral("not ShouldIgnore"));
    postUserNotice(entry, key, newUser);
}

void Window1::updateSegment(qint64 slot, TunedFreqClass &tuning, const UsersPage::ChannelEntry &entry,
                            double timeValue)
{
    tuning.endTimestamp = timeValue;
    if (tuning.frequency > 0.0)
        ProcessReceiverTuning(slot, tuning);
    tuning.frequency = entry.kHz();
    tuning.mode = entry.mode;
    tuning.extension = entry.extension;
    tuning.name = entry.name;
    tuning.ipAddress = entry.address;
    tuning.location = entry.location;
    tuning.startTimestamp = timeValue;
    tuning.rx = entry.channel;
}

void Window1::postUserNotice(const UsersPage::ChannelEntry &entry, const QString &key, bool newUser)
{
    PostNotice(NoticeTexts::userChange(key, UsersPage::userText(entry), newUser, entry.channel,
                                       entry.kHz()));
}

void Window1::ProcessReceiverTuning(qint64 slot, const TunedFreqClass &tuning)
{
    if (!entryOr(app().doSave, slot, false))
        return;
    writeFileLine(ConnectionLog::recordFilePath(slot), ConnectionLog::tuningRecord(tuning));
}

void Window1::addLogLine(qint64 slot, const QString &line)
{
    appendLogListRow(slot, line);
    if (entryOr(app().doSave, slot, false))
        writeFileLine(ConnectionLog::logFilePath(slot), line);
}

void Window1::writeFileLine(const QString &path, const QString &line)
{
    const QString problem = ConnectionLog::appendLine(path, line);
    if (!problem.isEmpty())
        AppendDebugLine(QLatin1String("Could not write ") + path + QLatin1String(": ") + problem);
}

void Window1::reportBadUsersLine(qint64 slot, const QString &line, const QString &problem)
{
    AppendDebugLine(QStringLiteral("Skipped /users line of kiwi %1 (%2): %3")
                        .arg(slot)
                        .arg(problem, TextUtil::shortened(line, quotedUsersLineCharacters)));
}

void Window1::SetRxString(qint64 slot, qint64 channel, const QString &text)
{
    // Rows exist for the receivers' channel numbers only; anything else would
    // overwrite other blocks or grow the list without bound.
    if (channel < 0 || channel >= KiwiSDRClass::oldLinesCount)
        return;
    const App &settings = app();
    const qint64 blockStart = MainTabLayout::blockStart(settings.numLines, slot);
    const qint64 row = blockStart + channel + 1;
    setMainRow(row, text);
    const QString status = entryOr(settings.kiwiStatusMsg, slot, QString());
    setMainRow(blockStart, ReceiverHealth::headerRow(entryOr(settings.url, slot, QString()),
                                                     entryOr(settings.port, slot, QString()), status));
    if (blockStart > 0)
        setMainRow(blockStart - 1, QString());
    if (slot == settings.numberOfKiwiSDR - 1)
        blankMainRowsFrom(blockStart + entryOr(settings.numLines, slot, qint64(0)) + 1);
}

void Window1::SetKiwiStatus(qint64 slot)
{
    const App &settings = app();
    const qint64 blockStart = MainTabLayout::blockStart(settings.numLines, slot);
    ensureMainRows(blockStart + 2);
    setMainRow(blockStart, ReceiverHealth::headerRow(entryOr(settings.url, slot, QString()),
                                                     entryOr(settings.port, slot, QString()),
                                                     entryOr(settings.kiwiStatusMsg, slot, QString())));
    if (blockStart > 0)
        setMainRow(blockStart - 1, QString());
}

void Window1::CheckKiwiStatus(qint64 slot)
{
    App &settings = app();
    if (slot < 0 || slot > settings.lastReceivedStatusTimestamp.size() - 1)
        return;
    // The age is taken on the steady clock, the moment shown from the wall
    // clock's record: setting the clock or waking from sleep must not make
    // an answering receiver look silent, nor a silent one answer.
    const double last = settings.lastReceivedStatusTimestamp[slot];
    const std::optional<ReceiverHealth::Age> age = m_replyAges.age(slot, steadyNow());
    QString status;
    switch (ReceiverHealth::judge(last, age)) {
    case ReceiverHealth::Judgement::Ok:
        status = ReceiverHealth::okText(slot < KiwiSDR.size() ? KiwiSDR[slot] : KiwiSDRClass());
        break;
    case ReceiverHealth::Judgement::WaitingForFirstReply:
        status = ReceiverHealth::waitingText();
        break;
    case ReceiverHealth::Judgement::Silent:
        status = ReceiverHealth::noReplyText(last, *age);
        if (settings.prefsCheckStatusAndAlarm) {
            const Notice notice = NoticeTexts::notResponding(entryOr(settings.url, slot, QString()));
            SendANotification(notice.subtitle, notice.informativeText);
        }
        break;
    }
    if (slot < settings.kiwiStatusMsg.size())
        settings.kiwiStatusMsg[slot] = status;
    SetKiwiStatus(slot);
}

void Window1::setPollingClock(std::function<QDateTime()> clock)
{
    pollingClock = std::move(clock);
}

QDateTime Window1::pollingNow() const
{
    return pollingClock ? pollingClock() : QDateTime::currentDateTimeUtc();
}

void Window1::setSteadyClock(std::function<ReplyAges::Clock::time_point()> clock)
{
    steadyClock = std::move(clock);
}

ReplyAges::Clock::time_point Window1::steadyNow() const
{
    return steadyClock ? steadyClock() : ReplyAges::Clock::now();
}

// ---- the widgets the polling writes ----

void Window1::ensureMainRows(qint64 count)
{
    ListBox *list = ListboxMain();
    // All missing rows in one step (the polling bounds how many there are).
    if (list->rowCount() < count)
        list->setRowCount(int(std::min<qint64>(count, std::numeric_limits<int>::max())));
}

void Window1::setMainRow(qint64 row, const QString &line)
{
    // A row shows one line, as the files do: a receiver's value cannot break it.
    const QString text = ConnectionLog::singleLine(line);
    ensureMainRows(row + 1);
    ListBox *list = ListboxMain();
    // Rewriting an unchanged row would only cost a repaint on every quiet tick.
    if (list->cellText(int(row), 0) != text)
        list->setCellText(int(row), 0, text);
}

void Window1::blankMainRowsFrom(qint64 row)
{
    ListBox *list = ListboxMain();
    for (qint64 r = qMax<qint64>(row, 0); r < list->rowCount(); ++r) {
        if (!list->cellText(int(r), 0).isEmpty())
            list->setCellText(int(r), 0, QString());
    }
}

void Window1::appendLogListRow(qint64 slot, const QString &line)
{
    if (slot >= 0 && slot < ListboxLogsCount())
        AppendLogLine(int(slot), line);
}

void Window1::AppendDebugLine(const QString &line)
{
    // A program left running for months keeps only the newest lines; a
    // value from a receiver must not start a line of its own.
    BoundedTextArea::appendLine(TextAreaDebug(), ConnectionLog::singleLine(line));
}
