/*
 * Puts a DX Labels item in the File menu just before Quit; choosing it opens the editor window, or
 * brings the one already open to the front.
 */
#include "mainwindow/Window1.h"

#include "app/MainMenuBar.h"
#include "dxlabels/WindowDxLabels.h"

#include <QString>

void Window1::AddDxLabelsMenuItem(MainMenuBar &bar)
{
    bar.addItem(QStringLiteral("FileMenu"), QStringLiteral("FileDxLabels"), QStringLiteral("DX Labels…"), {},
                QStringLiteral("FileQuit"));
    bar.bindApplication(QStringLiteral("FileDxLabels"), [] { return _FileDxLabels_Action(); });
}

bool Window1::_FileDxLabels_Action()
{
    WindowDxLabels &editor = windowDxLabels();
    editor.raise();
    editor.activateWindow();
    return true;
}
