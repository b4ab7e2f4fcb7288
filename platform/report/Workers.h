#pragma once
// Worker threads of the report engine, for heavy pure work (reading and
// decoding pictures, laying out symbols) whose results are the same on any
// thread. Formatting and drawing stay on the thread that asked for the work.

#include <QThreadPool>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace lumadex::report {

// The engine's worker threads: one for each core. The thread that formats a
// report or shows it (the window's) only waits for their work, it does none
// of it, so every core decodes.
QThreadPool& reportWorkers();

// Priorities of the work queued on the workers: work that a thread waits
// for now goes before the work done ahead.
inline constexpr int kWorkAhead = 0;
inline constexpr int kWorkWanted = 10;

// Thrown by Task::get() on a thread that waits answering (see
// AnsweringWait) when the operator stopped the wait.
struct WaitAbandoned {};

// While one lives on a thread, that thread (the window's) waits for the
// workers answering: it never does a task's work itself, and while it waits
// it handles its events every few milliseconds, so its windows repaint and
// take clicks; after each turn it asks `goOn`, and when that says no the
// wait is given up with WaitAbandoned. One of these for each thread at a
// time, the innermost counting.
class AnsweringWait {
public:
    explicit AnsweringWait(std::function<bool()> goOn);
    ~AnsweringWait();
    AnsweringWait(const AnsweringWait&) = delete;
    AnsweringWait& operator=(const AnsweringWait&) = delete;

    // The one of this thread, or nullptr.
    static AnsweringWait* current();
    // Waits until `done` says yes, `wake` being notified (with `mutex`) when
    // it may: handles the thread's events between, and when `mayGiveUp`
    // throws WaitAbandoned once `goOn` says no.
    void wait(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, const std::function<bool()>& done,
              bool mayGiveUp = true);

private:
    std::function<bool()> goOn_;
    AnsweringWait* outer_;
};

// One piece of work, done by a worker or by the thread that needs its result,
// whichever comes to it first: get() never waits for a worker that has not
// started it yet, but on a thread that waits answering, which leaves all the
// work to the workers. The work must not touch anything but what it was
// given.
template <typename T>
class Task {
public:
    explicit Task(std::function<T()> work) : state_(std::make_shared<State>())
    {
        state_->work = std::move(work);
    }
    // A task that is not wanted any more is dropped when no worker has
    // started it, else waited for (answering, on a thread that waits so):
    // its work may use what its owner holds.
    ~Task()
    {
        if (state_ && !state_->claim())
            state_->wait(AnsweringWait::current(), false);
    }
    Task(Task&&) noexcept = default;
    Task& operator=(Task&&) = delete;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    // Queues the work on the engine's workers (once; a task queued already
    // stays where it is).
    void start(int priority = kWorkAhead)
    {
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            if (state_->queued)
                return;
            state_->queued = true;
        }
        std::shared_ptr<State> s = state_;
        reportWorkers().start([s] {
            if (s->claim())
                s->run();
        }, priority);
    }

    // Whether the result is there (get() then returns at once).
    bool ready() const
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->done;
    }

    // The result: done here when no worker took the work yet, else waited
    // for. On a thread that waits answering the work is queued, first of
    // all, when it was not yet, and waited for; that wait may throw
    // WaitAbandoned.
    T& get()
    {
        if (AnsweringWait* answering = AnsweringWait::current()) {
            start(kWorkWanted);
            state_->wait(answering);
        } else if (state_->claim()) {
            state_->run();
        } else {
            state_->wait(nullptr);
        }
        return state_->result;
    }

private:
    struct State {
        std::function<T()> work;
        std::mutex mutex;
        std::condition_variable finished;
        bool queued = false;
        bool claimed = false;
        bool done = false;
        T result{};

        bool claim()
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (claimed)
                return false;
            claimed = true;
            return true;
        }
        void wait(AnsweringWait* answering, bool mayGiveUp = true)
        {
            std::unique_lock<std::mutex> lock(mutex);
            if (answering)
                answering->wait(lock, finished, [this] { return done; }, mayGiveUp);
            else
                finished.wait(lock, [this] { return done; });
        }
        void run()
        {
            T value = work();
            work = nullptr;
            std::lock_guard<std::mutex> lock(mutex);
            result = std::move(value);
            done = true;
            finished.notify_all();
        }
    };
    std::shared_ptr<State> state_;
};

// `work` done on the workers and its result waited for (on a thread that
// waits answering, answering; else done here when no worker took it yet).
template <typename T>
T onWorkers(std::function<T()> work)
{
    Task<T> task(std::move(work));
    task.start(kWorkWanted);
    return std::move(task.get());
}

} // namespace lumadex::report
