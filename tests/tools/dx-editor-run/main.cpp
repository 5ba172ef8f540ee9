// Tarnwick as its main() runs it, with the DX-label editor opened from the
// File menu (after --open-after-ms) and, given --dx-port, connected to a
// receiver as a user does it: for measuring the editor against a receiver
// and a directory on 127.0.0.1, optionally opening its receiver pop-up or
// selecting its labels again and again. It says each new status of the
// editor and how long after the Connect click it came; with
// --dx-hosts-before it first connects to each of those names, a second
// apart, as a user trying one address after another, and at quit it says
// what the editor's event log holds. The receiver is on
// 127.0.0.1 or on a name under .test (--dx-host), which only a name server
// of the run's own answers; the receiver directory is a page served here,
// or one on 127.0.0.1 that --directory-url names, so nothing leaves the
// machine; run soak-prefs first for the polling side.
#include "app/App.h"
#include "app/MainMenuBar.h"
#include "dxlabels/KiwiListClass.h"
#include "dxlabels/WindowDxLabels.h"
#include "mainwindow/ListBox.h"
#include "platform/QuitSignals.h"
#include "support/DebugLinesReport.h"
#include "support/FakeDirectoryServer.h"

#include <QAbstractItemView>
#include <QCommandLineParser>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextStream>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace {

constexpr int maxStatusesSaid = 20;
constexpr int logRowsSaid = 10;
constexpr int connectEveryMs = 1000;

bool allowedHost(const QString &host)
{
    return host == QLatin1String("127.0.0.1") || host.endsWith(QLatin1String(".test"));
}

// The Connect click of the moment: each of its statuses is said once, with
// the time since the click.
struct ConnectClick
{
    QString host;
    QElapsedTimer since;
    QStringList said;
};

// Says how long each opening of a pop-up took: from the call that opens it
// until its list's rows have been drawn.
class PopupOpeningTimer : public QObject
{
public:
    void start(QComboBox &popup)
    {
        m_rows = popup.view()->viewport();
        m_rows->installEventFilter(this);
        m_clock.start();
        m_at = double(m_sinceStart.elapsed()) / 1000;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_rows && event->type() == QEvent::Paint) {
            m_rows->removeEventFilter(this);
            // Handled once the paint that comes now is over.
            QTimer::singleShot(0, this, [this] {
                QTextStream(stdout) << "dx-editor-run: pop-up opening " << ++m_openings << ", " << m_at
                                    << " s after the start, took " << m_clock.elapsed() << " ms" << Qt::endl;
            });
        }
        return false;
    }

private:
    static QElapsedTimer started()
    {
        QElapsedTimer clock;
        clock.start();
        return clock;
    }

    QPointer<QWidget> m_rows;
    QElapsedTimer m_sinceStart = started();
    QElapsedTimer m_clock;
    double m_at = 0;
    int m_openings = 0;
};

} // namespace

int main(int argc, char **argv)
{
    App application(argc, argv);
    QuitSignals quitSignals;
    QCommandLineParser parser;
    const QCommandLineOption portOption(QStringLiteral("dx-port"), QStringLiteral("The receiver's port."),
                                        QStringLiteral("port"));
    const QCommandLineOption directoryOption(QStringLiteral("directory-url"),
                                             QStringLiteral("The receiver directory, on 127.0.0.1."),
                                             QStringLiteral("url"));
    const QCommandLineOption openAfterOption(QStringLiteral("open-after-ms"),
                                             QStringLiteral("How long the main window runs alone before the "
                                                            "editor is opened."),
                                             QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption popupOption(QStringLiteral("popup-every-ms"),
                                         QStringLiteral("Once the editor is open, open its receiver pop-up and "
                                                        "close it again, by turns, this often."),
                                         QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption churnOption(QStringLiteral("labels-every-ms"),
                                         QStringLiteral("Once the editor is open, select its next label and ask "
                                                        "for the labels again this often."),
                                         QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption hostOption(QStringLiteral("dx-host"),
                                        QStringLiteral("The receiver's address: 127.0.0.1 or a name under .test."),
                                        QStringLiteral("name"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption debugOption(QStringLiteral("debug-lines"),
                                         QStringLiteral("At quit, print the main window's Debug lines matching this "
                                                        "pattern (case ignored)."),
                                         QStringLiteral("pattern"));
    const QCommandLineOption hostsBeforeOption(QStringLiteral("dx-hosts-before"),
                                               QStringLiteral("Names under .test to connect to first, one a second, "
                                                              "comma-separated, before --dx-host."),
                                               QStringLiteral("names"));
    parser.addOptions({portOption, directoryOption, openAfterOption, popupOption, churnOption, hostOption,
                       debugOption, hostsBeforeOption});
    parser.parse(QCoreApplication::arguments());
    const QString port = parser.value(portOption);
    QStringList hosts = parser.value(hostsBeforeOption).split(u',', Qt::SkipEmptyParts);
    hosts.append(parser.value(hostOption));
    if (!std::all_of(hosts.cbegin(), hosts.cend(), allowedHost)) {
        qCritical("The receiver must be on 127.0.0.1 or on a name under .test");
        return 1;
    }

    FakeDirectoryServer directory;
    directory.setReceivers({});
    KiwiListClass::setDirectoryUrlForTesting(directory.directoryUrl());
    if (parser.isSet(directoryOption)) {
        const QUrl url(parser.value(directoryOption));
        if (url.host() != QLatin1String("127.0.0.1")) {
            qCritical("The directory must be on 127.0.0.1");
            return 1;
        }
        KiwiListClass::setDirectoryUrlForTesting(url.toString());
    }

    QTimer::singleShot(0, &application, [&application] { application.Event_Open(); });
    // What a user does with the open editor, over and over: the clicks'
    // own calls, made on the editor of the moment.
    QTimer popupTimer;
    PopupOpeningTimer openingTimer;
    QObject::connect(&popupTimer, &QTimer::timeout, &application, [&openingTimer] {
        if (WindowDxLabels *editor = existingWindowDxLabels()) {
            QComboBox *popup = editor->PopupMenuKiwiList;
            if (popup->view()->isVisible()) {
                popup->hidePopup();
            } else {
                openingTimer.start(*popup);
                popup->showPopup();
            }
        }
    });
    QTimer labelTimer;
    int nextLabel = 0;
    QObject::connect(&labelTimer, &QTimer::timeout, &application, [&nextLabel] {
        if (WindowDxLabels *editor = existingWindowDxLabels()) {
            if (const int rows = editor->ListboxMarkers->rowCount())
                editor->ListboxMarkers->setSelectedRow(nextLabel++ % rows);
            editor->PushButtonGetMarkers->click();
        }
    });
    int popupOpenings = 0;
    int labelRounds = 0;
    QObject::connect(&popupTimer, &QTimer::timeout, &application, [&popupOpenings] {
        if (WindowDxLabels *editor = existingWindowDxLabels(); editor && editor->PopupMenuKiwiList->view()->isVisible())
            ++popupOpenings;
    });
    QObject::connect(&labelTimer, &QTimer::timeout, &application, [&labelRounds] { ++labelRounds; });
    // What the editor ended with, for the run's report.
    QObject::connect(&application, &QCoreApplication::aboutToQuit, [&] {
        WindowDxLabels *editor = existingWindowDxLabels();
        if (!editor)
            return;
        qsizetype longestItem = 0;
        for (int i = 0; i < editor->PopupMenuKiwiList->count(); ++i)
            longestItem = std::max(longestItem, editor->PopupMenuKiwiList->itemText(i).size());
        const int logRows = editor->Listbox1->rowCount();
        QTextStream out(stdout);
        out << "dx-editor-run: pop-up opened " << popupOpenings << " times, " << editor->PopupMenuKiwiList->count()
            << " rows, the longest " << longestItem << " characters; " << labelRounds << " label rounds, "
            << editor->ListboxMarkers->rowCount() << " labels listed; last event-log row: "
            << (logRows ? editor->Listbox1->cellText(logRows - 1, 0) : QString()) << '\n';
        if (hosts.size() > 1) {
            out << "dx-editor-run: event log at quit, " << logRows << " rows" << (logRows ? ":" : "") << '\n';
            for (int row = 0; row < std::min(logRows, logRowsSaid); ++row)
                out << "dx-editor-run:   " << editor->Listbox1->cellText(row, 0).left(200) << '\n';
            out << "dx-editor-run: status at quit: \"" << editor->LabelStatus->text() << '"' << '\n';
        }
        out.flush();
    });
    const int popupMs = parser.value(popupOption).toInt();
    const int labelMs = parser.value(churnOption).toInt();

    if (parser.isSet(debugOption)) {
        const QRegularExpression pattern(parser.value(debugOption), QRegularExpression::CaseInsensitiveOption);
        QObject::connect(&application, &QCoreApplication::aboutToQuit, [pattern] {
            QTextStream out(stdout);
            DebugLinesReport::print(out, QStringLiteral("dx-editor-run"), pattern);
        });
    }

    // Shared with the editor's connection, which may outlive this frame.
    const auto click = std::make_shared<ConnectClick>();
    QTimer::singleShot(parser.value(openAfterOption).toInt(), &application, [&, port, hosts] {
        mainMenuBar().dispatch(QStringLiteral("FileDxLabels"), nullptr);
        if (popupMs > 0)
            popupTimer.start(popupMs);
        if (labelMs > 0)
            labelTimer.start(labelMs);
        WindowDxLabels *editor = existingWindowDxLabels();
        if (!editor || port.isEmpty())
            return;
        // Each new status once; the label rounds repeat the same ones.
        QObject::connect(editor, &WindowDxLabels::statusChanged, editor, [click](const QString &status) {
            if (click->said.contains(status) || click->said.size() >= maxStatusesSaid)
                return;
            click->said.append(status);
            QTextStream(stdout) << "dx-editor-run: status \"" << status << "\" " << click->since.elapsed()
                                << " ms after Connect to " << click->host << Qt::endl;
        });
        // As a user does it: the address typed over the last one, then Connect.
        for (int i = 0; i < hosts.size(); ++i) {
            QTimer::singleShot(i * connectEveryMs, editor, [editor, click, port, host = hosts.at(i)] {
                click->host = host;
                click->said.clear();
                editor->TextFieldAddress->setText(host);
                editor->TextFieldPort->setText(port);
                click->since.start();
                editor->PushButtonConnect->click();
            });
        }
    });
    return application.exec();
}
