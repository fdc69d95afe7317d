#pragma once
// The test camera's GStreamer pipelines, built into a module of their own
// (libvelto_camera_gst.so beside the application library) that the camera port loads when the
// test camera is first asked for, so GStreamer is not mapped at start.
#include "camera/src/camera_port.h"

#include <QString>

namespace velto {

// The test camera over these source descriptions; an empty `back` gives one camera. The caller
// owns it.
CameraBackend* makeGstPipelineCameras(const QString& front, const QString& back);

}  // namespace velto
