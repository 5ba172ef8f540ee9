#pragma once

#include "app/App.h"
#include "dxlabels/KiwiListClass.h"

#include <QApplication>
#include <QMessageBox>

// Ends the receiver directory download that opening the DX label editor
// starts: it belongs to the application, not to the editor, and when it fails
// it leaves a message box that may outlive the editor. A test that opened an
// editor calls it when it ends.
inline void endDirectoryDownload()
{
    delete app().theKiwiList.data();
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox *>(widget) && widget->objectName() == QStringLiteral("KiwiListErrorBox"))
            widget->close();
    }
}
