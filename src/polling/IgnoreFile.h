#pragma once

#include "platform/UserFile.h"
#include "polling/IgnoreRules.h"
#include "polling/KHzRangeSet.h"

#include <QString>

#include <functional>
#include <optional>

// The ignore file's ranges, read again only when the file has changed. The
// file is looked at (one stat, no open) by the first test after each polling
// tick and not again until the next tick, so a tick costs one look however
// many channel entries are tested, and an edit applies from the next tick.
class IgnoreFile
{
public:
    // where names the file at each look.
    explicit IgnoreFile(std::function<QString()> where = IgnoreRules::filePath);

    // The next test looks at the file again.
    void lookAgain() { m_looked = false; }

    // True when a range of the ignore file holds the frequency; a missing,
    // unreadable or oversized file holds nothing.
    bool holds(double kHz);

    // Why the file that is there could not be read; empty when it was read
    // or when there is none.
    const QString &problem() const { return m_problem; }
    // Where the last look was made.
    const QString &path() const { return m_path; }

private:
    void refresh();

    std::function<QString()> m_where;
    bool m_looked = false;
    bool m_read = false; // the first look reads whatever it finds
    QString m_path;
    std::optional<UserFile::Stamp> m_stamp;
    KHzRangeSet m_ranges;
    QString m_problem;
};
