/*
 * Saves the current LC_NUMERIC and LOCPATH, then tries installed locales in turn and keeps the
 * first whose decimal point is ","; only when none works does buildLocale write a numeric-only
 * locale source and an ASCII character map into a temporary folder, compile them with localedef,
 * point LOCPATH there and try the result. m_description ends up with the locale's name or the
 * reason none was set. The destructor puts LC_NUMERIC and LOCPATH back as they were.
 */
#include "support/CommaDecimalLocale.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <clocale>
#include <cstdio>
#include <cstring>

namespace {

// The numeric part of a German locale, every other part left out.
constexpr char localeSource[] = "comment_char %\n"
                                "escape_char /\n"
                                "LC_NUMERIC\n"
                                "decimal_point \"<U002C>\"\n"
                                "thousands_sep \"<U002E>\"\n"
                                "grouping 3;3\n"
                                "END LC_NUMERIC\n";

// localedef needs a character map; the locales package that ships them may
// be missing, so write the ASCII one.
QByteArray asciiCharmap()
{
    // One byte per character, so the map covers only ASCII.
    QByteArray out = "<code_set_name> ANSI_X3.4-1968\n<comment_char> %\n<escape_char> /\n"
                     "<mb_cur_min> 1\n<mb_cur_max> 1\nCHARMAP\n";
    for (int c = 0; c < 128; ++c) {
        char line[32];
        // For c = 44 this writes "<U002C> /x2c", the comma that localeSource names as its decimal
        // point.
        std::snprintf(line, sizeof line, "<U%04X> /x%02x\n", c, c);
        out += line;
    }
    return out + "END CHARMAP\n";
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// setlocale's returned string may be overwritten by a later setlocale call, so its name is copied.
CommaDecimalLocale::CommaDecimalLocale()
    : m_previous(std::setlocale(LC_NUMERIC, nullptr))
    , m_previousLocPath(qgetenv("LOCPATH"))
    , m_hadLocPath(qEnvironmentVariableIsSet("LOCPATH"))
{
    // tryLocale sets m_active itself, so returning here leaves it true.
    for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "nl_NL.UTF-8",
                             "es_ES.UTF-8", "it_IT.UTF-8", "ru_RU.UTF-8"}) {
        if (tryLocale(name))
            return;
    }
    m_active = buildLocale();
}

CommaDecimalLocale::~CommaDecimalLocale()
{
    std::setlocale(LC_NUMERIC, m_previous.constData());
    if (m_hadLocPath)
        qputenv("LOCPATH", m_previousLocPath);
    else
        qunsetenv("LOCPATH");
}

bool CommaDecimalLocale::tryLocale(const char *name)
{
    // A name the C library does not know leaves the locale unchanged.
    if (!std::setlocale(LC_NUMERIC, name))
        return false;
    if (std::strcmp(std::localeconv()->decimal_point, ",") != 0) {
        // A locale that exists but keeps "." is undone, so the next name is tried from the saved
        // setting.
        std::setlocale(LC_NUMERIC, m_previous.constData());
        return false;
    }
    m_active = true;
    m_description = QString::fromLatin1(name);
    return true;
}

bool CommaDecimalLocale::buildLocale()
{
    const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
    if (localedef.isEmpty()) {
        m_description = QStringLiteral("no comma-decimal locale installed and no localedef to make one");
        return false;
    }
    // Held as a member so the folder and the compiled locale in it last as long as this object.
    m_folder = std::make_unique<QTemporaryDir>();
    const QString source = m_folder->filePath(QStringLiteral("comma.src"));
    const QString charmap = m_folder->filePath(QStringLiteral("ascii.charmap"));
    if (!m_folder->isValid() || !writeFile(source, localeSource) || !writeFile(charmap, asciiCharmap())) {
        m_description = QStringLiteral("could not write the locale source");
        return false;
    }
    QProcess process;
    // -c: the source defines LC_NUMERIC alone, which localedef warns about.
    process.start(localedef, {QStringLiteral("-c"), QStringLiteral("-i"), source, QStringLiteral("-f"),
                              charmap, m_folder->filePath(QStringLiteral("comma_TEST"))});
    // The exit code is not checked here; whether a usable locale came out is judged by tryLocale.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit) {
        m_description = QStringLiteral("localedef did not finish");
        return false;
    }
    // Makes the C library look up comma_TEST in the folder.
    qputenv("LOCPATH", QFile::encodeName(m_folder->path()));
    if (tryLocale("comma_TEST"))
        return true;
    m_description = QStringLiteral("localedef made no usable locale: ")
        + QString::fromLocal8Bit(process.readAllStandardError()).left(500);
    return false;
}
