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

// The engine's worker threads: one fewer than the machine's cores (the
// formatting thread keeps one), at least one.
QThreadPool& reportWorkers();

// One piece of work, done by a worker or by the thread that needs its result,
// whichever comes to it first: get() never waits for a worker that has not
// started it yet. The work must not touch anything but what it was given.
template <typename T>
class Task {
public:
    explicit Task(std::function<T()> work) : state_(std::make_shared<State>())
    {
        state_->work = std::move(work);
    }
    // A task that is not wanted any more is dropped when no worker has
    // started it, else waited for: its work may use what its owner holds.
    ~Task()
    {
        if (state_ && !state_->claim())
            state_->wait();
    }
    Task(Task&&) noexcept = default;
    Task& operator=(Task&&) = delete;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    // Queues the work on the engine's workers.
    void start()
    {
        std::shared_ptr<State> s = state_;
        reportWorkers().start([s] {
            if (s->claim())
                s->run();
        });
    }

    // The result: done here when no worker took the work yet, else waited for.
    T& get()
    {
        if (state_->claim())
            state_->run();
        else
            state_->wait();
        return state_->result;
    }

private:
    struct State {
        std::function<T()> work;
        std::mutex mutex;
        std::condition_variable finished;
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
        void wait()
        {
            std::unique_lock<std::mutex> lock(mutex);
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

} // namespace lumadex::report
