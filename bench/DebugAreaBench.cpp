// One line appended to one of the program's bounded text areas, with the
// event loop's turn that follows (the paint, when the area shows): to an
// empty area, to one that holds a view's worth of lines (100) and to one
// held at its bounds (every line then drops the oldest).
//
// The areas: the Debug area, on one tab of a tab widget in a shown window,
// its tab current (shown) or not (hidden, as it is most of a session); the
// DX-label editor's two message areas, in their window shown or not.
// Lines of 60 characters (a full area is then held by its line bound),
// 1,000 and 8,192 (the longest kept; held by the character bound). Each
// area is filled the way the program fills it, line by line, so that its
// view stands where a session leaves it.
//
// Two sides on the same work: "now" is the program's BoundedTextArea;
// "before" is the way the areas were kept before they became plain-text
// areas that drop their oldest lines themselves: the Debug area a rich-text
// area (QTextEdit), every area bounded by the document's maximumBlockCount
// and, for the characters, a cut at the front.
//
// "first_ms" is the first line appended to the area once it is filled (or
// to a fresh empty one), timed by itself; the benchmark's own time is the
// mean of the appends after it.
#include "mainwindow/BoundedTextArea.h"
#include "platform/TextUtil.h"
#include "WidgetBenchMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int before = 0;
constexpr int now = 1;

constexpr int debugArea = 0;
constexpr int editorReplies = 1;
constexpr int editorMessages = 2;

constexpr int hidden = 0;
constexpr int shown = 1;

constexpr int empty = 0;
constexpr int viewFull = 1;
constexpr int atBounds = 2;
constexpr int viewLines = 100;

// How many lines the program appends between two turns of its event loop
// while an area fills: about what twenty busy receivers say in one tick.
constexpr int linesPerTurn = 50;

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

// The earlier way, for the comparison: the document's block bound, and the
// oldest whole lines cut at the front past the character bound.
void appendLineBefore(QTextDocument *document, QStringView text)
{
    if (document->maximumBlockCount() != BoundedTextArea::keptLines + 1)
        document->setMaximumBlockCount(BoundedTextArea::keptLines + 1);
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(TextUtil::shortened(text, BoundedTextArea::keptLineCharacters) + TextUtil::lineEnd());
    if (document->characterCount() <= BoundedTextArea::keptCharacters)
        return;
    const int firstKept = document->characterCount() - BoundedTextArea::keptCharacters;
    QTextBlock keptFrom = document->findBlock(firstKept);
    if (keptFrom.position() < firstKept)
        keptFrom = keptFrom.next();
    cursor.setPosition(0);
    cursor.setPosition(keptFrom.position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

// An area in the window that holds it, set up as the program sets it up.
class Area
{
public:
    Area(int side, int place, bool show)
        : side(side)
    {
        if (place == debugArea)
            makeDebugArea(show);
        else
            makeEditorArea(place, show);
        QApplication::processEvents();
    }

    void append(const QString &line)
    {
        if (side == now)
            BoundedTextArea::appendLine(plain, line);
        else
            appendLineBefore(document(), line);
    }

    QTextDocument *document() const { return plain ? plain->document() : rich->document(); }

    void clear()
    {
        if (plain)
            plain->clear();
        else
            rich->clear();
    }

private:
    template <typename Edit>
    Edit *makeEdit(QWidget *parent)
    {
        auto *edit = new Edit(parent);
        edit->setTabChangesFocus(true);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        return edit;
    }

    // One tab of the main window's tab widget; the first tab is current
    // when the Debug tab is hidden.
    void makeDebugArea(bool show)
    {
        window.resize(866, 600);
        auto *tabs = new QTabWidget(&window);
        tabs->setGeometry(20, 20, 826, 560);
        tabs->addTab(new QWidget, QStringLiteral("Main"));
        auto *page = new QWidget;
        tabs->addTab(page, QStringLiteral("Debug"));
        QWidget *edit = nullptr;
        if (side == now) {
            plain = makeEdit<QPlainTextEdit>(page);
            edit = plain;
        } else {
            rich = makeEdit<QTextEdit>(page);
            rich->setAcceptRichText(true);
            edit = rich;
        }
        static_cast<QAbstractScrollArea *>(edit)->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        edit->setGeometry(40, 58, 786, 502);
        tabs->setCurrentIndex(show ? 1 : 0);
        window.show();
    }

    // The editor's areas were plain-text areas on both sides; its window
    // is shown or not.
    void makeEditorArea(int place, bool show)
    {
        window.resize(1462, 990);
        plain = makeEdit<QPlainTextEdit>(&window);
        if (place == editorReplies)
            plain->setGeometry(48, 791, 394, 171);
        else
            plain->setGeometry(516, 614, 864, 356);
        if (show)
            window.show();
    }

    const int side;
    QWidget window;
    QPlainTextEdit *plain = nullptr;
    QTextEdit *rich = nullptr;
};

// One line and the event loop's turn after it. Never inlined, so that a
// profiler can count the appends alone: valgrind --tool=callgrind
// --collect-atstart=no --toggle-collect='*appendAndTurn*' counts them all
// in appendAndTurn, the first in timedAppend.
Q_NEVER_INLINE void appendAndTurn(Area &area, const QString &line)
{
    area.append(line);
    QApplication::processEvents();
}

// The same, in milliseconds.
Q_NEVER_INLINE double timedAppend(Area &area, const QString &line)
{
    QElapsedTimer timer;
    timer.start();
    appendAndTurn(area, line);
    return double(timer.nsecsElapsed()) / 1e6;
}

void AppendLine(benchmark::State &state)
{
    const auto side = int(state.range(0));
    const auto place = int(state.range(1));
    const bool show = state.range(2) == shown;
    const auto characters = int(state.range(3));
    const auto fill = int(state.range(4));
    const int filled = fill == atBounds ? fullLineCount(characters) + 1 : fill == viewFull ? viewLines : 0;

    const char *const sides[] = {"before", "now"};
    const char *const places[] = {"Debug", "editor replies", "editor messages"};
    const char *const fills[] = {"empty", "view full", "full"};
    state.SetLabel(QStringLiteral("%1 %2 %3 %4").arg(QLatin1String(sides[side]), QLatin1String(places[place]),
                                                     QLatin1String(show ? "shown" : "hidden"),
                                                     QLatin1String(fills[fill])).toStdString());

    Area area(side, place, show);
    int number = 0;
    while (number < filled) {
        area.append(debugLine(number++, characters));
        if (number % linesPerTurn == 0)
            QApplication::processEvents();
    }
    QApplication::processEvents();

    state.counters["first_ms"] = timedAppend(area, debugLine(number++, characters));
    for (auto _ : state) {
        if (fill == empty) {
            state.PauseTiming();
            area.clear();
            QApplication::processEvents();
            state.ResumeTiming();
        }
        appendAndTurn(area, debugLine(number++, characters));
    }
    state.counters["linesHeld"] = double(area.document()->blockCount() - 1);
    state.counters["charsHeld"] = double(area.document()->characterCount());
}

void sidesAndSizes(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"side", "area", "shown", "chars", "fill"});
    for (const int place : {debugArea, editorReplies, editorMessages}) {
        for (const int show : {hidden, shown}) {
            for (const int characters : {60, 1000, int(BoundedTextArea::keptLineCharacters)}) {
                for (const int fill : {empty, viewFull, atBounds}) {
                    for (const int side : {before, now})
                        b->Args({side, place, show, characters, fill});
                }
            }
        }
    }
    // The same lines for every side: a full area is filled once a run. The
    // first few dozen lines after the fill pay once for the document's text
    // buffer settling at its bounds (0.5 ms a line of 8,192 characters over
    // the first 40, a quarter of that later): 300 give the rate a long run pays.
    b->Iterations(300)->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(AppendLine)->Apply(sidesAndSizes);

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
