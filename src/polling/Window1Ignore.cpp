#include "mainwindow/Window1.h"

#include "app/App.h"
#include "polling/IgnoreRules.h"

bool Window1::ShouldIgnore(double kHz, const QString &address)
{
    return IgnoreRules::shouldIgnore(app().ignoreIP, address, kHz, IgnoreRules::filePath());
}

void Window1::TextFieldIgnoreIP_TextChange(const QString &text)
{
    app().ignoreIP = text;
}
