#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The one way the program opens the user's files (settings, logs, tuning
// records, lists it reads or writes). Only regular files are used: a pipe,
// a device or a folder put in a file's place is refused at once instead of
// blocking the event loop or taking what is written. Every open is
// non-blocking; the flag is cleared again once the file is known to be a
// regular one.
namespace UserFile {

enum class Status { Ok, Missing, NotRegular, TooLarge, Failed };

// An open descriptor, closed when it goes.
class Descriptor
{
public:
    Descriptor() = default;
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor();
    Descriptor(Descriptor &&other) noexcept
        : m_fd(other.release())
    {
    }
    Descriptor &operator=(Descriptor &&other) noexcept;
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    // Hands the descriptor over to a new owner.
    int release();

private:
    int m_fd = -1;
};

struct Opened
{
    Descriptor file;
    Status status = Status::Failed;
    QString problem; // why it is not open
};

// Opens a regular file for reading.
Opened openForReading(const QString &path);

// What tells one state of a file from another without reading it: which
// file it is (device and inode), its kind, size and times of change. A
// rewrite in place, a file renamed over it and an edit that keeps the old
// modification time all give a different stamp.
struct Stamp
{
    quint64 device = 0;
    quint64 inode = 0;
    quint32 mode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    bool operator==(const Stamp &) const = default;
};

// The stamp of what is at path, without opening it; nullopt when nothing
// can be looked at there (missing, no name, no access).
std::optional<Stamp> look(const QString &path);

struct Contents
{
    Status status = Status::Failed;
    QByteArray bytes;
    QString problem; // why it was not read
    Stamp stamp;     // of the file that was read, when it was

    bool ok() const { return status == Status::Ok; }
};

// The whole of a regular file of at most maxBytes; a larger one is refused.
// One open when the file is missing, so that a file asked for on every poll
// costs next to nothing while it is absent.
Contents read(const QString &path, qint64 maxBytes);
// At most the first maxBytes of a regular file, for a format whose reader
// never looks further.
Contents readHead(const QString &path, qint64 maxBytes);

// Appends the line and the line end to a regular file (created when
// missing). The file always ends on a whole line: a write cut short (a full
// disk) is taken back, so what was there stays as it was, and a file that
// ends inside a line gets a line end before the new one. Returns an empty
// text on success, else what went wrong.
QString appendLine(const QString &path, QByteArrayView line);

// Why the file must not be replaced (something other than a regular file
// is in its place); empty when it may be, or when it does not exist.
QString replaceProblem(const QString &path);

// Replaces the file with the bytes, whole or not at all (a new file renamed
// over the old one). Empty on success, else what went wrong; the old file
// then stays as it was.
QString replace(const QString &path, QByteArrayView bytes);

} // namespace UserFile
