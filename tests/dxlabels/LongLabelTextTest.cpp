/*
 * Checks how the DX label window handles a receiver label whose name, notes or params run to
 * 900,000 characters. Each test parameter picks which of those three fields of the second label
 * gets the long text, so every test runs three times. SetUp points the app's marker preferences at
 * a local FakeDxReceiver, fills its store, and only then creates the window. Each test starts with
 * connectAndLoad, which clicks Connect and waits for the status saying both labels were loaded.
 * The tests then read the label list, the event log or the edit fields, or click Modify and
 * inspect the commands the receiver got.
 */
#include "EndDirectoryDownload.h"

#include "app/App.h"
#include "dxlabels/DxLabelRows.h"
#include "dxlabels/WindowDxLabels.h"
#include "mainwindow/ListBox.h"
#include "support/FakeDxReceiver.h"
#include "support/HangBound.h"
#include "support/SettingsReset.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Column = DxLabelRows::Column;

// The long text is "Start " (6 characters) plus 899,994 'x', so it is exactly this many
// characters. That count is the "900000" the event-log test expects to see.
constexpr qsizetype hugeText = 900000;

// One test parameter: the field's name as it appears in the event-log row, and a function that
// stores the long text in that field of the label.
struct LongField
{
    const char *field;
    void (*fill)(MarkerClass &label, const QString &text);
};

// GoogleTest calls this to print a parameter in failure output, so it shows the field name rather
// than the raw struct bytes.
void PrintTo(const LongField &c, std::ostream *os)
{
    *os << c.field;
}

// A label whose text runs to 900,000 characters beside a plain one: the plain
// one is listed, the long one is not, and nothing the user sends touches it.
class LongLabelTextTest : public ::testing::TestWithParam<LongField>
{
protected:
    void SetUp() override
    {
        // The receiver must be listening before its port is read into the preferences on the next
        // lines.
        ASSERT_TRUE(receiver.listen());
        App &a = app();
        a.prefsAddressMarkers = "127.0.0.1";
        a.prefsPortMarkers = QString::number(receiver.port());
        a.prefsMarkerRangeLow = 0;
        // The range 0 to 30000 takes in both labels' frequencies, 14074 and 7050, so neither is
        // filtered out by range.
        a.prefsMarkerRangeHigh = 30000;
        receiver.store.add(14074, "FT8", 2);
        // The tests expect the store to give this label gid 101 and the first label gid 100, in
        // the order they were added.
        MarkerClass &label = receiver.store.add(7050, "Net", 3);
        label.markerNotes = "weekly";
        // The fill runs after the notes are set, so the "notes" case overwrites "weekly" while the
        // other cases keep it.
        GetParam().fill(label, longText);
        // Created last so the window only ever sees the preferences and store as set above.
        window = new WindowDxLabels;
    }

    void TearDown() override
    {
        // The window is deleted before the directory download is ended. `window` is a QPointer, so
        // it reads as null if the window was already destroyed.
        delete window;
        endDirectoryDownload();
    }

    void connectAndLoad()
    {
        // The spy is attached before the click so that no status emitted during connecting is
        // missed.
        QSignalSpy statuses(window.data(), &WindowDxLabels::statusChanged);
        window->PushButtonConnect->click();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return std::any_of(statuses.cbegin(), statuses.cend(), [](const QList<QVariant> &arguments) {
                    // Both labels count as loaded even though only one of them is listed.
                    return arguments.at(0).toString() == QLatin1String("2 labels loaded");
                });
            },
            hangBoundMs));
    }

    // Column 0 of every row in the event log, in order.
    QStringList logRows() const
    {
        QStringList rows;
        for (int i = 0; i < window->Listbox1->rowCount(); ++i)
            rows << window->Listbox1->cellText(i, 0);
        return rows;
    }

    CleanSettings settings;
    FakeDxReceiver receiver;
    QPointer<WindowDxLabels> window;
    const QString longText = QStringLiteral("Start ") + QString(hugeText - 6, QLatin1Char('x'));
};

TEST_P(LongLabelTextTest, IsNotListedAndSaysSoInTheEventLog)
{
    connectAndLoad();
    // Only the plain label (gid 100) may be listed.
    ASSERT_EQ(window->ListboxMarkers->rowCount(), 1);
    EXPECT_EQ(window->ListboxMarkers->cellText(0, Column::Gid), QStringLiteral("100"));
    qsizetype longestCell = 0;
    // Every cell of every listed row is checked, not just the long field's column, so the long
    // text cannot appear anywhere.
    for (const QStringList &row : window->ListboxMarkers->allCellTexts()) {
        for (const QString &cell : row)
            longestCell = std::max(longestCell, cell.size());
    }
    EXPECT_LE(longestCell, DxLabelRows::maxTextCharacters);
    // The field name in the expected row comes from the parameter, e.g. "...characters in its
    // notes, more than 4096".
    const QString logRow = QStringLiteral("Label 101 not listed: 900000 characters in its %1, more than 4096")
                               .arg(QLatin1String(GetParam().field));
    // On failure the whole log is printed on one line, separated by " | ".
    EXPECT_TRUE(logRows().contains(logRow)) << logRows().join(" | ").toStdString();
}

TEST_P(LongLabelTextTest, EditFieldsNeverHoldIt)
{
    connectAndLoad();
    for (int row = 0; row < window->ListboxMarkers->rowCount(); ++row) {
        // Selecting a row copies its label into the edit fields. Neither field may then hold more
        // than the limit; the field's object name identifies which one failed.
        window->ListboxMarkers->setSelectedRow(row);
        for (const QLineEdit *field : {window->TextFieldName, window->TextFieldNotes})
            EXPECT_LE(field->text().size(), DxLabelRows::maxTextCharacters) << field->objectName().toStdString();
    }
}

// The user picks each listed label and saves it as it stands: the long
// label on the receiver keeps every character of its texts.
TEST_P(LongLabelTextTest, SavingWhatIsListedLeavesItWhole)
{
    connectAndLoad();
    // A copy taken after loading, so the comparison at the end is against the text the receiver
    // held before any save.
    const MarkerClass before = *receiver.store.find(101);
    // Gids are collected up front because each save makes the list reload, so row numbers cannot
    // be relied on between saves.
    QStringList gids;
    for (int row = 0; row < window->ListboxMarkers->rowCount(); ++row)
        gids << window->ListboxMarkers->cellText(row, Column::Gid);
    for (const QString &gid : gids) {
        // Each change makes the receiver send the list again.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // The row is looked up again by gid on every try, because the list may still be
                // reloading from the previous save.
                for (int row = 0; row < window->ListboxMarkers->rowCount(); ++row) {
                    if (window->ListboxMarkers->cellText(row, Column::Gid) == gid) {
                        window->ListboxMarkers->setSelectedRow(row);
                        return true;
                    }
                }
                return false;
            },
            hangBoundMs));
        window->PushButtonModify->click();
        // The space after the gid stops gid "10" from matching a command for "100".
        const QString sent = QStringLiteral("SET DX_UPD g=") + gid + QLatin1Char(' ');
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // Copies the commands received on the receiver's current connection.
                const QStringList commands = receiver.current()->commands;
                return std::any_of(commands.cbegin(), commands.cend(),
                                   [&](const QString &command) { return command.startsWith(sent); });
            },
            hangBoundMs));
    }
    // The long label must still exist after the saves.
    const MarkerClass *after = receiver.store.find(101);
    ASSERT_NE(after, nullptr);
    // Sizes are compared first, so a mismatch reports two numbers before the full
    // 900,000-character strings are compared.
    EXPECT_EQ(after->markerText.size(), before.markerText.size());
    EXPECT_EQ(after->markerText, before.markerText);
    EXPECT_EQ(after->markerNotes, before.markerNotes);
    EXPECT_EQ(after->params, before.params);
}

// The name generator makes each instance end in /name, /notes or /params.
INSTANTIATE_TEST_SUITE_P(
    Fields, LongLabelTextTest,
    ::testing::Values(LongField{"name", [](MarkerClass &label, const QString &text) { label.markerText = text; }},
                      LongField{"notes", [](MarkerClass &label, const QString &text) { label.markerNotes = text; }},
                      LongField{"params", [](MarkerClass &label, const QString &text) { label.params = text; }}),
    [](const ::testing::TestParamInfo<LongField> &info) { return std::string(info.param.field); });

} // namespace
