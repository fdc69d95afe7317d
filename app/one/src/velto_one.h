#pragma once
// The app shell's registry of process-wide values that its screens read, and runVeltoOne, the
// start-up that the library's entry point calls once to wire the suite and show the root screen.
#include <QString>

namespace velto {

class VeltoOne {
public:
    // The product's display name; empty until the entry point sets it.
    static QString appName;
};

// Initialises what the app needs and shows the root screen: inside the host's main window
// when there is one (host_window.h), else as a window of its own. Runs once per process, on the
// UI thread, before the first frame.
void runVeltoOne();

}  // namespace velto
