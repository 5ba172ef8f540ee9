#pragma once

#include "polling/KHzRange.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

class IgnoreFile;

// The ignore rules: one user-address prefix and the kHz ranges of the ignore
// file. A channel entry that matches either is left out of the alarms and the
// user notifications.
namespace IgnoreRules {

inline constexpr char fileName[] = "tarnwick-ignore.txt";

// Anything larger is no ignore file a person wrote.
inline constexpr qint64 maxFileBytes = 4 * 1024 * 1024;

// True when the prefix is not empty and the address begins with it.
bool prefixMatches(QStringView prefix, QStringView address);

// One line of the ignore file: a rule only when it holds exactly one "-".
std::optional<KHzRange> parseLine(QStringView line);

// The rules of the file's text, in file order.
QList<KHzRange> rules(QStringView fileText);

// Where the ignore file belongs, whether or not it exists; empty when the
// documents folder is unknown.
QString filePath();

// The whole test: the prefix first, then the ignore file.
bool shouldIgnore(QStringView prefix, QStringView address, double kHz, IgnoreFile &file);

} // namespace IgnoreRules
