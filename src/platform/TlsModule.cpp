#include "platform/TlsModule.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <utility>

#include <dlfcn.h>

namespace {

// What a connection is given when there is no module to make it.
class FailedSession final : public TlsSession
{
public:
    explicit FailedSession(QString why)
        : m_why(std::move(why))
    {
    }

    void start() override {}
    void receive(QByteArrayView) override {}
    void send(QByteArrayView) override {}
    QByteArray takeOutput() override { return {}; }
    QByteArray takePage() override { return {}; }
    bool isSecure() const override { return false; }
    bool isClosedByPeer() const override { return false; }
    const QString &failure() const override { return m_why; }

private:
    const QString m_why;
};

struct Module
{
    QMutex mutex;
    bool loadTried = false;
    const TlsModule::Entry *entry = nullptr;
    // Why there is no entry.
    QString missing;
    std::optional<QByteArray> trusted;
};

Module &module()
{
    static Module state;
    return state;
}

// Loads the module once; never unloaded, as sessions of it may live until
// the program ends. Under state's lock.
void load(Module &state)
{
    if (std::exchange(state.loadTried, true))
        return;
    // The program's folder as the system has it: QCoreApplication's own
    // cache of it is not for other threads.
    const QString folder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    const QString path = folder + QLatin1Char('/') + QLatin1String(TlsModule::fileName);
    void *handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // The library's words name the file.
        state.missing = QStringLiteral("The program's TLS module could not be loaded: ")
            + QString::fromLocal8Bit(::dlerror());
        return;
    }
    using EntryPoint = const TlsModule::Entry *(*)();
    const auto entryPoint = reinterpret_cast<EntryPoint>(::dlsym(handle, TlsModule::entryName));
    const TlsModule::Entry *entry = entryPoint ? entryPoint() : nullptr;
    if (!entry || entry->version != TlsModule::entryVersion) {
        state.missing = QStringLiteral("The program's TLS module %1 is not the one built with it").arg(path);
        return;
    }
    state.entry = entry;
}

} // namespace

std::unique_ptr<TlsSession> TlsModule::newSession(const QString &host)
{
    Module &state = module();
    std::optional<QByteArray> trusted;
    {
        const QMutexLocker lock(&state.mutex);
        load(state);
        if (!state.entry)
            return std::make_unique<FailedSession>(state.missing);
        trusted = state.trusted;
    }
    return std::unique_ptr<TlsSession>(state.entry->newSession(host, trusted));
}

QString TlsModule::prepare()
{
    Module &state = module();
    const QMutexLocker lock(&state.mutex);
    load(state);
    return state.entry ? state.entry->prepare(state.trusted) : state.missing;
}

void TlsModule::setTrustedForTesting(const std::optional<QByteArray> &authoritiesPem)
{
    Module &state = module();
    const QMutexLocker lock(&state.mutex);
    state.trusted = authoritiesPem;
}

std::optional<QByteArray> TlsModule::trustedForTesting()
{
    Module &state = module();
    const QMutexLocker lock(&state.mutex);
    return state.trusted;
}
