#pragma once
// The test camera's module (libvelto_camera_gst.so beside the application library), which the
// camera port loads when the test camera is first asked for: its GStreamer pipelines bring
// GStreamer's libraries, which no page needs at start.
#include "camera/src/camera_port.h"

#include <QString>

// The module's one entry: the test camera over these GStreamer source descriptions (an empty
// `back` gives one camera); the caller owns it.
extern "C" velto::CameraBackend* velto_make_pipeline_cameras(const QString& front, const QString& back);
