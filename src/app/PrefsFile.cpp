/*
 * Turns the settings held in App into the bytes of the preferences file and back again.
 * FieldWriter appends big-endian words, single-byte Booleans and length-prefixed texts in a fixed
 * order, and FieldReader reads them back in the same order. Once a read fails, the reader stays at
 * the end, so every later read fails too. decode first sets the scalar defaults, so any field the
 * bytes do not reach keeps its default. read and write wrap this in UserFile, and write skips the
 * disk when the bytes are unchanged.
 */
#include "app/PrefsFile.h"

#include "app/App.h"
#include "platform/Folders.h"
#include "platform/UserFile.h"
#include "polling/UsersPage.h"

#include "BuildConfig.h"

#include <QDir>
#include <QtEndian>

#include <optional>

namespace PrefsFile {

namespace {

const QString defaultPort = QStringLiteral("8073");
const QString defaultUserName = QStringLiteral("name");
// The highest marker range value kept; decode clamps both ends of the range against it.
constexpr qint64 markerRangeTop = 30000;
// The upper clamp for updateSecs on reading; the lower one is 1.
constexpr qint64 updateSecsMax = 3600;

QString defaultReceiver()
{
    return QString::fromUtf8(BuildConfig::defaultReceiver);
}

// Reads the file's fields in order; once the bytes run out every read gives
// nothing, so a cut file never reads past its end.
class FieldReader
{
public:
    // Holds a view, not a copy: the bytes must outlive the reader.
    explicit FieldReader(QByteArrayView bytes)
        : m_bytes(bytes)
    {
    }

    bool skip(qsizetype count)
    {
        // Written as size minus position, so a huge count cannot overflow the sum. On failure the
        // reader moves to the end, which fails every later read.
        if (m_bytes.size() - m_pos < count) {
            m_pos = m_bytes.size();
            return false;
        }
        m_pos += count;
        return true;
    }
    std::optional<quint32> unsigned32()
    {
        if (m_bytes.size() - m_pos < 4) {
            m_pos = m_bytes.size();
            return std::nullopt;
        }
        // Reads big-endian: the bytes 00 00 01 90 give 400.
        const quint32 value = qFromBigEndian<quint32>(m_bytes.data() + m_pos);
        m_pos += 4;
        return value;
    }
    std::optional<qint32> signed32()
    {
        const auto value = unsigned32();
        // Keeps the same 32 bits, so FF FF FF FF reads as -1.
        return value ? std::optional<qint32>(qint32(*value)) : std::nullopt;
    }
    std::optional<bool> boolean()
    {
        // At the end the position does not move, which is enough since nothing is left to read.
        if (m_pos >= m_bytes.size())
            return std::nullopt;
        return m_bytes[m_pos++] != 0;
    }
    std::optional<QString> text()
    {
        if (m_pos >= m_bytes.size())
            return std::nullopt;
        // The length byte allows 0 to 255 bytes of text; encodeText keeps texts within that.
        const qsizetype length = quint8(m_bytes[m_pos]);
        if (m_bytes.size() - m_pos - 1 < length) {
            m_pos = m_bytes.size();
            return std::nullopt;
        }
        const QString value = QString::fromUtf8(m_bytes.sliced(m_pos + 1, length));
        m_pos += 1 + length;
        return value;
    }

private:
    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
};

class FieldWriter
{
public:
    void zeros(qsizetype count) { m_bytes.append(count, '\0'); }
    void unsigned32(qint64 value)
    {
        char buffer[4];
        // Values outside 32 bits lose their high bits; -1 is written as FF FF FF FF.
        qToBigEndian<quint32>(quint32(value), buffer); // the low 32 bits
        m_bytes.append(buffer, 4);
    }
    void boolean(bool value) { m_bytes.append(value ? '\1' : '\0'); }
    void text(const QString &value) { m_bytes.append(encodeText(value)); }
    QByteArray bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

struct ReceiverRecord
{
    QString url;
    QString port;
    bool notifyLogonOff = false;
    bool save = false;
    qint64 numLines = 0;
};

// Only the last read is checked. A failed read leaves the reader at the end, so if lines was read,
// the url, port and both Booleans were read too.
std::optional<ReceiverRecord> readReceiver(FieldReader &reader)
{
    ReceiverRecord record;
    const auto url = reader.text();
    const auto port = reader.text();
    const auto logonOff = reader.boolean();
    const auto save = reader.boolean();
    const auto lines = reader.unsigned32();
    if (!lines)
        return std::nullopt;
    // A damaged count would have the Main tab make rows without end.
    return ReceiverRecord{*url, *port, *logonOff, *save, UsersPage::boundedChannelCount(*lines)};
}

// Keeps App's per-receiver arrays the same length. The status timestamp, status message and change
// flag start blank; the change flag is read later, after the settings.
void appendReceiver(App &app, const ReceiverRecord &record)
{
    app.url.append(record.url);
    app.port.append(record.port);
    app.doNotifyLogonOff.append(record.notifyLogonOff);
    app.doSave.append(record.save);
    app.numLines.append(record.numLines);
    app.lastReceivedStatusTimestamp.append(0.0);
    app.kiwiStatusMsg.append(QString());
    app.doNotifyFreqChange.append(false);
}

// Only the scalar settings are reset here; receivers, alarms, ignoreIP and the window size stay as
// they were until the bytes overwrite them.
void applyScalarDefaults(App &app)
{
    app.updateSecs = 4;
    app.prefsUserNameMarkers = defaultUserName;
    app.prefsAddressMarkers = defaultReceiver();
    app.prefsPortMarkers = defaultPort;
    app.prefsMarkerRangeLow = 0;
    app.prefsMarkerRangeHigh = markerRangeTop;
}

void applyDefaultReceiver(App &app)
{
    app.clearReceiverArrays();
    // A single receiver at the built-in address and port, with notify and save off and 4 lines.
    appendReceiver(app, {defaultReceiver(), defaultPort, false, false, 4});
    app.numberOfKiwiSDR = 1;
}

QString orDefault(const QString &text, const QString &fallback)
{
    return text.isEmpty() ? fallback : text;
}

// Fields 7 to 21, after the receiver records.
void readSettings(FieldReader &reader, App &app)
{
    // Each field is applied only if it was read, so a file cut short keeps the defaults for every
    // field after the cut.
    if (const auto ignore = reader.text())
        app.ignoreIP = *ignore;
    // Read only to move past the word; its value is not used.
    reader.signed32(); // reserved
    if (const auto width = reader.unsigned32())
        app.prefsWindowWidth = *width;
    if (const auto height = reader.unsigned32())
        app.prefsWindowHeight = *height;
    // A damaged count cannot loop for long: once the bytes run out, range fails and the loop
    // stops.
    if (const auto alarmCount = reader.unsigned32()) {
        for (quint32 i = 0; i < *alarmCount; ++i) {
            const auto enabled = reader.boolean();
            const auto range = reader.text();
            if (!range)
                break;
            AlarmClass alarm;
            // enabled is known to be present here, because range was read after it.
            alarm.enabled = *enabled;
            alarm.range = *range;
            app.alarms.append(alarm);
        }
    }
    if (const auto name = reader.text())
        app.prefsUserNameMarkers = orDefault(*name, defaultUserName);
    if (const auto address = reader.text())
        app.prefsAddressMarkers = orDefault(*address, defaultReceiver());
    if (const auto port = reader.text())
        app.prefsPortMarkers = orDefault(*port, defaultPort);
    if (const auto admin = reader.boolean())
        app.prefsAdminMarkers = *admin;
    if (const auto low = reader.unsigned32())
        app.prefsMarkerRangeLow = *low > markerRangeTop ? 0 : qint64(*low);
    if (const auto high = reader.unsigned32())
        app.prefsMarkerRangeHigh = (*high > markerRangeTop || *high == 0) ? markerRangeTop : qint64(*high);
    if (const auto status = reader.boolean())
        app.prefsCheckStatusAndAlarm = *status;
    if (const auto updateCheck = reader.signed32())
        app.noUpdateCheck = *updateCheck == updateCheckOffWord;
    if (const auto skipped = reader.signed32())
        app.lastUpdateCheckVersion = *skipped;
}

} // namespace

QString path()
{
    // The file sits in the platform's preferences folder under a fixed name.
    return QDir(Folders::preferencesFolder()).filePath(QStringLiteral("Tarnwick2 Prefs"));
}

QByteArray encodeText(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    // A cut at 255 keeps bytes 0 to 254. If a two-byte character fills bytes 254 and 255, then
    // byte 255 is a continuation byte, cut steps back to 254, and the whole character is dropped.
    if (bytes.size() > 255) {
        qsizetype cut = 255;
        // Step back over continuation bytes so no character is split.
        while (cut > 0 && (quint8(bytes[cut]) & 0xC0) == 0x80)
            --cut;
        bytes.truncate(cut);
    }
    // The size is at most 255 here, so it fits in the single length byte.
    return char(bytes.size()) + bytes;
}

QByteArray encode(const App &app)
{
    // Clamped to the array length, so the indexed reads below stay in range: with numberOfKiwiSDR
    // 5 and arrays of 3, only 3 records are written.
    const qsizetype receivers = qBound<qsizetype>(0, app.numberOfKiwiSDR, app.receiverArrayLength());
    FieldWriter writer;
    writer.zeros(headerSize);
    // Two empty texts, one zero byte each; decode reads past them without keeping them.
    writer.text(QString());
    writer.text(QString());
    writer.unsigned32(app.updateSecs);
    // The count is written first so decode knows how many records follow.
    writer.unsigned32(receivers);
    for (qsizetype i = 0; i < receivers; ++i) {
        writer.text(app.url[i]);
        writer.text(app.port[i]);
        writer.boolean(app.doNotifyLogonOff[i]);
        writer.boolean(app.doSave[i]);
        writer.unsigned32(app.numLines[i]);
    }
    writer.text(app.ignoreIP);
    writer.unsigned32(0); // reserved
    writer.unsigned32(app.prefsWindowWidth);
    writer.unsigned32(app.prefsWindowHeight);
    // The alarm count is written before the pairs; readSettings reads as many pairs as it finds.
    writer.unsigned32(app.alarms.size());
    for (const AlarmClass &alarm : app.alarms) {
        writer.boolean(alarm.enabled);
        writer.text(alarm.range);
    }
    writer.text(app.prefsUserNameMarkers);
    writer.text(app.prefsAddressMarkers);
    writer.text(app.prefsPortMarkers);
    writer.boolean(app.prefsAdminMarkers);
    writer.unsigned32(app.prefsMarkerRangeLow);
    writer.unsigned32(app.prefsMarkerRangeHigh);
    writer.boolean(app.prefsCheckStatusAndAlarm);
    // Written as the marker word or as 0, the two cases decode tells apart.
    writer.unsigned32(app.noUpdateCheck ? updateCheckOffWord : 0);
    writer.unsigned32(app.lastUpdateCheckVersion);
    // The frequency-change flags come after all other settings, one per written receiver, in the
    // order decode expects.
    for (qsizetype i = 0; i < receivers; ++i)
        writer.boolean(app.doNotifyFreqChange[i]);
    writer.zeros(trailerSize);
    return writer.bytes();
}

void decode(QByteArrayView bytes, App &app)
{
    // Applied first, so any field the bytes do not reach keeps its default.
    applyScalarDefaults(app);
    FieldReader reader(bytes);
    // A file shorter than the header makes this fail and leaves the reader at the end, so every
    // later read fails as well.
    reader.skip(headerSize);
    reader.text();
    reader.text();
    if (const auto secs = reader.unsigned32())
        app.updateSecs = qBound<qint64>(1, *secs, updateSecsMax);

    const auto count = reader.unsigned32();
    // No receiver count at all, as with empty bytes, gives the single default receiver.
    if (!count) {
        applyDefaultReceiver(app);
        return;
    }
    app.clearReceiverArrays();
    quint32 recordsRead = 0;
    // Records beyond App::maxReceivers are still read, so the reader reaches the settings that
    // follow them.
    for (; recordsRead < *count; ++recordsRead) {
        const auto record = readReceiver(reader);
        if (!record)
            break;
        if (app.receiverArrayLength() < App::maxReceivers)
            appendReceiver(app, *record);
    }
    app.numberOfKiwiSDR = app.receiverArrayLength();
    // The settings after the records are then left at their defaults.
    if (recordsRead < *count)
        return; // the file ends inside the receiver records

    readSettings(reader, app);
    // Runs up to the stored count, not the number kept; flags for receivers that were dropped are
    // read and thrown away.
    for (quint32 i = 0; i < *count; ++i) {
        const auto notify = reader.boolean();
        if (!notify)
            break;
        if (i < quint32(app.doNotifyFreqChange.size()))
            app.doNotifyFreqChange[i] = *notify;
    }
}

// Sets the scalar defaults and replaces the receiver arrays with the one default receiver.
void applyDefaults(App &app)
{
    applyScalarDefaults(app);
    applyDefaultReceiver(app);
}

QString read(const QString &path, App &app)
{
    // Everything the reader looks at lies far inside the first megabytes.
    constexpr qint64 readLimit = 16 * 1024 * 1024;
    // Reads at most readLimit bytes, so a huge file cannot fill memory.
    const UserFile::Contents file = UserFile::readHead(path, readLimit);
    if (file.status == UserFile::Status::Missing) {
        applyDefaults(app);
        return {};
    }
    // Whatever bytes were read are decoded; empty bytes come out as the defaults with one
    // receiver, and the problem text is passed back unchanged.
    decode(file.bytes, app);
    return file.problem;
}

QString write(const QString &path, const App &app)
{
    // The new bytes are built first, so their size can bound the comparison read.
    const QByteArray bytes = encode(app);
    // Every quit comes here: settings that did not change leave the file as
    // it is. A file longer than the new settings is not read at all.
    const UserFile::Contents current = UserFile::read(path, bytes.size());
    // A file that could not be read, or that differs from the new bytes, falls through and gets
    // replaced.
    if (current.ok() && current.bytes == bytes)
        return {};
    // Written beside the old file and renamed over it, so a failed write
    // (a full disk) leaves the previous settings whole.
    return UserFile::replace(path, bytes);
}

} // namespace PrefsFile
