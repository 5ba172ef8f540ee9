// Saves a picture of every page of the main window, filled with three local
// receivers and some sample lines, for checking the layout by eye:
//   window1-screens <output folder>
#include "app/App.h"
#include "mainwindow/Window1.h"

#include <QDir>
#include <QSignalBlocker>
#include <QTcpServer>
#include <QTest>

#include <cstdio>
#include <memory>
#include <vector>

// The per-receiver lists are appended in step, so index i names the same receiver in each of them.
int main(int argc, char **argv)
{
    App application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: window1-screens <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));

    // Receivers on listeners of our own that accept and never answer.
    std::vector<std::unique_ptr<QTcpServer>> sinks;
    // Port 0 lets the system pick a free port; each listener is kept in sinks until main returns,
    // so its port stays open while the pictures are taken.
    for (int i = 0; i < 3; ++i) {
        auto sink = std::make_unique<QTcpServer>();
        sink->listen(QHostAddress::LocalHost, 0);
        application.url << QStringLiteral("127.0.0.1");
        application.port << QString::number(sink->serverPort());
        // Only the middle receiver saves and only the other two notify on logon and logoff, so
        // both states of each setting appear in the pictures.
        application.doSave << (i == 1);
        application.doNotifyLogonOff << (i != 1);
        application.doNotifyFreqChange << false;
        application.numLines << 0;
        application.lastReceivedStatusTimestamp << 0.0;
        application.kiwiStatusMsg << QString();
        sinks.push_back(std::move(sink));
    }
    application.numberOfKiwiSDR = 3;
    application.updateSecs = 30;
    // The one AlarmClass value is changed and appended twice, giving one enabled single-frequency
    // alarm and one disabled range.
    AlarmClass alarm;
    alarm.range = QStringLiteral("6925");
    alarm.enabled = true;
    application.alarms << alarm;
    alarm.range = QStringLiteral("7000-7100");
    alarm.enabled = false;
    application.alarms << alarm;

    Window1 window;
    window.TextFieldUpdateRate()->setText(QStringLiteral("30"));
    window.InitSetup();
    for (int n = 1; n <= 5; ++n)
        window.AppendLogLine(2, QStringLiteral("sample log line %1").arg(n));
    window.ListboxMain()->addRow(QStringLiteral("127.0.0.1 : 8073  sample header row"));
    window.TextAreaDebug()->setPlainText(QStringLiteral("sample debug line\n"));
    window.ListboxRankings()->addRow(QStringList{"1", "30", "Sample receiver", "http://127.0.0.1/"});
    window.ListboxUsage()->addRow(QStringList{"10.0.0.1", "5 minutes"});
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        qWarning("The window was not exposed; the pictures may be blank.");

    // The 200 ms wait lets pending layout and paint events run before the window is grabbed.
    auto save = [&](const QString &name) {
        QTest::qWait(200);
        window.grab().save(out.filePath(name));
    };
    for (int page = 0; page < window.TabPanelMain()->count(); ++page) {
        // The blocker lives for one pass of the loop, so each page change is made with the tab
        // panel's signals held back.
        const QSignalBlocker blocker(window.TabPanelMain()); // no downloads
        window.TabPanelMain()->setCurrentIndex(page);
        // Files are named from the page index and the tab's caption, for example
        // page3-<caption>.png, in the folder given as the first argument.
        save(QStringLiteral("page%1-%2.png").arg(page).arg(window.TabPanelMain()->tabText(page)));
    }
    // A second set of pictures is taken at the larger content size, only for pages 2, 3 and 8.
    window.setContentSize(QSize(1066, 700));
    for (int page : {2, 3, 8}) {
        const QSignalBlocker blocker(window.TabPanelMain());
        window.TabPanelMain()->setCurrentIndex(page);
        save(QStringLiteral("grown-page%1-%2.png").arg(page).arg(window.TabPanelMain()->tabText(page)));
    }
    return 0;
}
