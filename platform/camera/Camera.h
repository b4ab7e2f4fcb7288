#pragma once
// The webcam as the program sees it: the system lists its video inputs by
// description, opens one by that description, and a camera started from it
// delivers its frames as pictures on the UI thread. The windows talk only to
// this layer; the Qt Multimedia implementation is the one the program uses,
// and tests install a fake that delivers generated frames.

#include "platform/Logging.h"

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <memory>

namespace lumadex {

class Camera;

// How long a started webcam may take to deliver its first frame.
inline constexpr int kFirstFrameTimeoutMs = 3000;

// Carries frames and failures from the media threads to a camera on the UI
// thread. An implementation hands its media threads this relay, not the
// camera, so a frame that comes late finds a closed relay instead of a
// camera that is gone.
class FrameRelay : public std::enable_shared_from_this<FrameRelay> {
public:
    // Queues the frame for the camera's frameReady, unless the relay is
    // closed, the frame is null or another frame still waits.
    void deliver(const QImage& frame);
    // Whether a frame handed now would be delivered.
    bool wantsFrame() const;
    // Queues a failure for the camera's failed signal, unless closed.
    void fail(const QString& reason);
    // An open relay delivers; a closed one drops everything, also frames
    // already queued.
    void setOpen(bool open);
    bool isOpen() const;

private:
    friend class Camera;
    explicit FrameRelay(Camera* owner) : owner_(owner) {}
    void handOver(const QImage& frame);
    void detach();

    mutable QMutex mutex_;
    Camera* owner_;
    bool open_ = false;
    std::atomic<bool> pending_{false};
};

// One webcam, started and stopped on the UI thread.
class Camera : public QObject {
    Q_OBJECT
public:
    Camera();
    ~Camera() override;

    // The description the system lists the camera under.
    virtual QString description() const = 0;
    // Starts the camera without waiting: frames or a failure follow as
    // signals. An implementation opens the relay before its first frame.
    virtual void start() = 0;
    // Stops the camera; no frame is delivered after it returns.
    virtual void stop() = 0;
    // How long the camera may take, once started, to deliver its first frame
    // before it counts as giving none: kFirstFrameTimeoutMs for a webcam.
    virtual int firstFrameWaitMs() const { return kFirstFrameTimeoutMs; }

signals:
    // A frame, on the UI thread. While one frame waits to be handed over, the
    // camera drops newer ones, so a slow window never falls behind.
    void frameReady(const QImage& frame);
    // The camera refused to start or stopped working; reason is the system's text.
    void failed(const QString& reason);

protected:
    const std::shared_ptr<FrameRelay>& relay() const { return relay_; }

private:
    std::shared_ptr<FrameRelay> relay_;
};

// The webcams of the system.
class CameraSystem {
public:
    virtual ~CameraSystem() = default;
    // The descriptions of the video inputs connected now, in the system's order.
    virtual QStringList videoInputs() = 0;
    // The camera of that description (letter case ignored; the first of two
    // alike), not started; null when no such camera is connected.
    virtual std::unique_ptr<Camera> open(const QString& description) = 0;
};

// The system in use: Qt Multimedia unless a test installed another.
CameraSystem& cameraSystem();
// Installs s (not owned); nullptr restores Qt Multimedia.
void setCameraSystem(CameraSystem* s);

// Starts camera and waits until its first frame arrives, it reports a
// failure, or timeoutMs pass. While waiting the windows keep painting and the
// operator's input waits for later. Returns the first frame, or a null
// picture with the reason in *reason.
QImage startAndWaitForFirstFrame(Camera& camera, int timeoutMs, QString* reason = nullptr);
// The same, waiting as long as the camera's own firstFrameWaitMs().
QImage startAndWaitForFirstFrame(Camera& camera, QString* reason = nullptr);

} // namespace lumadex
