#pragma once

#include "platform/Notifier.h"

#include <QList>
#include <QString>

// A Notifier that only records what it is asked to post; install it with
// app().setNotifier(std::make_unique<RecordingNotifier>()) in tests that need
// no bus.
class RecordingNotifier : public Notifier
{
public:
    struct Notice
    {
        QString subtitle;
        QString informativeText;
        QString soundName;
    };

    void post(const QString &subtitle, const QString &informativeText, const QString &soundName) override
    {
        notices.append({subtitle, informativeText, soundName});
    }

    QList<Notice> notices;
};
