#include "app/App.h"

#include <QTimer>

int main(int argc, char **argv)
{
    App application(argc, argv);
    QTimer::singleShot(0, &application, [&application] { application.Event_Open(); });
    return application.exec();
}
