#pragma once

#include "mainwindow/ListBoxRows.h"
#include "rankings/RankingList.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>

#include <vector>

// The Rankings list's rows, read in place from the downloaded list: per row
// its SNR and where its name and address lie in the list's bytes. Column 0
// is the rank, 1 the SNR text, 2 the name, 3 the address; a row whose name
// one of the user's receivers reports carries the tag 1. A name or an
// address is shown cut, with a mark, past its bound, so that painting a row
// costs what it shows.
class RankingRows : public ListBoxRows
{
public:
    // A receiver's name in the list is the title it shows, a few dozen
    // characters.
    static constexpr qsizetype shownNameCharacters = 1024;

    // The body is shared, not copied; reportedNames are the names the
    // user's receivers report at the time of the fill.
    RankingRows(const QByteArray &body, const QStringList &reportedNames);

    int rowCount() const override;
    QString cellText(int row, int column) const override;
    QVariant rowTag(int row) const override;

private:
    QString name(int row) const;

    const QByteArray m_body;
    const QStringList m_reportedNames;
    const std::vector<RankingList::Entry> m_entries;
    // Texts of many more bytes than they can show, cut once at the fill, by
    // their place in the body; the others are cut when they are read.
    QHash<quint64, QString> m_cutNames;
    QHash<quint64, QString> m_cutAddresses;
};
