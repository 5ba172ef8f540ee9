/*
 * Keeps the labels in a list and edits it from the text commands the editor sends. field pulls one
 * key=value word from a command, and decodeValue strips the trailing x and the percent-encoding.
 * applyUpdate adds, replaces or removes a label, and labelMessage writes the JSON the editor reads
 * for a frequency range. New ids come from nextGid, which each new label advances.
 */
#include "support/FakeKiwiLabelStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

FakeKiwiLabelStore::Label &FakeKiwiLabelStore::add(double freq, const QString &name, qint64 flags)
{
    Label label;
    label.gid = nextGid++;
    label.freq = freq;
    label.markerText = name;
    label.flags = flags;
    // Timestamps are a fixed base plus the id, so they rise with the id.
    label.timestamp = 1700000000 + label.gid;
    labels.append(label);
    // The reference points into labels and can be invalidated by a later add or removal.
    return labels.last();
}

const FakeKiwiLabelStore::Label *FakeKiwiLabelStore::find(qint64 gid) const
{
    for (const Label &label : labels) {
        if (label.gid == gid)
            return &label;
    }
    return nullptr;
}

std::optional<QString> FakeKiwiLabelStore::field(const QString &command, const QString &key)
{
    // Values hold no blanks: texts come percent-encoded.
    const QRegularExpression pattern(QStringLiteral("(?:^| )%1=(\\S*)").arg(QRegularExpression::escape(key)));
    const QRegularExpressionMatch match = pattern.match(command);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

QString FakeKiwiLabelStore::decodeValue(const QString &value)
{
    QString v = value;
    // Texts arrive with a trailing x, as in "i=FT8%2040mx". One x is chopped before decoding,
    // which gives "FT8 40m".
    if (v.endsWith(QLatin1Char('x')))
        v.chop(1);
    return QUrl::fromPercentEncoding(v.toLatin1());
}

bool FakeKiwiLabelStore::applyUpdate(const QString &command)
{
    if (!command.startsWith(QLatin1String("SET DX_UPD ")))
        return false;
    const auto gid = field(command, "g");
    const auto freq = field(command, "f");
    if (!gid || !freq)
        return false;
    const qint64 id = gid->toLongLong();
    // f=-1 removes the label and needs no other key. It returns true only when a label with that
    // id was there.
    if (freq->toDouble() == -1) {
        const auto removed = std::remove_if(labels.begin(), labels.end(), [id](const Label &l) { return l.gid == id; });
        const bool found = removed != labels.end();
        labels.erase(removed, labels.end());
        return found;
    }
    Label changed;
    // Every key must be present, or the command is refused before anything changes.
    for (const char *key : {"lo", "hi", "o", "m", "i", "n", "p"}) {
        if (!field(command, key))
            return false;
    }
    changed.freq = freq->toDouble();
    changed.low_cut = field(command, "lo")->toLongLong();
    changed.high_cut = field(command, "hi")->toLongLong();
    changed.offset = field(command, "o")->toLongLong();
    changed.flags = field(command, "m")->toLongLong();
    changed.markerText = decodeValue(*field(command, "i"));
    changed.markerNotes = decodeValue(*field(command, "n"));
    changed.params = decodeValue(*field(command, "p"));
    // g=-1 adds a label with the next id. Any other id replaces that label whole but keeps its id,
    // timestamp and tag. An unknown id changes nothing and returns false.
    if (id == -1) {
        changed.gid = nextGid++;
        changed.timestamp = 1700000000 + changed.gid;
        labels.append(changed);
        return true;
    }
    for (Label &label : labels) {
        if (label.gid == id) {
            changed.gid = id;
            changed.timestamp = label.timestamp;
            changed.tag = label.tag;
            label = changed;
            return true;
        }
    }
    return false;
}

QByteArray FakeKiwiLabelStore::labelMessage(const QString &markerCommand) const
{
    // Bounds are inclusive. A missing min or max defaults to 0 or 30000.
    const double low = field(markerCommand, "min").value_or("0").toDouble();
    const double high = field(markerCommand, "max").value_or("30000").toDouble();
    QJsonArray array;
    QJsonObject header;
    // pe counts all labels, not only those in range.
    header.insert("pe", static_cast<double>(labels.size()));
    header.insert("fe", 0);
    array.append(header);
    for (const Label &label : labels) {
        if (label.freq < low || label.freq > high)
            continue;
        QJsonObject object;
        object.insert("g", static_cast<double>(label.gid));
        object.insert("f", label.freq);
        object.insert("lo", static_cast<double>(label.low_cut));
        object.insert("hi", static_cast<double>(label.high_cut));
        object.insert("o", static_cast<double>(label.offset));
        object.insert("b", static_cast<double>(label.flags));
        // Texts go out percent-encoded, without the trailing x that incoming texts carry.
        object.insert("i", QString::fromLatin1(QUrl::toPercentEncoding(label.markerText)));
        object.insert("n", QString::fromLatin1(QUrl::toPercentEncoding(label.markerNotes)));
        object.insert("p", QString::fromLatin1(QUrl::toPercentEncoding(label.params)));
        object.insert("ts", static_cast<double>(label.timestamp));
        object.insert("tg", static_cast<double>(label.tag));
        array.append(object);
    }
    // With no labels in range the array holds only the header object.
    return "mkr=" + QJsonDocument(array).toJson(QJsonDocument::Compact);
}
