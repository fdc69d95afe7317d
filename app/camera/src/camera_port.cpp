/*
 * Routes camera work by id from controllers to units, which come from whichever backend is chosen
 * at creation. Ids only count up, so an old id can never reach a newer camera. Since a camera can
 * be taken during a co_await, the coroutines hold their own shared pointer to the unit, and state
 * that matters is changed before suspending or checked again afterwards.
 */
#include "camera/src/camera_port.h"

#include "toolkit_core/src/tasks.h"

#include <stdexcept>

namespace velto {

CameraBackend& systemCameras();  // system_cameras.cpp
CameraBackend* pipelineCameras();  // pipeline_cameras_loader.cpp: the test camera, when it is set

namespace {

// Not owned: whoever sets a backend must keep it alive until it is replaced or set back to null.
CameraBackend* given = nullptr;

// Takes the pointer by value, so the coroutine itself keeps the unit alive until its disposal has
// ended, even when the port has already forgotten it.
QCoro::Task<> disposeUnit(std::shared_ptr<CameraUnit> unit) {
    auto disposing = unit->dispose();
    co_await disposing;
}

}  // namespace

int linesOf(ResolutionPreset preset) {
    switch (preset) {
    case ResolutionPreset::low: return 240;
    case ResolutionPreset::medium: return 480;
    case ResolutionPreset::high: return 720;
    case ResolutionPreset::veryHigh: return 1080;
    }
    // Reached only by a value outside the enum; it gets the same lines as high.
    return 720;
}

CameraPort& CameraPort::instance() {
    static CameraPort port;
    return port;
}

void CameraPort::setBackend(CameraBackend* backend) { given = backend; }

// A backend that was set wins over the test camera, and that over the system's. The choice is made
// at each call, so a change affects the next camera created and not one already open.
CameraBackend& CameraPort::backend() const {
    if (given) return *given;
    if (CameraBackend* pipelines = pipelineCameras()) return *pipelines;
    return systemCameras();
}

QCoro::Task<QList<CameraDevice>> CameraPort::availableCameras() { co_return backend().list(); }

int CameraPort::createCamera(const CameraDevice& device, const MediaSettings& settings) {
    // The camera goes to the newest use: whoever held it before is told and loses it.
    auto held = std::move(units_);
    // A moved-from map is left in an unspecified state; clearing it makes sure that isOpen is
    // false for the old id when `taken` is heard.
    units_.clear();
    for (auto& [id, unit] : held) {
        // Started and not awaited, as this function is no coroutine; the new unit may be made
        // before the old one has finished stopping. With camera 1 open, a call emits taken(1) and
        // returns 2.
        startTask(QStringLiteral("camera"), disposeUnit(unit));
        emit taken(id);
    }
    std::shared_ptr<CameraUnit> unit = backend().make(device, settings);
    const int id = nextId_++;
    units_[id] = std::move(unit);
    openCount_.setValue(int(units_.size()));
    return id;
}

// For operations that need an open camera; unit() is the lookup that answers null instead of
// throwing.
std::shared_ptr<CameraUnit> CameraPort::require(int id) const {
    const auto found = units_.find(id);
    if (found == units_.end()) throw std::runtime_error("The camera is closed.");
    return found->second;
}

CameraUnit* CameraPort::unit(int id) const {
    const auto found = units_.find(id);
    return found == units_.end() ? nullptr : found->second.get();
}

QCoro::Task<> CameraPort::initialize(int id) {
    std::shared_ptr<CameraUnit> unit = require(id);
    auto starting = unit->initialise();
    const QSize size = co_await starting;
    // The camera may have been disposed or taken while it opened. The local pointer kept the unit
    // alive, but its id is gone, so the caller gets a failure and `initialised` is not emitted.
    if (!isOpen(id)) throw std::runtime_error("The camera was closed while it opened.");
    emit initialised(id, size);
}

QCoro::Task<QString> CameraPort::takePicture(int id) {
    std::shared_ptr<CameraUnit> unit = require(id);
    auto taking = unit->takePicture();
    co_return co_await taking;
}

QCoro::Task<> CameraPort::startVideoRecording(int id) {
    std::shared_ptr<CameraUnit> unit = require(id);
    auto starting = unit->startRecording();
    co_await starting;
}

QCoro::Task<QString> CameraPort::stopVideoRecording(int id) {
    std::shared_ptr<CameraUnit> unit = require(id);
    auto stopping = unit->stopRecording();
    co_return co_await stopping;
}

QCoro::Task<> CameraPort::dispose(int id) {
    const auto found = units_.find(id);
    if (found == units_.end()) co_return;
    std::shared_ptr<CameraUnit> unit = std::move(found->second);
    // Removed before the wait, so a second dispose of the same id finds nothing and returns, and
    // the iterator is not used after a suspension.
    units_.erase(found);
    openCount_.setValue(int(units_.size()));
    auto disposing = unit->dispose();
    co_await disposing;
}

CameraController::CameraController(CameraDevice device, MediaSettings settings)
    : device_(std::move(device)), settings_(std::move(settings)) {}

CameraController::~CameraController() {
    // A destructor cannot wait, so the port finishes the disposal as a task. After dispose() the
    // id is empty and nothing is started.
    if (id_) startTask(QStringLiteral("camera"), CameraPort::instance().dispose(*id_));
}

QCoro::Task<> CameraController::initialize() {
    CameraPort& port = CameraPort::instance();
    // Reuses a camera that is still open, for instance after a failed start; if it was taken, a
    // new one is created, which in turn takes the camera from its present holder.
    if (!id_ || !port.isOpen(*id_)) id_ = port.createCamera(device_, settings_);
    const int id = *id_;
    auto starting = port.initialize(id);
    co_await starting;
    initialised_ = true;
    recording_ = false;
}

bool CameraController::isInitialized() const {
    // Asking the port each time notices a camera that was taken, without listening for the signal.
    return initialised_ && id_ && CameraPort::instance().isOpen(*id_);
}

QCoro::Task<QString> CameraController::takePicture() {
    if (!isInitialized()) throw std::runtime_error("The camera is not ready.");
    auto taking = CameraPort::instance().takePicture(*id_);
    co_return co_await taking;
}

QCoro::Task<> CameraController::startVideoRecording() {
    if (!isInitialized()) throw std::runtime_error("The camera is not ready.");
    auto starting = CameraPort::instance().startVideoRecording(*id_);
    co_await starting;
    // Set only once the start has succeeded; a failed start leaves isRecording() false.
    recording_ = true;
}

QCoro::Task<QString> CameraController::stopVideoRecording() {
    if (!isRecording()) throw std::runtime_error("The camera is not recording.");
    // Cleared before the wait, so a second stop is refused while the first is still finishing; it
    // stays false if the stop throws.
    recording_ = false;
    auto stopping = CameraPort::instance().stopVideoRecording(*id_);
    co_return co_await stopping;
}

QCoro::Task<> CameraController::dispose() {
    initialised_ = false;
    recording_ = false;
    if (!id_) co_return;
    const int id = *id_;
    // Copied and cleared before the wait, so neither a repeated dispose nor the destructor
    // disposes of the same id again.
    id_.reset();
    auto disposing = CameraPort::instance().dispose(id);
    co_await disposing;
}

}  // namespace velto
