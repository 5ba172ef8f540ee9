// Not a check: run with --gtest_also_run_disabled_tests and TARNWICK_SCREENS
// set to a folder to get pictures of the Graphs tab in its three time scales.
#include "../mainwindow/WindowFixture.h"

#include "platform/TimeValue.h"
#include "polling/ConnectionLog.h"

#include <QDir>
#include <QFile>

#include <random>

namespace {

// Records of a few busy channels over the last days, appended by end time.
QByteArray busyReceiver(unsigned seed, int channels)
{
    // A fixed seed gives the same records on every run, so pictures from different runs can be
    // compared.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> length(300, 3600);
    std::uniform_int_distribution<int> pause(60, 5400);
    const double now = TimeValue::now();
    QList<std::pair<double, QByteArray>> records;
    for (int c = 0; c < channels; ++c) {
        // Each channel alternates a session of 300 to 3600 s with a pause of 60 to 5400 s, from 40
        // days ago up to now.
        for (double t = now - 40 * 86400.0; t < now;) {
            const double end = t + length(random);
            // The start and end go in as whole seconds, with the channel number also in the last
            // octet of the address.
            records.append({end, QByteArray::number(c) + "\t7100\tlsb\tuser\there\t10.0.0." + QByteArray::number(c)
                                     + "\t\t" + QByteArray::number(qint64(t)) + "\t" + QByteArray::number(qint64(end))
                                     + "\t\n"});
            t = end + pause(random);
        }
    }
    // Pairs sort by end time first, so the text is appended in end-time order across all channels.
    std::sort(records.begin(), records.end());
    QByteArray text;
    for (const auto &r : records)
        text += r.second;
    return text;
}

class GraphsScreenshot : public WindowTest
{
};

// DISABLED_ keeps this out of ordinary runs; it only saves pictures and checks nothing on them.
TEST_F(GraphsScreenshot, DISABLED_SaveEachTimeScale)
{
    const QString folder = qEnvironmentVariable("TARNWICK_SCREENS");
    ASSERT_FALSE(folder.isEmpty());
    setReceivers({"kiwi-one.example", "192.0.2.17", "kiwi-three.example"}, {sinkPort(0), sinkPort(1), sinkPort(2)});
    const int channels[] = {4, 8, 2};
    for (int slot = 0; slot < 3; ++slot) {
        // The record files are written before open(), so the window finds them when it fills the
        // Graphs tab.
        QFile file(ConnectionLog::recordFilePath(slot));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(busyReceiver(unsigned(slot + 1), channels[slot]));
    }
    open();
    window->show();
    window->TabPanelMain()->setCurrentIndex(Window1::GraphsPage);
    for (int scale = 1; scale <= 3; ++scale) {
        // Pending events run before each grab, so the picture shows the scale just chosen; the
        // space key sent to the tab panel then moves to the next scale.
        QCoreApplication::processEvents();
        window->grab().save(QDir(folder).filePath(QStringLiteral("graphs-scale%1.png").arg(scale)));
        window->TabPanelMain_KeyDown(QStringLiteral(" "));
    }
    // The record files are removed again so they do not reach later tests.
    for (int slot = 0; slot < 3; ++slot)
        QFile::remove(ConnectionLog::recordFilePath(slot));
}

} // namespace
