// The yardstick for the program's start-up: a main window of the same size
// with a tab panel of the same nine pages and nothing on them.
#include <QApplication>
#include <QMainWindow>
#include <QTabWidget>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare tabs"));
    auto *tabs = new QTabWidget(&window);
    for (const char *caption : {"Main", "Logs", "Setup", "Graphs", "Alarms", "Usage", "Debug", "Rankings", "SNR"})
        tabs->addTab(new QWidget, QString::fromLatin1(caption));
    window.setCentralWidget(tabs);
    window.resize(866, 600);
    window.show();
    return application.exec();
}
