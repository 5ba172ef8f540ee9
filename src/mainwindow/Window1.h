#pragma once

#include "mainwindow/ListBox.h"
#include "platform/HttpSocket.h"
#include "polling/IgnoreFile.h"
#include "polling/KiwiSDRClass.h"
#include "polling/Notice.h"
#include "polling/ReplyAges.h"
#include "polling/TunedFreqClass.h"
#include "rankings/SnrGraphingClass.h"
#include "usage/BarGraphClass.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QString>
#include <QTabWidget>
#include <QPlainTextEdit>
#include <QTimer>

#include <functional>

class AnchorLayout;
class MyHTTPSocket;
class MyHTTPStatusSocket;
class UsageTotals;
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

    // The pages of TabPanelMain, by the number the tab panel gives them.
    enum Page {
        MainPage,
        LogsPage,
        SetupPage,
        GraphsPage,
        AlarmsPage,
        UsagePage,
        DebugPage,
        RankingsPage,
        SnrPage,
    };

    // ---- main window: layout, controls, slots, Setup, Logs, Edit menu ----

    // Each subsystem's handlers are declared in its own section below and
    // connected to their controls when the window is created.
    // Contextual menus: add items with ListBox::addMenuItem(menu, text, index).

    // Controls, every one made with the window; one accessor per control,
    // named as the control, which only finds it.
    QTabWidget *TabPanelMain() const { return m_TabPanelMain; }
    ListBox *ListboxMain() const { return m_ListboxMain; }
    QComboBox *PopupMenuLogsKiwiSelect() const { return m_PopupMenuLogsKiwiSelect; }
    // The log list of a receiver slot; nullptr for any other index.
    ListBox *ListboxLogs(int index) const { return m_ListboxLogs.value(index); }
    int ListboxLogsCount() const { return int(m_ListboxLogs.size()); }
    QPushButton *PushButton1() const { return m_PushButton1; }
    QPushButton *PushButtonAddSetupLine() const { return m_PushButtonAddSetupLine; }
    QPushButton *PushButtonUpdateSetup() const { return m_PushButtonUpdateSetup; }
    QCheckBox *CheckBoxStatus() const { return m_CheckBoxStatus; }
    QLabel *Label1() const { return m_Label1; }
    QLineEdit *TextFieldIgnoreIP() const { return m_TextFieldIgnoreIP; }
    QLabel *Label3() const { return m_Label3; }
    QLineEdit *TextFieldUpdateRate() const { return m_TextFieldUpdateRate; }
    QLabel *Label4() const { return m_Label4; }
    ListBox *ListboxSetup() const { return m_ListboxSetup; }
    // The graph canvas of a receiver slot; nullptr when it has not been made.
    BarGraphClass *BarGraphClass1(int index) const { return m_BarGraphClass1.value(index); }
    int BarGraphClass1Count() const { return int(m_BarGraphClass1.size()); }
    // Adds the next member of the BarGraphClass1 array, a copy of member 0
    // (same page, size and width tracking); answers it.
    BarGraphClass *addBarGraphClass1Member();
    BarGraphClass *BarGraphTotal() const { return m_BarGraphTotal; }
    QPushButton *PushButtonEnableAll() const { return m_PushButtonEnableAll; }
    QPushButton *PushButtonDisableAll() const { return m_PushButtonDisableAll; }
    QPushButton *PushButtonUpdateAlarms() const { return m_PushButtonUpdateAlarms; }
    QPushButton *PushButtonAddAlarm() const { return m_PushButtonAddAlarm; }
    ListBox *ListboxAlarms() const { return m_ListboxAlarms; }
    QLineEdit *TextFieldUsageFilter() const { return m_TextFieldUsageFilter; }
    QComboBox *PopupMenuUsageBy() const { return m_PopupMenuUsageBy; }
    QComboBox *PopupMenuUsageKiwis() const { return m_PopupMenuUsageKiwis; }
    QLabel *Label5() const { return m_Label5; }
    QLineEdit *TextFieldUsageDate1() const { return m_TextFieldUsageDate1; }
    QLabel *Label6() const { return m_Label6; }
    QLineEdit *TextFieldUsageDate2() const { return m_TextFieldUsageDate2; }
    QPushButton *PushButtonGenerateUsage() const { return m_PushButtonGenerateUsage; }
    ListBox *ListboxUsage() const { return m_ListboxUsage; }
    QPlainTextEdit *TextAreaDebug() const { return m_TextAreaDebug; }
    QLabel *Label7() const { return m_Label7; }
    QLineEdit *TextFieldRankingSearch() const { return m_TextFieldRankingSearch; }
    QPushButton *PushButtonRankingFindPrev() const { return m_PushButtonRankingFindPrev; }
    QPushButton *PushButtonRankingFindNext() const { return m_PushButtonRankingFindNext; }
    ListBox *ListboxRankings() const { return m_ListboxRankings; }
    QComboBox *PopupMenuSNRsKiwiSelect() const { return m_PopupMenuSNRsKiwiSelect; }
    QPushButton *PushButtonRefreshSnr() const { return m_PushButtonRefreshSnr; }
    SnrGraphingClass *CanvasSnrGraphs() const { return m_CanvasSnrGraphs; }
    QTimer *Timer1() const { return m_Timer1; }
    HttpSocket *GetKiwiListSocket() const { return m_GetKiwiListSocket; }

    // The window's content area (below the menu bar), in points.
    QSize contentSize() const;
    void setContentSize(QSize size);

    // Fields shared with the other subsystems.
    // (KiwiSDR, mySockets and myStatusSockets are in the polling section.)
    qint64 contextualRow = 0;
    QList<double> totalData;
    qint64 numberOfGraphs = 0;
    bool graphsInitDone = false;
    qint64 timeScale = 0;
    QByteArray kiwiSdrListString; // the last ranking list as received, UTF-8
    QString rankingsSearchString;
    qint64 rankingSearchNumber = 0;

    // Window events.
    void Event_Open();
    void Event_Resized();
    void TabPanelMain_Change();
    bool IsEventImplemented(const QString &eventName) const;

    // Setup tab.
    void ListboxSetup_Open();
    bool ListboxSetup_ConstructContextualMenu(QMenu *menu, int x, int y);
    bool ListboxSetup_ContextualMenuAction(int itemIndex);
    void PushButtonUpdateSetup_Action();
    void TextFieldUpdateRate_TextChange();
    void PushButtonAddSetupLine_Action();
    void InitSetup();

    // Logs tab.
    void PopupMenuLogsKiwiSelect_Change();
    void PushButton1_Action();
    void DelayedNote();
    // Appends one log line to a slot's log list, keeping at most 501 rows and
    // selecting the newest; an index that is no slot is ignored.
    void AppendLogLine(int slot, const QString &line);
    // The pending test notification (single shot, 5000 ms).
    QTimer *delayedNoteTimer() const { return m_delayedNoteTimer; }

    // Edit menu.
    // The menu bar's items, looked up by name on every use.
    QAction *EditMenu() const;
    QAction *EditClearList() const;
    QAction *EditAboutTarnwick() const;
    QAction *EditSelectAll() const;
    QAction *EditSeparator2() const;
    QAction *EditClear() const;
    QAction *EditPaste() const;
    QAction *EditCopyAllText() const;
    QAction *EditCopy() const;
    QAction *EditCut() const;
    QAction *EditSeparator1() const;
    QAction *EditUndo() const;
    QAction *EditCheckForLatestVersion() const;
    QAction *FileMenu() const;
    QAction *FileQuit() const;
    QAction *FileIgnoreFileLocation() const;
    QAction *FileClose() const;
    QAction *FileVisitWebsiteForInstructions() const;
    void AddMenuHandlers();
    void Event_EnableMenuItems();
    bool _EditClearList_Action();
    bool _EditCopyAllText_Action();
    void CopyListboxtext(const ListBox *list);
    // Whether "Copy All Text" is enabled for the tab that shows.
    bool copyAllTextEnabled() const;

    // ---- end of main window section ----

    // ---- polling: receivers, users, logs, health, ignore rules, alarms ----
    // The receiver slot table, entry i for slot i (App::maxReceivers entries once open).
    QList<KiwiSDRClass> KiwiSDR;
    QList<MyHTTPSocket *> mySockets;
    QList<MyHTTPStatusSocket *> myStatusSockets;

    void Timer1_Action();
    void GetUsersPage(qint64 slot);
    void ProcessLine(qint64 slot, const QString &line);
    void ProcessReceiver(qint64 slot, const QJsonObject &object);
    void ProcessReceiverTuning(qint64 slot, const TunedFreqClass &tuning);
    void SetRxString(qint64 slot, qint64 channel, const QString &text);
    void SetKiwiStatus(qint64 slot);
    void CheckKiwiStatus(qint64 slot);

    // Appends one line (and the line end) to the Debug tab's text, which
    // keeps its newest lines within BoundedTextArea's bounds.
    void AppendDebugLine(const QString &line);

    // The wall clock the polling reads for the moments it records (last
    // replies, log lines, tuning records); tests set their own to drive time.
    void setPollingClock(std::function<QDateTime()> clock);
    // The steady clock on which the age of a receiver's last reply is
    // measured; tests set their own to run it.
    void setSteadyClock(std::function<ReplyAges::Clock::time_point()> clock);

    // ---- end of polling section ----

    // ---- alarms, ignore rules, notifications ----
    bool ShouldIgnore(double kHz, const QString &address);
    void CheckAlarms(qint64 slot, qint64 channel, double kHz);
    void SendANotification(const QString &subtitle, const QString &informativeText);
    // Posts one notice exactly as given, at once.
    void PostNotice(const Notice &notice);

    void TextFieldIgnoreIP_TextChange(const QString &text);
    bool _FileIgnoreFileLocation_Action();
    void HilightFileOnDesktop(const QString &filePath);

    // The Alarms tab: its list is an editing copy that "Update" applies.
    void ListboxAlarms_Open();
    bool ListboxAlarms_ConstructContextualMenu(QMenu *menu, int x, int y);
    bool ListboxAlarms_ContextualMenuAction(int itemIndex);
    void PushButtonEnableAll_Action();
    void PushButtonDisableAll_Action();
    void PushButtonAddAlarm_Action();
    void PushButtonUpdateAlarms_Action();
    void SetAlarmFromList();

    // ---- end of alarms section ----

    // ---- usage: usage table and graphs ----
    // Usage tab.
    void PopupMenuUsageKiwis_Open();
    void PushButtonGenerateUsage_Action();
    // Adds the matching records of one tuning-record file to the totals.
    void GenerateUsage(const QString &file, UsageTotals &totals);
    static QString DoubleToStringTimePeriod(double seconds);

    // Graphs tab.
    void InitGraphs();
    void MakeGraphs();
    // date: any moment; it is replaced by the start of the first bin.
    void MakeGraph(BarGraphClass *graph, const QString &file, qint64 timeScale, QDateTime date,
                   const QString &title);
    void MakeTotalGraph(BarGraphClass *graph, const QList<double> &data, qint64 timeScale, QDateTime date,
                        const QString &title);
    bool TabPanelMain_KeyDown(QString key);

    // The clock the graphs read (UTC); tests set their own.
    void setGraphsClock(std::function<QDateTime()> clock);

    // ---- end of usage section ----

    // ---- rankings: ranking list and SNR history ----
    // Replaces the built-in address of the public ranking list for the rest
    // of the run; tests point it at a server of their own.
    static void setRankingListUrlForTesting(const QString &url);

    void UpdateRankings();
    // Connected by UpdateRankings itself.
    void GetKiwiListSocket_PageReceived(const QString &url, int statusCode, const HttpSocket::Headers &headers,
                                        const QByteArray &body);
    void UpdateRankingsList();
    void DoRankingSearch(qint64 n);
    bool ListboxRankings_CellBackgroundPaint(QPainter *g, int row, int column, QRect cell);
    void ListboxRankings_DoubleClick();
    bool ListboxRankings_ConstructContextualMenu(QMenu *menu, int x, int y);
    bool ListboxRankings_ContextualMenuAction(int itemIndex);
    void TextFieldRankingSearch_TextChange();
    void PushButtonRankingFindPrev_Action();
    void PushButtonRankingFindNext_Action();
    void PopupMenuSNRsKiwiSelect_Change();
    void PushButtonRefreshSnr_Action();

    // ---- end of rankings section ----

    // ---- dx labels: the way the editor is opened ----
    // "DX Labels…" in the File menu opens the DX-label editor, one at a time.
    static void AddDxLabelsMenuItem(class MainMenuBar &bar);
    static bool _FileDxLabels_Action();

    // ---- end of dx labels section ----

private:
    // ---- main window private ----
    void buildLayout();
    void buildMainPage(QWidget *page);
    void buildLogsPage(QWidget *page);
    void buildSetupPage(QWidget *page);
    void buildGraphsPage(QWidget *page);
    void buildAlarmsPage(QWidget *page);
    void buildUsagePage(QWidget *page);
    void buildDebugPage(QWidget *page);
    void buildRankingsPage(QWidget *page);
    void buildSnrPage(QWidget *page);
    void bindOwnHandlers();
    void bindSubsystemHandlers();
    void runOpenHandlers();
    bool eventFilter(QObject *watched, QEvent *event) override;
    ListBox *makeLogList(QWidget *page);
    void applyPollingPeriod();
    void applyFocusOrder();
    // The content size kept in the settings, when it is one the window takes.
    void applySavedContentSize();
    int menuBarHeight() const;
    void addReceiverToPopups(int slot);
    ListBox *shownLogList() const;
    // The Add / Delete contextual menu that the Setup and Alarms lists share;
    // contextualRow keeps the row under the pointer for the chosen item.
    bool constructAddDeleteMenu(ListBox *list, QMenu &menu, int x, int y);
    void addDeleteMenuAction(ListBox *list, int itemIndex, const std::function<void()> &add);

    QTabWidget *m_TabPanelMain = nullptr;
    ListBox *m_ListboxMain = nullptr;
    QComboBox *m_PopupMenuLogsKiwiSelect = nullptr;
    QList<ListBox *> m_ListboxLogs;
    QPushButton *m_PushButton1 = nullptr;
    QPushButton *m_PushButtonAddSetupLine = nullptr;
    QPushButton *m_PushButtonUpdateSetup = nullptr;
    QCheckBox *m_CheckBoxStatus = nullptr;
    QLabel *m_Label1 = nullptr;
    QLineEdit *m_TextFieldIgnoreIP = nullptr;
    QLabel *m_Label3 = nullptr;
    QLineEdit *m_TextFieldUpdateRate = nullptr;
    QLabel *m_Label4 = nullptr;
    ListBox *m_ListboxSetup = nullptr;
    QList<BarGraphClass *> m_BarGraphClass1;
    BarGraphClass *m_BarGraphTotal = nullptr;
    QPushButton *m_PushButtonEnableAll = nullptr;
    QPushButton *m_PushButtonDisableAll = nullptr;
    QPushButton *m_PushButtonUpdateAlarms = nullptr;
    QPushButton *m_PushButtonAddAlarm = nullptr;
    ListBox *m_ListboxAlarms = nullptr;
    QLineEdit *m_TextFieldUsageFilter = nullptr;
    QComboBox *m_PopupMenuUsageBy = nullptr;
    QComboBox *m_PopupMenuUsageKiwis = nullptr;
    QLabel *m_Label5 = nullptr;
    QLineEdit *m_TextFieldUsageDate1 = nullptr;
    QLabel *m_Label6 = nullptr;
    QLineEdit *m_TextFieldUsageDate2 = nullptr;
    QPushButton *m_PushButtonGenerateUsage = nullptr;
    ListBox *m_ListboxUsage = nullptr;
    QPlainTextEdit *m_TextAreaDebug = nullptr;
    QLabel *m_Label7 = nullptr;
    QLineEdit *m_TextFieldRankingSearch = nullptr;
    QPushButton *m_PushButtonRankingFindPrev = nullptr;
    QPushButton *m_PushButtonRankingFindNext = nullptr;
    ListBox *m_ListboxRankings = nullptr;
    QComboBox *m_PopupMenuSNRsKiwiSelect = nullptr;
    QPushButton *m_PushButtonRefreshSnr = nullptr;
    SnrGraphingClass *m_CanvasSnrGraphs = nullptr;
    QTimer *m_Timer1 = nullptr;
    HttpSocket *m_GetKiwiListSocket = nullptr;
    QTimer *m_delayedNoteTimer = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // ---- end of main window private ----

    // ---- polling private ----
    QDateTime pollingNow() const;
    ReplyAges::Clock::time_point steadyNow() const;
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
    std::function<ReplyAges::Clock::time_point()> steadyClock;
    ReplyAges m_replyAges;
    IgnoreFile m_ignoreFile;
    // What ProcessReceiver met in the entries of the line ProcessLine reads,
    // so that the line is reported once: a text cut to its kept length, or
    // an entry it could not read, which ends the line.
    struct UsersLineReading
    {
        bool textCut = false;
        QString refusal;
    };
    UsersLineReading m_usersLineReading;

    // ---- end of polling private ----

    // ---- alarms private ----

    // ---- end of alarms private ----

    // ---- usage private ----
    QDateTime graphsNow() const;
    std::function<QDateTime()> graphsClock;

    // ---- end of usage private ----

    // ---- rankings private ----
    static QString &rankingListAddress();
    void RequestSnrOfChosenReceiver();

    // ---- end of rankings private ----
};

// The main window, created and opened on first use.
Window1 &window1();
