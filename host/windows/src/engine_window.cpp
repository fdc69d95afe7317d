/*
 * Runs the UI engine inside the main window. Win32Window::create() calls onCreate(), which starts
 * the engine on the project, registers the plugins, embeds the view and asks for a frame; the
 * window stays hidden until that frame's callback. While a controller exists, window messages go
 * to the engine first.
 */
#include "engine_window.h"

#include "plugin_registrant.h"

namespace velto {

EngineWindow::EngineWindow(const EngineProject& project) : project_(project) {}

EngineWindow::~EngineWindow() {
    controller_.reset();
}

bool EngineWindow::onCreate() {
    if (!Win32Window::onCreate()) return false;

    const RECT area = clientArea();
    std::vector<const char*> arguments;
    const VeltoEngineProjectInfo info = project_.info(arguments);
    controller_.reset(veltoEngineViewControllerCreate(area.right - area.left, area.bottom - area.top, &info));
    VeltoEngine* engine = controller_ ? veltoEngineViewControllerGetEngine(controller_.get()) : nullptr;
    VeltoEngineView* view = controller_ ? veltoEngineViewControllerGetView(controller_.get()) : nullptr;
    // A controller without an engine or a view means that the start failed; create() then returns
    // false.
    if (!engine || !view) return false;

    registerPlugins(engine);
    setChildContent(veltoEngineViewGetWindow(view));
    // The window is first shown when the engine has a frame to show in it.
    veltoEngineSetNextFrameCallback(
        engine, [](void* window) { static_cast<EngineWindow*>(window)->show(); }, this);
    // Comes after the callback is set, so that a frame follows it even if one was drawn earlier.
    veltoEngineViewControllerForceRedraw(controller_.get());
    return true;
}

void EngineWindow::onDestroy() {
    // reset() stores null before the controller is destroyed, so messages sent meanwhile skip the
    // engine.
    controller_.reset();
    Win32Window::onDestroy();
}

LRESULT EngineWindow::messageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    if (controller_) {
        LRESULT result = 0;
        if (veltoEngineViewControllerHandleTopLevelWindowProc(controller_.get(), window, message, wparam, lparam,
                                                              &result)) {
            return result;
        }
    }
    if (message == WM_FONTCHANGE && controller_) {
        veltoEngineReloadSystemFonts(veltoEngineViewControllerGetEngine(controller_.get()));
    }
    return Win32Window::messageHandler(window, message, wparam, lparam);
}

}  // namespace velto
