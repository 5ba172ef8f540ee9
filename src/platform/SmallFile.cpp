/*
 * Reads a whole regular file up to a size limit, using POSIX calls directly. Descriptor closes the
 * file on every return path.
 */
#include "platform/SmallFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SmallFile {

namespace {

class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

std::optional<QByteArray> read(const QString &path, qint64 maxBytes)
{
    if (path.isEmpty())
        return std::nullopt;
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK keeps opening a FIFO from waiting for a writer; S_ISREG rejects the FIFO right
    // after.
    const Descriptor file(::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0)
        return std::nullopt;
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > maxBytes)
        return std::nullopt;
    QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
    qsizetype have = 0;
    // The file may grow or shrink while it is read; read up to the limit.
    for (;;) {
        if (have == bytes.size()) {
            if (bytes.size() > maxBytes)
                return std::nullopt;
            // The buffer grows to at most maxBytes + 1, so any byte read beyond the limit is
            // caught: with a stat size of 0 and maxBytes 100, the buffer becomes 101 bytes, and a
            // file that grew to 101 bytes is refused.
            bytes.resize(qMin<qint64>(maxBytes + 1, qMax<qint64>(bytes.size() * 2, 4096)));
        }
        const ssize_t got = ::read(file.get(), bytes.data() + have, size_t(bytes.size() - have));
        if (got < 0) {
            // A read interrupted by a signal is retried.
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (got == 0)
            break;
        have += got;
    }
    if (have > maxBytes)
        return std::nullopt;
    bytes.truncate(have);
    return bytes;
}

} // namespace SmallFile
