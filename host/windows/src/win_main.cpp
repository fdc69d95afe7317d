// velto_rorid_zavevid on Windows: opens the main window on the UI engine, which runs the
// application library in the data folder with the command line's arguments, and runs the
// message loop until the window is closed. 0 after a close, 1 when the window cannot be made.
#include "engine_project.h"
#include "engine_window.h"
#include "host_utils.h"
#include "start_up.h"
#include <objbase.h>
#include <windows.h>

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
    velto::attachConsole();
    // The engine's platform parts (dialogs, media) expect an apartment-threaded UI thread.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    velto::EngineProject project(velto::utf16FromUtf8(velto::startup::kDataFolder));
    project.setEntryPointArguments(velto::commandLineArguments());

    velto::EngineWindow window(project);
    const velto::startup::WindowRect& rect = velto::startup::kWindowRect;
    if (!window.create(velto::utf16FromUtf8(velto::startup::kWindowTitle), {rect.x, rect.y},
                       {rect.width, rect.height})) {
        return 1;
    }
    window.setQuitOnClose(true);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    CoUninitialize();
    return 0;
}
