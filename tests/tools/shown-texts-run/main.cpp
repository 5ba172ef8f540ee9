// Tarnwick as its main() runs it, for runs that drive its windows from
// outside (xdotool on a private X display) and look at what reached them:
//  - when a window is shown, and when the main window's tab changes, it
//    prints where the controls lie that a driver clicks
//    ("place <window> <control> <x> <y>", in the window's coordinates; the
//    main window's tabs are "tab:<caption>");
//  - each time its event loop was held up for more than half a second it
//    prints "held up <ms> ms until <ms since the epoch>";
//  - when it quits it prints how long the texts are that the Main tab, the
//    Usage tab, the DX-label editor's receiver pop-up and the favourites
//    window hold and show, how full the Debug area is, and the Debug lines
//    that match --debug-lines.
// --editor-after-ms opens the DX-label editor from the File menu after that
// long. The receiver directory is an empty page served here and the ranking
// list a closed port on 127.0.0.1, so nothing leaves the machine. Run
// soak-prefs first for the polling side.
#include "app/App.h"
#include "app/MainMenuBar.h"
#include "dxlabels/KiwiListClass.h"
#include "dxlabels/WindowDxLabels.h"
#include "dxlabels/WindowFavoriteKiwis.h"
#include "mainwindow/ListBox.h"
#include "mainwindow/Window1.h"
#include "platform/QuitSignals.h"
#include "support/DebugLinesReport.h"
#include "support/FakeDirectoryServer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QPointer>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace {

QString windowName(const QWidget &window)
{
    return window.objectName().isEmpty() ? QString::fromLatin1(window.metaObject()->className())
                                         : window.objectName();
}

void printPlace(const QWidget &window, const QString &control, QPoint at)
{
    QTextStream(stdout) << "place " << windowName(window) << ' ' << control << ' ' << at.x() << ' ' << at.y()
                        << Qt::endl;
}

// The named buttons, pop-ups and lists that show in a window, and the main
// window's tabs.
void printPlaces(const QWidget &window)
{
    for (const QWidget *control : window.findChildren<QWidget *>()) {
        const bool clickable = qobject_cast<const QAbstractButton *>(control)
            || qobject_cast<const QComboBox *>(control) || qobject_cast<const ListBox *>(control);
        if (clickable && !control->objectName().isEmpty() && control->isVisibleTo(&window))
            printPlace(window, control->objectName(), control->mapTo(&window, control->rect().center()));
    }
    if (const auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("TabPanelMain"))) {
        const QTabBar *bar = tabs->tabBar();
        for (int i = 0; i < bar->count(); ++i)
            printPlace(window, QLatin1String("tab:") + bar->tabText(i), bar->mapTo(&window, bar->tabRect(i).center()));
    }
}

// Prints a window's places once it has been laid out after being shown.
class PlaceTeller : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (event->type() == QEvent::Show && widget && widget->isWindow())
            tellSoon(widget);
        return false;
    }

    static void tellSoon(QWidget *window)
    {
        QTimer::singleShot(300, window, [window] { printPlaces(*window); });
    }
};

// Notes every time the event loop did not come round for a while.
class HoldUpWatch : public QObject
{
public:
    explicit HoldUpWatch(QObject *parent)
        : QObject(parent)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 gap = m_since.restart();
            if (gap > reportMs) {
                QTextStream(stdout) << "held up " << gap << " ms until " << QDateTime::currentMSecsSinceEpoch()
                                    << Qt::endl;
            }
        });
        m_since.start();
        m_timer.start(tickMs);
    }

private:
    static constexpr int tickMs = 50;
    static constexpr qint64 reportMs = 500;
    QTimer m_timer;
    QElapsedTimer m_since;
};

// The longest text of a list's cells as the list holds it and as it hands
// it to its view.
QString longestCells(const ListBox &list)
{
    qsizetype held = 0;
    qsizetype shown = 0;
    const QAbstractItemModel &model = *list.model();
    for (int row = 0; row < list.rowCount(); ++row) {
        for (int column = 0; column < list.columnCount(); ++column) {
            held = std::max(held, list.cellText(row, column).size());
            shown = std::max(shown, model.data(model.index(row, column)).toString().size());
        }
    }
    return QStringLiteral("%1 rows; the longest cell holds %2 characters and shows %3")
        .arg(list.rowCount())
        .arg(held)
        .arg(shown);
}

QString longestItem(const QComboBox &popup)
{
    qsizetype longest = 0;
    for (int i = 0; i < popup.count(); ++i)
        longest = std::max(longest, popup.itemText(i).size());
    return QStringLiteral("%1 rows, the longest %2 characters").arg(popup.count()).arg(longest);
}

// The favourites window that was open when the program was asked to quit
// (quitting closes the windows, then the report is made).
WindowFavoriteKiwis *lastFavorites()
{
    WindowFavoriteKiwis *found = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<WindowFavoriteKiwis *>(widget))
            found = window;
    }
    return found;
}

void report(const QRegularExpression &debugPattern)
{
    QTextStream out(stdout);
    const Window1 &window = window1();
    out << "shown-texts-run: Main tab: " << longestCells(*window.ListboxMain()) << '\n';
    out << "shown-texts-run: Usage tab: " << longestCells(*window.ListboxUsage()) << '\n';
    if (WindowDxLabels *editor = existingWindowDxLabels())
        out << "shown-texts-run: DX-label editor's receiver pop-up: " << longestItem(*editor->PopupMenuKiwiList) << '\n';
    if (WindowFavoriteKiwis *favorites = lastFavorites()) {
        if (const auto *list = favorites->findChild<ListBox *>(QStringLiteral("Listbox1")))
            out << "shown-texts-run: favourites window: " << longestCells(*list) << '\n';
    }
    DebugLinesReport::print(out, QStringLiteral("shown-texts-run"), debugPattern);
}

// The run's choices, from the command line.
struct RunOptions
{
    std::optional<int> editorAfterMs;
    QRegularExpression debugLines;
};

RunOptions runOptions()
{
    const QString editor = QStringLiteral("editor-after-ms");
    const QString debug = QStringLiteral("debug-lines");
    QCommandLineParser parser;
    parser.addOptions({{editor, QStringLiteral("Open the DX-label editor this long after the start."),
                        QStringLiteral("ms")},
                       {debug, QStringLiteral("At quit, print the Debug lines matching this pattern (case ignored)."),
                        QStringLiteral("pattern"), QStringLiteral("^$")}});
    parser.parse(QCoreApplication::arguments());
    RunOptions options;
    if (parser.isSet(editor))
        options.editorAfterMs = parser.value(editor).toInt();
    options.debugLines = QRegularExpression(parser.value(debug), QRegularExpression::CaseInsensitiveOption);
    return options;
}

} // namespace

int main(int argc, char **argv)
{
    App application(argc, argv);
    QuitSignals quitSignals;
    const RunOptions options = runOptions();
    // The editor's directory and the ranking list stay on this machine.
    Window1::setRankingListUrlForTesting(QStringLiteral("http://127.0.0.1:9/kiwi.gps.json"));
    FakeDirectoryServer directory;
    directory.setReceivers({});
    KiwiListClass::setDirectoryUrlForTesting(directory.directoryUrl());

    PlaceTeller placeTeller;
    application.installEventFilter(&placeTeller);
    HoldUpWatch holdUps(&application);
    if (options.editorAfterMs) {
        QTimer::singleShot(*options.editorAfterMs, &application,
                           [] { mainMenuBar().dispatch(QStringLiteral("FileDxLabels"), nullptr); });
    }
    QObject::connect(&application, &QCoreApplication::aboutToQuit, [&options] { report(options.debugLines); });
    application.Event_Open();
    QTabWidget *tabs = window1().TabPanelMain();
    QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [tabs] { PlaceTeller::tellSoon(tabs->window()); });
    return application.exec();
}
