// The time from asking a pop-up menu to open until its list is drawn, over
// a small ordinary receiver directory and over 3,700 mixed-script names of
// 1,030 characters (each held cut to 1,024 as the program holds it): a
// combo box as Qt makes it, as every pop-up was, beside one set up by
// PopupMenu::setUp, as every pop-up is now. Both get the same items in the
// same window. "first" is the opening of a pop-up just filled, "warm" an
// opening of one already opened before.
#include "mainwindow/PopupMenu.h"
#include "platform/TextUtil.h"

#include "support/MixedScriptNames.h"
#include "WidgetBenchMain.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int ordinaryCount = 60;

enum Items { Ordinary, LongMixedScript };
enum Kind { AsQtMakesIt, SetUp };
enum Opening { First, Warm };

QStringList itemsOf(Items items)
{
    QStringList names;
    if (items == Ordinary) {
        for (int n = 0; n < ordinaryCount; ++n)
            names.append(QStringLiteral("KiwiSDR %1, Some Town, Some Country").arg(n));
        return names;
    }
    for (int n = 0; n < MixedScriptNames::reportedCount; ++n)
        names.append(TextUtil::shortened(MixedScriptNames::name(n)));
    return names;
}

// Notes when the open list's rows are first drawn.
class PaintWatch : public QObject
{
public:
    bool drawn = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            drawn = true;
        return false;
    }
};

// A window holding one pop-up at the editor's receiver pop-up's size, filled.
class PopupWindow
{
public:
    PopupWindow(Kind kind, const QStringList &items)
        : popup(new QComboBox(&window))
    {
        window.resize(600, 200);
        popup->setGeometry(20, 77, 399, 20);
        if (kind == SetUp)
            PopupMenu::setUp(*popup);
        popup->addItems(items);
        popup->setCurrentIndex(0);
        window.show();
        QCoreApplication::processEvents();
    }

    // Opens the pop-up and handles events until its rows are drawn; the seconds it took.
    double open()
    {
        PaintWatch watch;
        popup->view()->viewport()->installEventFilter(&watch);
        QElapsedTimer timer;
        timer.start();
        popup->showPopup();
        while (!watch.drawn)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        popup->view()->viewport()->removeEventFilter(&watch);
        return seconds;
    }

    void close()
    {
        popup->hidePopup();
        QCoreApplication::processEvents();
    }

    QWidget window;
    QComboBox *popup;
};

void OpenPopup(benchmark::State &state)
{
    const auto items = Items(state.range(0));
    const auto kind = Kind(state.range(1));
    const auto opening = Opening(state.range(2));
    const QStringList names = itemsOf(items);
    std::unique_ptr<PopupWindow> warm;
    if (opening == Warm) {
        warm = std::make_unique<PopupWindow>(kind, names);
        warm->open();
        warm->close();
    }
    for (auto _ : state) {
        std::unique_ptr<PopupWindow> fresh;
        if (opening == First)
            fresh = std::make_unique<PopupWindow>(kind, names);
        PopupWindow &shown = opening == First ? *fresh : *warm;
        state.SetIterationTime(shown.open());
        shown.close();
    }
    qsizetype longest = 0;
    for (const QString &name : names)
        longest = std::max(longest, name.size());
    const int nameCharacters = items == Ordinary ? int(longest) : MixedScriptNames::reportedCharacters;
    state.counters["items"] = double(names.size());
    state.counters["nameChars"] = nameCharacters;
    state.counters["heldChars"] = double(longest);
    state.counters["setUp"] = kind == SetUp ? 1 : 0;
    state.counters["warm"] = opening == Warm ? 1 : 0;
    state.SetLabel(QStringLiteral("%1 names of %2 characters (held up to %3), %4, %5 opening")
                       .arg(names.size())
                       .arg(nameCharacters)
                       .arg(longest)
                       .arg(kind == SetUp ? QStringLiteral("set up") : QStringLiteral("as Qt makes it"))
                       .arg(opening == Warm ? QStringLiteral("warm") : QStringLiteral("first"))
                       .toStdString());
}

void openingCases(benchmark::internal::Benchmark *bench)
{
    bench->ArgNames({"items", "kind", "opening"});
    for (const int items : {Ordinary, LongMixedScript})
        for (const int kind : {AsQtMakesIt, SetUp})
            for (const int opening : {First, Warm})
                bench->Args({items, kind, opening});
}

} // namespace

// A handful of openings each: one over the long names as Qt makes it takes seconds.
BENCHMARK(OpenPopup)->Apply(openingCases)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
