/*
 * Replaces HostLookup's resolver with a function that counts each lookup and may block its calling
 * thread until release() opens the server for good. This object and every resolver call share the
 * state, and every access takes its mutex.
 */
#include "support/StalledNameServer.h"

#include <QHash>

#include <condition_variable>
#include <mutex>

struct StalledNameServer::State
{
    mutable std::mutex mutex;
    std::condition_variable released;
    bool open = false;
    int hanging = 0;
    QHash<QString, int> lookups;
    QHash<QString, HostLookup::Addresses> answers;
};

StalledNameServer::StalledNameServer()
    : m_state(std::make_shared<State>())
{
    // The lookup threads hold the state, so it outlives this object.
    HostLookup::setResolverForTesting([state = m_state](const QString &name) {
        std::unique_lock lock(state->mutex);
        // Counted before any wait, so a hanging lookup already shows in lookups().
        const int asked = ++state->lookups[name];
        // For a once- name, the first ask has asked == 1 and is answered at once; the second has
        // asked == 2 and hangs.
        if (hangs(name) || (answersOnce(name) && asked > 1)) {
            ++state->hanging;
            // The wait gives up the mutex while blocked, so other lookups and the test's queries
            // can go ahead.
            state->released.wait(lock, [&] { return state->open; });
            --state->hanging;
        }
        if (isUnknown(name))
            return HostLookup::Addresses{};
        if (state->answers.contains(name))
            return state->answers.value(name);
        return HostLookup::Addresses{QHostAddress(QHostAddress::LocalHost)};
    });
}

StalledNameServer::~StalledNameServer()
{
    HostLookup::setResolverForTesting({});
    release();
}

int StalledNameServer::lookups(const QString &name) const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->lookups.value(name);
}

int StalledNameServer::hanging() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->hanging;
}

void StalledNameServer::answer(const QString &name, const HostLookup::Addresses &addresses)
{
    const std::lock_guard lock(m_state->mutex);
    m_state->answers.insert(name, addresses);
}

void StalledNameServer::release()
{
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->open = true;
    }
    m_state->released.notify_all();
}
