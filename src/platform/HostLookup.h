#pragma once

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

// Host names to addresses for the HTTP client.
//
// Qt's own lookups run on a pool of 20 threads that the application waits
// for when it quits, so a name server that never answers froze the quit, and
// twenty such names left no thread for the others. Here each name is looked
// up on a detached thread of its own that nothing waits for; it hands its
// answer back through a shared state that forgets the lookup object once it
// is gone. A name whose lookup is in progress is not looked up again: later
// requests for it wait for that answer. Answers are kept for a minute, as Qt
// keeps them, so a receiver polled every second costs one lookup a minute.
class HostLookup : public QObject
{
    Q_OBJECT

public:
    using Addresses = QList<QHostAddress>;
    using Done = std::function<void(const Addresses &addresses)>;
    // Blocks for as long as the name server takes; no address for a name
    // that is unknown or could not be looked up.
    using Resolver = std::function<Addresses(const QString &name)>;

    // One lookup per distinct name: 21 receivers and the few downloads need
    // a few dozen at most, even with each name's lookup hanging. A receiver
    // that redirects to a new unanswered name every second is what could
    // reach it; over it a name is reported unknown at once.
    static constexpr int maxLookupsInProgress = 256;
    static constexpr std::chrono::seconds answerLifetime{60};
    // Names whose answers are kept; those of 21 receivers, their redirects
    // and the downloads are far fewer.
    static constexpr int maxAnswersKept = 1024;

    ~HostLookup() override;

    // Calls done with the addresses of name (none when it is unknown) from
    // the event loop, never before lookUp returns and never once context is
    // gone. An address literal is its own answer.
    static void lookUp(const QString &name, QObject *context, Done done);

    // Lookups started and not yet answered, on threads of their own.
    static int lookupsInProgress();
    // Replaces the system's resolver (empty: puts it back). Kept answers and
    // waiting requests are dropped; lookups still running are ignored.
    static void setResolverForTesting(Resolver resolver);
    static Addresses systemResolve(const QString &name);

private:
    struct Waiter
    {
        QPointer<QObject> context;
        Done done;
    };
    struct Answer
    {
        Addresses addresses;
        std::chrono::steady_clock::time_point expires;
    };
    struct Shared;

    HostLookup();
    static HostLookup &instance();
    void request(const QString &name, QObject *context, Done done);
    bool startLookup(const QString &name);
    void answered(const QString &name, const Addresses &addresses, quint64 generation);
    void keep(const QString &name, const Addresses &addresses);
    const Addresses *keptAnswer(const QString &name);
    static void answerLater(QObject *context, Done done, const Addresses &addresses);

    std::shared_ptr<Shared> m_shared;
    Resolver m_resolver;
    quint64 m_generation = 0;
    int m_inProgress = 0;
    QHash<QString, QList<Waiter>> m_waiting;
    QHash<QString, Answer> m_answers;
};
