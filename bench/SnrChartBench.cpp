// The SNR tab's chart painted at the tab's size: building the chart from the
// samples and rendering it, as every paint of the canvas does, for histories
// of 1,000, 10,000 and 100,000 samples (the 8 MiB reply limit holds about
// 100,000).
#include "rankings/SnrGraphingClass.h"
#include "WidgetBenchMain.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <random>

namespace {

// The SNR tab's chart size.
constexpr int tabWidth = 826;
constexpr int tabHeight = 490;

using Level = std::function<qint64(int sample, int band)>;

QList<SnrClass> history(int count, const Level &level)
{
    const QDateTime first(QDate(2026, 10, 1), QTime(0, 0), Qt::LocalTime);
    QList<SnrClass> samples;
    samples.reserve(count);
    for (int i = 0; i < count; ++i) {
        SnrClass s;
        s.snr0_30000 = level(i, 0);
        s.snr1800_30000 = level(i, 1);
        s.snr0_1800 = level(i, 2);
        s.snr1800_10000 = level(i, 3);
        s.snr10000_20000 = level(i, 4);
        s.snr20000_30000 = level(i, 5);
        s.dt = first.addSecs(60LL * i);
        s.dateString = s.dt->toString();
        samples.append(s);
    }
    return samples;
}

// A sample a minute, each band swinging through the day around its own
// level, with a few dB of noise on every sample.
Level noisyDays()
{
    auto random = std::make_shared<std::mt19937>(20261214);
    return [random](int sample, int band) {
        static constexpr std::array<int, 6> base = {28, 24, 36, 30, 18, 9};
        const double phase = 2.0 * std::numbers::pi * (sample % 1440) / 1440.0 + 0.7 * band;
        const int noise = std::uniform_int_distribution<int>(-3, 3)(*random);
        return qint64(qBound(0, base.at(size_t(band)) + int(std::lround(5 * std::sin(phase))) + noise, 50));
    };
}

// The most a curve can cost: every band jumps between 0 and 50 dB from one
// sample to the next, so each strip of the plot spans its whole height.
Level fullSwings()
{
    return [](int sample, int) { return qint64(sample % 2 ? 50 : 0); };
}

void paint(benchmark::State &state, const Level &level)
{
    SnrGraphingClass canvas;
    canvas.resize(tabWidth, tabHeight);
    canvas.snrArray = history(static_cast<int>(state.range(0)), level);
    QImage screen(tabWidth, tabHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        screen.fill(Qt::white);
        QPainter g(&screen);
        canvas.Event_Paint(g);
    }
    state.counters["samples"] = static_cast<double>(state.range(0));
}

void SnrChartPaint(benchmark::State &state)
{
    paint(state, noisyDays());
}

void SnrChartPaintFullSwings(benchmark::State &state)
{
    paint(state, fullSwings());
}

} // namespace

BENCHMARK(SnrChartPaint)->ArgName("samples")->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(SnrChartPaintFullSwings)
    ->ArgName("samples")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
