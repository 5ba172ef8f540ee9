#pragma once

#include "polling/KiwiSDRClass.h"
#include "polling/Notice.h"
#include "polling/TunedFreqClass.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMainWindow>
#include <QString>

#include <functional>

class MyHTTPSocket;
class MyHTTPStatusSocket;
namespace UsersPage {
struct ChannelEntry;
}

// The main window. Each subsystem defines its own methods of it in its own
// folder (mainwindow/, polling/, usage/, rankings/); the sections below keep
// their declarations apart.
class Window1 : public QMainWindow
{
    Q_OBJECT

public:
    explicit Window1(QWidget *parent = nullptr);
    ~Window1() override;

    // ---- main window: layout, controls, slots, Setup, Logs, Edit menu ----

    // ---- end of main window section ----

    // ---- polling: receivers, users, logs, health, ignore rules, alarms ----
    // The receiver slot table, entry i for slot i (21 entries once open).
    QList<KiwiSDRClass> KiwiSDR;
    QList<MyHTTPSocket *> mySockets;
    QList<MyHTTPStatusSocket *> myStatusSockets;

    void Timer1_Action();
    void GetUsersPage(qint64 slot);
    void ProcessLine(qint64 slot, const QString &line);
    void ProcessReceiver(qint64 slot, const QJsonObject &entry);
    void ProcessReceiverTuning(qint64 slot, const TunedFreqClass &tuning);
    void SetRxString(qint64 slot, qint64 channel, const QString &text);
    void SetKiwiStatus(qint64 slot);
    void CheckKiwiStatus(qint64 slot);

    // Appends one line (and the line end) to the Debug tab's text.
    void AppendDebugLine(const QString &line);

    // The clock the polling reads; tests set their own to drive time.
    void setPollingClock(std::function<QDateTime()> clock);

    // ---- end of polling section ----

    // ---- alarms, ignore rules, notifications ----
    bool ShouldIgnore(double kHz, const QString &address);
    void CheckAlarms(qint64 slot, qint64 channel, double kHz);
    void SendANotification(const QString &subtitle, const QString &informativeText);
    // Posts one notice exactly as given, at once.
    void PostNotice(const Notice &notice);

    void TextFieldIgnoreIP_TextChange(const QString &text);

    // ---- end of alarms section ----

    // ---- usage: usage table and graphs ----

    // ---- end of usage section ----

    // ---- rankings: ranking list and SNR history ----

    // ---- end of rankings section ----

    // ---- dx labels: the way the editor is opened ----
    // "DX Labels…" in the File menu opens the DX-label editor, one at a time.
    static void AddDxLabelsMenuItem(class MainMenuBar &bar);
    static bool _FileDxLabels_Action();

    // ---- end of dx labels section ----

private:
    // ---- main window private ----

    // ---- end of main window private ----

    // ---- polling private ----
    QDateTime pollingNow() const;
    void processChannelEntry(qint64 slot, const UsersPage::ChannelEntry &entry);
    void updateSegment(qint64 slot, TunedFreqClass &tuning, const UsersPage::ChannelEntry &entry,
                       double timeValue);
    void postUserNotice(const UsersPage::ChannelEntry &entry, const QString &key, bool newUser);
    void addLogLine(qint64 slot, const QString &line);
    void writeFileLine(const QString &path, const QString &line);
    void reportBadUsersLine(qint64 slot, const QString &line, const QString &problem);
    void ensureMainRows(qint64 count);
    void setMainRow(qint64 row, const QString &text);
    void blankMainRowsFrom(qint64 row);
    void appendLogListRow(qint64 slot, const QString &line);
    std::function<QDateTime()> pollingClock;

    // ---- end of polling private ----

    // ---- alarms private ----

    // ---- end of alarms private ----

    // ---- usage private ----

    // ---- end of usage private ----

    // ---- rankings private ----

    // ---- end of rankings private ----
};

// The main window, created and opened on first use.
Window1 &window1();
