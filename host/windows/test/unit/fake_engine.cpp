/*
 * Implements the engine's C interface and the plugins' registration functions on top of one shared
 * FakeEngine. Calls that matter to the tests are appended to its call list, and its fields decide
 * what the getters and the message handler answer. A controller made by the create function owns
 * the engine and view objects whose addresses the getters give out, and it lives until the destroy
 * function deletes it.
 */
#include "fake_engine.h"

#include "velto_plugins.h"
#include <map>

// The engine and view carry no data; their addresses serve as the handles.
struct VeltoEngine {};
struct VeltoEngineView {};
struct VeltoPluginRegistrar {
    // Lets a registration function report whose registrar it was given.
    std::string pluginName;
};
struct VeltoEngineViewController {
    VeltoEngine engine;
    VeltoEngineView view;
};

namespace velto::test {

FakeEngine& fakeEngine() {
    // One object for the whole program. Assigning a new FakeEngine to it forgets viewWindow
    // without destroying that window, so reset it only while no controller is alive.
    static FakeEngine engine;
    return engine;
}

}  // namespace velto::test

namespace {

using velto::test::fakeEngine;

void recordPlugin(const char* name, VeltoPluginRegistrar* registrar) {
    // A null registrar is recorded as "none" instead of being followed.
    fakeEngine().calls.push_back(std::string("plugin ") + name + " " + (registrar ? registrar->pluginName : "none"));
}

}  // namespace

extern "C" {

VeltoEngineViewController* veltoEngineViewControllerCreate(int width, int height,
                                                          const VeltoEngineProjectInfo* project) {
    auto& engine = fakeEngine();
    engine.calls.push_back("create " + std::to_string(width) + "x" + std::to_string(height));
    // The strings are copied, so the tests can read them after the caller's project info is gone.
    engine.assetsPath = project->assetsPath;
    engine.icuDataPath = project->icuDataPath;
    engine.applicationLibraryPath = project->applicationLibraryPath;
    engine.entryPointName = project->entryPointName;
    // The arguments are a pointer and a count; a count of 0 leaves an empty list.
    engine.entryPointArguments.assign(project->entryPointArguments,
                                      project->entryPointArguments + project->entryPointArgumentCount);
    if (engine.startView) {
        // A child window needs a parent from the start, so it begins under the message-only parent
        // and stays out of sight until the host window takes it over.
        engine.viewWindow = CreateWindowExW(0, L"STATIC", L"view", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                                            HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    // A controller is returned even when the engine or the view is set not to start; that failure
    // shows only as null from the getters below.
    return new VeltoEngineViewController;
}

void veltoEngineViewControllerDestroy(VeltoEngineViewController* controller) {
    auto& engine = fakeEngine();
    engine.calls.push_back("destroy");
    if (engine.viewWindow) DestroyWindow(engine.viewWindow);
    // Cleared so that a later request for the view's window does not return a destroyed handle.
    engine.viewWindow = nullptr;
    delete controller;
}

VeltoEngine* veltoEngineViewControllerGetEngine(VeltoEngineViewController* controller) {
    return fakeEngine().startEngine ? &controller->engine : nullptr;
}

VeltoEngineView* veltoEngineViewControllerGetView(VeltoEngineViewController* controller) {
    return fakeEngine().startView ? &controller->view : nullptr;
}

void veltoEngineViewControllerForceRedraw(VeltoEngineViewController*) {
    fakeEngine().calls.push_back("force_redraw");
}

bool veltoEngineViewControllerHandleTopLevelWindowProc(VeltoEngineViewController*, HWND, UINT message, WPARAM,
                                                       LPARAM, LRESULT* result) {
    auto& engine = fakeEngine();
    // Only these two messages are recorded. Windows sends many others, which would make the call
    // list differ from run to run. A handledMessage of 0 means none, although 0 is also a valid
    // message number.
    if (message == WM_FONTCHANGE || (message == engine.handledMessage && message != 0)) {
        engine.calls.push_back("offered " + std::to_string(message));
    }
    // The result is left untouched when the message is not handled.
    if (message != engine.handledMessage || message == 0) return false;
    *result = engine.handledResult;
    return true;
}

HWND veltoEngineViewGetWindow(VeltoEngineView*) {
    return fakeEngine().viewWindow;
}

VeltoPluginRegistrar* veltoEngineGetPluginRegistrar(VeltoEngine*, const char* pluginName) {
    // The map outlives the single tests, and std::map does not move its elements, so a returned
    // pointer stays valid as more names are added. Asking twice for one name gives the same
    // registrar.
    static std::map<std::string, VeltoPluginRegistrar> registrars;
    fakeEngine().calls.push_back(std::string("registrar ") + pluginName);
    VeltoPluginRegistrar& registrar = registrars[pluginName];
    registrar.pluginName = pluginName;
    return &registrar;
}

void veltoEngineSetNextFrameCallback(VeltoEngine*, VeltoFrameCallback callback, void* userData) {
    auto& engine = fakeEngine();
    engine.calls.push_back("next_frame_callback");
    // The callback is only stored; a test calls it to play the first frame.
    engine.frameCallback = callback;
    engine.frameCallbackData = userData;
}

void veltoEngineReloadSystemFonts(VeltoEngine*) {
    fakeEngine().calls.push_back("reload_fonts");
}

UINT veltoEngineGetDpiForMonitor(HMONITOR) {
    return fakeEngine().monitorDpi;
}

void veltoEngineResyncOutputStreams() {
    fakeEngine().calls.push_back("resync");
}

// VELTO_FAKE_PLUGIN(ZstdPlugin) defines ZstdPluginRegisterWithRegistrar, which records the name
// "ZstdPlugin". Inside the extern "C" block the function keeps the plain name that the program
// links against.
#define VELTO_FAKE_PLUGIN(name) \
    void name##RegisterWithRegistrar(VeltoPluginRegistrar* registrar) { recordPlugin(#name, registrar); }

VELTO_FAKE_PLUGIN(AudioPlayerPlugin)
VELTO_FAKE_PLUGIN(BatteryStatePlugin)
VELTO_FAKE_PLUGIN(CameraCapturePlugin)
VELTO_FAKE_PLUGIN(FfmpegRunnerPlugin)
VELTO_FAKE_PLUGIN(FileDialogsPlugin)
VELTO_FAKE_PLUGIN(SecureStoragePlugin)
VELTO_FAKE_PLUGIN(WebRtcPlugin)
VELTO_FAKE_PLUGIN(GeolocationPlugin)
VELTO_FAKE_PLUGIN(ClipboardPicturesPlugin)
VELTO_FAKE_PLUGIN(AudioRecorderPlugin)
VELTO_FAKE_PLUGIN(ScreenBrightnessPlugin)
VELTO_FAKE_PLUGIN(ShareSheetPlugin)
VELTO_FAKE_PLUGIN(SpeechToTextPlugin)
VELTO_FAKE_PLUGIN(UrlOpenerPlugin)
VELTO_FAKE_PLUGIN(VideoPlayerPlugin)
VELTO_FAKE_PLUGIN(ZstdPlugin)

}  // extern "C"
