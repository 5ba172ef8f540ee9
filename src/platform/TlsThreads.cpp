#include "platform/TlsThreads.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct Worker
{
    QThread *thread = nullptr;
    // Lives on the thread: what calls into it are made on.
    QObject *anchor = nullptr;
    // Shared with the objects placed there, which may outlive the worker
    // when it was given up busy.
    std::shared_ptr<std::atomic<int>> load;
};

struct Pool
{
    std::array<Worker, TlsThreads::threadCount> workers;
    bool postRoutineAdded = false;
};

// Only ever used from the thread of the event loop.
Pool &pool()
{
    static Pool shared;
    return shared;
}

void stopAtExit()
{
    // What a program or test that ends normally leaves: idle threads, which
    // end at once. One still busy is left running, never destroyed.
    TlsThreads::stop(TlsThreads::quitBound);
}

void start(Worker &worker, int index)
{
    worker.thread = new QThread;
    worker.thread->setObjectName(QStringLiteral("TLS %1").arg(index + 1));
    worker.anchor = new QObject;
    worker.anchor->moveToThread(worker.thread);
    worker.load = std::make_shared<std::atomic<int>>(0);
    worker.thread->start();
}

Worker &leastLoaded()
{
    Pool &shared = pool();
    if (!shared.postRoutineAdded && QCoreApplication::instance()) {
        qAddPostRoutine(stopAtExit);
        shared.postRoutineAdded = true;
    }
    for (int index = 0; index < TlsThreads::threadCount; ++index) {
        if (!shared.workers[size_t(index)].thread)
            start(shared.workers[size_t(index)], index);
    }
    return *std::min_element(shared.workers.begin(), shared.workers.end(),
                             [](const Worker &a, const Worker &b) { return *a.load < *b.load; });
}

} // namespace

void TlsThreads::place(QObject &object)
{
    Worker &worker = leastLoaded();
    object.moveToThread(worker.thread);
    ++*worker.load;
    QObject::connect(&object, &QObject::destroyed, [load = worker.load] { --*load; });
}

void TlsThreads::drain()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const Worker &worker : pool().workers) {
        if (!worker.thread)
            continue;
        QMetaObject::invokeMethod(
            worker.anchor, [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); },
            Qt::BlockingQueuedConnection);
    }
}

bool TlsThreads::stop(std::chrono::milliseconds bound)
{
    const QDeadlineTimer deadline(bound);
    Pool &shared = pool();
    for (const Worker &worker : shared.workers) {
        if (worker.thread)
            worker.thread->quit();
    }
    bool allEnded = true;
    for (Worker &worker : shared.workers) {
        if (!worker.thread)
            continue;
        if (!worker.thread->wait(deadline)) {
            allEnded = false;
            continue;
        }
        delete worker.anchor;
        delete worker.thread;
        worker = {};
    }
    return allEnded;
}

int TlsThreads::stopOrEndProcess(int status)
{
    if (stop(quitBound))
        return status;
    std::fflush(nullptr);
    std::_Exit(status);
}

int TlsThreads::load()
{
    int total = 0;
    for (const Worker &worker : pool().workers) {
        if (worker.load)
            total += *worker.load;
    }
    return total;
}
