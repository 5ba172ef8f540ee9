#include "mainwindow/Window1.h"

Window1::Window1(QWidget *parent)
    : QMainWindow(parent)
{
}

Window1::~Window1() = default;

Window1 &window1()
{
    static Window1 *window = nullptr;
    if (!window)
        window = new Window1; // lives until the program ends
    return *window;
}
