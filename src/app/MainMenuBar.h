#pragma once

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;
class QWidget;

// A menu command handler: takes nothing, returns true when it handled the command.
using MenuHandler = std::function<bool()>;

// The program's one menu bar (File and Edit), shared by every window.
//
// Items are found by name: menuItem("EditClearList") returns the shared
// QAction (objectName = the item name; the menus themselves are "FileMenu"
// and "EditMenu"). Because every window shows the same QAction objects, a
// check mark or enabled state set through any window is seen in all.
//
// Showing the bar in a window:      mainMenuBar().installOn(window);
// Binding a window's handlers:      MainMenuBar::bind(window, "EditClearList",
//                                       [this] { return _EditClearList_Action(); });
//   (bindings live as long as the window; bind them when the window is made)
// Keeping items up to date:         MainMenuBar::setEnableMenuItems(window,
//                                       [this] { Event_EnableMenuItems(); });
//   called whenever a menu opens while that window is in front, after every
//   item has been enabled again.
// The application's own handlers:   mainMenuBar().bindApplication(name, handler)
//
// Choosing an item (menu or shortcut) runs the handler the frontmost window
// bound for its name, else the application's, else nothing. Undo, Cut, Copy,
// Paste, Delete and Select All with no handler act on the focused text field.
// "&Quit" is the platform's quit (App turns it into Event_CancelClose).
class MainMenuBar : public QObject
{
    Q_OBJECT

public:
    MainMenuBar();
    ~MainMenuBar() override;

    // The item of that name anywhere in the bar, nullptr when there is none.
    QAction *item(const QString &name) const;
    // Every item's name, menus first in bar order then their items in order.
    QStringList itemNames() const;
    QMenu *menu(const QString &menuName) const;

    // A new QMenuBar widget that shows the shared menus.
    QMenuBar *createMenuBar(QWidget *parent);
    void installOn(QMainWindow &window);

    // Adds an item to a menu ("FileMenu" or "EditMenu") before the item
    // named before (at the end when empty or unknown); shown in every window.
    QAction *addItem(const QString &menuName, const QString &name, const QString &caption,
                     const QKeySequence &shortcut = {}, const QString &before = {});

    void bindApplication(const QString &name, MenuHandler handler);
    static void bind(QWidget &window, const QString &name, MenuHandler handler);
    static void setEnableMenuItems(QWidget &window, std::function<void()> enable);

    // Runs the command as if chosen while front is the frontmost window.
    bool dispatch(const QString &name, QWidget *front);
    // Brings every item's enabled state up to date for that front window.
    void enableMenuItems(QWidget *front);

private:
    QMenu *addMenu(const QString &name, const QString &caption);
    QAction *makeItem(QMenu *menu, const QString &name, const QString &caption,
                      const QKeySequence &shortcut, QAction *before = nullptr);
    void addSeparator(QMenu *menu, const QString &name);
    void buildFileMenu();
    void buildEditMenu();

    std::vector<std::unique_ptr<QMenu>> m_menus;
    QHash<QString, MenuHandler> m_applicationHandlers;
};

// The one menu bar, made with the application object.
MainMenuBar &mainMenuBar();
// Shorthand for mainMenuBar().item(name).
QAction *menuItem(const QString &name);
