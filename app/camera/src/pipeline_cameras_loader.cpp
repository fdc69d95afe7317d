/*
 * Builds the test camera from its two settings: pipelineCameras reads them, loadedFactory finds
 * the module's entry, and the entry makes the backend. An empty front description ends that path
 * before the module is looked for.
 */
#include "camera/src/pipeline_cameras_loader.h"

#include "toolkit_core/src/suite_module.h"

#include <stdexcept>

namespace velto {

namespace {

using MakeCameras = decltype(&velto_make_pipeline_cameras);

MakeCameras loadedFactory() {
    static const auto module = suiteModuleEntry<MakeCameras>("libvelto_camera_gst.so", VELTO_CAMERA_MODULE_BUILT,
                                                             "velto_make_pipeline_cameras");
    if (!module.call) throw std::runtime_error("The camera did not open: " + module.failure.toStdString());
    return module.call;
}

}  // namespace

std::unique_ptr<CameraBackend> makePipelineCameras(QString front, QString back) {
    return std::unique_ptr<CameraBackend>(loadedFactory()(front, back));
}

// The test camera when its setting is given, else null.
CameraBackend* pipelineCameras() {
    // Made once and kept until the program ends. A throw leaves the static unset, so a later call
    // tries again, but loadedFactory keeps its failed lookup and throws the same reason.
    static const std::unique_ptr<CameraBackend> fromSettings = []() -> std::unique_ptr<CameraBackend> {
        const QString front = qEnvironmentVariable("VELTO_CAMERA_PIPELINE");
        if (front.isEmpty()) return nullptr;
        return makePipelineCameras(front, qEnvironmentVariable("VELTO_CAMERA_PIPELINE_2"));
    }();
    return fromSettings.get();
}

}  // namespace velto
