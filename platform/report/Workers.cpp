/*
 * Holds the engine's worker pool, made at first use, and a per-thread chain of AnsweringWait
 * objects. A wait alternates short condition-variable waits with turns of the thread's events,
 * then asks the innermost wait's callback whether to go on.
 */
#include "platform/report/Workers.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>

namespace lumadex::report {

QThreadPool& reportWorkers()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        // At least one thread; idle threads end after ten seconds.
        p->setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
        p->setExpiryTimeout(10000);
        return p;
    }();
    return *pool;
}

namespace {
// Innermost wait of this thread; each one keeps the one it hid in outer_ and restores it when
// destroyed, so they must end in reverse order.
thread_local AnsweringWait* answeringWait = nullptr;
// How long a thread that waits answering waits between two turns of its
// events.
constexpr auto kEventTurn = std::chrono::milliseconds(15);
} // namespace

AnsweringWait::AnsweringWait(std::function<bool()> goOn) : goOn_(std::move(goOn)), outer_(answeringWait)
{
    answeringWait = this;
}

AnsweringWait::~AnsweringWait()
{
    answeringWait = outer_;
}

AnsweringWait* AnsweringWait::current()
{
    return answeringWait;
}

void AnsweringWait::wait(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                         const std::function<bool()>& done, bool mayGiveUp)
{
    while (!wake.wait_for(lock, kEventTurn, done)) {
        lock.unlock();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // The lock is dropped while events run so a worker can finish meanwhile; done() is asked
        // again under the lock, so a result that came during the turn is returned rather than
        // abandoned.
        const bool goOn = !mayGiveUp || !goOn_ || goOn_();
        lock.lock();
        if (!goOn && !done())
            throw WaitAbandoned{};
    }
}

} // namespace lumadex::report
