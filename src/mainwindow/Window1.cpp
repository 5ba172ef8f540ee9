/*
 * Builds the main window's nine tab pages and their controls, connects each control to its
 * handler, and runs the opening steps. The constructor's order matters. buildLayout makes every
 * control, the two bind methods connect handlers to those controls, the Open handlers run, and
 * Event_Open then makes the per-slot log lists, receiver state and sockets and starts the first
 * poll. Each page gets its own AnchorLayout before its builder places controls by design-size
 * rectangles. A resize is saved to the preferences and, once the graphs exist, rewidens them.
 * Changing tabs sets up the graphs or refreshes the rankings.
 */
#include "mainwindow/Window1.h"

#include "app/App.h"
#include "app/MainMenuBar.h"
#include "mainwindow/AnchorLayout.h"
#include "mainwindow/PopupMenu.h"
#include "polling/MyHTTPSocket.h"
#include "polling/MyHTTPStatusSocket.h"

#include <QKeyEvent>
#include <QMenuBar>
#include <QResizeEvent>
#include <QTimer>

#include <array>
#include <functional>

namespace {

// The window's content area as laid out, in points.
constexpr QSize designSize(866, 600);
// The minimum width equals the design width, so the content can get shorter than laid out but
// never narrower.
constexpr QSize minimumContentSize(866, 200);
// Also caps the saved size that applySavedContentSize restores.
constexpr int maximumContentSide = 32000;
// Timer1's interval when it is made: one poll every 5 seconds.
constexpr int laidOutPollingPeriodMs = 5000;

// Edge sets passed to AnchorLayout::addWidget together with each control's rectangle.
constexpr Qt::Edges leftTop = Qt::LeftEdge | Qt::TopEdge;
constexpr Qt::Edges leftTopRight = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge;
constexpr Qt::Edges allEdges = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge;
// Every member of BarGraphClass1 starts here; the Graphs tab stacks them below.
constexpr QRect barGraphClass1Rect(40, 58, 786, 100);

// Returns the same pointer, so a control can be made, named and stored in one expression.
template<typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QPushButton *pushButton(QWidget *page, const char *name, const QString &caption)
{
    auto *button = named(new QPushButton(caption, page), name);
    // Both default-button roles are off, so this button is never the one that Return presses.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QLabel *label(QWidget *page, const char *name, const QString &text)
{
    auto *shown = named(new QLabel(text, page), name);
    // Plain text, so a label's text is never read as rich text.
    shown->setTextFormat(Qt::PlainText);
    return shown;
}

QLineEdit *textField(QWidget *page, const char *name)
{
    return named(new QLineEdit(page), name);
}

QComboBox *popupMenu(QWidget *page, const char *name)
{
    auto *popup = named(new QComboBox(page), name);
    // Every pop-up menu in the window goes through the shared set-up.
    PopupMenu::setUp(*popup);
    return popup;
}

// The charts take no focus: the Graphs tab's space key belongs to the page.
BarGraphClass *barGraph(QWidget *page, const char *name)
{
    auto *graph = named(new BarGraphClass(page), name);
    graph->setFocusPolicy(Qt::NoFocus);
    return graph;
}

// The receiver slots the settings describe, no more than the window has.
qint64 configuredSlots()
{
    // The smallest of the four values keeps every slot index valid for both lists. For example,
    // numberOfKiwiSDR 3 with url holding 2 entries gives 2 slots.
    return std::min<qint64>({app().numberOfKiwiSDR, App::maxReceivers, app().url.size(), app().port.size()});
}

ListBox *listBox(QWidget *page, const char *name, int columns, bool heading)
{
    auto *list = named(new ListBox(page, columns), name);
    list->setHasHeading(heading);
    return list;
}

// A page's layout, made with the page.
AnchorLayout *layoutOf(const QWidget *page)
{
    // Valid only for pages made by buildLayout, which installs an AnchorLayout on each page before
    // its builder runs.
    return static_cast<AnchorLayout *>(page->layout());
}

// Chains the focus through the given controls in order.
void focusOrder(std::initializer_list<QWidget *> widgets)
{
    // The first widget only becomes previous. A list of zero or one widgets sets no order.
    QWidget *previous = nullptr;
    for (QWidget *widget : widgets) {
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

} // namespace

Window1::Window1(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Tarnwick"));
    // The window offers no full-screen button.
    setWindowFlag(Qt::WindowFullscreenButtonHint, false);
    mainMenuBar().installOn(*this);
    // The controls must exist before the bind methods connect to them, and before Event_Open uses
    // the first log list, the SNR canvas and the alarms list.
    buildLayout();
    AddMenuHandlers();
    bindOwnHandlers();
    bindSubsystemHandlers();
    // The Open handlers run after the bindings and before Event_Open.
    runOpenHandlers();
    Event_Open();
}

Window1::~Window1() = default;

Window1 &window1()
{
    // A QPointer becomes null when the window is deleted on close, so the next call makes and
    // shows a new window instead of returning a dangling one.
    static QPointer<Window1> window;
    if (!window) {
        window = new Window1; // lives until the program ends or the user closes it
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
    }
    return *window;
}

// ---------------------------------------------------------------------------
// Layout

void Window1::buildLayout()
{
    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("Window1Content"));
    content->setMinimumSize(minimumContentSize);
    content->setMaximumSize(maximumContentSide, maximumContentSide);
    // The content widget's minimum and maximum sizes set the window's limits below the menu bar.
    setCentralWidget(content);

    auto *contentLayout = new AnchorLayout(content, content, designSize);
    m_TabPanelMain = named(new QTabWidget(content), "TabPanelMain");
    // A 20-point margin on each side: 20 + 826 + 20 = 866 wide and 20 + 560 + 20 = 600 high, the
    // design size.
    contentLayout->addWidget(m_TabPanelMain, QRect(20, 20, 826, 560), allEdges);

    const QStringList captions = {
        QStringLiteral("Main"),   QStringLiteral("Logs"),  QStringLiteral("Setup"),
        QStringLiteral("Graphs"), QStringLiteral("Alarms"), QStringLiteral("Usage"),
        QStringLiteral("Debug"),  QStringLiteral("Rankings"), QStringLiteral("SNR")};
    // Lambdas rather than an array of member pointers: GCC's bounds sanitizer
    // misreads indexing into such an array.
    const std::array<std::function<void(QWidget *)>, 9> builders = {
        [this](QWidget *page) { buildMainPage(page); },
        [this](QWidget *page) { buildLogsPage(page); },
        [this](QWidget *page) { buildSetupPage(page); },
        [this](QWidget *page) { buildGraphsPage(page); },
        [this](QWidget *page) { buildAlarmsPage(page); },
        [this](QWidget *page) { buildUsagePage(page); },
        [this](QWidget *page) { buildDebugPage(page); },
        [this](QWidget *page) { buildRankingsPage(page); },
        [this](QWidget *page) { buildSnrPage(page); }};
    // captions and builders must stay in the same order as the Page enum, because tab index i is
    // page i. setCurrentIndex(MainPage) and TabPanelMain_Change both rely on this.
    for (int i = 0; i < captions.size(); ++i) {
        // Made without a parent; addTab places it inside the tab panel.
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("TabPanelMainPage%1").arg(i));
        new AnchorLayout(page, content, designSize); // the page's own, see layoutOf
        builders[static_cast<size_t>(i)](page);
        m_TabPanelMain->addTab(page, captions.at(i));
    }
    m_TabPanelMain->setCurrentIndex(MainPage);
    // Follows the loop, because the chains reach controls on every page, including the first log
    // list.
    applyFocusOrder();

    m_Timer1 = named(new QTimer(this), "Timer1");
    // Repeating, and started at once. No tick can arrive before the constructor returns to the
    // event loop, so connecting Timer1_Action later in construction loses none.
    m_Timer1->setSingleShot(false);
    m_Timer1->setInterval(laidOutPollingPeriodMs);
    m_Timer1->start();

    m_GetKiwiListSocket = named(new HttpSocket(this), "GetKiwiListSocket");

    m_delayedNoteTimer = new QTimer(this);
    m_delayedNoteTimer->setSingleShot(true);
    // Set up but not started; it runs only once something starts it.
    m_delayedNoteTimer->setInterval(5000);

    // Adds the menu bar's height, which is known because the menu bar was installed before
    // buildLayout.
    setContentSize(designSize);
}

void Window1::buildMainPage(QWidget *page)
{
    AnchorLayout *layout = layoutOf(page);
    m_ListboxMain = listBox(page, "ListboxMain", 1, false);
    layout->addWidget(m_ListboxMain, QRect(40, 58, 786, 502), allEdges);
}

// Member 0 is made with the Logs page, the others by the opening, each with
// member 0's settings and the next index.
ListBox *Window1::makeLogList(QWidget *page)
{
    // Every member has the same object name and the same rectangle, so they lie on top of each
    // other and only the shown one is seen.
    ListBox *list = listBox(page, "ListboxLogs", 1, false);
    layoutOf(page)->addWidget(list, QRect(40, 90, 786, 470), allEdges);
    // Every member takes member 0's place in the focus order; Tab passes over
    // the hidden ones, so it reaches whichever list shows.
    if (!m_ListboxLogs.isEmpty())
        QWidget::setTabOrder(m_ListboxLogs.last(), list);
    // Appending here makes a new list's index equal to its slot number.
    m_ListboxLogs.append(list);
    return list;
}

void Window1::buildLogsPage(QWidget *page)
{
    AnchorLayout *layout = layoutOf(page);
    m_PopupMenuLogsKiwiSelect = popupMenu(page, "PopupMenuLogsKiwiSelect");
    // The Logs selector's width; the pop-up list drops down at this same width.
    layout->addWidget(m_PopupMenuLogsKiwiSelect, QRect(40, 58, 360, 20), leftTop);
    makeLogList(page);
    m_PushButton1 = pushButton(page, "PushButton1", QStringLiteral("Button"));
    layout->addWidget(m_PushButton1, QRect(695, 59, 80, 20), leftTop);
}

void Window1::buildSetupPage(QWidget *page)
{
    AnchorLayout *layout = layoutOf(page);
    m_PushButtonAddSetupLine = pushButton(page, "PushButtonAddSetupLine", QStringLiteral("Add"));
    layout->addWidget(m_PushButtonAddSetupLine, QRect(40, 58, 80, 20), leftTop);
    m_PushButtonUpdateSetup = pushButton(page, "PushButtonUpdateSetup", QStringLiteral("Update"));
    layout->addWidget(m_PushButtonUpdateSetup, QRect(132, 58, 80, 20), leftTop);
    m_CheckBoxStatus = named(new QCheckBox(QStringLiteral("Status"), page), "CheckBoxStatus");
    layout->addWidget(m_CheckBoxStatus, QRect(224, 58, 70, 20), leftTop);
    m_Label1 = label(page, "Label1", QStringLiteral("Ignore IP:"));
    layout->addWidget(m_Label1, QRect(367, 58, 66, 20), leftTop);
    m_TextFieldIgnoreIP = textField(page, "TextFieldIgnoreIP");
    layout->addWidget(m_TextFieldIgnoreIP, QRect(438, 58, 186, 22), leftTop);
    m_Label3 = label(page, "Label3", QStringLiteral("Refresh:"));
    layout->addWidget(m_Label3, QRect(668, 58, 54, 20), leftTop);
    m_TextFieldUpdateRate = textField(page, "TextFieldUpdateRate");
    layout->addWidget(m_TextFieldUpdateRate, QRect(724, 57, 60, 22), leftTop);
    m_Label4 = label(page, "Label4", QStringLiteral("sec"));
    layout->addWidget(m_Label4, QRect(796, 58, 30, 20), leftTop);
    // The Setup list has five columns and a heading row.
    m_ListboxSetup = listBox(page, "ListboxSetup", 5, true);
    layout->addWidget(m_ListboxSetup, QRect(40, 90, 786, 468), allEdges);
}

void Window1::buildGraphsPage(QWidget *page)
{
    AnchorLayout *layout = layoutOf(page);
    auto *first = barGraph(page, "BarGraphClass1");
    layout->addWidget(first, barGraphClass1Rect, leftTopRight);
    m_BarGraphClass1.append(first);
    m_BarGraphTotal = barGraph(page, "BarGraphTotal");
    // Sits 50 points below BarGraphClass1's starting rectangle, which ends at 58 + 100 = 158.
    layout->addWidget(m_BarGraphTotal, QRect(40, 208, 786, 100), leftTopRight);
}

BarGraphClass *Window1::addBarGraphClass1Member()
{
    // Needs member 0, which buildGraphsPage makes, so this can only be called after buildLayout.
    QWidget *page = m_BarGraphClass1.first()->parentWidget();
    auto *member = barGraph(page, "BarGraphClass1");
    layoutOf(page)->addWidget(member, barGraphClass1Rect, leftTopRight);
    // A child added to a widget that is already shown stays hidden until it is shown itself.
    member->show();
    m_BarGraphClass1.append(member);
    return member;
}

void Window1::buildAlarmsPage(QWidget *page)
{
    AnchorLayout *layout = layoutOf(page);
    m_PushButtonEnableAll = pushButton(page, "PushButtonEnableAll", QStringLiteral("Enable All"));
    layout->addWidget(m_PushButtonEnableAll, QRect(40, 58, 100, 20), leftTop);
    m_PushButtonDisableAll = pushButton(page, "PushButtonDisableAll", QStringLiteral("Disable All"));
    layout->addWidget(m_PushButtonDisableAll, QRect(152, 58, 100, 20), leftTop);
    m_PushButtonUpdateAlarms = pushButton(page, "PushButtonUpdateAlarms", QStringLiteral("Update"));
    layout->addWidget(m_PushButtonUpdateAlarms, QRect(654, 58, 80, 20), leftTop);
    m_PushButtonAddAlarm = pushButton(page, "PushButtonAddAlarm", QStringLiteral("Add"));
    layout->addWidget(m_PushButtonAddAlarm, QRect(746, 58, 80, 20), leftTop);
    m_ListboxAlarms = listBox(page, "ListboxAlarms", 2, true);
    m_ListboxAlarms->setColumnWidths(QStringLiteral("80,*"));
    layout->addWidget(m_ListboxAlarms, QRect(40, 90, 786, 470), allEdges);
}

void Window1::buildUsagePage(QWidget *page)
{
    AnchorLayout *layout = layoutOf(page);
    m_TextFieldUsageFilter = textField(page, "TextFieldUsageFilter");
    layout->addWidget(m_TextFieldUsageFilter, QRect(40, 58, 136, 22), leftTop);
    m_PopupMenuUsageBy = popupMenu(page, "PopupMenuUsageBy");
    m_PopupMenuUsageBy->addItems({QStringLiteral("IP Address"), QStringLiteral("User Name")});
    // Starts on "IP Address".
    m_PopupMenuUsageBy->setCurrentIndex(0);
    layout->addWidget(m_PopupMenuUsageBy, QRect(188, 58, 98, 20), leftTop);
    m_PopupMenuUsageKiwis = popupMenu(page, "PopupMenuUsageKiwis");
    layout->addWidget(m_PopupMenuUsageKiwis, QRect(307, 58, 108, 20), leftTop);
    m_Label5 = label(page, "Label5", QStringLiteral("Date Range:"));
    layout->addWidget(m_Label5, QRect(449, 59, 81, 20), leftTop);
    m_TextFieldUsageDate1 = textField(page, "TextFieldUsageDate1");
    layout->addWidget(m_TextFieldUsageDate1, QRect(530, 58, 80, 22), leftTop);
    m_Label6 = label(page, "Label6", QStringLiteral("-"));
    layout->addWidget(m_Label6, QRect(619, 59, 15, 20), leftTop);
    m_TextFieldUsageDate2 = textField(page, "TextFieldUsageDate2");
    layout->addWidget(m_TextFieldUsageDate2, QRect(639, 58, 80, 22), leftTop);
    m_PushButtonGenerateUsage = pushButton(page, "PushButtonGenerateUsage", QStringLiteral("Generate"));
    layout->addWidget(m_PushButtonGenerateUsage, QRect(746, 59, 80, 20), leftTop);
    m_ListboxUsage = listBox(page, "ListboxUsage", 2, true);
    layout->addWidget(m_ListboxUsage, QRect(40, 92, 786, 468), allEdges);
}

void Window1::buildDebugPage(QWidget *page)
{
    // A plain-text area lays out only the lines it shows: one appended to a
    // full area, dropping the oldest, costs what one to an empty area costs.
    m_TextAreaDebug = named(new QPlainTextEdit(page), "TextAreaDebug");
    // Tab moves the focus on instead of inserting a tab character, so the area does not trap the
    // focus chain.
    m_TextAreaDebug->setTabChangesFocus(true);
    m_TextAreaDebug->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_TextAreaDebug->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layoutOf(page)->addWidget(m_TextAreaDebug, QRect(40, 58, 786, 502), allEdges);
}

void Window1::buildRankingsPage(QWidget *page)
{
    AnchorLayout *layout = layoutOf(page);
    m_Label7 = label(page, "Label7", QStringLiteral("Search:"));
    layout->addWidget(m_Label7, QRect(40, 58, 56, 20), leftTop);
    m_TextFieldRankingSearch = textField(page, "TextFieldRankingSearch");
    layout->addWidget(m_TextFieldRankingSearch, QRect(98, 57, 121, 22), leftTop);
    m_PushButtonRankingFindPrev = pushButton(page, "PushButtonRankingFindPrev", QStringLiteral("Prev"));
    layout->addWidget(m_PushButtonRankingFindPrev, QRect(238, 58, 80, 20), leftTop);
    m_PushButtonRankingFindNext = pushButton(page, "PushButtonRankingFindNext", QStringLiteral("Next"));
    layout->addWidget(m_PushButtonRankingFindNext, QRect(330, 58, 80, 20), leftTop);
    m_ListboxRankings = listBox(page, "ListboxRankings", 4, false);
    layout->addWidget(m_ListboxRankings, QRect(40, 90, 786, 470), allEdges);
}

void Window1::buildSnrPage(QWidget *page)
{
    AnchorLayout *layout = layoutOf(page);
    m_PopupMenuSNRsKiwiSelect = popupMenu(page, "PopupMenuSNRsKiwiSelect");
    layout->addWidget(m_PopupMenuSNRsKiwiSelect, QRect(32, 58, 360, 20), leftTop);
    m_PushButtonRefreshSnr = pushButton(page, "PushButtonRefreshSnr", QStringLiteral("Refresh"));
    layout->addWidget(m_PushButtonRefreshSnr, QRect(404, 59, 80, 20), leftTop);
    m_CanvasSnrGraphs = named(new SnrGraphingClass(page), "CanvasSnrGraphs");
    // The SNR canvas spans the tab panel's full width of 826, wider than the 786 the other pages'
    // lists use.
    m_CanvasSnrGraphs->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_CanvasSnrGraphs, QRect(20, 90, 826, 490), allEdges);
}

int Window1::menuBarHeight() const
{
    // The menu bar sits inside the window on platforms without a global one.
    const QWidget *bar = menuWidget();
    // A hidden menu bar, or none at all, counts as 0, so contentSize and setContentSize then use
    // the whole window.
    return bar && !bar->isHidden() ? bar->sizeHint().height() : 0;
}

void Window1::applyFocusOrder()
{
    // Chained once every page sits in the window, so the chains hold.
    focusOrder({m_PopupMenuLogsKiwiSelect, m_ListboxLogs.first(), m_PushButton1});
    focusOrder({m_ListboxSetup, m_PushButtonUpdateSetup, m_TextFieldUpdateRate,
                m_PushButtonAddSetupLine, m_TextFieldIgnoreIP, m_CheckBoxStatus});
    focusOrder({m_ListboxAlarms, m_PushButtonEnableAll, m_PushButtonDisableAll,
                m_PushButtonAddAlarm, m_PushButtonUpdateAlarms});
    focusOrder({m_TextFieldUsageFilter, m_PopupMenuUsageBy, m_PushButtonGenerateUsage,
                m_ListboxUsage, m_PopupMenuUsageKiwis, m_TextFieldUsageDate1,
                m_TextFieldUsageDate2});
    focusOrder({m_ListboxRankings, m_TextFieldRankingSearch, m_PushButtonRankingFindPrev,
                m_PushButtonRankingFindNext});
    focusOrder({m_PopupMenuSNRsKiwiSelect, m_PushButtonRefreshSnr});
}

void Window1::applySavedContentSize()
{
    const qint64 width = app().prefsWindowWidth;
    const qint64 height = app().prefsWindowHeight;
    // Sizes of 400 by 200 or less, such as 0, leave the window as it is. Larger ones are capped at
    // 32000 on each side, so 40000 by 700 becomes 32000 by 700.
    if (width > 400 && height > 200)
        setContentSize(QSize(int(std::min<qint64>(width, maximumContentSide)),
                             int(std::min<qint64>(height, maximumContentSide))));
}

QSize Window1::contentSize() const
{
    // The inverse of setContentSize, so a size that is set is read back unchanged.
    return size() - QSize(0, menuBarHeight());
}

void Window1::setContentSize(QSize size)
{
    resize(size.width(), size.height() + menuBarHeight());
}

// ---------------------------------------------------------------------------
// Event bindings

void Window1::bindOwnHandlers()
{
    connect(m_TabPanelMain, &QTabWidget::currentChanged, this, &Window1::TabPanelMain_Change);
    connect(m_PushButtonUpdateSetup, &QPushButton::clicked, this,
            &Window1::PushButtonUpdateSetup_Action);
    connect(m_TextFieldUpdateRate, &QLineEdit::textChanged, this,
            &Window1::TextFieldUpdateRate_TextChange);
    connect(m_PushButtonAddSetupLine, &QPushButton::clicked, this,
            &Window1::PushButtonAddSetupLine_Action);
    // Also fires when the first item goes into an empty pop-up, because the index then moves from
    // -1 to 0.
    connect(m_PopupMenuLogsKiwiSelect, &QComboBox::currentIndexChanged, this,
            &Window1::PopupMenuLogsKiwiSelect_Change);
    connect(m_PushButton1, &QPushButton::clicked, this, &Window1::PushButton1_Action);
    // Fires once, 5000 ms after the timer is started.
    connect(m_delayedNoteTimer, &QTimer::timeout, this, &Window1::DelayedNote);
    connect(m_Timer1, &QTimer::timeout, this, &Window1::Timer1_Action);
    connect(m_TextFieldIgnoreIP, &QLineEdit::textChanged, this, &Window1::TextFieldIgnoreIP_TextChange);
    // The list's callbacks are plain function fields, one each, so assigning one replaces any
    // earlier callback.
    m_ListboxSetup->constructContextualMenu = [this](QMenu &menu, int x, int y) {
        return ListboxSetup_ConstructContextualMenu(&menu, x, y);
    };
    m_ListboxSetup->contextualMenuAction = [this](int itemIndex) {
        return ListboxSetup_ContextualMenuAction(itemIndex);
    };
}

void Window1::bindSubsystemHandlers()
{
    // Alarms.
    connect(m_PushButtonEnableAll, &QPushButton::clicked, this, [this] { PushButtonEnableAll_Action(); });
    connect(m_PushButtonDisableAll, &QPushButton::clicked, this, [this] { PushButtonDisableAll_Action(); });
    connect(m_PushButtonAddAlarm, &QPushButton::clicked, this, [this] { PushButtonAddAlarm_Action(); });
    connect(m_PushButtonUpdateAlarms, &QPushButton::clicked, this, [this] { PushButtonUpdateAlarms_Action(); });
    m_ListboxAlarms->constructContextualMenu = [this](QMenu &menu, int x, int y) {
        return ListboxAlarms_ConstructContextualMenu(&menu, x, y);
    };
    m_ListboxAlarms->contextualMenuAction = [this](int itemIndex) {
        return ListboxAlarms_ContextualMenuAction(itemIndex);
    };

    // Usage.
    connect(m_PushButtonGenerateUsage, &QPushButton::clicked, this, [this] { PushButtonGenerateUsage_Action(); });

    // Rankings and SNR.
    connect(m_ListboxRankings, &ListBox::rowDoubleClicked, this, [this] { ListboxRankings_DoubleClick(); });
    connect(m_PopupMenuSNRsKiwiSelect, &QComboBox::currentIndexChanged, this,
            [this] { PopupMenuSNRsKiwiSelect_Change(); });
    connect(m_PushButtonRefreshSnr, &QPushButton::clicked, this, [this] { PushButtonRefreshSnr_Action(); });
    connect(m_TextFieldRankingSearch, &QLineEdit::textChanged, this, [this] { TextFieldRankingSearch_TextChange(); });
    connect(m_PushButtonRankingFindPrev, &QPushButton::clicked, this,
            [this] { PushButtonRankingFindPrev_Action(); });
    connect(m_PushButtonRankingFindNext, &QPushButton::clicked, this,
            [this] { PushButtonRankingFindNext_Action(); });
    m_ListboxRankings->constructContextualMenu = [this](QMenu &menu, int x, int y) {
        return ListboxRankings_ConstructContextualMenu(&menu, x, y);
    };
    m_ListboxRankings->contextualMenuAction = [this](int itemIndex) {
        return ListboxRankings_ContextualMenuAction(itemIndex);
    };
    // Draws each Rankings cell's background through the rankings handler.
    m_ListboxRankings->cellBackgroundPaint = [this](QPainter &g, int row, int column, const QRect &cell) {
        return ListboxRankings_CellBackgroundPaint(&g, row, column, cell);
    };

    // The tab panel's own keys: those typed while it (its tab bar) has the
    // focus, and those that a control on a page left unused and Qt passed
    // up to it. Keys typed into a field, a list's editor or a pop-up are
    // that control's and never get here.
    m_TabPanelMain->installEventFilter(this);
}

bool Window1::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses aimed at the tab panel are examined; everything else goes on to the default
    // handling.
    if (watched == m_TabPanelMain && event->type() == QEvent::KeyPress) {
        // Keys without text, such as the arrows, reach TabPanelMain_KeyDown as an empty string.
        const QString key = static_cast<QKeyEvent *>(event)->text();
        // A true answer consumes the press. Any other answer lets the tab panel handle it as
        // usual.
        if (TabPanelMain_KeyDown(key))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void Window1::runOpenHandlers()
{
    ListboxSetup_Open();
    ListboxAlarms_Open();
    PopupMenuUsageKiwis_Open();
}

// ---------------------------------------------------------------------------
// Opening, resizing, tab change

void Window1::Event_Open()
{
    // The SNR chart's pointer read-out goes into this window's title.
    m_CanvasSnrGraphs->theParent = this;
    // The graphs open on time scale 1.
    timeScale = 1;
    // All log lists start hidden, and the loop adds one list for each remaining slot, giving
    // App::maxReceivers in all.
    m_ListboxLogs.first()->hide();
    QWidget *logsPage = m_ListboxLogs.first()->parentWidget();
    for (int j = 1; j < App::maxReceivers; ++j) {
        makeLogList(logsPage);
        // The list that makeLogList just appended, at index j.
        ListboxLogs(j)->hide();
    }

    // One entry per slot in each of KiwiSDR, mySockets and myStatusSockets, so index i means slot
    // i in all three. Each socket carries its slot number in KiwiNumber and is a child of the
    // window.
    for (int i = 0; i < App::maxReceivers; ++i) {
        KiwiSDRClass state;
        state.receiverTunings.reserve(KiwiSDRClass::tunedChannels);
        // Each slot starts with KiwiSDRClass::tunedChannels blank tunings. The reserve avoids
        // regrowing the list while it is filled.
        for (int c = 0; c < KiwiSDRClass::tunedChannels; ++c)
            state.receiverTunings.append(TunedFreqClass());
        KiwiSDR.append(state);
        auto *users = new MyHTTPSocket(this);
        users->KiwiNumber = i;
        mySockets.append(users);
        auto *status = new MyHTTPStatusSocket(this);
        status->KiwiNumber = i;
        myStatusSockets.append(status);
    }

    // The first poll, before the timer's first tick.
    const qint64 configured = configuredSlots();
    // Polls only the configured slots; the remaining slots have state and sockets but are not
    // asked.
    for (qint64 j = 0; j < configured; ++j)
        GetUsersPage(j);

    // Column 0 shows a check box and column 1 editable text.
    m_ListboxAlarms->setColumnType(0, ListBox::CellType::CheckBox);
    m_ListboxAlarms->setColumnType(1, ListBox::CellType::EditableText);
    for (const AlarmClass &alarm : std::as_const(app().alarms)) {
        // One row per alarm, in the application's order. The row is added blank and then given the
        // alarm's enabled state and range.
        const int row = m_ListboxAlarms->addRow(QString());
        m_ListboxAlarms->setCellCheck(row, 0, alarm.enabled);
        m_ListboxAlarms->setCellText(row, 1, alarm.range);
    }
}

void Window1::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The first size a window is shown with is no change of size.
    if (event->oldSize().isValid())
        Event_Resized();
}

void Window1::Event_Resized()
{
    // The size is saved even before the graphs exist, so the preferences always hold the latest
    // content size.
    const QSize size = contentSize();
    app().prefsWindowWidth = size.width();
    app().prefsWindowHeight = size.height();
    // Before InitGraphs runs there are no graphs to resize.
    if (!graphsInitDone)
        return;
    // Member 0 follows the window by its page's layout, shown or not.
    const int width = m_BarGraphClass1.first()->width();
    // Bounded by both counts: numberOfGraphs 5 with 3 members resizes 3 of them.
    for (int i = 0; i < numberOfGraphs && i < m_BarGraphClass1.size(); ++i) {
        BarGraphClass *graph = m_BarGraphClass1.at(i);
        // Only the width changes; each graph keeps its own height.
        graph->resize(width, graph->height());
        graph->update();
    }
    // Redraws the graphs at their new width.
    MakeGraphs();
}

bool Window1::IsEventImplemented(const QString &eventName) const
{
    // The event names this window handles. The match is case-sensitive, so "open" is not found.
    static const QStringList handled = {
        QStringLiteral("Open"),   QStringLiteral("Resized"),        QStringLiteral("EnableMenuItems"),
        QStringLiteral("Layout"), QStringLiteral("CreateControls"), QStringLiteral("AddMenuHandlers")};
    return handled.contains(eventName);
}

void Window1::TabPanelMain_Change()
{
    const int page = m_TabPanelMain->currentIndex();
    // InitGraphs runs on any visit to Graphs while graphsInitDone is false. The rankings are
    // refreshed on every visit to their tab.
    if (page == GraphsPage && !graphsInitDone)
        InitGraphs();
    if (page == RankingsPage)
        UpdateRankings();
}
