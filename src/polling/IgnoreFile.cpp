#include "polling/IgnoreFile.h"

#include "polling/IgnoreRules.h"

#include <utility>

IgnoreFile::IgnoreFile(std::function<QString()> where)
    : m_where(std::move(where))
{
}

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
    const QString path = m_where();
    const std::optional<UserFile::Stamp> stamp = UserFile::look(path);
    if (m_read && path == m_path && stamp == m_stamp)
        return;
    m_path = path;
    m_read = true;
    // Only a plain file: a folder or a pipe of that name must not block.
    const UserFile::Contents file = UserFile::read(path, IgnoreRules::maxFileBytes);
    m_problem = file.status == UserFile::Status::Missing ? QString() : file.problem;
    // The stamp of what was read: a change between the look and the read
    // shows at the next look.
    m_stamp = file.ok() ? std::optional(file.stamp) : stamp;
    m_ranges = file.ok() ? KHzRangeSet(IgnoreRules::rules(QString::fromUtf8(file.bytes))) : KHzRangeSet();
}
