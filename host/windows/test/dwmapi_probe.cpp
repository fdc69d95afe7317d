// Stands in for the desktop window manager's library in the tests: records each window
// attribute the program sets, so a test can see the frame's dark mode, which Wine does not keep.
#include "test_record.h"
#include <windows.h>

extern "C" HRESULT WINAPI DwmSetWindowAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size) {
    std::string line = "{\"event\":\"window_attribute\",\"attribute\":" + std::to_string(attribute) +
                       ",\"size\":" + std::to_string(size);
    if (size == sizeof(BOOL) && value) line += ",\"value\":" + std::to_string(*static_cast<const BOOL*>(value));
    wchar_t title[128] = L"";
    GetWindowTextW(window, title, 128);
    velto::test::record(line + ",\"title\":" + velto::test::jsonText(velto::test::utf8(title)) + "}");
    return S_OK;
}
