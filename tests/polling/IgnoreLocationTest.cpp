/*
 * Tests the command that shows where the ignore file lives. It runs from the main window or from
 * the File menu and shows a warning box with the path, plus OK and Open folder buttons.
 * answerDialog presses a button in that modal box. UrlCatcher collects the file URLs the program
 * asks to open, so tests check what Open folder would show without launching anything. The ignore
 * file is deleted first, to prove the path is shown and its folder opened even when the file does
 * not exist.
 */
#include "app/MainMenuBar.h"
#include "mainwindow/Window1.h"
#include "platform/Folders.h"
#include "support/MainWindowOfTheTest.h"
#include "support/UrlCatcher.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Shown
{
    QString text;
    QString informativeText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Only the captions of visible buttons are recorded.
    QStringList buttons;
};

// Answers the dialog that the command shows by pressing the button with the
// given caption, and reports what the dialog showed.
Shown answerDialog(const QString &caption, const std::function<void()> &command)
{
    Shown shown;
    // A zero timer fires only once an event loop runs, here the modal box's own, so command must
    // show a modal QMessageBox; the ASSERTs inside leave only this lambda.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown.text = box->text();
        shown.informativeText = box->informativeText();
        shown.icon = box->icon();
        QAbstractButton *press = nullptr;
        for (QAbstractButton *button : box->buttons()) {
            if (button->isVisible())
                shown.buttons << button->text();
            // A hidden button with the caption can still be pressed.
            if (button->text() == caption)
                press = button;
        }
        ASSERT_NE(press, nullptr);
        press->click();
    });
    // The command runs after the timer is scheduled and returns once the pressed button closes the
    // box.
    command();
    return shown;
}

QString ignoreFilePath()
{
    return QDir(Folders::documentsFolder()).filePath(QStringLiteral("tarnwick-ignore.txt"));
}

// The command on the program's main window, with the file browser caught.
class IgnoreFileLocation : public ::testing::Test
{
protected:
    MainWindowOfTheTest ownWindow;
    UrlCatcher opened{{QStringLiteral("file")}};
};

TEST_F(IgnoreFileLocation, ShowsThePathAlsoWithoutTheFile)
{
    // Without the file the path must still be shown.
    QFile::remove(ignoreFilePath());
    bool handled = false;
    const Shown shown = answerDialog(u"OK"_qs, [&] { handled = window1()._FileIgnoreFileLocation_Action(); });
    EXPECT_TRUE(handled);
    EXPECT_EQ(shown.text, u"This is the location for your Ignore file:"_qs);
    // The path is shown with the platform's native separators.
    EXPECT_EQ(shown.informativeText, QDir::toNativeSeparators(ignoreFilePath()));
    EXPECT_EQ(shown.icon, QMessageBox::Warning);
    EXPECT_EQ(shown.buttons.size(), 2);
    EXPECT_TRUE(shown.buttons.contains(u"OK"_qs));
    EXPECT_TRUE(shown.buttons.contains(u"Open folder"_qs));
    // Pressing OK opens nothing.
    EXPECT_TRUE(opened.opened.isEmpty());
}

TEST_F(IgnoreFileLocation, OpenFolderOpensTheDocumentsFolderForAMissingFile)
{
    QFile::remove(ignoreFilePath());
    bool handled = false;
    answerDialog(u"Open folder"_qs, [&] { handled = window1()._FileIgnoreFileLocation_Action(); });
    EXPECT_TRUE(handled);
    ASSERT_EQ(opened.opened.size(), 1);
    // Since the file is missing, its containing folder is opened, not the file.
    EXPECT_EQ(opened.opened[0], QUrl::fromLocalFile(QFileInfo(ignoreFilePath()).absolutePath()));
}

TEST_F(IgnoreFileLocation, FileMenuItemRunsTheCommand)
{
    bool handled = false;
    const Shown shown = answerDialog(u"OK"_qs, [&] {
        // The menu item is reached through dispatch by its command name, the same route a click
        // takes.
        handled = mainMenuBar().dispatch(QStringLiteral("FileIgnoreFileLocation"), &window1());
    });
    EXPECT_TRUE(handled);
    EXPECT_EQ(shown.text, u"This is the location for your Ignore file:"_qs);
    EXPECT_EQ(menuItem(QStringLiteral("FileIgnoreFileLocation"))->text(), u"Location Of Ignore File"_qs);
}

TEST_F(IgnoreFileLocation, PathWithShellCharactersIsNeverRunAsACommand)
{
    // The folder name holds quotes, a $( ) substitution, backticks and a backslash, all of which a
    // shell would act on.
    const QString folder = QDir(Folders::documentsFolder()).filePath(u"odd \"$(touch pwned)`x`\\ name"_qs);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString missing = QDir(folder).filePath(u"tarnwick-ignore.txt"_qs);
    window1().HilightFileOnDesktop(missing);
    ASSERT_EQ(opened.opened.size(), 1);
    // The whole folder path arrives intact as one local file URL.
    EXPECT_EQ(opened.opened[0].toLocalFile(), QFileInfo(missing).absolutePath());
    // No file appears that the substitution would have created.
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(u"pwned"_qs)));
    QDir(folder).removeRecursively();
}

} // namespace

