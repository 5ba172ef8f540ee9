#pragma once

#include "platform/TextUtil.h"

#include <QString>
#include <QVariant>

// Rows that a ListBox shows without holding their texts: a long list keeps
// its values compactly and makes a cell's text only when the view, a copy
// or a search asks for it, so a fill costs the visible rows' texts alone.
class ListBoxRows
{
public:
    virtual ~ListBoxRows() = default;

    virtual int rowCount() const = 0;
    // The text of a cell; columns past the row's own read as empty.
    virtual QString cellText(int row, int column) const = 0;
    // The cell's text as the view draws it, cut to TextUtil::shownCharacters
    // with the mark. Rows that keep texts far longer than that can answer
    // from a cut made once instead of making the whole text on every paint.
    virtual QString shownText(int row, int column) const { return TextUtil::shortened(cellText(row, column)); }
    virtual QVariant rowTag(int) const { return QVariant(); }

protected:
    ListBoxRows() = default;
    ListBoxRows(const ListBoxRows &) = default;
    ListBoxRows &operator=(const ListBoxRows &) = default;
};
