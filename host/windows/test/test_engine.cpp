// A test engine with the embedding library's exports: it makes a view window, draws a frame
// into it when asked to redraw, records what the program asked of it and, once its first frame
// is shown, plays a few system messages to the main window (switching the user's theme to
// light on the way) and closes it. Like a real engine it takes relative paths against the
// program's folder and starts no view when the application library is not there; with
// VELTO_TEST_ENGINE_FAIL=1 it starts neither engine nor view either. It writes one line to
// standard output when it is started and records whether the process has a console.
#include "test_record.h"
#include "velto_engine.h"
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// The engine and the view hold no data; only their addresses matter, as handles that are not null.
struct VeltoEngine {};
struct VeltoEngineView {};
struct VeltoPluginRegistrar {
    std::string pluginName;
};

// The engine and view handles handed to the program point into this object, so they last only
// until veltoEngineViewControllerDestroy(). While started is false both getters return null, which
// is how a failed start shows.
struct VeltoEngineViewController {
    VeltoEngine engine;
    VeltoEngineView view;
    bool started = false;
    HWND viewWindow = nullptr;
    VeltoFrameCallback frameCallback = nullptr;
    void* frameCallbackData = nullptr;
    int frames = 0;
};

namespace {

using velto::test::jsonText;
using velto::test::record;
using velto::test::utf8;

// A private message of the view window. Posting it puts the drawing off until the program's
// message loop runs.
constexpr UINT kDrawFrame = WM_APP + 1;
constexpr wchar_t kViewClass[] = L"VeltoTestEngineView";
// The controller for the functions that are not given one, such as viewProc() and
// veltoEngineViewGetWindow(). It stays null when the engine refuses to start.
VeltoEngineViewController* theController = nullptr;
// Known only from the first frame on, when the view has been embedded; null until then, so a
// failed start has no window to close.
HWND mainWindow = nullptr;
// One registrar per plugin, as the engine makes them.
std::map<std::string, VeltoPluginRegistrar> registrars;

// Written as left, top, width and height, not as the four edges: the edges 100, 50, 1700, 950 give
// [100,50,1600,900].
std::string rectJson(const RECT& rect) {
    return std::string("[") + std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
           std::to_string(rect.right - rect.left) + "," + std::to_string(rect.bottom - rect.top) + "]";
}

HMODULE thisModule() {
    HMODULE module = nullptr;
    // Finds the module by an address inside it, since GetModuleHandleW(nullptr) would give the
    // program instead. The reference count is left alone, so there is nothing to free.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&thisModule), &module);
    return module;
}

// Runs only from the program's message loop, since a thread timer fires from DispatchMessage.
void CALLBACK closeFromLoop(HWND, UINT, UINT_PTR timer, DWORD) {
    // A timer repeats until it is killed, and this one must fire once.
    KillTimer(nullptr, timer);
    record("{\"event\":\"loop\"}");
    // Posted, so the close is handled on a later turn of the loop. The window's default handling
    // of WM_CLOSE destroys it, and WM_DESTROY then ends the loop if the window is set to quit on
    // close.
    if (mainWindow) PostMessageW(mainWindow, WM_CLOSE, 0, 0);
}

std::string versionJson() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    DWORD handle = 0;
    std::vector<char> block(GetFileVersionInfoSizeW(path, &handle));
    // A program without a version resource gives size 0 and so an empty block; the whole value is
    // then the JSON null.
    if (block.empty() || !GetFileVersionInfoW(path, 0, static_cast<DWORD>(block.size()), block.data())) return "null";
    std::string json = "{";
    for (const wchar_t* key : {L"CompanyName", L"FileDescription", L"FileVersion", L"InternalName",
                               L"OriginalFilename", L"ProductName", L"ProductVersion"}) {
        void* value = nullptr;
        UINT length = 0;
        // Looks in the string table of this one language and code page only; a key that is absent
        // there is recorded as null.
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040904e4\\") + key;
        const bool found = VerQueryValueW(block.data(), query.c_str(), &value, &length) && length > 0;
        // Each pair ends with a comma, which is right because the "fixed" member always follows
        // the last one.
        json += jsonText(utf8(key)) + ":" + (found ? jsonText(utf8(static_cast<wchar_t*>(value))) : "null") + ",";
    }
    void* fixed = nullptr;
    UINT length = 0;
    std::string version = "null";
    if (VerQueryValueW(block.data(), L"\\", &fixed, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
        const auto* info = static_cast<VS_FIXEDFILEINFO*>(fixed);
        version = jsonText(std::to_string(HIWORD(info->dwFileVersionMS)) + "." +
                           std::to_string(LOWORD(info->dwFileVersionMS)) + "." +
                           std::to_string(HIWORD(info->dwFileVersionLS)) + "." +
                           std::to_string(LOWORD(info->dwFileVersionLS)));
    }
    return json + "\"fixed\":" + version + "}";
}

int threadDpiAwareness() {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    using GetContext = DPI_AWARENESS_CONTEXT(WINAPI*)();
    using GetAwareness = int(WINAPI*)(DPI_AWARENESS_CONTEXT);
    // Both functions are looked up by name, so the library still loads on a system whose User32
    // lacks them; the result is then -1.
    auto getContext = reinterpret_cast<GetContext>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetThreadDpiAwarenessContext")));
    auto getAwareness = reinterpret_cast<GetAwareness>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext")));
    return getContext && getAwareness ? getAwareness(getContext()) : -1;
}

// What the main window looks like when the first frame is there, before and after the frame
// callback.
void recordFirstFrame(VeltoEngineViewController* controller) {
    // The program has made the view a child of its window by now, so the topmost ancestor is the
    // main window.
    mainWindow = GetAncestor(controller->viewWindow, GA_ROOT);
    RECT outer{};
    GetWindowRect(mainWindow, &outer);
    RECT client{};
    GetClientRect(mainWindow, &client);
    RECT view{};
    GetClientRect(controller->viewWindow, &view);
    wchar_t title[128] = L"";
    GetWindowTextW(mainWindow, title, 128);
    const LONG_PTR style = GetWindowLongPtrW(mainWindow, GWL_STYLE);
    const HMODULE program = GetModuleHandleW(nullptr);
    // Recorded before the callback runs, so "visible" tells whether the program kept its window
    // hidden until the first frame.
    record("{\"event\":\"frame\",\"visible\":" + std::string(IsWindowVisible(mainWindow) ? "true" : "false") +
           ",\"title\":" + jsonText(utf8(title)) + ",\"rect\":" + rectJson(outer) + ",\"client\":" + rectJson(client) +
           ",\"view\":" + rectJson(view) +
           ",\"view_is_child\":" + (GetParent(controller->viewWindow) == mainWindow ? "true" : "false") +
           ",\"overlapped_style\":" + ((style & WS_OVERLAPPEDWINDOW) == WS_OVERLAPPEDWINDOW ? "true" : "false") +
           ",\"class_icon\":" + (GetClassLongPtrW(mainWindow, GCLP_HICON) ? "true" : "false") +
           ",\"icon_group_101\":" + (FindResourceW(program, MAKEINTRESOURCEW(101), RT_GROUP_ICON) ? "true" : "false") +
           ",\"dpi_awareness\":" + std::to_string(threadDpiAwareness()) + ",\"version\":" + versionJson() + "}");
    if (controller->frameCallback) {
        // The callback is good for one frame. It is cleared before the call, so a new one that the
        // program sets from inside it is kept.
        const VeltoFrameCallback callback = controller->frameCallback;
        controller->frameCallback = nullptr;
        callback(controller->frameCallbackData);
    }
    record(std::string("{\"event\":\"shown\",\"visible\":") + (IsWindowVisible(mainWindow) ? "true" : "false") + "}");
}

// System messages as Windows would send them, to see the program pass them on: a font change,
// a switch to the light theme and a move to a monitor of another DPI.
void playSystemMessages() {
    // SendMessageW returns after the window procedure has handled the message, so what is recorded
    // next already shows its effect. mainWindow must have been set by recordFirstFrame().
    SendMessageW(mainWindow, WM_FONTCHANGE, 0, 0);
    const DWORD light = 1;
    // Written before the colour message, because the program reads this value again when that
    // message arrives. The setting stays in the current user's registry afterwards.
    RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                    L"AppsUseLightTheme", REG_DWORD, &light, sizeof(light));
    record("{\"event\":\"theme_switched\"}");
    SendMessageW(mainWindow, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    // A rectangle at 100, 50 of 1600 by 900, sent with 120 DPI, which is 125% of 96. The program
    // should move its window there, and the WM_SIZE that follows should stretch the view over the
    // new client area.
    RECT suggested{100, 50, 100 + 1600, 50 + 900};
    SendMessageW(mainWindow, WM_DPICHANGED, MAKEWPARAM(120, 120), reinterpret_cast<LPARAM>(&suggested));
    RECT outer{};
    GetWindowRect(mainWindow, &outer);
    RECT view{};
    GetClientRect(theController->viewWindow, &view);
    RECT client{};
    GetClientRect(mainWindow, &client);
    record("{\"event\":\"dpi_changed\",\"rect\":" + rectJson(outer) + ",\"client\":" + rectJson(client) +
           ",\"view\":" + rectJson(view) + "}");
}

void drawFrame(VeltoEngineViewController* controller) {
    RECT area{};
    GetClientRect(controller->viewWindow, &area);
    HDC dc = GetDC(controller->viewWindow);
    HBRUSH brush = CreateSolidBrush(RGB(106, 63, 196));
    FillRect(dc, &area, brush);
    DeleteObject(brush);
    ReleaseDC(controller->viewWindow, dc);
    // Later frames only repaint; the records, the system messages and the closing timer belong to
    // the first.
    if (++controller->frames > 1) return;
    recordFirstFrame(controller);
    playSystemMessages();
    // A timer without a window gets an id of its own, which closeFromLoop() receives and kills.
    SetTimer(nullptr, 0, 10, closeFromLoop);
}

LRESULT CALLBACK viewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Once the controller is gone, a draw message still in the queue falls through to the default
    // handling.
    if (message == kDrawFrame && theController) {
        drawFrame(theController);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

HWND makeViewWindow(int width, int height) {
    static bool registered = false;
    if (!registered) {
        WNDCLASSW viewClass{};
        viewClass.lpfnWndProc = viewProc;
        viewClass.hInstance = thisModule();
        viewClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        viewClass.lpszClassName = kViewClass;
        // Stays false when the registration fails, so the next call tries again; registering the
        // class twice would fail.
        registered = RegisterClassW(&viewClass) != 0;
    }
    // A child window needs a parent, and the main window is not known here. The view therefore
    // starts under the message-only parent, where it is not seen, until the program moves it with
    // SetParent().
    return CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height, HWND_MESSAGE, nullptr,
                           thisModule(), nullptr);
}

// A relative path taken against the folder of the program's module.
std::wstring resolved(const wchar_t* path) {
    const std::wstring given(path ? path : L"");
    // A leading backslash or a colon in second place counts as absolute, so "C:\x\app.so" is
    // returned as it is.
    const bool absolute = given.starts_with(L"\\") || (given.size() > 1 && given[1] == L':');
    if (absolute) return given;
    wchar_t program[MAX_PATH];
    // The call that yields the length also fills the buffer, and both happen before the string is
    // built from them.
    const std::wstring programPath(program, GetModuleFileNameW(nullptr, program, MAX_PATH));
    // The cut keeps the last backslash: with the program at C:\one\host.exe, "data\app.so" becomes
    // "C:\one\data\app.so".
    return programPath.substr(0, programPath.find_last_of(L'\\') + 1) + given;
}

// Returns bare members without the enclosing braces, for the caller to place inside its own
// object. With a count of 0 the argument array is never read, so it may be null.
std::string projectJson(const VeltoEngineProjectInfo* project) {
    std::string arguments = "[";
    for (int i = 0; i < project->entryPointArgumentCount; ++i) {
        if (i) arguments += ",";
        arguments += jsonText(project->entryPointArguments[i]);
    }
    return std::string("\"assets\":") + jsonText(utf8(project->assetsPath)) + ",\"icu\":" + jsonText(utf8(project->icuDataPath)) +
           ",\"library\":" + jsonText(utf8(project->applicationLibraryPath)) +
           ",\"entry_point\":" + jsonText(project->entryPointName ? project->entryPointName : "") +
           ",\"arguments\":" + arguments + "]";
}

}  // namespace

extern "C" {

VeltoEngineViewController* veltoEngineViewControllerCreate(int width, int height,
                                                          const VeltoEngineProjectInfo* project) {
    const std::wstring library = resolved(project->applicationLibraryPath);
    const bool libraryFound = GetFileAttributesW(library.c_str()) != INVALID_FILE_ATTRIBUTES;
    // Recorded before the decision to fail, so a refused start leaves this line too, with the
    // reason visible in "library_found".
    record("{\"event\":\"create\",\"width\":" + std::to_string(width) + ",\"height\":" + std::to_string(height) + "," +
           projectJson(project) + ",\"resolved_library\":" + jsonText(utf8(library.c_str())) +
           ",\"library_found\":" + (libraryFound ? "true" : "false") +
           ",\"console\":" + (GetConsoleWindow() ? "true" : "false") +
           ",\"debugger\":" + (IsDebuggerPresent() ? "true" : "false") + "}");
    std::fputs("velto test engine: started\n", stdout);
    // Flushed at once, so the line reaches the console or pipe even if the program ends early.
    std::fflush(stdout);
    auto* controller = new VeltoEngineViewController;
    char fail[8] = "";
    // When the variable is not set the buffer keeps its empty string, and the engine starts
    // normally.
    GetEnvironmentVariableA("VELTO_TEST_ENGINE_FAIL", fail, sizeof(fail));
    if (std::string(fail) == "1" || !libraryFound) {
        // Shows whether a message loop runs after all.
        SetTimer(nullptr, 0, 1, closeFromLoop);
        // A failed start still returns a controller, not null. The caller owns it and has to
        // destroy it like any other.
        return controller;
    }
    controller->viewWindow = makeViewWindow(width, height);
    controller->started = controller->viewWindow != nullptr;
    theController = controller;
    return controller;
}

void veltoEngineViewControllerDestroy(VeltoEngineViewController* controller) {
    record("{\"event\":\"destroy\"}");
    // Done while the controller still exists, since messages sent to the view during its
    // destruction can reach viewProc().
    if (controller->viewWindow) DestroyWindow(controller->viewWindow);
    if (theController == controller) theController = nullptr;
    delete controller;
}

VeltoEngine* veltoEngineViewControllerGetEngine(VeltoEngineViewController* controller) {
    return controller->started ? &controller->engine : nullptr;
}

VeltoEngineView* veltoEngineViewControllerGetView(VeltoEngineViewController* controller) {
    return controller->started ? &controller->view : nullptr;
}

void veltoEngineViewControllerForceRedraw(VeltoEngineViewController* controller) {
    record("{\"event\":\"force_redraw\"}");
    // Posted rather than drawn here: the program is still inside its onCreate(), and the first
    // frame has to come from its message loop.
    PostMessageW(controller->viewWindow, kDrawFrame, 0, 0);
}

bool veltoEngineViewControllerHandleTopLevelWindowProc(VeltoEngineViewController*, HWND, UINT message, WPARAM,
                                                       LPARAM, LRESULT*) {
    // Only noted, never handled: the false below leaves the result untouched and lets the program
    // go on to its own handling, where the font reload is recorded after this line.
    if (message == WM_FONTCHANGE) record("{\"event\":\"offered\",\"message\":\"font_change\"}");
    return false;
}

HWND veltoEngineViewGetWindow(VeltoEngineView*) {
    // The view handle carries no data, so the window comes from the current controller.
    return theController ? theController->viewWindow : nullptr;
}

VeltoPluginRegistrar* veltoEngineGetPluginRegistrar(VeltoEngine*, const char* pluginName) {
    // The map makes an entry at the first request and returns the same one for the same name
    // later. Its entries do not move when others are added, so registrars already handed out
    // remain valid.
    VeltoPluginRegistrar* registrar = &registrars[pluginName];
    registrar->pluginName = pluginName;
    record("{\"event\":\"registrar\",\"name\":" + jsonText(pluginName) +
           ",\"registrar\":" + std::to_string(reinterpret_cast<std::uintptr_t>(registrar)) + "}");
    return registrar;
}

void veltoEngineSetNextFrameCallback(VeltoEngine*, VeltoFrameCallback callback, void* userData) {
    record("{\"event\":\"next_frame_callback\"}");
    if (!theController) return;
    // There is one slot: a second call before the next frame replaces the first callback.
    theController->frameCallback = callback;
    theController->frameCallbackData = userData;
}

void veltoEngineReloadSystemFonts(VeltoEngine*) {
    record("{\"event\":\"reload_fonts\"}");
}

UINT veltoEngineGetDpiForMonitor(HMONITOR monitor) {
    UINT dpi = 0;
    // Loaded at run time, so a system without this library falls back to the screen's own DPI
    // below. No controller is needed, since the program asks before its window exists.
    if (HMODULE shcore = LoadLibraryW(L"shcore.dll")) {
        using GetDpi = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
        auto getDpi = reinterpret_cast<GetDpi>(reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")));
        UINT dpiY = 0;
        // A failed call may not leave a usable value, so it is set back to 0, which selects the
        // fallback.
        if (getDpi && getDpi(monitor, 0, &dpi, &dpiY) != S_OK) dpi = 0;
        FreeLibrary(shcore);
    }
    if (dpi == 0) {
        HDC screen = GetDC(nullptr);
        dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSX));
        ReleaseDC(nullptr, screen);
    }
    record("{\"event\":\"monitor_dpi\",\"dpi\":" + std::to_string(dpi) + "}");
    return dpi;
}

void veltoEngineResyncOutputStreams() {
    // Nothing is resynchronised here; the line only shows that the program opened a console of its
    // own and got to this call.
    record("{\"event\":\"resync_output_streams\"}");
}

}  // extern "C"
