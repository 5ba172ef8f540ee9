#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// Switches the C library's LC_NUMERIC to a locale whose decimal point is a
// comma for as long as it lives, as Qt does at start for a German user.
// Takes an installed locale when there is one; otherwise compiles a tiny one
// with localedef into a private folder (a bare Debian has only C and
// C.UTF-8). Restores the previous LC_NUMERIC when it goes.
class CommaDecimalLocale
{
public:
    CommaDecimalLocale();
    ~CommaDecimalLocale();
    CommaDecimalLocale(const CommaDecimalLocale &) = delete;
    CommaDecimalLocale &operator=(const CommaDecimalLocale &) = delete;

    // True when the C library's decimal point is now ",".
    bool active() const { return m_active; }
    // The locale in use, or why none could be set.
    QString description() const { return m_description; }

private:
    bool tryLocale(const char *name);
    bool buildLocale();

    QByteArray m_previous;
    QByteArray m_previousLocPath;
    bool m_hadLocPath = false;
    bool m_active = false;
    QString m_description;
    std::unique_ptr<QTemporaryDir> m_folder;
};
