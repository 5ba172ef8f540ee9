/*
 * Builds an XYChart of a receiver's SNR history. It sorts the samples, keeps the leading run of
 * dated ones, and adds one line layer per band over a shared date axis. The curves table drives
 * the layer order, names and fixed colours, and the colours are applied only after every layer
 * exists.
 */
#include "rankings/SnrChart.h"

#include "platform/chart/ChartTime.h"
#include "platform/chart/XYChart.h"
#include "rankings/SnrParser.h"

#include <array>

namespace SnrChart {

namespace {

struct Curve
{
    // Member pointer into SnrClass, read for each sample with .* when the values are gathered.
    qint64 SnrClass::*band;
    const char *name;
    ChartColorValue color; // Auto keeps the chart's own colour
};

// In the order the receiver reports the bands.
const std::array<Curve, 6> curves = {{
    {&SnrClass::snr0_30000, "0-30000 kHz", ChartColor::Auto},
    {&SnrClass::snr1800_30000, "1800-30000 kHz", ChartColor::Auto},
    {&SnrClass::snr0_1800, "0-1800 kHz", ChartColor::Auto},
    {&SnrClass::snr1800_10000, "1800-10000 kHz", 0xFF9A00},
    {&SnrClass::snr10000_20000, "10000-20000 kHz", 0xFF00FF},
    {&SnrClass::snr20000_30000, "20000-30000 kHz", 0x70E0FF},
}};

} // namespace

std::unique_ptr<XYChart> build(QList<SnrClass> &samples, int width, int height)
{
    SnrParser::sortByDate(samples);
    qsizetype dated = 0;
    // After sortByDate the dated samples come first, so counting up to the first absent dt gives
    // how many to plot; for example, 5 dated then 2 undated samples gives 5.
    while (dated < samples.size() && samples.at(dated).dt)
        ++dated;
    if (dated == 0)
        return nullptr;

    auto c = std::make_unique<XYChart>(width, height, ChartColor::Background, ChartColor::Transparent, 0);
    c->addTitle(8, QStringLiteral("KiwiSDR Signal / Noise Ratios"), QString(), 12, ChartColor::Text,
                ChartColor::Transparent, ChartColor::Transparent);
    c->setPlotArea(60, 30, width - 80, height - 130, ChartColor::Auto, ChartColor::Auto, 0xC0C0C0, 0xC0C0C0,
                   ChartColor::Auto);
    ChartLegendBox &legend = c->addLegend(width / 2, height - 10, false, QStringLiteral("arialbd.ttf"), 8);
    legend.setAlignment(2);
    legend.setWidth(width - 50);

    QList<double> times;
    times.reserve(dated);
    for (qsizetype i = 0; i < dated; ++i)
        times.append(ChartTime::fromDateTime(*samples.at(i).dt));

    c->xAxis().setTitle(QStringLiteral("Date"), QStringLiteral("arialbi.ttf"), 12, ChartColor::Text);
    c->xAxis().setDateScale(QStringLiteral("{value|mm/dd/yyyy ' ' hh:nn:ss}"));

    QList<ChartDataSet *> dataSets;
    for (const Curve &curve : curves) {
        QList<double> values;
        values.reserve(dated);
        for (qsizetype i = 0; i < dated; ++i)
            values.append(static_cast<double>(samples.at(i).*curve.band));
        ChartLayer &layer = c->addLineLayer(0, 0);
        ChartDataSet &set = layer.addDataSet(values, ChartColor::Auto, QString::fromLatin1(curve.name));
        set.setLineWidth(2);
        // Every layer gets the same times list, so value i of each curve pairs with the date of
        // sample i.
        layer.setXData(times);
        dataSets.append(&set);
    }
    // Colours go on after all six curves, so the first three keep the
    // automatic colours of their places.
    for (qsizetype i = 0; i < dataSets.size(); ++i) {
        // Only the last three curves carry a fixed colour; the Auto ones are skipped and keep the
        // colour their position gave them.
        if (curves.at(i).color != ChartColor::Auto)
            dataSets.at(i)->setDataColor(curves.at(i).color);
    }

    c->yAxis().setTitle(QStringLiteral("SNR dB"), QStringLiteral("arialbi.ttf"), 12, ChartColor::Text);
    // The scale is fixed at 0-50 dB rather than fitted to the samples.
    c->yAxis().setLinearScale(0, 50, 5, 0);
    return c;
}

} // namespace SnrChart
