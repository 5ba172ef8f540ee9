#include "mainwindow/Window1.h"

#include "app/App.h"
#include "platform/SystemServices.h"
#include "polling/IgnoreRules.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace {
// The ignore file is tested for every channel entry: a problem with it is
// told once, and again only after it has changed.
QString lastIgnoreFileProblem;
} // namespace

bool Window1::ShouldIgnore(double kHz, const QString &address)
{
    const bool ignore = IgnoreRules::shouldIgnore(app().ignoreIP, address, kHz, m_ignoreFile);
    const QString &problem = m_ignoreFile.problem();
    if (problem != lastIgnoreFileProblem) {
        lastIgnoreFileProblem = problem;
        if (!problem.isEmpty())
            AppendDebugLine(QLatin1String("Could not read ") + m_ignoreFile.path() + QLatin1String(": ") + problem);
    }
    return ignore;
}

void Window1::TextFieldIgnoreIP_TextChange(const QString &text)
{
    app().ignoreIP = text;
}

bool Window1::_FileIgnoreFileLocation_Action()
{
    const QString path = IgnoreRules::filePath();
    if (path.isEmpty())
        return true;
    QMessageBox box(this);
    box.setObjectName(QStringLiteral("IgnoreFileLocationDialog"));
    box.setIcon(QMessageBox::Warning);
    box.setTextFormat(Qt::PlainText);
    box.setText(QStringLiteral("This is the location for your Ignore file:"));
    box.setInformativeText(QDir::toNativeSeparators(path));
    QPushButton *ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    QPushButton *openFolder = box.addButton(QStringLiteral("Open folder"), QMessageBox::ActionRole);
    box.setDefaultButton(ok);
    box.exec();
    if (box.clickedButton() == openFolder)
        HilightFileOnDesktop(path);
    return true;
}

void Window1::HilightFileOnDesktop(const QString &filePath)
{
    // Through the desktop's file manager, never a shell: a path must not be
    // able to change what a command does. A missing file cannot be shown
    // selected; its folder can.
    const QFileInfo file(filePath);
    if (file.exists())
        SystemServices::revealFile(file.absoluteFilePath());
    else
        SystemServices::openUrl(QUrl::fromLocalFile(file.absolutePath()));
}
