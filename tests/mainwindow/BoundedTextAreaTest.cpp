#include "mainwindow/BoundedTextArea.h"
#include "platform/TextUtil.h"

#include "TextAreaLayouts.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

QStringList linesOf(const QTextDocument &document)
{
    QStringList lines = document.toPlainText().split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

// A long line without blanks is laid out in time that grows with the square
// of its length: only its start reaches the document, with a mark.
TEST(BoundedTextArea, ALongLineIsCutWithAMarkBeforeItIsAppended)
{
    for (const qsizetype length : {qsizetype(200'000), qsizetype(BoundedTextArea::keptCharacters) + 1}) {
        QTextDocument document;
        BoundedTextArea::appendLine(&document, QStringLiteral("older line"));
        const QString line(length, u'x');
        BoundedTextArea::appendLine(&document, line);
        const QStringList lines = linesOf(document);
        ASSERT_EQ(lines.size(), 2) << length << ": the newest line and the one before stay";
        EXPECT_EQ(lines.at(0), QStringLiteral("older line"));
        EXPECT_EQ(lines.at(1), QString(8192, u'x') + QStringLiteral("... (%1 characters)").arg(length)) << length;
    }
}

// Lines as long as a line may be, without end: the newest whole lines within
// the character bound stay, the newest always among them.
TEST(BoundedTextArea, KeepsTheNewestWholeLinesWithinTheCharacterBound)
{
    QTextDocument document;
    const qsizetype lineLength = BoundedTextArea::keptLineCharacters;
    const int count = int(2 * BoundedTextArea::keptCharacters / lineLength) + 3;
    const auto line = [&](int i) {
        const QString mark = QStringLiteral("<%1>").arg(i);
        return mark + QString(lineLength - mark.size(), u'x');
    };
    for (int i = 0; i < count; ++i)
        BoundedTextArea::appendLine(&document, line(i));

    EXPECT_LE(document.characterCount(), BoundedTextArea::keptCharacters);
    const QStringList lines = linesOf(document);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.constLast(), line(count - 1)) << "the newest line stays whole";
    const int oldest = count - int(lines.size());
    EXPECT_EQ(lines.constFirst(), line(oldest)) << "whole lines go";
    EXPECT_GT(qsizetype(document.characterCount()) + lineLength + 1, qsizetype(BoundedTextArea::keptCharacters))
        << "no more lines go than the bound asks";
}

namespace {

// A line of words of that length, numbered.
QString wordsLine(int number, qsizetype characters)
{
    QString line = QStringLiteral("line %1 ").arg(number);
    while (line.size() < characters)
        line += QStringLiteral("word%1 ").arg(line.size() % 89);
    line.truncate(characters);
    return line;
}

// The Debug area's kind of area at its size, shown.
class ShownArea : public ::testing::Test
{
protected:
    ShownArea()
    {
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.resize(786, 502);
        area.show();
    }

    // Appends lines first to last, remembering each.
    void append(int first, int last, qsizetype characters)
    {
        for (int i = first; i <= last; ++i) {
            appended.append(wordsLine(i, characters));
            BoundedTextArea::appendLine(&area, appended.constLast());
        }
    }

    // What the event loop does next: the posted work, the scroll bar's
    // range (from the document's size), the paint.
    void settle()
    {
        QCoreApplication::sendPostedEvents();
        area.document()->documentLayout()->documentSize();
        area.viewport()->repaint();
    }

    QString firstShownLine() const { return area.cursorForPosition(QPoint(0, 0)).block().text(); }
    QString lastShownLine() const
    {
        // The empty block after the newest line shows below it.
        QTextBlock block = area.cursorForPosition(QPoint(0, area.viewport()->height() - 1)).block();
        return block.text().isEmpty() ? block.previous().text() : block.text();
    }

    QPlainTextEdit area;
    TextAreaLayouts::Recorder *recorder = TextAreaLayouts::record(area);
    QStringList appended;
};

} // namespace

// Full by lines or by characters: the area holds the newest whole lines and
// gives them back, each followed by the line end, nothing added or removed.
TEST_F(ShownArea, AFullAreaHoldsAndGivesBackTheNewestLines)
{
    struct Case {
        qsizetype characters;
        int count;
        qsizetype kept;
    };
    const Case cases[] = {
        {40, BoundedTextArea::keptLines + 150, BoundedTextArea::keptLines},
        {BoundedTextArea::keptLineCharacters, 300,
         (BoundedTextArea::keptCharacters - 1) / (BoundedTextArea::keptLineCharacters + 1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.characters);
        area.clear();
        appended.clear();
        append(0, c.count - 1, c.characters);
        settle();
        const QStringList newest = appended.mid(c.count - c.kept);
        EXPECT_EQ(area.document()->blockCount() - 1, c.kept);
        EXPECT_LE(area.document()->characterCount(), BoundedTextArea::keptCharacters);
        EXPECT_EQ(area.document()->lastBlock().previous().text(), appended.constLast());
        EXPECT_EQ(area.toPlainText(), newest.join(TextUtil::lineEnd()) + TextUtil::lineEnd());
    }
}

// Each line appended to a full area drops the oldest; the area lays out no
// line but those it shows and the new one, wherever its view is.
TEST_F(ShownArea, AFullAreaLaysOutOnlyWhatItShows)
{
    append(0, 299, BoundedTextArea::keptLineCharacters);
    for (const bool atEnd : {true, false}) {
        SCOPED_TRACE(atEnd);
        area.verticalScrollBar()->setValue(atEnd ? area.verticalScrollBar()->maximum() : 0);
        settle();
        TextAreaLayouts::forget(*area.document());
        const QStringList shownBefore = TextAreaLayouts::shownLines(area);
        recorder->take();
        append(int(appended.size()), int(appended.size()) + 2, BoundedTextArea::keptLineCharacters);
        settle();
        EXPECT_EQ(TextAreaLayouts::outOfView(area, 4), QList<int>());
        // Nor, on the way, a line the view did not show, such as the oldest,
        // which goes at once.
        const QStringList allowed = shownBefore + TextAreaLayouts::shownLines(area) + appended.mid(appended.size() - 3);
        for (const QString &line : recorder->take())
            EXPECT_TRUE(allowed.contains(line)) << "laid out: " << line.left(12).toStdString();
        EXPECT_TRUE(area.cursorForPosition(QPoint(0, 0)).block().layout()->lineCount() > 0) << "the view is drawn";
    }
}

// A view that shows the end shows each new line as it comes, whether the
// oldest go or not.
TEST_F(ShownArea, AViewAtTheEndShowsTheNewestLine)
{
    settle();
    for (const int last : {99, BoundedTextArea::keptLines + 99}) {
        append(int(appended.size()), last, 40);
        settle();
        EXPECT_EQ(lastShownLine(), appended.constLast());
        EXPECT_EQ(area.verticalScrollBar()->value(), area.verticalScrollBar()->maximum());
    }
}

// A view scrolled back keeps showing the same lines while older ones go.
TEST_F(ShownArea, AViewScrolledBackKeepsItsLinesWhileOlderOnesGo)
{
    struct Case {
        qsizetype characters;
        int count;
    };
    for (const Case &c : {Case{40, BoundedTextArea::keptLines + 1}, Case{BoundedTextArea::keptLineCharacters, 300}}) {
        SCOPED_TRACE(c.characters);
        area.clear();
        appended.clear();
        append(0, c.count - 1, c.characters);
        area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum() / 2);
        settle();
        const QString shown = firstShownLine();
        append(c.count, c.count + 20, c.characters);
        settle();
        EXPECT_EQ(firstShownLine(), shown);
    }
}

namespace {

// Where an area waits hidden in the program: the Debug area on a tab that
// is not the current one of a shown window, the editor's areas in their
// window while it is not shown.
enum class Hidden { OnATabNotCurrent, InAWindowNotShown };

// The Debug area's kind of area at its size, hidden the one way or the
// other, its document's layout recording.
class HiddenArea
{
public:
    explicit HiddenArea(Hidden how)
    {
        window.resize(866, 600);
        QWidget *parent = &window;
        if (how == Hidden::OnATabNotCurrent) {
            auto *tabs = new QTabWidget(&window);
            tabs->setGeometry(20, 20, 826, 560);
            tabs->addTab(new QWidget, QStringLiteral("Main"));
            parent = new QWidget;
            tabs->addTab(parent, QStringLiteral("Debug"));
        }
        area = new QPlainTextEdit(parent);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setGeometry(40, 58, 786, 502);
        recorder = TextAreaLayouts::record(*area);
        if (how == Hidden::OnATabNotCurrent)
            window.show();
    }

    QWidget window;
    QPlainTextEdit *area = nullptr;
    TextAreaLayouts::Recorder *recorder = nullptr;
};

} // namespace

// A hidden area shows nothing: a line appended to it when full has nothing
// laid out but itself, not even the oldest line, which goes next. While the
// number of lines it holds stays, so does its scroll bar's range: the area
// places its scroll bars again after each change of the range, hidden or not.
// The view at the end stays at the end.
TEST(BoundedTextArea, AFullHiddenAreaLaysOutNoOlderLineAndKeepsItsScrollRange)
{
    struct Case {
        Hidden how;
        qsizetype characters;
        int count;
    };
    const int byCharacters = int(BoundedTextArea::keptCharacters / BoundedTextArea::keptLineCharacters) + 10;
    const Case cases[] = {
        {Hidden::OnATabNotCurrent, 40, BoundedTextArea::keptLines + 10},
        {Hidden::OnATabNotCurrent, BoundedTextArea::keptLineCharacters, byCharacters},
        {Hidden::InAWindowNotShown, 40, BoundedTextArea::keptLines + 10},
        {Hidden::InAWindowNotShown, BoundedTextArea::keptLineCharacters, byCharacters},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.how) << " " << c.characters);
        HiddenArea hidden(c.how);
        QScrollBar *bar = hidden.area->verticalScrollBar();
        for (int i = 0; i < c.count; ++i) {
            BoundedTextArea::appendLine(hidden.area, wordsLine(i, c.characters));
            // The event loop turns now and then, as in the program.
            if (i % 50 == 0)
                QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        ASSERT_FALSE(hidden.area->isVisible());
        hidden.recorder->take();
        int rangeChanges = 0;
        QObject::connect(bar, &QScrollBar::rangeChanged, bar, [&rangeChanges] { ++rangeChanges; });
        QStringList appended;
        for (int i = c.count; i < c.count + 3; ++i) {
            appended.append(wordsLine(i, c.characters));
            BoundedTextArea::appendLine(hidden.area, appended.constLast());
            QCoreApplication::processEvents();
        }
        for (const QString &line : hidden.recorder->take())
            EXPECT_TRUE(appended.contains(line)) << "laid out: " << line.left(12).toStdString();
        EXPECT_EQ(rangeChanges, 0);
        EXPECT_EQ(bar->value(), bar->maximum());
        EXPECT_EQ(hidden.area->document()->lastBlock().previous().text(), appended.constLast());
    }
}
