#pragma once
// The base of a top-level window of the Windows program: registers the window class once,
// creates the window hidden at the monitor's scale, follows the system's light or dark frame
// and keeps an embedded child window filling the client area. EngineWindow derives from it.
#include <windows.h>
#include <string>

namespace velto {

class Win32Window {
public:
    struct Point {
        int x;
        int y;
    };
    struct Size {
        int width;
        int height;
    };

    Win32Window();
    virtual ~Win32Window();

    // Creates the window, hidden; origin and size are in 96-DPI units and are scaled for the
    // monitor nearest to the origin. True when the window exists and onCreate() succeeded.
    bool create(const std::wstring& title, const Point& origin, const Size& size);
    // Shows the window in its normal state.
    void show();
    // Runs onDestroy(), destroys the window if it still exists and unregisters the class once
    // no window object is left.
    void destroy();

    // When set, destroying the window ends the message loop.
    void setQuitOnClose(bool quitOnClose) { quitOnClose_ = quitOnClose; }
    // Embeds that window as the content of the client area.
    void setChildContent(HWND content);
    RECT clientArea() const;
    HWND handle() const { return window_; }

protected:
    virtual LRESULT messageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    // Called once the window exists; false makes create() fail.
    virtual bool onCreate();
    virtual void onDestroy();

private:
    friend class WindowClassRegistrar;

    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    static Win32Window* fromHandle(HWND window);
    void fillClientAreaWithChild();

    bool quitOnClose_ = false;
    HWND window_ = nullptr;
    HWND childContent_ = nullptr;
};

}  // namespace velto
