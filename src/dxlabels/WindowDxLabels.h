#pragma once

#include "dxlabels/DxLabelCommands.h"
#include "dxlabels/WebsocketsClass.h"

#include <QAbstractSocket>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ConnectionRace;
class ListBox;
class QCheckBox;
class QCloseEvent;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTcpSocket;
class QTimer;

// The DX-label editor: connects to one receiver over its websocket protocol,
// lists its DX labels within a frequency range and adds, modifies, deletes
// and exports them. At most one exists; windowDxLabels() makes it.
class WindowDxLabels : public QWidget
{
    Q_OBJECT

public:
    explicit WindowDxLabels(QWidget *parent = nullptr);
    ~WindowDxLabels() override;

    QString theHost;
    qint64 thePort = 0;
    std::unique_ptr<WebsocketsClass> audioWebsocket;
    QString LFCR;
    qint64 hiCut = 0;
    qint64 lowCut = 0;
    QStringList modes;
    QStringList types;

    // The controls, named as laid out; owned by the window.
    QLineEdit *const TextFieldAddress;
    QPushButton *const PushButtonConnect;
    QLineEdit *const TextFieldPort;
    QPushButton *const PushButtonDisconnect;
    QLabel *const LabelStatus;
    QTcpSocket *const TCPSocketAudio;
    ListBox *const ListboxMarkers;
    QPlainTextEdit *const TextArea1;
    QPlainTextEdit *const TextArea2;
    QLineEdit *const TextFieldIdentity;
    QLineEdit *const TextFieldMsgToSend;
    QPushButton *const PushButtonSendString;
    QPlainTextEdit *const TextArea3;
    QPushButton *const PushButtonGetMarkers;
    ListBox *const Listbox1;
    QLineEdit *const TextFieldGID;
    QLineEdit *const TextFieldFreq;
    QComboBox *const PopupMenuMode;
    QLineEdit *const TextFieldName;
    QLineEdit *const TextFieldLow;
    QLineEdit *const TextFieldHigh;
    QLineEdit *const TextFieldOffset;
    QComboBox *const PopupMenuType;
    QLineEdit *const TextFieldNotes;
    QPushButton *const PushButtonModify;
    QPushButton *const PushButtonAdd;
    QPushButton *const PushButtonDelete;
    QPushButton *const PushButtonExport;
    QCheckBox *const CheckBoxAdmin;
    QLineEdit *const TextFieldRangeLow;
    QLineEdit *const TextFieldRangeHigh;
    QComboBox *const PopupMenuKiwiList;
    QPushButton *const PushButtonFavorites;

    // Control events.
    void TextFieldAddress_TextChange();
    void PushButtonConnect_Action();
    void TextFieldPort_TextChange();
    void PushButtonDisconnect_Action();
    void TCPSocketAudio_Connected();
    void TCPSocketAudio_DataAvailable();
    void TCPSocketAudio_Error();
    void ListboxMarkers_Open();
    std::optional<int> ListboxMarkers_CompareRows(int row1, int row2, int column) const;
    void ListboxMarkers_Change();
    void TextFieldIdentity_TextChange();
    void PushButtonSendString_Action();
    void PushButtonGetMarkers_Action();
    void PushButtonModify_Action();
    void PushButtonAdd_Action();
    void PushButtonDelete_Action();
    void PushButtonExport_Action();
    void CheckBoxAdmin_Action();
    void TextFieldRangeLow_TextChange();
    void TextFieldRangeHigh_TextChange();

    void Event_Open();
    bool Event_CancelClose();

    // The receiver connection.
    void DoConnect();
    void DoDisconnect();
    void SendRequest(int kind, WebsocketsClass *client);
    void SendSetAuthorization(WebsocketsClass *client);
    void ParseMessage(const QString &message);
    void SendSetAudioOK();
    void SendSetAGC();
    void SendSetModulation();
    void SendString(const QByteArray &text, QTcpSocket *socket);
    void SendSetIdentity(const QString &text);
    void SendSetGeoLocation(const QString &text);

    // The label list, from a label message's array text (its bytes, one per
    // character). TextArea3 stays as the laid-out control but carries no data:
    // a text area would turn the byte 0xA0 (part of many UTF-8 letters) into
    // a space.
    void ParseJsonTest(const QString &labelText);

    static QString RemoveSemicolon(const QString &text);

    // ---- directory and favourites (receiver pop-up, favourites window) ----
    void PopupMenuKiwiList_Change();
    void PushButtonFavorites_Action();
    void AddFavoriteKiwis();
    void KiwiListReceived();
    void GetKiwiList();
    // ---- end of directory and favourites ----

    // The export asks for its file here; tests answer without a dialog.
    std::function<QString()> chooseExportFile;

    // The event log keeps this many rows; a session's real events are a
    // handful per connection and label change.
    static constexpr int keptLogRows = 20000;
    // The error a connection given up before it was made ends with: the
    // connection was left unfinished. Neither the host (refused, closed),
    // the network nor a clock (timed out) ended it, and no real failure
    // gives this code, so the log row tells a Disconnect apart from them.
    static constexpr QAbstractSocket::SocketError abandonedConnectionError =
        QAbstractSocket::UnfinishedSocketOperationError;

signals:
    // Every text the status label is given, in order.
    void statusChanged(const QString &text);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void layOutControls();
    void bindEvents();
    void appendLog(const QString &row);
    void setStatus(const QString &text);
    void showMessage(const QString &text);
    void writeCommand(const QString &command);
    DxLabelCommands::LabelFields labelFields() const;
    QString hostPort() const;
    void raceTo(const QList<QHostAddress> &addresses, quint16 port);
    void adoptConnection();
    bool abandonPendingConnection();
    void showSocketError(QAbstractSocket::SocketError error);

    // Ends a graceful disconnection that the peer does not complete.
    QTimer *closeLimit = nullptr;
    // While the connection asked for waits for its name's addresses: the
    // context the answer is delivered to. Deleted when the connection is
    // given up, so that a late answer connects nothing.
    QPointer<QObject> pendingLookup;
    // Tries the addresses of the connection asked for until one connects.
    QPointer<ConnectionRace> connectionRace;
};

// The one editor window, made, opened and shown on first use.
WindowDxLabels &windowDxLabels();
// The editor window when one is open, else nullptr.
WindowDxLabels *existingWindowDxLabels();
