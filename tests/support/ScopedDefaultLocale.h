#pragma once

#include <QLocale>

// Makes a locale Qt's default for as long as it lives and puts the previous
// default back when it goes, so no later test formats numbers or dates in it.
class ScopedDefaultLocale
{
public:
    explicit ScopedDefaultLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    ~ScopedDefaultLocale() { QLocale::setDefault(m_previous); }
    ScopedDefaultLocale(const ScopedDefaultLocale &) = delete;
    ScopedDefaultLocale &operator=(const ScopedDefaultLocale &) = delete;

    // The dates and numbers the expected texts are written in.
    static QLocale usEnglish() { return QLocale(QLocale::English, QLocale::UnitedStates); }

private:
    const QLocale m_previous; // the default when it was made
};
