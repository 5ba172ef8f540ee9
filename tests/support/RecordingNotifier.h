#pragma once

#include "app/App.h"
#include "platform/Notifier.h"

#include <QList>
#include <QString>

#include <memory>

// A Notifier that only records what it is asked to post. Every test program
// runs with one (see installRecordingNotifier), so that no notice reaches the
// bus unless a test puts the real notifier in place for itself.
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

// Puts a new recording notifier in place and returns it. A test that put
// another notifier in place calls it when it ends, which gives the process
// back the notifier it runs with.
inline RecordingNotifier &installRecordingNotifier()
{
    auto notifier = std::make_unique<RecordingNotifier>();
    RecordingNotifier &installed = *notifier;
    app().setNotifier(std::move(notifier));
    return installed;
}
