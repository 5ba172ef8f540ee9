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
// one of the user's receivers reports carries the tag 1. A cell holds the
// whole text; it is drawn cut, with the mark, past TextUtil::shownCharacters.
class RankingRows : public ListBoxRows
{
public:
    // The body is shared, not copied; reportedNames are the names the
    // user's receivers report at the time of the fill.
    RankingRows(const QByteArray &body, const QStringList &reportedNames);

    int rowCount() const override;
    QString cellText(int row, int column) const override;
    QString shownText(int row, int column) const override;
    QVariant rowTag(int row) const override;

private:
    const RankingList::Entry &entry(int row) const { return m_entries[static_cast<size_t>(row)]; }
    QString shownOf(RankingList::Span span) const;

    const QByteArray m_body;
    const QStringList m_reportedNames;
    const std::vector<RankingList::Entry> m_entries;
    // Texts of many more bytes than they can show, cut once at the fill, by
    // their place in the body, so that a paint never reads them whole; the
    // others are cut when they are drawn.
    QHash<quint64, QString> m_cutTexts;
};
