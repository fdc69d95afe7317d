#pragma once
// The unit tests' stand-in for the engine's embedding library and the plugin libraries, linked
// into the test program: it records what the program asks of it, in order, and a test chooses
// whether the engine and its view start and which messages the engine handles.
#include "velto_engine.h"
#include <string>
#include <vector>

namespace velto::test {

struct FakeEngine {
    bool startEngine = true;
    bool startView = true;
    UINT monitorDpi = 96;
    // A message the engine handles, with its result.
    UINT handledMessage = 0;
    LRESULT handledResult = 0;

    // "create <width>x<height>", "registrar <name>", "plugin <name> <registrar's name>",
    // "next_frame_callback", "force_redraw", "offered <message>", "reload_fonts", "resync", "destroy".
    std::vector<std::string> calls;
    std::wstring assetsPath;
    std::wstring icuDataPath;
    std::wstring applicationLibraryPath;
    std::string entryPointName;
    std::vector<std::string> entryPointArguments;
    HWND viewWindow = nullptr;
    VeltoFrameCallback frameCallback = nullptr;
    void* frameCallbackData = nullptr;
};

// Set back to FakeEngine{} by each test.
FakeEngine& fakeEngine();

}  // namespace velto::test
