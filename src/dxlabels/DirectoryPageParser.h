#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// One receiver of the public directory: its name, its host (no scheme, no
// port) and its port.
struct DirectoryEntry
{
    QString name;
    QString url;
    qint64 port = 0;

    friend bool operator==(const DirectoryEntry &, const DirectoryEntry &) = default;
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
    std::optional<DirectoryEntry> readLinkLine(QByteArrayView line) const;
};
