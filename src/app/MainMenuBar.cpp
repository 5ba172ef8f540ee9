/*
 * Builds the File and Edit menus once and sends each chosen item to a handler. The QMenu objects
 * live in m_menus, and every window's QMenuBar adds those same menus, so all windows share one set
 * of QAction objects. A window's bindings live in a WindowMenuHandlers child that is found by its
 * object name. A trigger runs makeItem's lambda, which calls dispatch: the front window's handler
 * is tried first, then the application's, then the focused text field. Opening any menu first
 * calls enableMenuItems for the active window.
 */
#include "app/MainMenuBar.h"

#include "app/App.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextEdit>

namespace {

// The object name that marks the handler child among a window's children; ensure makes at most one
// per window, and of finds it by this name.
const char *const handlersName = "tarnwickMenuHandlers";

// A window's own menu bindings, kept as a child so they go with the window.
class WindowMenuHandlers : public QObject
{
public:
    // Parented to the window, so Qt deletes it, and every binding it holds, together with the
    // window.
    explicit WindowMenuHandlers(QWidget &window)
        : QObject(&window)
    {
        setObjectName(QLatin1String(handlersName));
    }

    // Looks only at direct children, so handlers bound on an embedded child widget are not taken
    // as the window's own. A null window gives nullptr.
    static WindowMenuHandlers *of(QWidget *window)
    {
        return window ? window->findChild<WindowMenuHandlers *>(QLatin1String(handlersName),
                                                                Qt::FindDirectChildrenOnly)
                      : nullptr;
    }
    // Creates the child on first use only; later binds for the same window add to the same hash.
    static WindowMenuHandlers &ensure(QWidget &window)
    {
        WindowMenuHandlers *handlers = of(&window);
        return handlers ? *handlers : *new WindowMenuHandlers(window);
    }

    // Handlers keyed by item name; dispatch looks here before the application's handlers.
    QHash<QString, MenuHandler> handlers;
    // Run by enableMenuItems after every item has been enabled again, so it only needs to disable
    // items or set their check marks.
    std::function<void()> enable;
};

// Edit commands nobody handles act on the focused text field.
bool runTextCommand(const QString &name, QWidget *focus)
{
    // QLineEdit is not a QTextEdit and gets its own branch; del removes the selection, or the
    // character after the cursor when nothing is selected.
    if (auto *line = qobject_cast<QLineEdit *>(focus)) {
        if (name == QLatin1String("EditUndo")) line->undo();
        else if (name == QLatin1String("EditCut")) line->cut();
        else if (name == QLatin1String("EditCopy")) line->copy();
        else if (name == QLatin1String("EditPaste")) line->paste();
        else if (name == QLatin1String("EditClear")) line->del();
        else if (name == QLatin1String("EditSelectAll")) line->selectAll();
        else return false;
        return true;
    }
    // QTextEdit and QPlainTextEdit share these method names but no base class that declares them,
    // so one generic lambda serves both. Names outside the six, such as EditCopyAllText, return
    // false.
    auto textCommand = [&name](auto *edit) {
        if (name == QLatin1String("EditUndo")) edit->undo();
        else if (name == QLatin1String("EditCut")) edit->cut();
        else if (name == QLatin1String("EditCopy")) edit->copy();
        else if (name == QLatin1String("EditPaste")) edit->paste();
        else if (name == QLatin1String("EditClear")) edit->textCursor().removeSelectedText();
        else if (name == QLatin1String("EditSelectAll")) edit->selectAll();
        else return false;
        return true;
    };
    if (auto *text = qobject_cast<QTextEdit *>(focus))
        return textCommand(text);
    if (auto *plain = qobject_cast<QPlainTextEdit *>(focus))
        return textCommand(plain);
    // Any other widget, or no focus at all, leaves the command unhandled.
    return false;
}

} // namespace

// The build order is the bar order: File first, then Edit.
MainMenuBar::MainMenuBar()
{
    buildFileMenu();
    buildEditMenu();
}

MainMenuBar::~MainMenuBar() = default;

void MainMenuBar::buildFileMenu()
{
    QMenu *file = addMenu(QStringLiteral("FileMenu"), QStringLiteral("&File"));
    makeItem(file, QStringLiteral("FileVisitWebsiteForInstructions"), QStringLiteral("Visit Website For Instructions"), {});
    makeItem(file, QStringLiteral("FileClose"), QStringLiteral("Close"), QKeySequence(Qt::CTRL | Qt::Key_W));
    makeItem(file, QStringLiteral("FileIgnoreFileLocation"), QStringLiteral("Location Of Ignore File"), {});
    // The quit role lets the platform place this item in its own application menu where it has
    // one.
    QAction *quit = makeItem(file, QStringLiteral("FileQuit"), QStringLiteral("&Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setMenuRole(QAction::QuitRole);
    // The platform's quit: App::event turns it into Event_CancelClose.
    disconnect(quit, &QAction::triggered, this, nullptr);
    // Queued: quit runs from the event loop after the trigger and the menu have finished.
    connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void MainMenuBar::buildEditMenu()
{
    QMenu *edit = addMenu(QStringLiteral("EditMenu"), QStringLiteral("&Edit"));
    QAction *check = makeItem(edit, QStringLiteral("EditCheckForLatestVersion"), QStringLiteral("Check For Latest Version"), {});
    // makeItem undoes Qt's own toggle, so only a bound handler changes this check mark.
    check->setCheckable(true);
    makeItem(edit, QStringLiteral("EditUndo"), QStringLiteral("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    addSeparator(edit, QStringLiteral("EditSeparator1"));
    makeItem(edit, QStringLiteral("EditCut"), QStringLiteral("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X));
    makeItem(edit, QStringLiteral("EditCopy"), QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
    makeItem(edit, QStringLiteral("EditCopyAllText"), QStringLiteral("Copy All Text"), {});
    makeItem(edit, QStringLiteral("EditPaste"), QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V));
    makeItem(edit, QStringLiteral("EditClear"), QStringLiteral("&Delete"), {});
    addSeparator(edit, QStringLiteral("EditSeparator2"));
    makeItem(edit, QStringLiteral("EditSelectAll"), QStringLiteral("Select &All"), QKeySequence(Qt::CTRL | Qt::Key_A));
    QAction *about = makeItem(edit, QStringLiteral("EditAboutTarnwick"), QStringLiteral("About Tarnwick"), {});
    // The about role lets the platform move this item to its application menu, where it has one.
    about->setMenuRole(QAction::AboutRole);
    makeItem(edit, QStringLiteral("EditClearList"), QStringLiteral("Clear List"), QKeySequence(Qt::CTRL | Qt::Key_L));
}

QMenu *MainMenuBar::addMenu(const QString &name, const QString &caption)
{
    // No parent: m_menus owns the menu, and each window's bar only shows it.
    auto menu = std::make_unique<QMenu>(caption);
    menu->setObjectName(name);
    // The menu's own action carries the menu's name, so item("EditMenu") returns it.
    menu->menuAction()->setObjectName(name);
    // Enables the items for whichever window is active before the menu shows.
    connect(menu.get(), &QMenu::aboutToShow, this, [this] { enableMenuItems(QApplication::activeWindow()); });
    m_menus.push_back(std::move(menu));
    return m_menus.back().get();
}

QAction *MainMenuBar::makeItem(QMenu *menu, const QString &name, const QString &caption,
                               const QKeySequence &shortcut, QAction *before)
{
    // Parented to the menu, so the action lives exactly as long as the menu does.
    auto *action = new QAction(caption, menu);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    // Without an explicit role Qt may guess one from the caption and move the item on some
    // platforms; only Quit and About set a role afterwards.
    action->setMenuRole(QAction::NoRole);
    menu->insertAction(before, action);
    connect(action, &QAction::triggered, this, [this, action, name] {
        // The handler owns a check mark: undo the toggle Qt made on its own.
        if (action->isCheckable()) {
            // Blocks toggled while the mark goes back to its old state, so nothing listening sees
            // a change that never took effect.
            const QSignalBlocker blocker(action);
            action->setChecked(!action->isChecked());
        }
        // The target window is taken when the item fires, not when it was made, so a shortcut acts
        // on whichever window is active then.
        dispatch(name, QApplication::activeWindow());
    });
    return action;
}

// Separators are actions too, so their names show up in itemNames and can be found with item.
void MainMenuBar::addSeparator(QMenu *menu, const QString &name)
{
    // A plain line: a style draws a separator's text beside the line.
    menu->addSeparator()->setObjectName(name);
}

// Searches in bar order, checking each menu's name before its actions; with duplicate names the
// first match wins.
QAction *MainMenuBar::item(const QString &name) const
{
    for (const auto &menu : m_menus) {
        if (menu->objectName() == name)
            return menu->menuAction();
        for (QAction *action : menu->actions())
            if (action->objectName() == name)
                return action;
    }
    return nullptr;
}

// Separators count as actions here, so EditSeparator1 and EditSeparator2 appear in the list.
QStringList MainMenuBar::itemNames() const
{
    QStringList names;
    for (const auto &menu : m_menus) {
        names.append(menu->objectName());
        for (QAction *action : menu->actions())
            names.append(action->objectName());
    }
    return names;
}

QMenu *MainMenuBar::menu(const QString &menuName) const
{
    for (const auto &menu : m_menus)
        if (menu->objectName() == menuName)
            return menu.get();
    return nullptr;
}

QMenuBar *MainMenuBar::createMenuBar(QWidget *parent)
{
    // The parent owns the new bar; QMenuBar::addMenu does not take ownership, so the menus stay in
    // m_menus.
    auto *bar = new QMenuBar(parent);
    bar->setObjectName(QStringLiteral("MainMenuBar"));
    for (const auto &menu : m_menus)
        bar->addMenu(menu.get());
    return bar;
}

void MainMenuBar::installOn(QMainWindow &window)
{
    // QMainWindow::setMenuBar deletes the window's old bar; the shared menus survive because that
    // bar never owned them.
    window.setMenuBar(createMenuBar(&window));
}

QAction *MainMenuBar::addItem(const QString &menuName, const QString &name, const QString &caption,
                              const QKeySequence &shortcut, const QString &before)
{
    QMenu *target = menu(menuName);
    if (!target)
        return nullptr;
    // A before name that is unknown, or that belongs to the other menu, becomes nullptr, and
    // insertAction then appends at the end.
    QAction *beforeAction = before.isEmpty() ? nullptr : item(before);
    if (beforeAction && !target->actions().contains(beforeAction))
        beforeAction = nullptr;
    return makeItem(target, name, caption, shortcut, beforeAction);
}

void MainMenuBar::bindApplication(const QString &name, MenuHandler handler)
{
    // QHash::insert replaces an earlier handler bound to the same name.
    m_applicationHandlers.insert(name, std::move(handler));
}

void MainMenuBar::bind(QWidget &window, const QString &name, MenuHandler handler)
{
    WindowMenuHandlers::ensure(window).handlers.insert(name, std::move(handler));
}

void MainMenuBar::setEnableMenuItems(QWidget &window, std::function<void()> enable)
{
    // A second call replaces the window's earlier enable function.
    WindowMenuHandlers::ensure(window).enable = std::move(enable);
}

bool MainMenuBar::dispatch(const QString &name, QWidget *front)
{
    // Handlers are bound on the top-level window, so a focused child widget is mapped to its
    // window first.
    QWidget *window = front ? front->window() : nullptr;
    if (WindowMenuHandlers *own = WindowMenuHandlers::of(window)) {
        const auto found = own->handlers.constFind(name);
        // An empty std::function is skipped, and the command falls through to the application's
        // handler.
        if (found != own->handlers.constEnd() && found.value())
            return found.value()();
    }
    const auto application = m_applicationHandlers.constFind(name);
    if (application != m_applicationHandlers.constEnd() && application.value())
        return application.value()();
    // The last fallback looks at the focused widget, not at front.
    return runTextCommand(name, QApplication::focusWidget());
}

void MainMenuBar::enableMenuItems(QWidget *front)
{
    // Only the items inside the menus are reset, not the menus' own actions, so a menu that was
    // disabled stays that way.
    for (const auto &menu : m_menus)
        for (QAction *action : menu->actions())
            action->setEnabled(true);
    QWidget *window = front ? front->window() : nullptr;
    // With no front window, or no enable function bound, every item stays enabled.
    if (WindowMenuHandlers *own = WindowMenuHandlers::of(window); own && own->enable)
        own->enable();
}

MainMenuBar &mainMenuBar()
{
    // The bar is built along with App, so this only works once the application object exists.
    return app().theMenuBar();
}

QAction *menuItem(const QString &name)
{
    return mainMenuBar().item(name);
}
