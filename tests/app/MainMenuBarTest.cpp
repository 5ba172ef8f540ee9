/*
 * Tests the menu bar shared by every window: its items in order with their captions and shortcuts,
 * bare separators, one set of actions across windows, the order in which commands find a handler,
 * bindings that go away with their window, shortcuts, item enabling, edit commands that fall back
 * to the focused field, and items added at run time. The bar is one object for the whole process,
 * so each test that changes it puts back the change, such as a check mark or an added item.
 */
#include "app/App.h"
#include "app/MainMenuBar.h"
#include "support/HangBound.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// One expected bar entry: the object name, the caption as UTF-8 with any "&" mnemonic, and the
// shortcut, where an empty sequence means none.
struct ItemRow
{
    const char *name;
    const char *caption;
    QKeySequence shortcut;
};

// The bar in order: each menu, then its items.
const ItemRow bar[] = {
    {"FileMenu", "&File", {}},
    {"FileVisitWebsiteForInstructions", "Visit Website For Instructions", {}},
    {"FileClose", "Close", QKeySequence(Qt::CTRL | Qt::Key_W)},
    {"FileIgnoreFileLocation", "Location Of Ignore File", {}},
    {"FileDxLabels", "DX Labels…", {}},
    {"FileQuit", "&Quit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
    {"EditMenu", "&Edit", {}},
    {"EditCheckForLatestVersion", "Check For Latest Version", {}},
    {"EditUndo", "&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z)},
    {"EditSeparator1", "", {}},
    {"EditCut", "Cu&t", QKeySequence(Qt::CTRL | Qt::Key_X)},
    {"EditCopy", "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C)},
    {"EditCopyAllText", "Copy All Text", {}},
    {"EditPaste", "&Paste", QKeySequence(Qt::CTRL | Qt::Key_V)},
    {"EditClear", "&Delete", {}},
    {"EditSeparator2", "", {}},
    {"EditSelectAll", "Select &All", QKeySequence(Qt::CTRL | Qt::Key_A)},
    {"EditAboutTarnwick", "About Tarnwick", {}},
    {"EditClearList", "Clear List", QKeySequence(Qt::CTRL | Qt::Key_L)},
};

} // namespace

// itemNames lists the menus and their items interleaved in one flat list, so it must equal the
// table's names in table order.
TEST(MainMenuBar, HoldsEveryItemInOrderWithCaptionAndShortcut)
{
    QStringList expectedNames;
    for (const ItemRow &row : bar)
        expectedNames.append(QString::fromLatin1(row.name));
    EXPECT_EQ(mainMenuBar().itemNames(), expectedNames);

    for (const ItemRow &row : bar) {
        QAction *item = menuItem(QString::fromLatin1(row.name));
        ASSERT_NE(item, nullptr) << row.name;
        EXPECT_EQ(item->text(), QString::fromUtf8(row.caption)) << row.name;
        EXPECT_EQ(item->shortcut(), row.shortcut) << row.name;
        // Every item is expected to be visible.
        EXPECT_TRUE(item->isVisible()) << row.name;
    }
    EXPECT_TRUE(menuItem(QStringLiteral("EditCheckForLatestVersion"))->isCheckable());
    EXPECT_EQ(menuItem(QStringLiteral("FileQuit"))->menuRole(), QAction::QuitRole);
    EXPECT_EQ(menuItem(QStringLiteral("EditAboutTarnwick"))->menuRole(), QAction::AboutRole);
    // An unknown name gives a null pointer rather than a new item.
    EXPECT_EQ(menuItem(QStringLiteral("NoSuchItem")), nullptr);
}

// A separator is a plain line: no caption for the style to draw beside it.
TEST(MainMenuBar, EditSeparatorsAreBareLines)
{
    // The Edit menu is looked up by object name; the two separators must come back in menu order.
    QMenu *edit = mainMenuBar().menu(QStringLiteral("EditMenu"));
    ASSERT_NE(edit, nullptr);
    QStringList separators;
    for (const QAction *action : edit->actions()) {
        if (action->isSeparator()) {
            separators << action->objectName();
            EXPECT_TRUE(action->text().isEmpty()) << action->objectName().toStdString();
            EXPECT_TRUE(action->iconText().isEmpty()) << action->objectName().toStdString();
        }
    }
    EXPECT_EQ(separators, (QStringList{"EditSeparator1", "EditSeparator2"}));
}

// Installing the bar on two windows gives both the same two top-level actions, File and Edit.
TEST(MainMenuBar, EveryWindowShowsTheSameItems)
{
    QMainWindow first;
    QMainWindow second;
    mainMenuBar().installOn(first);
    mainMenuBar().installOn(second);
    ASSERT_EQ(first.menuBar()->actions().size(), 2);
    EXPECT_EQ(first.menuBar()->actions(), second.menuBar()->actions());
    EXPECT_EQ(first.menuBar()->actions()[0]->menu(), mainMenuBar().menu(QStringLiteral("FileMenu")));

    // A check mark set through one window is what the other shows.
    QAction *check = menuItem(QStringLiteral("EditCheckForLatestVersion"));
    const bool before = check->isChecked();
    // The second top action is Edit, and its first item is the check item, as the table orders it;
    // the mark set there shows on the shared item.
    second.menuBar()->actions()[1]->menu()->actions()[0]->setChecked(!before);
    EXPECT_EQ(check->isChecked(), !before);
    // The check mark is put back, since later tests share the same item.
    check->setChecked(before);
}

// Handlers are looked up on the window in front first, then on the application, and otherwise the
// command is not handled.
TEST(MainMenuBar, FrontWindowHandlerWinsThenApplicationThenNothing)
{
    QMainWindow main;
    QMainWindow graph;
    QStringList ran;
    MainMenuBar::bind(main, QStringLiteral("EditClearList"), [&] { ran << "main clear"; return true; });
    MainMenuBar::bind(graph, QStringLiteral("FileClose"), [&] { ran << "graph close"; return true; });
    mainMenuBar().bindApplication(QStringLiteral("FileClose"), [&] { ran << "app close"; return true; });

    EXPECT_TRUE(mainMenuBar().dispatch(QStringLiteral("EditClearList"), &main));
    EXPECT_TRUE(mainMenuBar().dispatch(QStringLiteral("FileClose"), &graph));
    // The main window has no FileClose binding, so the application handler runs.
    EXPECT_TRUE(mainMenuBar().dispatch(QStringLiteral("FileClose"), &main));
    // "Clear List" with the graph window in front reaches nobody.
    EXPECT_FALSE(mainMenuBar().dispatch(QStringLiteral("EditClearList"), &graph));
    // A child widget of the window counts as its window.
    QWidget child(&main);
    EXPECT_TRUE(mainMenuBar().dispatch(QStringLiteral("EditClearList"), &child));
    // Traced: the main window's Clear List, the graph window's Close, the application's Close,
    // then the child's Clear List; the unhandled dispatch adds nothing.
    EXPECT_EQ(ran, (QStringList{"main clear", "graph close", "app close", "main clear"}));

    // A null handler removes the application binding, so FileClose from the main window now finds
    // nothing and returns false.
    mainMenuBar().bindApplication(QStringLiteral("FileClose"), nullptr);
    EXPECT_FALSE(mainMenuBar().dispatch(QStringLiteral("FileClose"), &main));
}

// The window is destroyed at the end of the inner scope, and its binding goes with it.
TEST(MainMenuBar, BindingsGoWithTheirWindow)
{
    int calls = 0;
    {
        QMainWindow window;
        MainMenuBar::bind(window, QStringLiteral("EditClearList"), [&] { ++calls; return true; });
        EXPECT_TRUE(mainMenuBar().dispatch(QStringLiteral("EditClearList"), &window));
    }
    QMainWindow other;
    // A different window has no binding, so nothing runs and calls stays at 1.
    EXPECT_FALSE(mainMenuBar().dispatch(QStringLiteral("EditClearList"), &other));
    EXPECT_EQ(calls, 1);
}

// The bar must be installed on the window and the window active before Ctrl+L reaches the bound
// handler.
TEST(MainMenuBar, ShortcutRunsTheActiveWindowsHandler)
{
    QMainWindow window;
    mainMenuBar().installOn(window);
    int cleared = 0;
    MainMenuBar::bind(window, QStringLiteral("EditClearList"), [&] { ++cleared; return true; });
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, hangBoundMs));
    QTest::keyClick(&window, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(cleared, 1);
}

// enableMenuItems first enables the items, then calls the front window's own enabling function,
// which may switch some off again.
TEST(MainMenuBar, EnablingResetsItemsThenAsksTheFrontWindow)
{
    QMainWindow window;
    bool copyable = false;
    MainMenuBar::setEnableMenuItems(window, [&] { menuItem(QStringLiteral("EditCopyAllText"))->setEnabled(copyable); });
    menuItem(QStringLiteral("EditClearList"))->setEnabled(false);

    mainMenuBar().enableMenuItems(&window);
    EXPECT_FALSE(menuItem(QStringLiteral("EditCopyAllText"))->isEnabled());
    // Clear List was disabled by hand and comes back enabled through the reset step.
    EXPECT_TRUE(menuItem(QStringLiteral("EditClearList"))->isEnabled());
    copyable = true;
    mainMenuBar().enableMenuItems(&window);
    EXPECT_TRUE(menuItem(QStringLiteral("EditCopyAllText"))->isEnabled());
    // Another window in front: automatic enabling only.
    copyable = false;
    QMainWindow other;
    mainMenuBar().enableMenuItems(&other);
    // The other window has no enabling function, so Copy All Text keeps the enabled state from the
    // reset even though copyable is false.
    EXPECT_TRUE(menuItem(QStringLiteral("EditCopyAllText"))->isEnabled());
}

// No handler is bound, so Select All, Delete and Undo act on the focused line edit: all of "hello"
// is selected, deleted, then restored by the undo.
TEST(MainMenuBar, UnhandledEditCommandsActOnTheFocusedField)
{
    QMainWindow window;
    auto *field = new QLineEdit(QStringLiteral("hello"), &window);
    window.setCentralWidget(field);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, hangBoundMs));
    field->setFocus();
    // Focus arrives through the event loop, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, hangBoundMs));

    EXPECT_TRUE(mainMenuBar().dispatch(QStringLiteral("EditSelectAll"), &window));
    EXPECT_TRUE(mainMenuBar().dispatch(QStringLiteral("EditClear"), &window));
    EXPECT_EQ(field->text(), QString());
    EXPECT_TRUE(mainMenuBar().dispatch(QStringLiteral("EditUndo"), &window));
    EXPECT_EQ(field->text(), QStringLiteral("hello"));
}

// The last argument names the item to insert before, so the new item lands just above Quit in
// every window that shows the bar.
TEST(MainMenuBar, AddedItemsAppearInEveryWindow)
{
    QMainWindow window;
    mainMenuBar().installOn(window);
    QAction *added = mainMenuBar().addItem(QStringLiteral("FileMenu"), QStringLiteral("FileTestItem"),
                                           QStringLiteral("Test Item"), {}, QStringLiteral("FileQuit"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(menuItem(QStringLiteral("FileTestItem")), added);
    const QList<QAction *> fileItems = window.menuBar()->actions()[0]->menu()->actions();
    const qsizetype at = fileItems.indexOf(added);
    ASSERT_GE(at, 0);
    EXPECT_EQ(fileItems[at + 1]->objectName(), QStringLiteral("FileQuit"));
    // The added item is taken out and deleted, so later tests see the table's items only.
    mainMenuBar().menu(QStringLiteral("FileMenu"))->removeAction(added);
    delete added;
}
