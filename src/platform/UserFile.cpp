/*
 * Reads, appends to and replaces user files with POSIX calls, and refuses anything that is not a
 * regular file. openRegular() is the way in for reading and appending: it opens non-blocking so
 * that a pipe or device cannot hang the open, checks the opened descriptor with fstat, and only
 * then turns blocking back on. The Descriptor it returns owns the file number and closes it on
 * every early return. Reads are bounded by maxBytes and carry a Stamp of the file; appends and
 * replacements return why they failed, empty on success.
 */
#include "platform/UserFile.h"

#include "platform/TextUtil.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace UserFile {

namespace {

QString notRegular()
{
    return QStringLiteral("not a regular file");
}

Stamp stampOf(const struct stat &info)
{
    Stamp stamp;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.mode = info.st_mode;
    stamp.size = info.st_size;
    // Whole nanoseconds: 3 s and 5 ns give 3,000,000,005.
    stamp.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.changedNs = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return stamp;
}

Opened failed(Status status, const QString &problem)
{
    Opened result;
    result.status = status;
    result.problem = problem;
    return result;
}

Opened openRegular(const QString &path, int flags)
{
    if (path.isEmpty())
        return failed(Status::Missing, QStringLiteral("no file name"));
    const QByteArray name = QFile::encodeName(path);
    int fd = -1;
    // An open interrupted by a signal is retried.
    do {
        fd = ::open(name.constData(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT)
            return failed(Status::Missing, qt_error_string(error));
        // A pipe without a reader or a folder fails to open for writing; say why.
        struct stat info {};
        // The open's own error gives no reason for a non-regular path, so stat tells it apart from
        // other failures.
        if (::stat(name.constData(), &info) == 0 && !S_ISREG(info.st_mode))
            return failed(Status::NotRegular, notRegular());
        return failed(Status::Failed, qt_error_string(error));
    }
    // From here the descriptor is closed on every return below.
    Descriptor file(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return failed(Status::Failed, qt_error_string(errno));
    if (!S_ISREG(info.st_mode))
        return failed(Status::NotRegular, notRegular());
    // Blocking reads and writes from here on, now that the file is known to be regular.
    const int fileFlags = ::fcntl(fd, F_GETFL);
    if (fileFlags == -1 || ::fcntl(fd, F_SETFL, fileFlags & ~O_NONBLOCK) == -1)
        return failed(Status::Failed, qt_error_string(errno));
    Opened result;
    result.file = std::move(file);
    result.status = Status::Ok;
    return result;
}

Contents readBytes(const QString &path, qint64 maxBytes, bool whole)
{
    Contents result;
    const Opened opened = openForReading(path);
    if (!opened.file.isOpen()) {
        result.status = opened.status;
        result.problem = opened.problem;
        return result;
    }
    const auto tooLarge = [&] {
        result.status = Status::TooLarge;
        result.problem = QStringLiteral("larger than %1 bytes").arg(maxBytes);
        return result;
    };
    struct stat info {};
    if (::fstat(opened.file.get(), &info) != 0) {
        result.problem = qt_error_string(errno);
        return result;
    }
    // A whole read whose file is already too large is refused before reading.
    if (whole && info.st_size > maxBytes)
        return tooLarge();
    // One byte past the limit tells a whole read that the file grew too large.
    const qint64 limit = whole ? maxBytes + 1 : maxBytes;
    // The first buffer is the file's reported size, but never more than the limit.
    QByteArray bytes(qsizetype(qMin<qint64>(info.st_size, limit)), Qt::Uninitialized);
    qsizetype have = 0;
    // The file may grow or shrink while it is read; read up to the limit.
    for (;;) {
        if (have == bytes.size()) {
            if (have >= limit)
                break;
            // The buffer grows by doubling, from at least 4,096 bytes, and never past the limit.
            // With maxBytes 10,000 for a whole read, the limit is 10,001, so the buffer goes
            // 4,096, then 8,192, then 10,001.
            bytes.resize(qsizetype(qMin<qint64>(limit, qMax<qint64>(have * 2, 4096))));
        }
        const ssize_t got = ::read(opened.file.get(), bytes.data() + have, size_t(bytes.size() - have));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            result.problem = qt_error_string(errno);
            return result;
        }
        // End of file.
        if (got == 0)
            break;
        have += got;
    }
    // Only a whole read can get here with more than maxBytes, because its limit is one byte
    // higher.
    if (have > maxBytes)
        return tooLarge();
    bytes.truncate(have);
    result.status = Status::Ok;
    result.bytes = bytes;
    // The stamp is from the fstat taken before reading.
    result.stamp = stampOf(info);
    return result;
}

} // namespace

Descriptor::~Descriptor()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Closes its own file before taking the other's; assigning to itself changes nothing.
Descriptor &Descriptor::operator=(Descriptor &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.release();
    }
    return *this;
}

// Gives up ownership without closing; -1 when nothing is held.
int Descriptor::release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

Opened openForReading(const QString &path)
{
    return openRegular(path, O_RDONLY);
}

// Follows symbolic links; nullopt for an empty path or any stat failure.
std::optional<Stamp> look(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return stampOf(info);
}

Contents read(const QString &path, qint64 maxBytes)
{
    return readBytes(path, maxBytes, true);
}

Contents readHead(const QString &path, qint64 maxBytes)
{
    return readBytes(path, maxBytes, false);
}

QString appendLine(const QString &path, QByteArrayView line)
{
    // Read access lets the last byte be checked; a write-only file is still appended to.
    Opened opened = openRegular(path, O_RDWR | O_APPEND | O_CREAT);
    const bool readable = opened.file.isOpen();
    // A failure other than a missing or non-regular file, such as no read permission, is retried
    // write-only; then readable stays false and no last-byte check is made.
    if (opened.status == Status::Failed)
        opened = openRegular(path, O_WRONLY | O_APPEND | O_CREAT);
    if (!opened.file.isOpen())
        return opened.problem;
    const int fd = opened.file.get();
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return qt_error_string(errno);
    const off_t before = info.st_size;

    QByteArray bytes;
    bytes.reserve(line.size() + 2);
    // Starting as a line end, a failed or skipped pread adds no extra line break.
    char last = TextUtil::lineEndChar;
    // A line cut short earlier (a crash, an old program) keeps a line of its
    // own instead of swallowing this one.
    if (readable && before > 0 && ::pread(fd, &last, 1, before - 1) == 1 && last != TextUtil::lineEndChar)
        bytes.append(TextUtil::lineEndChar);
    bytes.append(line.data(), line.size());
    bytes.append(TextUtil::lineEnd().toUtf8());

    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes is reported as a full disk.
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            // Take back the part that went in: the file ends on its last whole line.
            if (done > 0 && ::ftruncate(fd, before) != 0)
                return QStringLiteral("%1; a cut line is left").arg(qt_error_string(error));
            return qt_error_string(error);
        }
        done += n;
    }
    // The descriptor is released first so it is not closed twice, and a failing close is reported.
    if (::close(opened.file.release()) != 0)
        return qt_error_string(errno);
    return {};
}

// Empty when the path is missing or regular, so that a new file may still be made.
QString replaceProblem(const QString &path)
{
    struct stat info {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return S_ISREG(info.st_mode) ? QString() : notRegular();
}

QString replace(const QString &path, QByteArrayView bytes)
{
    // QSaveFile would rename its new file over a pipe or a device.
    if (const QString problem = replaceProblem(path); !problem.isEmpty())
        return problem;
    // QSaveFile writes a new file and puts it in place of the old one only on commit.
    QSaveFile file(path);
    // Unbuffered, so a short write (a full disk) is seen here and the new
    // file is discarded instead of committed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    if (file.write(bytes.data(), bytes.size()) != bytes.size()) {
        const QString problem = file.errorString();
        // Nothing is committed, so the old file is left as it was.
        file.cancelWriting();
        return problem;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

} // namespace UserFile
