#pragma once
// A camera system without hardware, for tests and hand checks: its cameras
// deliver one generated picture again and again from a thread of their own,
// as a webcam delivers frames from the media threads.

#include "platform/camera/Camera.h"

#include <QHash>
#include <QSize>

#include <vector>

namespace lumadex {

// A picture that shows where each pixel lies: red grows with x, green with
// y, blue is x + y modulo 256; no two neighbouring pixels are alike, so a
// crop shows exactly where it was cut.
QImage cameraTestPattern(QSize size);

// How one fake camera behaves.
struct FakeCameraBehaviour {
    QImage frame;          // delivered again and again; null: a test pattern of 640 x 480
    bool refuses = false;  // start fails at once
    bool silent = false;   // starts but delivers no frame
};

// How long a fake camera that delivers frames may take for its first one.
// Its frame must come: the bound only keeps a broken camera from hanging the
// suite, and no verdict hangs on it at any load. A silent camera is known to
// give none, so the wait for it ends at once.
inline constexpr int kFakeFirstFrameWaitMs = 60000;

class FakeCameraSystem : public CameraSystem {
public:
    using Behaviour = FakeCameraBehaviour;

    FakeCameraSystem() { setCameraSystem(this); }
    ~FakeCameraSystem() override { setCameraSystem(nullptr); }

    // Connects a camera of that description (replacing one of the same name).
    void connectCamera(const QString& description, Behaviour behaviour = {});
    void disconnectCamera(const QString& description);

    QStringList videoInputs() override;
    std::unique_ptr<Camera> open(const QString& description) override;

    // The descriptions of the cameras running now, in the order they started.
    QStringList running() const { return running_; }
    // How many cameras were opened so far.
    int opened() const { return opened_; }

private:
    friend class FakeCamera;
    std::vector<std::pair<QString, Behaviour>> cameras_;
    QStringList running_;
    int opened_ = 0;
};

} // namespace lumadex
