#include "polling/IgnoreFile.h"

#include "polling/IgnoreRules.h"

bool IgnoreFile::holds(double kHz)
{
    if (!m_looked) {
        m_looked = true;
        refresh();
    }
    return m_ranges.contains(kHz);
}

void IgnoreFile::refresh()
{
    const QString path = IgnoreRules::filePath();
    const std::optional<UserFile::Stamp> stamp = UserFile::look(path);
    if (path == m_path && stamp == m_stamp && m_reads > 0)
        return;
    m_path = path;
    ++m_reads;
    // Only a plain file: a folder or a pipe of that name must not block.
    const UserFile::Contents file = UserFile::read(path, IgnoreRules::maxFileBytes);
    m_problem = file.status == UserFile::Status::Missing ? QString() : file.problem;
    // The stamp of what was read: a change between the look and the read
    // shows at the next look.
    m_stamp = file.ok() ? std::optional(file.stamp) : stamp;
    m_ranges = file.ok() ? KHzRangeSet(IgnoreRules::rules(QString::fromUtf8(file.bytes))) : KHzRangeSet();
}
