#pragma once
// The webcams through Qt Multimedia: the video inputs of QMediaDevices, a
// QCamera in a capture session whose video sink hands every frame over as a
// picture. The only place of the program that names Qt Multimedia.

#include "platform/camera/Camera.h"

namespace lumadex {

CameraSystem& qtMultimediaCameras();

} // namespace lumadex
