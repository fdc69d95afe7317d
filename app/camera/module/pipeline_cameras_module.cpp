// The entry of the test camera's module (libvelto_camera_gst.so), which the camera port loads
// when the test camera is first asked for.
#include "camera/src/gst/pipeline_cameras.h"
#include "camera/src/pipeline_cameras_loader.h"

extern "C" __attribute__((visibility("default"))) velto::CameraBackend* velto_make_pipeline_cameras(
    const QString& front, const QString& back) {
    return velto::makeGstPipelineCameras(front, back);
}
