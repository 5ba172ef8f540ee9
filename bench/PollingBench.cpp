// The heart of the polling: one /users line through ProcessLine, quiet and
// with every channel changed, and the receiver side of a whole tick of every
// receiver slot (their replies handled, then every health judgement).
#include "app/App.h"
#include "mainwindow/Window1.h"
#include "platform/Folders.h"
#include "polling/UsersPage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int receivers = App::maxReceivers;
constexpr int channels = KiwiSDRClass::tunedChannels;

QString usersLine(double baseHz)
{
    QString line = QStringLiteral("[");
    for (int c = 0; c < channels; ++c) {
        if (c > 0)
            line += u',';
        line += QStringLiteral(R"({"i":%1,"n":"user%20%1","g":"Town%2C%20Land","f":%2,"m":"usb",)"
                               R"("z":0,"wf":0,"fc":0,"t":"0:10:%1","rt":0,"rn":0,"rs":"","e":"",)"
                               R"("a":"192.0.2.%1","c":0,"fo":0,"ca":0,"nc":0,"ns":0})")
                    .arg(c)
                    .arg(baseHz + c * 5000.0, 0, 'f', 0);
    }
    return line + u']';
}

void configure()
{
    App &settings = app();
    settings.numberOfKiwiSDR = receivers;
    settings.clearReceiverArrays();
    settings.growReceiverArrays(receivers);
    settings.url.fill(QStringLiteral("127.0.0.1"));
    settings.port.fill(QStringLiteral("8073"));
    settings.numLines.fill(channels);
    settings.prefsCheckStatusAndAlarm = false;

    Window1 &window = window1();
    while (window.KiwiSDR.size() < receivers) {
        KiwiSDRClass state;
        state.receiverTunings = QList<TunedFreqClass>(KiwiSDRClass::tunedChannels);
        window.KiwiSDR.append(state);
    }
}

void BM_ProcessLineQuiet(benchmark::State &state)
{
    configure();
    const QString line = usersLine(7000000);
    window1().ProcessLine(0, line);
    for (auto _ : state)
        window1().ProcessLine(0, line);
}
BENCHMARK(BM_ProcessLineQuiet);

void BM_ProcessLineAllChanged(benchmark::State &state)
{
    configure();
    const QString lines[2] = {usersLine(7000000), usersLine(14000000)};
    int n = 0;
    for (auto _ : state)
        window1().ProcessLine(1, lines[n++ & 1]);
}
BENCHMARK(BM_ProcessLineAllChanged);

// One quiet tick as the running program has it: the tick itself (its
// requests left out: no receiver is asked), every receiver's unchanged reply
// handled, then every health judgement. Arg ignoreFile: 0 the address prefix
// settles every ignore test, 1 no ignore file, 2 an ignore file of a few
// ranges that hold none of the channels.
void BM_QuietTick21Receivers(benchmark::State &state)
{
    configure();
    const int ignoreFile = int(state.range(0));
    app().ignoreIP = ignoreFile == 0 ? QStringLiteral("192.0.2.") : QString();
    const QString ignorePath = QDir(Folders::documentsFolder()).filePath(QStringLiteral("tarnwick-ignore.txt"));
    QFile::remove(ignorePath);
    if (ignoreFile == 2) {
        QFile file(ignorePath);
        if (!file.open(QIODevice::WriteOnly))
            state.SkipWithError("cannot write the ignore file");
        for (int r = 0; r < 20; ++r)
            file.write(QByteArray::number(15000 + r * 100) + '-' + QByteArray::number(15000 + r * 100 + 50) + '\n');
    }
    const QString body = usersLine(7000000) + u'\n';
    Window1 &window = window1();
    for (int slot = 0; slot < receivers; ++slot)
        window.ProcessLine(slot, usersLine(7000000));
    for (auto _ : state) {
        app().numberOfKiwiSDR = 0;
        window.Timer1_Action();
        app().numberOfKiwiSDR = receivers;
        for (int slot = 0; slot < receivers; ++slot) {
            for (const QString &line : UsersPage::bracketedLines(body))
                window.ProcessLine(slot, line);
        }
        for (int slot = 0; slot < receivers; ++slot)
            window.CheckKiwiStatus(slot);
    }
    app().ignoreIP.clear();
    QFile::remove(ignorePath);
}
BENCHMARK(BM_QuietTick21Receivers)
    ->ArgName("ignoreFile")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    App application(argc, argv);
    QTemporaryDir programFolder;
    Folders::setProgramFolderForTesting(programFolder.path());
    Folders::setDocumentsFolderForTesting(programFolder.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
