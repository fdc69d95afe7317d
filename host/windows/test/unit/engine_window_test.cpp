/*
 * Checks how EngineWindow drives the engine, by creating real windows against the fake engine and
 * reading back what it recorded. A test first sets the fake's switches, then creates a window,
 * then compares the ordered call list and the captured project values. The fake is shared by the
 * whole program, so its state has to be set back before each scenario, or calls of an earlier
 * window would show up in the lists.
 */
#include "engine_window.h"
#include "fake_engine.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace velto {
namespace {

using test::fakeEngine;

// The order counts: the registrar requests are compared with this list element by element.
const std::vector<std::string> kPlugins{
    "AudioPlayerPlugin", "BatteryStatePlugin", "CameraCapturePlugin", "FfmpegRunnerPlugin",
    "FileDialogsPlugin", "FirebaseCorePlugin", "SecureStoragePlugin", "WebRtcPlugin",
    "GeolocationPlugin", "ClipboardPicturesPlugin", "AudioRecorderPlugin", "ScreenBrightnessPlugin",
    "ShareSheetPlugin", "SpeechToTextPlugin", "UrlOpenerPlugin", "VideoPlayerPlugin", "ZstdPlugin",
};

std::vector<std::string> callsStartingWith(const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& call : fakeEngine().calls) {
        if (call.starts_with(prefix)) found.push_back(call);
    }
    return found;
}

// A missing call gives -1, so an EXPECT_LT with that call on its right-hand side fails instead of
// passing unnoticed.
int indexOf(const std::string& call) {
    const auto& calls = fakeEngine().calls;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i] == call) return static_cast<int>(i);
    }
    return -1;
}

EngineProject project() {
    EngineProject project(L"data");
    // The argument with a space shows that arguments arrive whole, neither split nor quoted.
    project.setEntryPointArguments({"a", "b c"});
    return project;
}

class EngineWindowTest : public testing::Test {
protected:
    void SetUp() override { fakeEngine() = {}; }
};

TEST_F(EngineWindowTest, StartsTheEngineOnTheProjectAndRegistersThePluginsBeforeTheFirstFrame) {
    EngineWindow window(project());
    ASSERT_TRUE(window.create(L"engine", {10, 10}, {640, 360}));

    const RECT client = window.clientArea();
    // The engine gets the size of the client area, which is why the expected text is built from it
    // and not from the 640x360 passed to create.
    EXPECT_EQ(fakeEngine().calls.front(),
              "create " + std::to_string(client.right) + "x" + std::to_string(client.bottom));
    EXPECT_EQ(fakeEngine().assetsPath, L"data\\velto_assets");
    EXPECT_EQ(fakeEngine().icuDataPath, L"data\\icudtl.dat");
    EXPECT_EQ(fakeEngine().applicationLibraryPath, L"data\\app.so");
    EXPECT_EQ(fakeEngine().entryPointName, "");
    EXPECT_EQ(fakeEngine().entryPointArguments, (std::vector<std::string>{"a", "b c"}));

    std::vector<std::string> registrars;
    std::vector<std::string> handed;
    for (const std::string& name : kPlugins) {
        registrars.push_back("registrar " + name);
        // A registrar is requested for FirebaseCorePlugin too, but no "plugin" entry is expected
        // for it. The name appears twice in the others because the second one comes from the
        // registrar handed over, which proves that each plugin got its own.
        if (name != "FirebaseCorePlugin") handed.push_back("plugin " + name + " " + name);
    }
    EXPECT_EQ(callsStartingWith("registrar "), registrars);
    EXPECT_EQ(callsStartingWith("plugin "), handed);
    EXPECT_LT(indexOf("registrar ZstdPlugin"), indexOf("next_frame_callback"));
    EXPECT_LT(indexOf("next_frame_callback"), indexOf("force_redraw"));

    const HWND view = fakeEngine().viewWindow;
    EXPECT_EQ(GetParent(view), window.handle());
    RECT viewArea{};
    GetClientRect(view, &viewArea);
    EXPECT_EQ(viewArea.right, client.right);
    EXPECT_EQ(viewArea.bottom, client.bottom);

    // The window stays hidden until the engine reports its first frame. The fake only stores the
    // callback, so the test has to run it itself.
    EXPECT_FALSE(IsWindowVisible(window.handle()));
    ASSERT_NE(fakeEngine().frameCallback, nullptr);
    fakeEngine().frameCallback(fakeEngine().frameCallbackData);
    EXPECT_TRUE(IsWindowVisible(window.handle()));
}

TEST_F(EngineWindowTest, WithoutEngineOrViewCreatingFailsAndTheControllerIsReleased) {
    struct Case {
        const char* name;
        bool engine;
        bool view;
    };
    const Case cases[] = {{"no engine", false, true}, {"no view", true, false}, {"neither", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole loop, so each case clears the calls and switches left by
        // the one before.
        fakeEngine() = {};
        fakeEngine().startEngine = c.engine;
        fakeEngine().startView = c.view;
        {
            // The inner scope ends the window's life before the calls are checked: the failed
            // create and the destructor together must release the controller exactly once.
            EngineWindow window(project());
            EXPECT_FALSE(window.create(L"engine", {10, 10}, {640, 360}));
            EXPECT_EQ(callsStartingWith("registrar "), std::vector<std::string>{});
            EXPECT_EQ(fakeEngine().frameCallback, nullptr);
        }
        EXPECT_EQ(callsStartingWith("destroy"), std::vector<std::string>{"destroy"});
    }
}

TEST_F(EngineWindowTest, MessagesGoToTheEngineFirst) {
    fakeEngine().handledMessage = WM_APP + 7;
    fakeEngine().handledResult = 42;
    EngineWindow window(project());
    ASSERT_TRUE(window.create(L"engine", {10, 10}, {640, 360}));
    // Drops the calls made while creating, so that the whole list can be compared below.
    fakeEngine().calls.clear();

    EXPECT_EQ(SendMessageW(window.handle(), WM_APP + 7, 0, 0), 42);
    // The fake records this message but does not handle it, so the window goes on to its own
    // handling and reloads the fonts.
    SendMessageW(window.handle(), WM_FONTCHANGE, 0, 0);
    EXPECT_EQ(fakeEngine().calls, (std::vector<std::string>{"offered " + std::to_string(WM_APP + 7),
                                                            "offered " + std::to_string(WM_FONTCHANGE),
                                                            "reload_fonts"}));
}

TEST_F(EngineWindowTest, DestroyingTheWindowReleasesTheEngine) {
    EngineWindow window(project());
    ASSERT_TRUE(window.create(L"engine", {10, 10}, {640, 360}));
    fakeEngine().calls.clear();
    SendMessageW(window.handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(window.handle(), nullptr);
    // The window object is still alive here, so the release comes from closing the window and not
    // from the destructor.
    EXPECT_EQ(fakeEngine().calls, std::vector<std::string>{"destroy"});
}

}  // namespace
}  // namespace velto
