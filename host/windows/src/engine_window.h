#pragma once
// The main window: a Win32Window whose client area is the UI engine's view. It starts the
// engine on its project when the window is created, registers the plugins, shows the window
// once the engine has drawn its first frame and hands the window's messages to the engine.
#include "engine_project.h"
#include "velto_engine.h"
#include "win32_window.h"
#include <memory>

namespace velto {

class EngineWindow : public Win32Window {
public:
    explicit EngineWindow(const EngineProject& project);
    ~EngineWindow() override;

protected:
    LRESULT messageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;
    bool onCreate() override;
    void onDestroy() override;

private:
    struct ControllerDeleter {
        void operator()(VeltoEngineViewController* controller) const { veltoEngineViewControllerDestroy(controller); }
    };

    EngineProject project_;
    std::unique_ptr<VeltoEngineViewController, ControllerDeleter> controller_;
};

}  // namespace velto
