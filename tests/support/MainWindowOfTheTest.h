#pragma once

#include "mainwindow/Window1.h"

// For a fixture whose tests use the program's one main window: deletes it
// when the test ends, so the next test makes its own and inherits none of
// this one's pages, lists, timer or polling state.
class MainWindowOfTheTest
{
public:
    MainWindowOfTheTest() = default;
    ~MainWindowOfTheTest() { delete &window1(); }
    MainWindowOfTheTest(const MainWindowOfTheTest &) = delete;
    MainWindowOfTheTest &operator=(const MainWindowOfTheTest &) = delete;
};
