#pragma once
// A gate a test opens: work on another thread that passes it waits until
// then.

#include <condition_variable>
#include <mutex>

namespace lumadex::test {

class Gate {
public:
    void pass()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        opened_.wait(lock, [this] { return open_; });
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

} // namespace lumadex::test
