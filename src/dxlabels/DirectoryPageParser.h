#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// One receiver of the public directory: its name, its host (no scheme, no
// port) and its port.
struct DirectoryEntry
{
    QString name;
    QString url;
    qint64 port = 0;

    friend bool operator==(const DirectoryEntry &, const DirectoryEntry &) = default;

    // The longest host name DNS allows (RFC 1035). A longer address is no
    // receiver's, and cut it could name another host: it is not listed.
    static constexpr qsizetype maxHostCharacters = 253;

    // A name as the pop-up lists it: a receiver's name is a title its owner
    // types, a few dozen characters, and is only ever shown, so it is kept
    // as it is drawn (TextUtil::shortened) from the moment it is read.
    static QString shownName(const QString &name);
    // Whether the pop-up lists a receiver at this host.
    static bool hostFits(QStringView host) { return host.size() <= maxHostCharacters; }
};

// Reads the directory page line by line: a line holding the receiver's name
// in its 'cl-name' span, then the line right after it holding the link to
// the receiver. One parser reads one page.
class DirectoryPageParser
{
public:
    // True while the line after a name line is awaited.
    bool nextLineIsURL = false;
    // The name of the latest name line.
    QString tempName;

    // Hands one line to the parser; gives the entry that the line completes.
    std::optional<DirectoryEntry> processLine(QByteArrayView line);

    // How many complete entries were not listed, their host being too long.
    qsizetype refusedEntries() const { return m_refused; }

    // Hands each of the page's lines to `each`, first to last, as a view
    // into the page: split at every line feed, a carriage return staying on
    // its line, and the piece after the last line feed a line too. Nothing
    // is held per line, so a page of empty lines costs no more than its
    // bytes.
    template<typename Each>
    static void forEachLine(QByteArrayView page, Each &&each)
    {
        for (qsizetype start = 0;;) {
            const qsizetype end = page.indexOf('\n', start);
            if (end < 0) {
                each(page.sliced(start));
                return;
            }
            each(page.sliced(start, end - start));
            start = end + 1;
        }
    }

private:
    void readNameLine(QByteArrayView line);
    std::optional<DirectoryEntry> readLinkLine(QByteArrayView line);

    qsizetype m_refused = 0;
};
