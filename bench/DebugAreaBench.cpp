// One line appended to the Debug area while it is shown, with the paint that
// follows: to an empty area, to one that holds a view's worth of lines (100)
// and to one held at its bounds (every line then drops the oldest). As a
// rich-text area (QTextEdit), whose layout places the whole document again
// when the oldest line goes, and as a plain-text area (QPlainTextEdit),
// which lays out only the lines it changes or shows. Lines of 60 characters
// (a full area is then held by its line bound), 1,000 and 8,192 (the
// longest kept; held by the character bound).
#include "mainwindow/BoundedTextArea.h"
#include "WidgetBenchMain.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int richText = 0;
constexpr int plainText = 1;

constexpr int empty = 0;
constexpr int viewFull = 1;
constexpr int atBounds = 2;
constexpr int viewLines = 100;

// A line of words, as the Debug lines are, numbered so that no two match.
QString debugLine(int number, int characters)
{
    QString line = QString::number(number) + QLatin1Char(' ');
    for (int word = 0; line.size() < characters; ++word)
        line += QStringLiteral("receiver%1 ").arg(word % 97);
    line.truncate(characters);
    return line;
}

// The most lines of that length both bounds let the area hold.
int fullLineCount(int characters)
{
    // The document counts one more character than its text holds.
    return qMin(BoundedTextArea::keptLines, (BoundedTextArea::keptCharacters - 1) / (characters + 1));
}

// The Debug area as the main window sets it up, at its size, shown.
template <typename Area>
std::unique_ptr<Area> shownArea(int lines, int characters)
{
    auto area = std::make_unique<Area>();
    area->setTabChangesFocus(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->resize(786, 502);
    QString text;
    for (int i = 0; i < lines; ++i)
        text += debugLine(i, characters) + QLatin1Char('\n');
    area->setPlainText(text);
    area->show();
    QApplication::processEvents();
    return area;
}

void append(QTextEdit *area, const QString &line)
{
    BoundedTextArea::appendLine(area->document(), line);
}

void append(QPlainTextEdit *area, const QString &line)
{
    BoundedTextArea::appendLine(area, line);
}

template <typename Area>
void run(benchmark::State &state, int characters, int fill)
{
    const int filled = fill == atBounds ? fullLineCount(characters) : fill == viewFull ? viewLines : 0;
    const std::unique_ptr<Area> area = shownArea<Area>(filled, characters);
    int number = filled;
    for (auto _ : state) {
        if (fill == empty) {
            state.PauseTiming();
            area->clear();
            QApplication::processEvents();
            state.ResumeTiming();
        }
        append(area.get(), debugLine(number++, characters));
        QApplication::processEvents();
    }
    state.counters["linesHeld"] = double(area->document()->blockCount() - 1);
    state.counters["charsHeld"] = double(area->document()->characterCount());
}

void AppendLine(benchmark::State &state)
{
    const auto characters = int(state.range(1));
    const auto fill = int(state.range(2));
    if (state.range(0) == richText)
        run<QTextEdit>(state, characters, fill);
    else
        run<QPlainTextEdit>(state, characters, fill);
}

void kindsAndSizes(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"plain", "chars", "fill"});
    for (const int kind : {richText, plainText}) {
        for (const int characters : {60, 1000, int(BoundedTextArea::keptLineCharacters)}) {
            for (const int fill : {empty, viewFull, atBounds})
                b->Args({kind, characters, fill});
        }
    }
    // The same lines for every kind: a full area is filled once a run.
    b->Iterations(40)->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(AppendLine)->Apply(kindsAndSizes);

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
