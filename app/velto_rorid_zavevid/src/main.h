#pragma once
// The application library's entry point. The host program loads libapp.so and resolves the
// exported C function `velto_app_main` (kEntryPointName), then calls it once on the UI thread,
// after it has made the QApplication and its main window and before it runs the event loop.

namespace velto {

// Names the app and hands over to runVeltoOne.
void main();

}  // namespace velto

// Gives 0 once the app is started; 1 when start-up failed (the reason is on standard error).
// The arguments are the host's command line after the program name.
extern "C" __attribute__((visibility("default"))) int velto_app_main(int argc, char** argv);
