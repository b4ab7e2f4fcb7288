#include "platform/camera/Camera.h"
#include "tests/support/FakeCamera.h"
#include "platform/camera/QtCamera.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

using namespace lumadex;

TEST(FakeCamera, FramesFromItsOwnThreadArriveOnTheUiThread)
{
    FakeCameraSystem system;
    const QImage pattern = cameraTestPattern(QSize(64, 48));
    system.connectCamera(QStringLiteral("USB Camera"), {pattern});
    EXPECT_EQ(cameraSystem().videoInputs(), QStringList{QStringLiteral("USB Camera")});

    std::unique_ptr<Camera> camera = cameraSystem().open(QStringLiteral("usb camera")); // case ignored
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->description(), QStringLiteral("USB Camera"));
    int frames = 0;
    QThread* deliveredOn = nullptr;
    QObject::connect(camera.get(), &Camera::frameReady, [&](const QImage& f) {
        ++frames;
        deliveredOn = QThread::currentThread();
        EXPECT_EQ(f, pattern);
    });
    QString reason;
    const QImage first = startAndWaitForFirstFrame(*camera, &reason);
    EXPECT_EQ(first, pattern);
    EXPECT_EQ(deliveredOn, QThread::currentThread());
    EXPECT_EQ(system.running(), QStringList{QStringLiteral("USB Camera")});

    // Frames keep coming one at a time while the UI thread takes them...
    QElapsedTimer t;
    t.start();
    while (frames < 3 && t.elapsed() < kFakeFirstFrameWaitMs) // frames must come; the bound only ends a hang
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_GE(frames, 3);

    // ...and none after the camera stopped, not even one already queued.
    camera->stop();
    const int atStop = frames;
    QCoreApplication::processEvents();
    QThread::msleep(50);
    QCoreApplication::processEvents();
    EXPECT_EQ(frames, atStop);
    EXPECT_TRUE(system.running().isEmpty());

    EXPECT_EQ(cameraSystem().open(QStringLiteral("Other Camera")), nullptr);
}

TEST(FakeCamera, ACameraThatRefusesOrStaysSilentGivesNoFirstFrame)
{
    FakeCameraSystem system;
    system.connectCamera(QStringLiteral("Refuses"), {QImage(), true, false});
    system.connectCamera(QStringLiteral("Silent"), {QImage(), false, true});

    QString reason;
    EXPECT_TRUE(startAndWaitForFirstFrame(*cameraSystem().open(QStringLiteral("Refuses")), &reason).isNull());
    EXPECT_EQ(reason, QStringLiteral("the fake camera refuses to start"));

    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(startAndWaitForFirstFrame(*cameraSystem().open(QStringLiteral("Silent")), 150, &reason).isNull());
    EXPECT_GE(t.elapsed(), 140);
    EXPECT_EQ(reason, QStringLiteral("no frame within 150 ms"));
}

// A webcam may take three seconds for its first frame, unless its own kind
// says otherwise; a silent fake camera is given up at once.
TEST(FakeCamera, TheFirstFrameWaitIsTheCamerasOwn)
{
    struct Webcam : Camera {
        QString description() const override { return QStringLiteral("USB Camera"); }
        void start() override {}
        void stop() override {}
    };
    EXPECT_EQ(Webcam().firstFrameWaitMs(), 3000);

    FakeCameraSystem system;
    system.connectCamera(QStringLiteral("Silent"), {QImage(), false, true});
    const std::unique_ptr<Camera> silent = cameraSystem().open(QStringLiteral("Silent"));
    EXPECT_EQ(silent->firstFrameWaitMs(), 0);
    QString reason;
    EXPECT_TRUE(startAndWaitForFirstFrame(*silent, &reason).isNull());
    EXPECT_EQ(reason, QStringLiteral("no frame within 0 ms"));
}

TEST(FakeCamera, ACameraDestroyedWhileRunningDropsItsLastFrames)
{
    FakeCameraSystem system;
    system.connectCamera(QStringLiteral("Cam"));
    {
        std::unique_ptr<Camera> camera = cameraSystem().open(QStringLiteral("Cam"));
        EXPECT_FALSE(startAndWaitForFirstFrame(*camera).isNull());
        QThread::msleep(40); // a frame waits in the queue
    }
    QCoreApplication::processEvents(); // nothing is delivered to the camera that is gone
    EXPECT_TRUE(system.running().isEmpty());
}

// This machine has no webcam: Qt Multimedia lists none and opens none.
TEST(QtMultimediaCameras, WithoutAWebcamNoneIsListedOrOpened)
{
    CameraSystem& qt = qtMultimediaCameras();
    EXPECT_EQ(&cameraSystem(), &qt);
    const QStringList inputs = qt.videoInputs();
    if (!inputs.isEmpty())
        GTEST_SKIP() << "this machine has a webcam";
    EXPECT_EQ(qt.open(QStringLiteral("USB Camera")), nullptr);
}
