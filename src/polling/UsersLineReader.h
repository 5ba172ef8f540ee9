#pragma once

#include "polling/UsersPage.h"

#include <QList>
#include <QStringView>

#include <limits>
#include <optional>

// Reads a /users line of the shape receivers send (an array of flat objects
// with plain text and number values) straight from the text, without
// building a JSON document: it runs for every receiver on every tick.
//
// Anything outside that shape (escapes, nested values, a value of the wrong
// type, a repeated key, broken JSON) gives nullopt, and the caller takes the
// general JSON road, which also words the problems. Where both roads read a
// line they give the same entries.
namespace UsersLineReader {

// The channel objects of a line of that shape, each as its text in the
// line, or nullopt. Entries past the first `keep` are checked but not kept;
// *count, when given, gets how many the line holds.
std::optional<QList<QStringView>> objects(QStringView line,
                                          qsizetype keep = std::numeric_limits<qsizetype>::max(),
                                          qsizetype *count = nullptr);

// One object that objects() returned, read as an entry.
UsersPage::ChannelEntry entryOf(QStringView object);

// objects() and entryOf() in one.
std::optional<QList<UsersPage::ChannelEntry>> read(QStringView line,
                                                   qsizetype keep = std::numeric_limits<qsizetype>::max(),
                                                   qsizetype *count = nullptr);

} // namespace UsersLineReader
