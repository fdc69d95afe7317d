#pragma once
// The system calls of Win32Window that the unit tests replace to see them or to make them fail:
// the registration of the window class, the look-up of a function in User32.dll by name and the
// setting of a frame attribute by the desktop window manager. They are the system's own unless a
// test has set them.
#include <windows.h>

namespace velto {

struct Win32Hooks {
    ATOM(WINAPI* registerClass)(const WNDCLASSW* windowClass);
    FARPROC(WINAPI* getProcAddress)(HMODULE module, LPCSTR name);
    HRESULT(WINAPI* setWindowAttribute)(HWND window, DWORD attribute, LPCVOID value, DWORD size);
};

Win32Hooks& win32Hooks();

}  // namespace velto
