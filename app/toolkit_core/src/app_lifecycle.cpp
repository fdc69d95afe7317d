#include "toolkit_core/src/app_lifecycle.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <utility>

namespace velto {

namespace {

// Popups and tool tips are not the main window, even when one happens to show first.
bool canBeMainWindow(const QWindow* window) {
    if (!window || window->parent()) return false;
    const Qt::WindowType type = window->type();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen;
}

}  // namespace

AppLifecycleState lifecycleStateFromQt(Qt::ApplicationState state) {
    switch (state) {
    case Qt::ApplicationActive: return AppLifecycleState::resumed;
    case Qt::ApplicationInactive: return AppLifecycleState::inactive;
    case Qt::ApplicationHidden: return AppLifecycleState::hidden;
    case Qt::ApplicationSuspended: return AppLifecycleState::paused;
    }
    return AppLifecycleState::inactive;
}

AppLifecycle::AppLifecycle(QObject* parent) : QObject(parent) {
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) { setState(lifecycleStateFromQt(state)); });
    watchForFirstFrame();
}

AppLifecycle::~AppLifecycle() {
    for (const auto& entry : listeners_) disconnect(entry.contextWatch);
}

AppLifecycle& AppLifecycle::instance() {
    static AppLifecycle* shared = new AppLifecycle();
    return *shared;
}

bool AppLifecycle::hasBinding() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

bool AppLifecycle::hasView() { return hasBinding() && !QGuiApplication::topLevelWindows().isEmpty(); }

void AppLifecycle::setState(AppLifecycleState state) {
    if (state_ == state) return;
    state_ = state;
    // By handle, so a listener may add or remove listeners (itself included) while being told.
    std::vector<ListenerHandle> handles;
    for (const auto& entry : listeners_) handles.push_back(entry.handle);
    for (ListenerHandle handle : handles) {
        auto found = std::find_if(listeners_.begin(), listeners_.end(),
                                  [handle](const Entry& entry) { return entry.handle == handle; });
        if (found == listeners_.end()) continue;
        Listener listener = found->listener;
        listener(state);
    }
}

AppLifecycle::ListenerHandle AppLifecycle::addListener(Listener listener) {
    const ListenerHandle handle = nextHandle_++;
    listeners_.push_back({handle, std::move(listener), {}});
    return handle;
}

AppLifecycle::ListenerHandle AppLifecycle::addListener(QObject* context, Listener listener) {
    const ListenerHandle handle = addListener(std::move(listener));
    if (context)
        listeners_.back().contextWatch =
            connect(context, &QObject::destroyed, this, [this, handle] { removeListener(handle); });
    return handle;
}

void AppLifecycle::removeListener(ListenerHandle handle) {
    auto found = std::find_if(listeners_.begin(), listeners_.end(),
                              [handle](const Entry& entry) { return entry.handle == handle; });
    if (found == listeners_.end()) return;
    disconnect(found->contextWatch);
    listeners_.erase(found);
}

void AppLifecycle::afterFirstFrame(std::function<void()> callback) {
    if (firstFrameDone_) QTimer::singleShot(0, this, std::move(callback));
    else afterFirstFrame_.push_back(std::move(callback));
}

void AppLifecycle::markFirstFrameForTest() { finishFirstFrame(); }

// The application-wide filter sees the expose events of every window until the first frame; it
// is removed then, so it costs nothing afterwards. Windows work on Qt GUI alone, so this needs
// no widgets.
void AppLifecycle::watchForFirstFrame() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return;
    // Made after the main window was already on screen: that frame has been drawn.
    for (const QWindow* window : QGuiApplication::topLevelWindows()) {
        if (canBeMainWindow(window) && window->isExposed()) {
            firstFrameDone_ = true;
            return;
        }
    }
    app->installEventFilter(this);
    filterInstalled_ = true;
}

bool AppLifecycle::eventFilter(QObject* watched, QEvent* event) {
    if (firstPaintSeen_ || event->type() != QEvent::Expose || !watched->isWindowType()) return false;
    const auto* window = static_cast<QWindow*>(watched);
    if (!canBeMainWindow(window) || !window->isExposed()) return false;
    // The filter runs before the window draws what was exposed; the frame is done one turn later.
    firstPaintSeen_ = true;
    QTimer::singleShot(0, this, [this] { finishFirstFrame(); });
    return false;
}

void AppLifecycle::finishFirstFrame() {
    if (filterInstalled_) {
        QCoreApplication::instance()->removeEventFilter(this);
        filterInstalled_ = false;
    }
    firstPaintSeen_ = true;
    if (firstFrameDone_) return;
    firstFrameDone_ = true;
    for (auto& callback : std::exchange(afterFirstFrame_, {})) QTimer::singleShot(0, this, std::move(callback));
}

}  // namespace velto
