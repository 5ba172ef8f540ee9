#pragma once

#include <QApplication>

#include <benchmark/benchmark.h>

// The main of a benchmark that draws widgets: offscreen, so that it runs
// without a display and measures what the widgets cost, not the screen.
inline int runWidgetBenchmarks(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
