#pragma once
// The calls the Windows program makes of the UI engine's Windows embedding library,
// velto_engine.dll. The engine runs the application library in the data folder; the program
// gives it a window, its messages and the plugins' registrars. The exports are listed in
// velto_engine.def, from which the program's import library is made, so that any engine
// library with these exports (the real one, or the test engine) can stand beside the program.
#include <windows.h>

extern "C" {

// What the engine is started on. The engine resolves a relative path against the folder of the
// program's own module, not the working folder, so the program starts the same from any folder.
// An empty entry-point name runs the library's default entry point `main`.
struct VeltoEngineProjectInfo {
    const wchar_t* assetsPath;
    const wchar_t* icuDataPath;
    const wchar_t* applicationLibraryPath;
    const char* entryPointName;
    int entryPointArgumentCount;
    const char** entryPointArguments;  // UTF-8
};

struct VeltoEngineViewController;
struct VeltoEngine;
struct VeltoEngineView;
struct VeltoPluginRegistrar;

using VeltoFrameCallback = void (*)(void* userData);

// A view controller of that size on an engine made from the project. The controller owns the
// engine; either the engine or the view is missing when starting them failed.
VeltoEngineViewController* veltoEngineViewControllerCreate(int width, int height,
                                                          const VeltoEngineProjectInfo* project);
// Destroys the controller with its engine and view.
void veltoEngineViewControllerDestroy(VeltoEngineViewController* controller);
VeltoEngine* veltoEngineViewControllerGetEngine(VeltoEngineViewController* controller);
VeltoEngineView* veltoEngineViewControllerGetView(VeltoEngineViewController* controller);
void veltoEngineViewControllerForceRedraw(VeltoEngineViewController* controller);
// Offers a message of the top-level window to the engine: true when the engine handled it, with
// its result in *result.
bool veltoEngineViewControllerHandleTopLevelWindowProc(VeltoEngineViewController* controller, HWND window,
                                                       UINT message, WPARAM wparam, LPARAM lparam,
                                                       LRESULT* result);

HWND veltoEngineViewGetWindow(VeltoEngineView* view);

VeltoPluginRegistrar* veltoEngineGetPluginRegistrar(VeltoEngine* engine, const char* pluginName);
// Calls back once, after the next frame the engine draws.
void veltoEngineSetNextFrameCallback(VeltoEngine* engine, VeltoFrameCallback callback, void* userData);
void veltoEngineReloadSystemFonts(VeltoEngine* engine);

UINT veltoEngineGetDpiForMonitor(HMONITOR monitor);
// Makes the engine's output streams follow the process's standard streams again, after the
// program has opened a console of its own.
void veltoEngineResyncOutputStreams();

}  // extern "C"
