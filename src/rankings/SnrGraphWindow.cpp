#include "rankings/SnrGraphWindow.h"

#include "platform/TextUtil.h"
#include "rankings/SnrGraphingClass.h"
#include "rankings/SnrSocket.h"

#include <QMenuBar>

SnrGraphWindow::SnrGraphWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Untitled"));
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    mainMenuBar().installOn(*this);
    // The chart gets the whole 600 x 400; a menu bar inside the window
    // (unlike the Mac's) comes on top of that.
    resize(600, 400 + menuBar()->sizeHint().height());
    m_canvas = new SnrGraphingClass(this);
    m_canvas->setObjectName(QStringLiteral("CanvasSnrGraphs"));
    setCentralWidget(m_canvas);
    AddMenuHandlers();
    Event_Open();
    show();
}

SnrGraphingClass *SnrGraphWindow::CanvasSnrGraphs() const
{
    return m_canvas;
}

void SnrGraphWindow::init(const QString &url)
{
    setWindowTitle(TextUtil::shortened(url));
    m_canvas->theSocket->get(url + QStringLiteral("/snr"));
}

bool SnrGraphWindow::_FileClose_Action()
{
    close();
    return true;
}

void SnrGraphWindow::AddMenuHandlers()
{
    // Cmd+W / Ctrl+W closes this window only while it is in front.
    MainMenuBar::bind(*this, QStringLiteral("FileClose"), [this] { return _FileClose_Action(); });
}

void SnrGraphWindow::Event_Open()
{
    m_canvas->theParent = this;
}
