// The editor's label list and the label commands built from its fields.
#include "dxlabels/WindowDxLabels.h"

#include "app/App.h"
#include "dxlabels/DxLabelExport.h"
#include "dxlabels/DxLabelRows.h"
#include "mainwindow/ListBox.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>

// The headings and widths both come from DxLabelRows, so the column count follows its headings
// list.
void WindowDxLabels::ListboxMarkers_Open()
{
    const QStringList headings = DxLabelRows::headings();
    for (int column = 0; column < headings.size(); ++column)
        ListboxMarkers->setHeading(column, headings.at(column));
    ListboxMarkers->setColumnWidths(DxLabelRows::columnWidths());
}

// The answer is DxLabelRows' comparison of the two rows' texts in the sorted column, so how a
// column sorts is decided there from the column number alone.
std::optional<int> WindowDxLabels::ListboxMarkers_CompareRows(int row1, int row2, int column) const
{
    return DxLabelRows::compareCells(column, ListboxMarkers->cellText(row1, column),
                                     ListboxMarkers->cellText(row2, column));
}

void WindowDxLabels::ParseJsonTest(const QString &labelText)
{
    // The list is emptied first: a message that yields no label count leaves it empty rather than
    // showing the previous receiver's labels.
    ListboxMarkers->deleteAllRows();
    const DxLabelRows::ParsedLabels parsed = DxLabelRows::parse(labelText, modes, types);
    if (parsed.encoding == DxLabelRows::TextEncoding::Latin1)
        appendLog(QStringLiteral("Label message is not UTF-8: read as Latin-1"));
    else if (parsed.encoding == DxLabelRows::TextEncoding::Utf8WithReplacements)
        appendLog(QStringLiteral("Label message holds bytes that are not UTF-8: shown as \uFFFD"));
    // Without a count nothing is shown and the status keeps its last text; the encoding note above
    // is still logged.
    if (!parsed.count)
        return;
    setStatus(QString::number(*parsed.count) + QStringLiteral(" labels loaded"));
    // Each label the parser refused gets its own log row, after the status has given the count.
    for (const DxLabelRows::RefusedLabel &label : parsed.refused)
        appendLog(DxLabelRows::refusedText(label));
    ListboxMarkers->setRows(parsed.rows);
}

void WindowDxLabels::ListboxMarkers_Change()
{
    const int row = ListboxMarkers->selectedRow();
    // With no selected row the edit fields keep what they held.
    if (row < 0)
        return;
    TextFieldGID->setText(ListboxMarkers->cellText(row, DxLabelRows::Gid));
    TextFieldFreq->setText(ListboxMarkers->cellText(row, DxLabelRows::Freq));
    TextFieldName->setText(ListboxMarkers->cellText(row, DxLabelRows::Name));
    TextFieldLow->setText(ListboxMarkers->cellText(row, DxLabelRows::Low));
    TextFieldHigh->setText(ListboxMarkers->cellText(row, DxLabelRows::High));
    TextFieldOffset->setText(ListboxMarkers->cellText(row, DxLabelRows::Offset));
    TextFieldNotes->setText(ListboxMarkers->cellText(row, DxLabelRows::Notes));
    const QString mode = ListboxMarkers->cellText(row, DxLabelRows::Mode);
    // The mode is matched by exact text; if nothing matches, the pop-up keeps its previous choice.
    // The loop does not stop at a match, so a mode listed twice selects the later row.
    for (int i = 0; i < modes.size(); ++i) {
        if (modes.at(i) == mode)
            PopupMenuMode->setCurrentIndex(i);
    }
    const QString type = ListboxMarkers->cellText(row, DxLabelRows::Type);
    for (int i = 0; i < types.size(); ++i) {
        if (types.at(i) == type)
            PopupMenuType->setCurrentIndex(i);
    }
}

DxLabelCommands::LabelFields WindowDxLabels::labelFields() const
{
    // The fields go over as typed; mode and type are pop-up rows (-1 when none is chosen), and
    // DxLabelCommands turns them into a command or refuses them.
    DxLabelCommands::LabelFields fields;
    fields.gid = TextFieldGID->text();
    fields.freq = TextFieldFreq->text();
    fields.name = TextFieldName->text();
    fields.low = TextFieldLow->text();
    fields.high = TextFieldHigh->text();
    fields.offset = TextFieldOffset->text();
    fields.notes = TextFieldNotes->text();
    fields.modeRow = PopupMenuMode->currentIndex();
    fields.typeRow = PopupMenuType->currentIndex();
    return fields;
}

void WindowDxLabels::writeCommand(const QString &command)
{
    // Without a websocket the command is dropped with no message.
    if (audioWebsocket)
        audioWebsocket->WebsocketWrite(command);
}

void WindowDxLabels::PushButtonGetMarkers_Action()
{
    // The range comes from the app's preferences, not straight from the range fields.
    writeCommand(DxLabelCommands::labelRequest(app().prefsMarkerRangeLow, app().prefsMarkerRangeHigh));
}

void WindowDxLabels::PushButtonSendString_Action()
{
    writeCommand(TextFieldMsgToSend->text());
}

void WindowDxLabels::PushButtonModify_Action()
{
    // An empty result means the fields were refused, and nothing is sent.
    if (const auto command = DxLabelCommands::modifyCommand(labelFields()))
        writeCommand(*command);
}

void WindowDxLabels::PushButtonAdd_Action()
{
    if (const auto command = DxLabelCommands::addCommand(labelFields()))
        writeCommand(*command);
}

void WindowDxLabels::PushButtonDelete_Action()
{
    const auto command = DxLabelCommands::deleteCommand(TextFieldGID->text());
    // The fields are cleared only when the delete can go out; the mode and type pop-ups keep their
    // rows.
    if (!command || !audioWebsocket)
        return;
    writeCommand(*command);
    for (QLineEdit *field : {TextFieldGID, TextFieldName, TextFieldFreq, TextFieldLow, TextFieldHigh, TextFieldOffset,
                             TextFieldNotes})
        field->clear();
}

void WindowDxLabels::PushButtonExport_Action()
{
    // With no rows there is nothing to export, and no file dialog opens.
    if (ListboxMarkers->rowCount() == 0)
        return;
    const QString path = chooseExportFile
        ? chooseExportFile()
        : QFileDialog::getSaveFileName(this, QString(), QStringLiteral("Untitled.txt"),
                                       QStringLiteral("Text (*.txt);;All files (*)"));
    // An empty path means the choice was cancelled.
    if (path.isEmpty())
        return;
    // Written to a temporary file and put in place whole; a failed export
    // leaves an existing file as it was, and says why in the event log.
    const QString problem = DxLabelExport::write(path, ListboxMarkers->allCellTexts());
    if (!problem.isEmpty())
        appendLog(QStringLiteral("Export failed: ") + problem);
}

QString WindowDxLabels::RemoveSemicolon(const QString &text)
{
    return DxLabelCommands::removeSemicolon(text);
}
