/*
 * Reads a channel entry and derives its key and Main-tab row only when its text has changed.
 * prepare compares the text with the one kept for that slot and place, and reuses the kept result
 * when they are equal.
 */
#include "polling/PreparedEntries.h"

#include "app/App.h"
#include "polling/UsersLineReader.h"

PreparedEntry PreparedEntry::of(UsersPage::ChannelEntry entry)
{
    PreparedEntry prepared;
    prepared.key = UsersPage::frequencyModeKey(entry);
    prepared.row = UsersPage::mainTabRow(entry);
    // The entry is moved only after the key and the row have been read from it.
    prepared.entry = std::move(entry);
    return prepared;
}

const PreparedEntry &PreparedEntries::prepare(qint64 slot, qsizetype index, QStringView object)
{
    const bool keep = slot >= 0 && slot < App::maxReceivers && index >= 0 && index < UsersPage::maxChannels
        && object.size() <= maxKeptChars;
    // An out-of-range slot or index, or an oversized text, is read into the single m_fresh, which
    // the next such call overwrites.
    if (!keep) {
        m_fresh = PreparedEntry::of(UsersLineReader::entryOf(object));
        return m_fresh;
    }
    if (m_slots.size() <= slot)
        m_slots.resize(slot + 1);
    QList<Kept> &line = m_slots[slot];
    if (line.size() <= index)
        line.resize(index + 1);
    Kept &kept = line[index];
    // A null text marks a place never filled, so even an empty object is read the first time.
    if (kept.text.isNull() || object != kept.text) {
        kept.prepared = PreparedEntry::of(UsersLineReader::entryOf(object));
        kept.text = object.toString();
    }
    return kept.prepared;
}
