/*
 * Implements the camera layer over Qt Multimedia: each camera joins a QCamera and a video sink in
 * one capture session and passes frames and errors on only through its relay, while the system
 * lists and opens QMediaDevices inputs by description. qtMultimediaCameras returns one
 * function-local system on every call.
 */
#include "platform/camera/QtCamera.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

namespace lumadex {

namespace {

class QtCamera : public Camera {
public:
    explicit QtCamera(const QCameraDevice& device) : description_(device.description()), camera_(device)
    {
        session_.setCamera(&camera_);
        session_.setVideoSink(&sink_);
        // The sink signals on the media thread that decodes the frame; the
        // picture is made there too, and only when the window has taken the
        // previous one.
        std::shared_ptr<FrameRelay> relay = this->relay();
        // The lambda holds its own copy of the relay, so a late frame finds the relay even after
        // the camera is destroyed.
        QObject::connect(
            &sink_, &QVideoSink::videoFrameChanged, &sink_,
            [relay](const QVideoFrame& frame) {
                // Checking wantsFrame first skips the costly toImage conversion while a frame
                // still waits.
                if (frame.isValid() && relay->wantsFrame())
                    relay->deliver(frame.toImage());
            },
            Qt::DirectConnection);
        QObject::connect(&camera_, &QCamera::errorOccurred, this,
                         [relay](QCamera::Error, const QString& text) { relay->fail(text); });
    }

    ~QtCamera() override
    {
        // Closing the relay first drops frames during stop; detaching sink and camera leaves the
        // session no pointer to members destroyed before it.
        relay()->setOpen(false);
        camera_.stop();
        session_.setVideoSink(nullptr);
        session_.setCamera(nullptr);
    }

    QString description() const override { return description_; }

    void start() override
    {
        // Opened before starting, so the first frame is not dropped.
        relay()->setOpen(true);
        camera_.start();
    }

    void stop() override
    {
        relay()->setOpen(false);
        camera_.stop();
    }

private:
    QString description_;
    QCamera camera_;
    QMediaCaptureSession session_;
    QVideoSink sink_;
};

class QtCameraSystem : public CameraSystem {
public:
    QStringList videoInputs() override
    {
        QStringList names;
        for (const QCameraDevice& d : QMediaDevices::videoInputs())
            names << d.description();
        return names;
    }

    std::unique_ptr<Camera> open(const QString& description) override
    {
        for (const QCameraDevice& d : QMediaDevices::videoInputs()) {
            // Returns the first case-insensitive match: "hd webcam" opens "HD Webcam".
            if (d.description().compare(description, Qt::CaseInsensitive) == 0)
                return std::make_unique<QtCamera>(d);
        }
        return nullptr;
    }
};

} // namespace

CameraSystem& qtMultimediaCameras()
{
    static QtCameraSystem system;
    return system;
}

} // namespace lumadex
