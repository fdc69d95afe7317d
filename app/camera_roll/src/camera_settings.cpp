/*
 * Each setter returns early on an unchanged value, so changed() fires for real changes, without
 * telling which switch moved.
 */
#include "camera_roll/src/camera_settings.h"

namespace velto {

CameraSettings& CameraSettings::instance() {
    static CameraSettings settings;
    return settings;
}

void CameraSettings::setSelfieFrame(bool on) {
    if (on == selfieFrame_) return;
    selfieFrame_ = on;
    emit changed();
}

void CameraSettings::setFaceFilters(bool on) {
    if (on == faceFilters_) return;
    faceFilters_ = on;
    emit changed();
}

}  // namespace velto
