#include "win32_window.h"

#include "start_up.h"
#include "velto_engine.h"
#include "win32_hooks.h"
#include <dwmapi.h>

namespace velto {
namespace {

constexpr wchar_t kWindowClassName[] = L"VELTO_ONE_MAIN_WINDOW";
constexpr wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kLightThemeValue[] = L"AppsUseLightTheme";
// The desktop window manager's immersive dark mode attribute; older SDK headers lack the name.
constexpr DWORD kImmersiveDarkModeAttribute = 20;
// The icon group in the program's resources.
constexpr int kAppIconId = 101;

// The live window objects, on the UI thread only.
int liveWindowCount = 0;

// Lets the non-client area (title bar, frame) follow the monitor's scale on systems that
// offer it; where User32 lacks it nothing is scaled and nothing is said.
void enableNonClientDpiScaling(HWND window) {
    HMODULE user32 = LoadLibraryW(L"User32.dll");
    if (!user32) return;
    using EnableNonClientDpiScaling = BOOL(WINAPI*)(HWND);
    auto enable = reinterpret_cast<EnableNonClientDpiScaling>(
        reinterpret_cast<void*>(win32Hooks().getProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable) enable(window);
    FreeLibrary(user32);
}

// A dark frame when the user's apps use the dark theme; where the setting cannot be read the
// frame keeps the system's look.
void applyTheme(HWND window) {
    DWORD lightTheme = 0;
    DWORD size = sizeof(lightTheme);
    if (RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, kLightThemeValue, RRF_RT_REG_DWORD, nullptr,
                     &lightTheme, &size) != ERROR_SUCCESS) {
        return;
    }
    const BOOL dark = lightTheme == 0 ? TRUE : FALSE;
    win32Hooks().setWindowAttribute(window, kImmersiveDarkModeAttribute, &dark, sizeof(dark));
}

}  // namespace

Win32Hooks& win32Hooks() {
    static Win32Hooks hooks{RegisterClassW, GetProcAddress, DwmSetWindowAttribute};
    return hooks;
}

// The one window class of the process, registered when the first window is created and
// unregistered when the last window object is gone.
class WindowClassRegistrar {
public:
    static WindowClassRegistrar& instance() {
        static WindowClassRegistrar registrar;
        return registrar;
    }

    const wchar_t* className() {
        if (!registered_) {
            WNDCLASSW windowClass{};
            windowClass.style = CS_HREDRAW | CS_VREDRAW;
            windowClass.lpfnWndProc = Win32Window::windowProc;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(kAppIconId));
            windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            windowClass.lpszClassName = kWindowClassName;
            win32Hooks().registerClass(&windowClass);
            registered_ = true;
        }
        return kWindowClassName;
    }

    void unregister() {
        UnregisterClassW(kWindowClassName, GetModuleHandleW(nullptr));
        registered_ = false;
    }

private:
    bool registered_ = false;
};

Win32Window::Win32Window() {
    ++liveWindowCount;
}

Win32Window::~Win32Window() {
    --liveWindowCount;
    destroy();
}

bool Win32Window::create(const std::wstring& title, const Point& origin, const Size& size) {
    destroy();
    const wchar_t* className = WindowClassRegistrar::instance().className();

    const HMONITOR monitor = MonitorFromPoint(POINT{origin.x, origin.y}, MONITOR_DEFAULTTONEAREST);
    const double dpi = veltoEngineGetDpiForMonitor(monitor);
    HWND window = CreateWindowW(className, title.c_str(), WS_OVERLAPPEDWINDOW, startup::scaled(origin.x, dpi),
                                startup::scaled(origin.y, dpi), startup::scaled(size.width, dpi),
                                startup::scaled(size.height, dpi), nullptr, nullptr, GetModuleHandleW(nullptr),
                                this);
    if (!window) {
        // The handle recorded at non-client create names a window that is gone already.
        window_ = nullptr;
        return false;
    }
    applyTheme(window);
    return onCreate();
}

void Win32Window::show() {
    ShowWindow(window_, SW_SHOWNORMAL);
}

void Win32Window::destroy() {
    onDestroy();
    if (window_) {
        DestroyWindow(window_);
        window_ = nullptr;
    }
    if (liveWindowCount == 0) WindowClassRegistrar::instance().unregister();
}

void Win32Window::setChildContent(HWND content) {
    childContent_ = content;
    SetParent(content, window_);
    fillClientAreaWithChild();
    SetFocus(childContent_);
}

RECT Win32Window::clientArea() const {
    RECT area{};
    GetClientRect(window_, &area);
    return area;
}

LRESULT Win32Window::messageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    switch (message) {
    case WM_DESTROY:
        window_ = nullptr;
        destroy();
        if (quitOnClose_) PostQuitMessage(0);
        return 0;
    case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE:
        if (childContent_) fillClientAreaWithChild();
        return 0;
    case WM_ACTIVATE:
        if (childContent_) SetFocus(childContent_);
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        applyTheme(window);
        return 0;
    }
    return DefWindowProcW(window_, message, wparam, lparam);
}

bool Win32Window::onCreate() {
    return true;
}

void Win32Window::onDestroy() {}

LRESULT CALLBACK Win32Window::windowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        enableNonClientDpiScaling(window);
        static_cast<Win32Window*>(create->lpCreateParams)->window_ = window;
    } else if (Win32Window* owner = fromHandle(window)) {
        return owner->messageHandler(window, message, wparam, lparam);
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

Win32Window* Win32Window::fromHandle(HWND window) {
    return reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void Win32Window::fillClientAreaWithChild() {
    const RECT area = clientArea();
    MoveWindow(childContent_, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
}

}  // namespace velto
