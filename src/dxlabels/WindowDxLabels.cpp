/*
 * Builds the DX-label editor window. Small helpers make each control at a fixed position and size,
 * owned by the window; the handlers are then bound, and the saved preferences are loaded into the
 * fields. The connection fields write each change back to the app's preferences. Only one window
 * exists at a time: windowDxLabels creates it on first use, and the guarded pointer clears itself
 * when the window, deleted on close, goes away. The destructor drops the receiver connection.
 */
#include "dxlabels/WindowDxLabels.h"

#include "BuildConfig.h"
#include "app/App.h"
#include "dxlabels/DxAddressField.h"
#include "dxlabels/DxLabelRows.h"
#include "mainwindow/ListBox.h"
#include "mainwindow/PopupMenu.h"
#include "platform/TextUtil.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Becomes null by itself when the window is deleted, so the next request makes a new one.
QPointer<WindowDxLabels> theWindow;

// Parented to the window, which deletes it with itself, and placed in absolute pixels.
template <typename Control>
Control *place(QWidget *window, const char *name, int left, int top, int width, int height)
{
    auto *control = new Control(window);
    control->setObjectName(QLatin1String(name));
    control->setGeometry(left, top, width, height);
    return control;
}

// Text fields are 22 pixels tall; buttons and captions are 20.
QLineEdit *field(QWidget *window, const char *name, int left, int top, int width, const QString &text = {})
{
    auto *edit = place<QLineEdit>(window, name, left, top, width, 22);
    edit->setText(text);
    return edit;
}

QPushButton *button(QWidget *window, const char *name, int left, int top, int width, const QString &caption)
{
    auto *push = place<QPushButton>(window, name, left, top, width, 20);
    push->setText(caption);
    push->setAutoDefault(false);
    return push;
}

QPlainTextEdit *textArea(QWidget *window, const char *name, int left, int top, int width, int height)
{
    auto *area = place<QPlainTextEdit>(window, name, left, top, width, height);
    // Tab moves the focus on instead of being typed into the text.
    area->setTabChangesFocus(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return area;
}

void label(QWidget *window, const char *name, int left, int top, int width, const QString &text,
           Qt::Alignment align = Qt::AlignLeft)
{
    auto *caption = place<QLabel>(window, name, left, top, width, 20);
    // Captions are shown as typed, never read as markup.
    caption->setTextFormat(Qt::PlainText);
    caption->setText(text);
    caption->setAlignment(align | Qt::AlignVCenter);
}

QComboBox *popupMenu(QWidget *window, const char *name, int left, int top, int width, int height)
{
    auto *popup = place<QComboBox>(window, name, left, top, width, height);
    PopupMenu::setUp(*popup);
    return popup;
}

ListBox *listBox(QWidget *window, const char *name, int left, int top, int width, int height, int columns)
{
    auto *list = new ListBox(window, columns);
    list->setObjectName(QLatin1String(name));
    list->setGeometry(left, top, width, height);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return list;
}

} // namespace

// The captions with no member of their own are made inside comma expressions: each label is
// created first, and the field or menu after the last comma is what initializes the member.
WindowDxLabels::WindowDxLabels(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , TextFieldAddress(field(this, "TextFieldAddress", 20, 43, 198, QString::fromLatin1(BuildConfig::defaultReceiver)))
    , PushButtonConnect(button(this, "PushButtonConnect", 484, 43, 80, "Connect"))
    , TextFieldPort(field(this, "TextFieldPort", 230, 43, 50, "8073"))
    , PushButtonDisconnect(button(this, "PushButtonDisconnect", 576, 44, 100, "Disconnect"))
    , LabelStatus(place<QLabel>(this, "LabelStatus", 20, 11, 551, 20))
    , TCPSocketAudio(new QTcpSocket(this))
    , ListboxMarkers(listBox(this, "ListboxMarkers", 30, 153, 1379, 327, DxLabelRows::columnCount))
    , TextArea1(textArea(this, "TextArea1", 48, 791, 394, 171))
    , TextArea2(textArea(this, "TextArea2", 516, 614, 864, 356))
    , TextFieldIdentity(field(this, "TextFieldIdentity", 292, 43, 102, "name"))
    , TextFieldMsgToSend(field(this, "TextFieldMsgToSend", 516, 589, 441,
                               "SET MARKER min=0 max=30000 zoom=0 width=500000"))
    , PushButtonSendString(button(this, "PushButtonSendString", 987, 590, 80, "Send"))
    , TextArea3(textArea(this, "TextArea3", 721, 43, 50, 30))
    , PushButtonGetMarkers(button(this, "PushButtonGetMarkers", 370, 120, 100, "Get Labels"))
    , Listbox1(listBox(this, "Listbox1", 39, 600, 403, 179, 1))
    , TextFieldGID((label(this, "Label1", 30, 492, 35, "GID:"), label(this, "Label2", 123, 492, 45, "Freq:"),
                    label(this, "Label3", 658, 490, 35, "Low:"), label(this, "Label4", 783, 490, 40, "High:"),
                    label(this, "Label5", 383, 492, 45, "Name:"), label(this, "Label6", 30, 525, 55, "Offset:"),
                    label(this, "Label7", 383, 525, 45, "Notes:"), field(this, "TextFieldGID", 63, 491, 50)))
    , TextFieldFreq(field(this, "TextFieldFreq", 155, 491, 80))
    , PopupMenuMode(popupMenu(this, "PopupMenuMode", 247, 491, 124, 20))
    , TextFieldName(field(this, "TextFieldName", 433, 491, 196))
    , TextFieldLow(field(this, "TextFieldLow", 691, 489, 50))
    , TextFieldHigh(field(this, "TextFieldHigh", 818, 489, 50))
    , TextFieldOffset(field(this, "TextFieldOffset", 75, 524, 50))
    , PopupMenuType(popupMenu(this, "PopupMenuType", 155, 525, 125, 20))
    , TextFieldNotes(field(this, "TextFieldNotes", 440, 525, 392))
    , PushButtonModify(button(this, "PushButtonModify", 30, 557, 80, "Modify"))
    , PushButtonAdd(button(this, "PushButtonAdd", 134, 557, 80, "Add"))
    , PushButtonDelete(button(this, "PushButtonDelete", 226, 557, 80, "Delete"))
    , PushButtonExport(button(this, "PushButtonExport", 484, 120, 80, "Export"))
    , CheckBoxAdmin(place<QCheckBox>(this, "CheckBoxAdmin", 406, 43, 66, 20))
    , TextFieldRangeLow((label(this, "Label8", 20, 120, 79, "Freq Range:"),
                         field(this, "TextFieldRangeLow", 111, 119, 80)))
    , TextFieldRangeHigh(field(this, "TextFieldRangeHigh", 230, 119, 80))
    , PopupMenuKiwiList((label(this, "Label9", 318, 120, 40, "kHz"),
                         label(this, "Label10", 198, 120, 20, "-", Qt::AlignHCenter),
                         popupMenu(this, "PopupMenuKiwiList", 20, 77, 399, 20)))
    , PushButtonFavorites(button(this, "PushButtonFavorites", 454, 77, 120, "Edit Favorites"))
{
    // Once started, it aborts the socket after three seconds; the timeout is bound in bindEvents.
    closeLimit = new QTimer(this);
    closeLimit->setSingleShot(true);
    closeLimit->setInterval(3000);
    layOutControls();
    // Handlers are bound before Event_Open fills the fields, so those values pass through them;
    // the default texts given in the initializers come earlier and are not stored.
    bindEvents();
    Event_Open();
}

WindowDxLabels::~WindowDxLabels()
{
    // The socket outlives this part of the window; its last signals must
    // not reach the handlers.
    disconnect(TCPSocketAudio, nullptr, this, nullptr);
    // What was written last (the window closed right after a command) goes
    // to the system before the socket is dropped.
    TCPSocketAudio->flush();
    if (audioWebsocket)
        audioWebsocket->Closing();
    // abort drops the connection at once and discards what is still unsent, which is why flush
    // comes first.
    TCPSocketAudio->abort();
}

void WindowDxLabels::layOutControls()
{
    setObjectName(QStringLiteral("WindowDxLabels"));
    setWindowTitle(QStringLiteral("DX Labels"));
    // The window is deleted when closed, which clears theWindow.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1462, 990);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    TCPSocketAudio->setObjectName(QStringLiteral("TCPSocketAudio"));
    // The status shows addresses and receiver texts: never markup.
    LabelStatus->setTextFormat(Qt::PlainText);
    LabelStatus->setText(QStringLiteral("Untitled"));
    CheckBoxAdmin->setText(QStringLiteral("Admin"));
    // TextArea3 is kept but never shown.
    TextArea3->hide();
    ListboxMarkers->setHasHeading(true);
    ListboxMarkers->setHeadingClickable(true);
    Listbox1->setHasHeading(false);
    ListboxMarkers_Open();
}

void WindowDxLabels::bindEvents()
{
    connect(TextFieldAddress, &QLineEdit::textChanged, this, &WindowDxLabels::TextFieldAddress_TextChange);
    connect(PushButtonConnect, &QPushButton::clicked, this, &WindowDxLabels::PushButtonConnect_Action);
    connect(TextFieldPort, &QLineEdit::textChanged, this, &WindowDxLabels::TextFieldPort_TextChange);
    connect(PushButtonDisconnect, &QPushButton::clicked, this, &WindowDxLabels::PushButtonDisconnect_Action);
    connect(TCPSocketAudio, &QTcpSocket::connected, this, &WindowDxLabels::TCPSocketAudio_Connected);
    connect(TCPSocketAudio, &QTcpSocket::readyRead, this, &WindowDxLabels::TCPSocketAudio_DataAvailable);
    connect(TCPSocketAudio, &QTcpSocket::errorOccurred, this, &WindowDxLabels::TCPSocketAudio_Error);
    connect(closeLimit, &QTimer::timeout, TCPSocketAudio, &QTcpSocket::abort);
    // The list's sort asks this handler to order two rows by a column.
    ListboxMarkers->compareRows = [this](int row1, int row2, int column) {
        return ListboxMarkers_CompareRows(row1, row2, column);
    };
    connect(ListboxMarkers->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // A second click on the same heading reverses the order.
        QHeaderView *header = ListboxMarkers->horizontalHeader();
        // Example: the first click on a column sorts it ascending, a second click on it
        // descending, and a third ascending again; a click on another column always starts
        // ascending.
        const bool again = header->isSortIndicatorShown() && header->sortIndicatorSection() == column
            && header->sortIndicatorOrder() == Qt::AscendingOrder;
        const Qt::SortOrder order = again ? Qt::DescendingOrder : Qt::AscendingOrder;
        header->setSortIndicatorShown(true);
        header->setSortIndicator(column, order);
        ListboxMarkers->sort(column, order);
    });
    connect(ListboxMarkers, &ListBox::itemSelectionChanged, this, &WindowDxLabels::ListboxMarkers_Change);
    connect(TextFieldIdentity, &QLineEdit::textChanged, this, &WindowDxLabels::TextFieldIdentity_TextChange);
    connect(PushButtonSendString, &QPushButton::clicked, this, &WindowDxLabels::PushButtonSendString_Action);
    connect(PushButtonGetMarkers, &QPushButton::clicked, this, &WindowDxLabels::PushButtonGetMarkers_Action);
    connect(PushButtonModify, &QPushButton::clicked, this, &WindowDxLabels::PushButtonModify_Action);
    connect(PushButtonAdd, &QPushButton::clicked, this, &WindowDxLabels::PushButtonAdd_Action);
    connect(PushButtonDelete, &QPushButton::clicked, this, &WindowDxLabels::PushButtonDelete_Action);
    connect(PushButtonExport, &QPushButton::clicked, this, &WindowDxLabels::PushButtonExport_Action);
    connect(CheckBoxAdmin, &QCheckBox::toggled, this, &WindowDxLabels::CheckBoxAdmin_Action);
    connect(TextFieldRangeLow, &QLineEdit::textChanged, this, &WindowDxLabels::TextFieldRangeLow_TextChange);
    connect(TextFieldRangeHigh, &QLineEdit::textChanged, this, &WindowDxLabels::TextFieldRangeHigh_TextChange);
    // Each change of the chosen receiver runs PopupMenuKiwiList_Change, including changes made by
    // code.
    connect(PopupMenuKiwiList, &QComboBox::currentIndexChanged, this, &WindowDxLabels::PopupMenuKiwiList_Change);
    connect(PushButtonFavorites, &QPushButton::clicked, this, &WindowDxLabels::PushButtonFavorites_Action);
}

void WindowDxLabels::Event_Open()
{
    LFCR = QStringLiteral("\r\n");
    GetKiwiList();
    modes = DxLabelRows::modeNames();
    types = DxLabelRows::typeNames();
    PopupMenuMode->clear();
    PopupMenuMode->addItems(modes);
    PopupMenuType->addItems(types);
    PopupMenuMode->setCurrentIndex(0);
    PopupMenuType->setCurrentIndex(0);

    // Each change runs the field's handler, which stores the value back.
    TextFieldAddress->setText(app().prefsAddressMarkers);
    TextFieldPort->setText(app().prefsPortMarkers);
    TextFieldIdentity->setText(app().prefsUserNameMarkers);
    CheckBoxAdmin->setChecked(app().prefsAdminMarkers);
    TextFieldRangeLow->setText(QString::number(app().prefsMarkerRangeLow));
    // Range numbers are shown as decimal text, then read back by the range handlers.
    TextFieldRangeHigh->setText(QString::number(app().prefsMarkerRangeHigh));
}

void WindowDxLabels::TextFieldAddress_TextChange()
{
    // When the text parses as an HTTP address, only its host stays in the field and its port goes
    // to the port field, whose handler stores it. Setting the text re-enters this handler with the
    // host alone.
    if (const auto split = DxAddressField::splitHttpAddress(TextFieldAddress->text())) {
        TextFieldAddress->setText(split->host);
        app().prefsAddressMarkers = split->host;
        TextFieldPort->setText(split->port);
        return;
    }
    // Any other text is stored as typed, empty included.
    app().prefsAddressMarkers = TextFieldAddress->text();
}

void WindowDxLabels::TextFieldPort_TextChange()
{
    // Stored as text; it is not checked to be a number here.
    app().prefsPortMarkers = TextFieldPort->text();
}

void WindowDxLabels::TextFieldIdentity_TextChange()
{
    app().prefsUserNameMarkers = TextFieldIdentity->text();
}

void WindowDxLabels::CheckBoxAdmin_Action()
{
    app().prefsAdminMarkers = CheckBoxAdmin->isChecked();
}

void WindowDxLabels::TextFieldRangeLow_TextChange()
{
    // The saved range follows each keystroke, converted by TextUtil::toInteger.
    app().prefsMarkerRangeLow = TextUtil::toInteger(TextFieldRangeLow->text());
}

void WindowDxLabels::TextFieldRangeHigh_TextChange()
{
    app().prefsMarkerRangeHigh = TextUtil::toInteger(TextFieldRangeHigh->text());
}

void WindowDxLabels::closeEvent(QCloseEvent *event)
{
    // While Event_CancelClose returns true, the window stays open and is not deleted.
    if (Event_CancelClose())
        event->ignore();
    else
        event->accept();
}

void WindowDxLabels::appendLog(const QString &row)
{
    // As in the text areas: a receiver that repeats an event without end
    // leaves only the newest rows.
    while (Listbox1->rowCount() >= keptLogRows)
        Listbox1->removeRow(0);
    // With the list full, the oldest row goes before the new one is added.
    Listbox1->addRow(row);
}

void WindowDxLabels::setStatus(const QString &text)
{
    // The status names the receiver's address, which may come from the
    // directory download or the settings.
    LabelStatus->setText(TextUtil::shortened(text));
    emit statusChanged(text);
}

void WindowDxLabels::showMessage(const QString &text)
{
    // Window-modal and not blocking, so the event loop (and the socket) go on.
    auto *box = new QMessageBox(QMessageBox::NoIcon, windowTitle(), QString(), QMessageBox::Ok, this);
    box->setTextFormat(Qt::PlainText);
    box->setText(TextUtil::shortened(text));
    box->setObjectName(QStringLiteral("MessageBox"));
    // Deleted when dismissed, and, as a child of the window, also when the window goes first.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

WindowDxLabels &windowDxLabels()
{
    // Created and shown on first use, or again after the last window was closed.
    if (!theWindow) {
        theWindow = new WindowDxLabels; // deletes itself when closed
        theWindow->show();
    }
    return *theWindow;
}

WindowDxLabels *existingWindowDxLabels()
{
    // Null when no window is open; unlike windowDxLabels, it never creates one.
    return theWindow.data();
}
