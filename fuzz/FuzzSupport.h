#pragma once

#include "app/App.h"

#include <QByteArrayView>
#include <QStandardPaths>
#include <QString>

#include <cstddef>
#include <cstdint>

// What every fuzz target shares: the input as bytes or text, and one App
// (the settings store) for the targets that read settings.
namespace FuzzSupport {

inline QByteArrayView bytes(const uint8_t *data, size_t size)
{
    return {reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)};
}

inline QString text(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(bytes(data, size));
}

inline App &application()
{
    static int argc = 1;
    static char name[] = "tarnwick-fuzz";
    static char *argv[] = {name, nullptr};
    static App *instance = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QStandardPaths::setTestModeEnabled(true);
        return new App(argc, argv); // lives for the whole fuzzing run
    }();
    return *instance;
}

} // namespace FuzzSupport
