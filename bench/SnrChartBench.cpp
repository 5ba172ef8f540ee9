// The SNR tab's chart painted at the tab's size: building the chart from the
// samples and rendering it, as every paint of the canvas does, for histories
// of 1,000, 10,000 and 100,000 samples (the 8 MiB reply limit holds about
// 100,000).
#include "rankings/SnrGraphingClass.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <array>
#include <random>

namespace {

// The SNR tab's chart size.
constexpr int tabWidth = 826;
constexpr int tabHeight = 490;

// A sample a minute, each band wandering between 0 and 50 dB: a long line
// that turns at almost every sample.
QList<SnrClass> history(int count)
{
    std::mt19937 random(20261214);
    std::uniform_int_distribution<int> step(-3, 3);
    const QDateTime first(QDate(2026, 10, 1), QTime(0, 0), Qt::LocalTime);
    QList<SnrClass> samples;
    samples.reserve(count);
    std::array<qint64, 6> level = {28, 24, 36, 30, 18, 9};
    for (int i = 0; i < count; ++i) {
        for (qint64 &band : level)
            band = qBound(qint64(0), band + step(random), qint64(50));
        SnrClass s;
        s.snr0_30000 = level[0];
        s.snr1800_30000 = level[1];
        s.snr0_1800 = level[2];
        s.snr1800_10000 = level[3];
        s.snr10000_20000 = level[4];
        s.snr20000_30000 = level[5];
        s.dt = first.addSecs(60LL * i);
        s.dateString = s.dt->toString();
        samples.append(s);
    }
    return samples;
}

void SnrChartPaint(benchmark::State &state)
{
    SnrGraphingClass canvas;
    canvas.resize(tabWidth, tabHeight);
    canvas.snrArray = history(static_cast<int>(state.range(0)));
    QImage screen(tabWidth, tabHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        screen.fill(Qt::white);
        QPainter g(&screen);
        canvas.Event_Paint(g);
    }
    state.counters["samples"] = static_cast<double>(state.range(0));
}

} // namespace

BENCHMARK(SnrChartPaint)->ArgName("samples")->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
