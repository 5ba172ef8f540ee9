#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into the application's ordinary quit, so a quit
// asked for by the system writes the settings like one from the menu.
// Create one in main(); while it lives the two signals call
// QCoreApplication::quit() from the event loop.
class QuitSignals : public QObject
{
    Q_OBJECT

public:
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;

    bool isInstalled() const { return m_notifier != nullptr; }

signals:
    void quitRequested();

private:
    QSocketNotifier *m_notifier = nullptr;
};
