/*
 * Resolves host names on detached threads, one per name that has neither an unexpired kept answer
 * nor a lookup already pending. request() answers address literals, names with no ASCII form and
 * kept answers through the event loop; any other name joins the pending lookup for it or starts
 * one. startLookup() enforces both bounds and charges the requester, and its thread posts the
 * result back only while the object still lives. answered() releases the charge, keeps any
 * non-empty answer and calls each waiter whose context remains.
 */
#include "platform/HostLookup.h"

#include <QCoreApplication>
#include <QThread>
#include <QUrl>

#include <mutex>
#include <system_error>
#include <thread>

#include <netdb.h>
#include <sys/socket.h>

// What a lookup thread shares with the lookup object: the object, until it
// goes. A thread that answers after that finds nobody and touches nothing.
struct HostLookup::Shared
{
    // Clearing owner in the destructor and posting from a thread both hold this mutex, so a
    // posting thread sees either a live owner or null, never an object half destroyed.
    std::mutex mutex;
    HostLookup *owner = nullptr;
};

namespace {
QPointer<HostLookup> theLookup;
} // namespace

HostLookup::HostLookup()
    : QObject(QCoreApplication::instance())
    , m_shared(std::make_shared<Shared>())
    , m_resolver(&HostLookup::systemResolve)
{
    m_shared->owner = this;
}

HostLookup::~HostLookup()
{
    // Taking the lock waits out a thread that is posting right now; after this, no thread can
    // queue a call to this object.
    const std::lock_guard lock(m_shared->mutex);
    m_shared->owner = nullptr;
}

HostLookup &HostLookup::instance()
{
    // It belongs to the application object and goes with it.
    Q_ASSERT(QCoreApplication::instance());
    // theLookup is a QPointer, so after the application object deletes its child, a later call
    // makes a new one.
    if (!theLookup)
        theLookup = new HostLookup;
    return *theLookup;
}

bool HostLookup::lookUp(const QString &name, const QObject *requester, QObject *context, Done done)
{
    return instance().request(name, requester, context, std::move(done));
}

int HostLookup::lookupsInProgress()
{
    return instance().m_inProgress;
}

int HostLookup::lookupsInProgress(const QObject *requester)
{
    return instance().m_charges.value(requester).lookups;
}

void HostLookup::setResolverForTesting(Resolver resolver)
{
    HostLookup &lookup = instance();
    lookup.m_resolverReplaced = bool(resolver);
    lookup.m_resolver = resolver ? std::move(resolver) : Resolver(&HostLookup::systemResolve);
    // The new generation makes answered() ignore threads already running, apart from counting them
    // down. Pending waiters are dropped without ever being called.
    ++lookup.m_generation;
    lookup.m_pending.clear();
    lookup.dropCharges();
    lookup.m_answers.clear();
}

void HostLookup::setClockForTesting(Clock clock)
{
    instance().m_clock = std::move(clock);
}

bool HostLookup::resolverReplaced()
{
    return instance().m_resolverReplaced;
}

bool HostLookup::clockReplaced()
{
    return bool(instance().m_clock);
}

HostLookup::Addresses HostLookup::systemResolve(const QString &name)
{
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // AI_ADDRCONFIG leaves out a family that has no configured address; a resolver that rejects
    // the flag with EAI_BADFLAGS is asked the same question without it.
    hints.ai_flags = AI_ADDRCONFIG;
    // request() passes the ACE form, so the name is ASCII here.
    const QByteArray encoded = name.toLatin1();
    addrinfo *found = nullptr;
    int result = ::getaddrinfo(encoded.constData(), nullptr, &hints, &found);
    if (result == EAI_BADFLAGS) {
        hints.ai_flags = 0;
        result = ::getaddrinfo(encoded.constData(), nullptr, &hints, &found);
    }
    Addresses addresses;
    if (result != 0)
        return addresses;
    // In the system's order of preference, as Qt would try them.
    for (const addrinfo *entry = found; entry; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET && entry->ai_family != AF_INET6)
            continue;
        const QHostAddress address(entry->ai_addr);
        // An address listed more than once keeps its first place.
        if (!address.isNull() && !addresses.contains(address))
            addresses.append(address);
    }
    ::freeaddrinfo(found);
    return addresses;
}

bool HostLookup::request(const QString &name, const QObject *requester, QObject *context, Done done)
{
    Q_ASSERT(thread() == QThread::currentThread());
    // A literal skips the kept answers, the pending lookups and the charge entirely.
    const QHostAddress literal(name);
    if (!literal.isNull()) {
        answerLater(context, std::move(done), {literal});
        return true;
    }
    // The name as the name server is asked for it (international names).
    const QString ace = QString::fromLatin1(QUrl::toAce(name));
    if (ace.isEmpty()) {
        answerLater(context, std::move(done), {});
        return true;
    }
    if (const Addresses *kept = keptAnswer(ace)) {
        answerLater(context, std::move(done), *kept);
        return true;
    }
    auto pending = m_pending.find(ace);
    if (pending == m_pending.end()) {
        // A refused lookup leaves nothing in m_pending, so the next request for this name tries
        // again.
        if (!startLookup(ace, requester)) {
            answerLater(context, std::move(done), {});
            return false;
        }
        pending = m_pending.insert(ace, Pending{requester, {}});
    }
    // Requests given up while the name hangs leave nothing behind.
    pending->waiters.removeIf([](const Waiter &waiter) { return waiter.context.isNull(); });
    pending->waiters.append(Waiter{context, std::move(done)});
    return true;
}

bool HostLookup::startLookup(const QString &name, const QObject *requester)
{
    if (m_inProgress >= maxLookupsInProgress || lookupsInProgress(requester) >= maxLookupsPerRequester)
        return false;
    try {
        // The thread captures copies of the shared state, the resolver, the generation and the
        // name, never this, so it may outlive the object without touching it.
        std::thread([shared = m_shared, resolver = m_resolver, generation = m_generation, name] {
            const Addresses addresses = resolver(name);
            const std::lock_guard lock(shared->mutex);
            if (HostLookup *owner = shared->owner) {
                QMetaObject::invokeMethod(
                    owner, [owner, name, addresses, generation] { owner->answered(name, addresses, generation); },
                    Qt::QueuedConnection);
            }
        }).detach();
    } catch (const std::system_error &) {
        return false; // no thread to be had
    }
    // The counts rise only once the thread exists, so a failed spawn takes no slot.
    ++m_inProgress;
    charge(requester);
    return true;
}

void HostLookup::charge(const QObject *requester)
{
    if (!requester)
        return;
    Charge &charge = m_charges[requester];
    // A requester that goes owes nothing: a new one at its address starts afresh.
    if (charge.lookups++ == 0)
        charge.forget = connect(requester, &QObject::destroyed, this, [this, requester] { m_charges.remove(requester); });
}

void HostLookup::release(const QPointer<const QObject> &requester)
{
    const auto charge = m_charges.find(requester.data());
    // A requester that is already gone had its entry removed by its destroyed handler.
    if (requester.isNull() || charge == m_charges.end())
        return;
    if (--charge->lookups > 0)
        return;
    disconnect(charge->forget);
    m_charges.erase(charge);
}

void HostLookup::dropCharges()
{
    for (const Charge &charge : std::as_const(m_charges))
        disconnect(charge.forget);
    m_charges.clear();
}

void HostLookup::answered(const QString &name, const Addresses &addresses, quint64 generation)
{
    // m_inProgress counts down for every thread that answers, stale or not, because a resolver
    // change never resets it.
    --m_inProgress;
    if (generation != m_generation)
        return;
    const Pending pending = m_pending.take(name);
    release(pending.requester);
    // A name server that fails now may answer at the next poll.
    if (!addresses.isEmpty())
        keep(name, addresses);
    for (const Waiter &waiter : pending.waiters) {
        if (waiter.context)
            waiter.done(addresses);
    }
}

void HostLookup::keep(const QString &name, const Addresses &addresses)
{
    const auto at = now();
    // Kept answers are never evicted early. With 1024 kept and 10 expired, the sweep leaves 1014
    // and the new answer goes in; with none expired, it is not kept.
    if (m_answers.size() >= maxAnswersKept)
        m_answers.removeIf([at](const auto &entry) { return entry.value().expires <= at; });
    if (m_answers.size() >= maxAnswersKept)
        return;
    m_answers.insert(name, Answer{addresses, at + answerLifetime});
}

const HostLookup::Addresses *HostLookup::keptAnswer(const QString &name)
{
    const auto kept = m_answers.constFind(name);
    if (kept == m_answers.cend())
        return nullptr;
    // An expired answer is erased when read, so this name is looked up afresh.
    if (kept->expires <= now()) {
        m_answers.erase(kept);
        return nullptr;
    }
    return &kept->addresses;
}

std::chrono::steady_clock::time_point HostLookup::now() const
{
    return m_clock ? m_clock() : std::chrono::steady_clock::now();
}

void HostLookup::answerLater(QObject *context, Done done, const Addresses &addresses)
{
    // The queued call runs after lookUp returns, and Qt discards it if context is destroyed before
    // it runs.
    QMetaObject::invokeMethod(
        context, [done = std::move(done), addresses] { done(addresses); }, Qt::QueuedConnection);
}
