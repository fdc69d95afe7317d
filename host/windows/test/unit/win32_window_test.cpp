/*
 * Tests Win32Window with real windows while three system calls go through replaceable hooks. The
 * fixture installs replacements that note what they were asked in the global record, and puts the
 * system's functions back afterwards. CountingWindow adds counters for the created and destroyed
 * hooks and a way to make creation fail. The theme test also writes the current user's registry
 * value, because the window is expected to read the setting from there.
 */
#include "fake_engine.h"
#include "win32_hooks.h"
#include "win32_window.h"
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace velto {
namespace {

constexpr wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kLightThemeValue[] = L"AppsUseLightTheme";

// A window that counts its hooks and can refuse its create message, so that creating fails.
class CountingWindow : public Win32Window {
public:
    int created = 0;
    int destroyed = 0;
    bool refuseCreate = false;

protected:
    LRESULT messageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept override {
        // Answering WM_CREATE with -1 makes Windows destroy the new window and return null from
        // the create call. The base class does not see the message in that case.
        if (message == WM_CREATE && refuseCreate) return -1;
        return Win32Window::messageHandler(window, message, wparam, lparam);
    }
    bool onCreate() override {
        ++created;
        return Win32Window::onCreate();
    }
    void onDestroy() override { ++destroyed; }
};

struct AttributeCall {
    HWND window;
    DWORD attribute;
    BOOL value;
    DWORD size;
    // Comparing whole vectors of calls with EXPECT_EQ needs this; all four members must match.
    bool operator==(const AttributeCall&) const = default;
};

// What the replaced system calls saw.
struct Seen {
    int classRegistrations = 0;
    std::vector<std::string> lookedUp;
    bool enableMissing = false;
    std::vector<HWND> enabled;
    std::vector<LONG_PTR> userDataAtEnable;
    std::vector<AttributeCall> attributes;
};
// Global because the hooks are plain function pointers and have no other way to reach a test's
// state.
Seen seen;

ATOM WINAPI countingRegisterClass(const WNDCLASSW* windowClass) {
    ++seen.classRegistrations;
    // The class is really registered, since the tests go on to create windows of it.
    return RegisterClassW(windowClass);
}

BOOL WINAPI fakeEnableNonClientDpiScaling(HWND window) {
    seen.enabled.push_back(window);
    // Reads the user data at the moment of the call, so a test can tell whether the window object
    // was already attached by then.
    seen.userDataAtEnable.push_back(GetWindowLongPtrW(window, GWLP_USERDATA));
    return TRUE;
}

FARPROC WINAPI fakeGetProcAddress(HMODULE, LPCSTR name) {
    // The module is ignored and the same function is returned for any name, so the test has to
    // check the recorded name itself.
    seen.lookedUp.push_back(name);
    if (seen.enableMissing) return nullptr;
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&fakeEnableNonClientDpiScaling));
}

HRESULT WINAPI fakeSetWindowAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size) {
    // Reads the value as a BOOL whatever the attribute, so callers must pass at least that many
    // bytes; the size is kept for the comparison.
    seen.attributes.push_back({window, attribute, *static_cast<const BOOL*>(value), size});
    return S_OK;
}

std::wstring classOf(HWND window) {
    wchar_t name[256] = L"";
    GetClassNameW(window, name, 256);
    return name;
}

bool classRegistered(const std::wstring& name) {
    // The lookup covers classes registered for this program's module, and cbSize has to be set
    // before the call.
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    return GetClassInfoExW(GetModuleHandleW(nullptr), name.c_str(), &info) != 0;
}

// The child's rectangle in its parent's client coordinates.
RECT childRect(HWND child) {
    RECT rect{};
    GetWindowRect(child, &rect);
    // GetWindowRect answers in screen coordinates. The rectangle is converted as two points, its
    // top left and bottom right corners.
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The light-theme value as the tests set it: a DWORD, a string, or none.
void setLightTheme(std::optional<DWORD> value, bool asString = false) {
    // Deleted first, so that "none" really means no value and nothing of an earlier case remains.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, kLightThemeValue);
    if (!value) return;
    if (asString) {
        const std::wstring text = std::to_wstring(*value);
        // The size includes the terminator. For "0" that is 2 characters of 2 bytes, 4 in all and
        // the same as a DWORD, so only the type tells the two apart.
        RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, kLightThemeValue, REG_SZ, text.c_str(),
                        static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    } else {
        RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, kLightThemeValue, REG_DWORD, &*value, sizeof(DWORD));
    }
}

class Win32WindowTest : public testing::Test {
protected:
    void SetUp() override {
        test::fakeEngine() = {};
        seen = {};
        // The system's functions have to be saved before the next line replaces them, as TearDown
        // restores this copy.
        systemHooks_ = win32Hooks();
        win32Hooks() = {countingRegisterClass, fakeGetProcAddress, fakeSetWindowAttribute};
    }
    void TearDown() override { win32Hooks() = systemHooks_; }

private:
    Win32Hooks systemHooks_{};
};

TEST_F(Win32WindowTest, TheClassIsRegisteredWithTheFirstWindowAndUnregisteredWithTheLastWindowObject) {
    std::wstring className;
    {
        CountingWindow first;
        ASSERT_TRUE(first.create(L"first", {0, 0}, {200, 100}));
        className = classOf(first.handle());
        WNDCLASSEXW info{};
        info.cbSize = sizeof(info);
        ASSERT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), className.c_str(), &info));
        EXPECT_EQ(info.style, static_cast<UINT>(CS_HREDRAW | CS_VREDRAW));
        EXPECT_EQ(info.hCursor, LoadCursorW(nullptr, IDC_ARROW));
        EXPECT_EQ(info.hbrBackground, nullptr);
        EXPECT_EQ(info.lpszMenuName, nullptr);
        EXPECT_EQ(info.cbClsExtra, 0);
        EXPECT_EQ(info.cbWndExtra, 0);

        CountingWindow second;
        ASSERT_TRUE(second.create(L"second", {0, 0}, {200, 100}));
        ASSERT_TRUE(second.create(L"second again", {0, 0}, {200, 100}));
        EXPECT_EQ(classOf(second.handle()), className);
        // Three successful creates on two objects have registered the class once.
        EXPECT_EQ(seen.classRegistrations, 1);
        // A window object without a window still counts.
        first.destroy();
        EXPECT_TRUE(classRegistered(className));
    }
    // Both window objects are gone here, and the class with them. The name was copied out of the
    // scope to allow this check.
    EXPECT_FALSE(classRegistered(className));

    CountingWindow again;
    ASSERT_TRUE(again.create(L"again", {0, 0}, {200, 100}));
    EXPECT_EQ(classOf(again.handle()), className);
    EXPECT_TRUE(classRegistered(className));
    // The class had been unregistered, so the new window registers it a second time.
    EXPECT_EQ(seen.classRegistrations, 2);
}

TEST_F(Win32WindowTest, CreatingAgainDestroysTheFirstWindowAndRunsTheDestroyedHook) {
    CountingWindow window;
    ASSERT_TRUE(window.create(L"twice", {0, 0}, {200, 100}));
    const HWND first = window.handle();
    // Leaves out hook calls made up to this point, so that only those of the second create count.
    // That create may run the hook more than once, hence the check for at least one.
    window.destroyed = 0;

    ASSERT_TRUE(window.create(L"twice", {0, 0}, {200, 100}));
    EXPECT_GE(window.destroyed, 1);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_TRUE(IsWindow(window.handle()));
    EXPECT_NE(window.handle(), first);
    EXPECT_EQ(window.created, 2);
}

TEST_F(Win32WindowTest, AWindowThatCannotBeCreatedFailsWithoutTheCreatedHook) {
    CountingWindow window;
    window.refuseCreate = true;
    EXPECT_FALSE(window.create(L"refused", {0, 0}, {200, 100}));
    // The hook must stay silent, because the window is refused while it is still being created.
    EXPECT_EQ(window.created, 0);
    EXPECT_EQ(window.handle(), nullptr);
}

TEST_F(Win32WindowTest, ClosingPostsTheQuitMessageWithZeroOnlyWhenQuitOnCloseIsSet) {
    for (const bool quitOnClose : {true, false}) {
        SCOPED_TRACE(quitOnClose);
        CountingWindow window;
        ASSERT_TRUE(window.create(L"closing", {0, 0}, {200, 100}));
        window.setQuitOnClose(quitOnClose);
        SendMessageW(window.handle(), WM_CLOSE, 0, 0);
        EXPECT_EQ(window.handle(), nullptr);
        MSG message{};
        // Taking the message out of the queue keeps it from being found in the next round, where
        // none is expected.
        const bool quit = PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        EXPECT_EQ(quit, quitOnClose);
        if (quit) {
            EXPECT_EQ(message.wParam, 0u);
        }
    }
}

TEST_F(Win32WindowTest, TheChildFollowsSizeActivationAndDpiChanges) {
    CountingWindow window;
    ASSERT_TRUE(window.create(L"messages", {10, 10}, {400, 300}));
    window.show();
    EXPECT_TRUE(IsWindowVisible(window.handle()));
    // Starts at 10x10, so it can match the client area below only if the window resizes it.
    const HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, window.handle(),
                                       nullptr, GetModuleHandleW(nullptr), nullptr);
    window.setChildContent(child);
    EXPECT_TRUE(sameRect(childRect(child), window.clientArea()));
    EXPECT_EQ(GetFocus(), child);

    SetWindowPos(window.handle(), nullptr, 0, 0, 520, 360, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_TRUE(sameRect(childRect(child), window.clientArea()));

    // Takes the focus away from the child, so that the activation message has to give it back.
    SetFocus(window.handle());
    EXPECT_EQ(SendMessageW(window.handle(), WM_ACTIVATE, WA_ACTIVE, 0), 0);
    EXPECT_EQ(GetFocus(), child);

    // The window must take over the suggested rectangle as it is: from 30,40 to 670,520, which is
    // 640x480. The child then has to fit the new client area.
    RECT suggested{30, 40, 30 + 640, 40 + 480};
    EXPECT_EQ(SendMessageW(window.handle(), WM_DPICHANGED, MAKEWPARAM(120, 120), reinterpret_cast<LPARAM>(&suggested)),
              0);
    RECT outer{};
    GetWindowRect(window.handle(), &outer);
    EXPECT_TRUE(sameRect(outer, suggested));
    EXPECT_TRUE(sameRect(childRect(child), window.clientArea()));
}

TEST_F(Win32WindowTest, TheWindowObjectIsTheUserDataFromNonClientCreateOnWithOrWithoutDpiScaling) {
    for (const bool missing : {false, true}) {
        SCOPED_TRACE(missing);
        // Each round starts with an empty record, since SetUp runs only once for both.
        seen = {};
        seen.enableMissing = missing;
        CountingWindow window;
        ASSERT_TRUE(window.create(L"user data", {0, 0}, {200, 100}));
        EXPECT_EQ(GetWindowLongPtrW(window.handle(), GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&window));
        EXPECT_EQ(seen.lookedUp, std::vector<std::string>{"EnableNonClientDpiScaling"});
        if (missing) {
            EXPECT_TRUE(seen.enabled.empty());
        } else {
            EXPECT_EQ(seen.enabled, std::vector<HWND>{window.handle()});
            // The object was already attached when scaling was enabled, which happens while the
            // window is still being created.
            EXPECT_EQ(seen.userDataAtEnable, std::vector<LONG_PTR>{reinterpret_cast<LONG_PTR>(&window)});
        }
    }
}

TEST_F(Win32WindowTest, TheFrameFollowsTheLightThemeValueWhereItCanBeRead) {
    struct Case {
        const char* name;
        std::optional<DWORD> value;
        bool asString;
        std::optional<BOOL> dark;
    };
    // Only a numeric 0 means dark, and any other number means light. Where the value is absent or
    // is a string, dark is empty and no attribute call at all is expected.
    const Case cases[] = {
        {"dark", 0, false, TRUE},
        {"light", 1, false, FALSE},
        {"any other number is light", 7, false, FALSE},
        {"no value", std::nullopt, false, std::nullopt},
        {"not a number", 0, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen = {};
        setLightTheme(c.value, c.asString);
        // Created after the registry value is set, because the theme is read during creation.
        CountingWindow window;
        ASSERT_TRUE(window.create(L"theme", {0, 0}, {200, 100}));
        std::vector<AttributeCall> expected;
        if (c.dark) expected.push_back({window.handle(), 20, *c.dark, sizeof(BOOL)});
        EXPECT_EQ(seen.attributes, expected);
    }

    setLightTheme(0);
    seen = {};
    CountingWindow window;
    ASSERT_TRUE(window.create(L"theme", {0, 0}, {200, 100}));
    setLightTheme(1);
    EXPECT_EQ(SendMessageW(window.handle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0), 0);
    // The first call comes from creating the window with the value 0, the second from the colour
    // message after the value became 1. This shows that the registry is read again and the first
    // answer is not kept.
    const std::vector<AttributeCall> expected{{window.handle(), 20, TRUE, sizeof(BOOL)},
                                              {window.handle(), 20, FALSE, sizeof(BOOL)}};
    EXPECT_EQ(seen.attributes, expected);
    // Removes the value, so that windows in later tests find none.
    setLightTheme(std::nullopt);
}

}  // namespace
}  // namespace velto
