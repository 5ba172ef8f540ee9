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
//
// Each lookup is charged to the requester that started it (a long-lived
// HTTP socket, one Connect of the DX-label editor), until it ends or the
// requester goes; waiting for a lookup another requester started costs
// nothing. A requester that holds its share of hanging lookups (a receiver
// that redirects every poll to a new name that never answers) has its next
// new name refused at once, so it cannot take the lookups that the other
// receivers need.
class HostLookup : public QObject
{
    Q_OBJECT

public:
    using Addresses = QList<QHostAddress>;
    using Done = std::function<void(const Addresses &addresses)>;
    // Blocks for as long as the name server takes; no address for a name
    // that is unknown or could not be looked up.
    using Resolver = std::function<Addresses(const QString &name)>;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // Lookups one requester may have in progress. A socket asks for its
    // receiver's name and, when redirected, one or two more; even with all
    // of them hanging it stays under this. Only a peer that redirects to a
    // new name every poll reaches it; over it that requester's new name is
    // reported unknown at once.
    static constexpr int maxLookupsPerRequester = 4;
    // The last guard over everything: 21 receivers with two sockets each at
    // their per-requester bound (168), and the ranking list, directory,
    // version check, SNR tab and a dozen SNR graph windows at theirs (64
    // more) stay below it, as do the DX-label editor's given-up Connects,
    // one lookup each, unless a user gives up some two dozen new names that
    // never answer within the minutes a name server takes to give up; over
    // it a new name is refused at once.
    static constexpr int maxLookupsInProgress = 256;
    static constexpr std::chrono::seconds answerLifetime{60};
    // Names whose answers are kept; those of 21 receivers, their redirects
    // and the downloads are far fewer.
    static constexpr int maxAnswersKept = 1024;

    ~HostLookup() override;

    // Calls done with the addresses of name (none when it is unknown) from
    // the event loop, never before lookUp returns and never once context is
    // gone. An address literal is its own answer. A lookup it has to start
    // is charged to requester. False when that lookup is refused, over a
    // bound or for want of a thread: done then has no address, as for an
    // unknown name, for callers that need not tell the two apart.
    static bool lookUp(const QString &name, const QObject *requester, QObject *context, Done done);

    // Lookups started and not yet answered, on threads of their own: all of
    // them, or those charged to requester.
    static int lookupsInProgress();
    static int lookupsInProgress(const QObject *requester);
    // Replaces the system's resolver (empty: puts it back). Kept answers and
    // waiting requests are dropped; lookups still running are ignored.
    static void setResolverForTesting(Resolver resolver);
    // Replaces the steady clock that ages kept answers (empty: puts it back).
    static void setClockForTesting(Clock clock);
    // Whether a test's resolver or clock is in place.
    static bool resolverReplaced();
    static bool clockReplaced();
    static Addresses systemResolve(const QString &name);

private:
    struct Waiter
    {
        QPointer<QObject> context;
        Done done;
    };
    // A lookup in progress: whom it is charged to and who waits for it.
    struct Pending
    {
        QPointer<const QObject> requester;
        QList<Waiter> waiters;
    };
    // What one requester's lookups in progress cost it.
    struct Charge
    {
        int lookups = 0;
        QMetaObject::Connection forget;
    };
    struct Answer
    {
        Addresses addresses;
        std::chrono::steady_clock::time_point expires;
    };
    struct Shared;

    HostLookup();
    static HostLookup &instance();
    bool request(const QString &name, const QObject *requester, QObject *context, Done done);
    bool startLookup(const QString &name, const QObject *requester);
    void charge(const QObject *requester);
    void release(const QPointer<const QObject> &requester);
    void answered(const QString &name, const Addresses &addresses, quint64 generation);
    void keep(const QString &name, const Addresses &addresses);
    const Addresses *keptAnswer(const QString &name);
    std::chrono::steady_clock::time_point now() const;
    void dropCharges();
    static void answerLater(QObject *context, Done done, const Addresses &addresses);

    std::shared_ptr<Shared> m_shared;
    Resolver m_resolver;
    Clock m_clock;
    bool m_resolverReplaced = false;
    quint64 m_generation = 0;
    int m_inProgress = 0;
    QHash<QString, Pending> m_pending;
    QHash<const QObject *, Charge> m_charges;
    QHash<QString, Answer> m_answers;
};
