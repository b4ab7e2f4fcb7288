/*
 * Serves tests with cameras that have no hardware. FakeCameraSystem keeps a list of described
 * cameras and their behaviour, and open() builds a FakeCamera from the matching entry. Once
 * started, that camera's thread hands a copy of its one frame to the relay every 15 ms while the
 * relay wants one. Cameras add themselves to the system's running_ list on start and drop out on
 * stop or destruction, so the system must outlive every camera it opened.
 */
#include "tests/support/FakeCamera.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace lumadex {

QImage cameraTestPattern(QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb(x % 256, y % 256, (x + y) % 256);
    }
    return img;
}

class FakeCamera : public Camera {
public:
    FakeCamera(FakeCameraSystem& system, QString description, FakeCameraSystem::Behaviour behaviour)
        : system_(system), description_(std::move(description)), behaviour_(std::move(behaviour))
    {
        if (behaviour_.frame.isNull())
            behaviour_.frame = cameraTestPattern(QSize(640, 480));
    }
    ~FakeCamera() override
    {
        relay()->setOpen(false);
        // The thread reads stopping_ through this, so it must be joined before the members are
        // destroyed.
        stopThread();
        system_.running_.removeOne(description_);
    }

    QString description() const override { return description_; }
    int firstFrameWaitMs() const override { return behaviour_.silent ? 0 : kFakeFirstFrameWaitMs; }

    void start() override
    {
        relay()->setOpen(true);
        if (behaviour_.refuses) {
            relay()->fail(QStringLiteral("the fake camera refuses to start"));
            return;
        }
        // The check keeps a second start from listing the camera twice.
        if (!system_.running_.contains(description_))
            system_.running_ << description_;
        // A silent camera still counts as running. The joinable check keeps a second start from
        // spawning a second thread.
        if (behaviour_.silent || thread_.joinable())
            return;
        stopping_ = false;
        // The thread holds its own share of the relay and its own frame, so it never reads
        // behaviour_.
        std::shared_ptr<FrameRelay> relay = this->relay();
        const QImage frame = behaviour_.frame;
        thread_ = std::thread([this, relay, frame] {
            while (!stopping_) {
                if (relay->wantsFrame())
                    relay->deliver(frame.copy());
                std::this_thread::sleep_for(std::chrono::milliseconds(15));
            }
        });
    }

    void stop() override
    {
        relay()->setOpen(false);
        stopThread();
        system_.running_.removeOne(description_);
    }

private:
    void stopThread()
    {
        stopping_ = true;
        if (thread_.joinable())
            thread_.join();
    }

    FakeCameraSystem& system_;
    QString description_;
    FakeCameraSystem::Behaviour behaviour_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
};

void FakeCameraSystem::connectCamera(const QString& description, Behaviour behaviour)
{
    // Matching is case-sensitive here, though open() matches regardless of case.
    disconnectCamera(description);
    cameras_.emplace_back(description, std::move(behaviour));
}

void FakeCameraSystem::disconnectCamera(const QString& description)
{
    for (auto it = cameras_.begin(); it != cameras_.end(); ++it) {
        if (it->first == description) {
            cameras_.erase(it);
            return;
        }
    }
}

QStringList FakeCameraSystem::videoInputs()
{
    QStringList names;
    for (const auto& c : cameras_)
        names << c.first;
    return names;
}

std::unique_ptr<Camera> FakeCameraSystem::open(const QString& description)
{
    for (const auto& c : cameras_) {
        // Opening "cam" finds "Cam" and passes the stored spelling on, so running() reports "Cam".
        if (c.first.compare(description, Qt::CaseInsensitive) == 0) {
            ++opened_;
            return std::make_unique<FakeCamera>(*this, c.first, c.second);
        }
    }
    return nullptr;
}

} // namespace lumadex
