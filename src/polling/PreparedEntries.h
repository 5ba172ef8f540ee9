#pragma once

#include "polling/UsersPage.h"

#include <QList>
#include <QString>
#include <QStringView>

// A channel entry with what the polling derives from it.
struct PreparedEntry
{
    UsersPage::ChannelEntry entry;
    QString key; // frequency and mode
    QString row; // the Main tab's text

    static PreparedEntry of(UsersPage::ChannelEntry entry);
};

// The entries of each receiver's last /users line, by their place in the
// line, with the text each was read from. A receiver repeats most of its
// entries unchanged from tick to tick; such an entry is not read, decoded
// or formatted again.
class PreparedEntries
{
public:
    // Texts no real entry reaches (about 300 characters) are read afresh
    // every time rather than kept.
    static constexpr qsizetype maxKeptChars = 2048;

    // The entry at `index` of the slot's line, read from `object` (one that
    // UsersLineReader::objects gave) unless it is the text of last time. The
    // reference holds until the next call.
    const PreparedEntry &prepare(qint64 slot, qsizetype index, QStringView object);

private:
    struct Kept
    {
        QString text;
        PreparedEntry prepared;
    };

    QList<QList<Kept>> m_slots;
    PreparedEntry m_fresh;
};
