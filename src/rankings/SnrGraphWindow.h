#pragma once

#include "app/MainMenuBar.h"

#include <QMainWindow>

class SnrGraphingClass;

// A separate window with one receiver's SNR history, filled by its chart.
// It deletes itself when closed, and its chart's socket with it, so a reply
// that arrives afterwards reaches nothing.
class SnrGraphWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit SnrGraphWindow(QWidget *parent = nullptr);

    SnrGraphingClass *CanvasSnrGraphs() const;

    // The shared menu bar's items, by name.
    QAction *EditMenu() const { return menuItem(QStringLiteral("EditMenu")); }
    QAction *EditClearList() const { return menuItem(QStringLiteral("EditClearList")); }
    QAction *EditAboutTarnwick() const { return menuItem(QStringLiteral("EditAboutTarnwick")); }
    QAction *EditSelectAll() const { return menuItem(QStringLiteral("EditSelectAll")); }
    QAction *EditSeparator2() const { return menuItem(QStringLiteral("EditSeparator2")); }
    QAction *EditClear() const { return menuItem(QStringLiteral("EditClear")); }
    QAction *EditPaste() const { return menuItem(QStringLiteral("EditPaste")); }
    QAction *EditCopyAllText() const { return menuItem(QStringLiteral("EditCopyAllText")); }
    QAction *EditCopy() const { return menuItem(QStringLiteral("EditCopy")); }
    QAction *EditCut() const { return menuItem(QStringLiteral("EditCut")); }
    QAction *EditSeparator1() const { return menuItem(QStringLiteral("EditSeparator1")); }
    QAction *EditUndo() const { return menuItem(QStringLiteral("EditUndo")); }
    QAction *EditCheckForLatestVersion() const { return menuItem(QStringLiteral("EditCheckForLatestVersion")); }
    QAction *FileMenu() const { return menuItem(QStringLiteral("FileMenu")); }
    QAction *FileQuit() const { return menuItem(QStringLiteral("FileQuit")); }
    QAction *FileIgnoreFileLocation() const { return menuItem(QStringLiteral("FileIgnoreFileLocation")); }
    QAction *FileClose() const { return menuItem(QStringLiteral("FileClose")); }
    QAction *FileVisitWebsiteForInstructions() const { return menuItem(QStringLiteral("FileVisitWebsiteForInstructions")); }

    // Shows the receiver's address as the title and requests its history.
    void init(const QString &url);

    bool _FileClose_Action();

private:
    void AddMenuHandlers();
    void Event_Open();

    SnrGraphingClass *m_canvas = nullptr;
};
