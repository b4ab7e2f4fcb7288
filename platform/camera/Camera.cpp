/*
 * Passes frames and failures from a camera's capture code to its Camera object on the Camera's own
 * thread, and provides a blocking helper that starts a camera and waits for its first frame.
 * FrameRelay holds the owner, an open flag and a pending flag under one mutex. The Camera
 * destructor detaches the relay, so calls already queued find no owner and do nothing. A frame
 * reaches frameReady only while the relay is attached and open.
 */
#include "platform/camera/Camera.h"

#include "platform/camera/QtCamera.h"

#include <QEventLoop>
#include <QMutexLocker>
#include <QTimer>

namespace lumadex {

void FrameRelay::deliver(const QImage& frame)
{
    if (frame.isNull())
        return;
    QMutexLocker lock(&mutex_);
    // The exchange sets pending_ and returns its earlier value, so at most one frame is queued at
    // a time. Frames that arrive while one waits are dropped, and wantsFrame reports this so they
    // need not be made.
    if (!owner_ || !open_ || pending_.exchange(true))
        return;
    // The captured shared pointer keeps the relay alive until the queued call runs, even when the
    // Camera is gone by then.
    QMetaObject::invokeMethod(
        owner_, [self = shared_from_this(), frame] { self->handOver(frame); }, Qt::QueuedConnection);
}

bool FrameRelay::wantsFrame() const
{
    QMutexLocker lock(&mutex_);
    return owner_ && open_ && !pending_;
}

void FrameRelay::fail(const QString& reason)
{
    QMutexLocker lock(&mutex_);
    if (!owner_ || !open_)
        return;
    Camera* owner = owner_;
    QMetaObject::invokeMethod(
        owner_,
        [self = shared_from_this(), owner, reason] {
            // Openness is checked when the call runs, so a failure queued before the camera was
            // closed is not emitted.
            if (self->isOpen())
                emit owner->failed(reason);
        },
        Qt::QueuedConnection);
}

void FrameRelay::setOpen(bool open)
{
    QMutexLocker lock(&mutex_);
    open_ = open;
    // handOver returns early on a closed relay without clearing pending_, so it is cleared here.
    // Otherwise frames would still be dropped after the camera is opened again.
    if (!open)
        pending_ = false;
}

bool FrameRelay::isOpen() const
{
    QMutexLocker lock(&mutex_);
    return owner_ && open_;
}

// Runs on the camera's thread: the next frame may be queued from now on.
void FrameRelay::handOver(const QImage& frame)
{
    Camera* owner = nullptr;
    {
        QMutexLocker lock(&mutex_);
        if (!owner_ || !open_)
            return;
        pending_ = false;
        owner = owner_;
    }
    // The signal is emitted after the lock is released, so a slot may call the relay's other
    // methods.
    emit owner->frameReady(frame);
}

void FrameRelay::detach()
{
    QMutexLocker lock(&mutex_);
    owner_ = nullptr;
    open_ = false;
}

Camera::Camera() : relay_(new FrameRelay(this)) {}

Camera::~Camera()
{
    relay_->detach();
}

// ---- The system in use -----------------------------------------------------

namespace {
CameraSystem*& installedSystem()
{
    static CameraSystem* s = nullptr;
    return s;
}
} // namespace

CameraSystem& cameraSystem()
{
    // With no system installed, the Qt Multimedia system is used.
    return installedSystem() ? *installedSystem() : qtMultimediaCameras();
}

void setCameraSystem(CameraSystem* s)
{
    installedSystem() = s;
}

QImage startAndWaitForFirstFrame(Camera& camera, int timeoutMs, QString* reason)
{
    QEventLoop loop;
    QImage first;
    QString why;
    bool done = false;
    auto finish = [&](const QImage& frame, const QString& failure) {
        if (done)
            return;
        done = true;
        first = frame;
        why = failure;
        loop.quit();
    };
    const auto onFrame = QObject::connect(&camera, &Camera::frameReady, &loop,
                                          [&](const QImage& frame) { finish(frame, QString()); });
    const auto onFailure = QObject::connect(&camera, &Camera::failed, &loop,
                                            [&](const QString& r) { finish(QImage(), r); });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        finish(QImage(), QStringLiteral("no frame within %1 ms").arg(timeoutMs));
    });
    camera.start();
    // start() may already have delivered a frame or a failure directly, and then the loop is
    // skipped.
    if (!done) {
        timer.start(timeoutMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    QObject::disconnect(onFrame);
    QObject::disconnect(onFailure);
    // reason is written only when no frame came.
    if (first.isNull() && reason)
        *reason = why;
    return first;
}

QImage startAndWaitForFirstFrame(Camera& camera, QString* reason)
{
    return startAndWaitForFirstFrame(camera, camera.firstFrameWaitMs(), reason);
}

} // namespace lumadex
