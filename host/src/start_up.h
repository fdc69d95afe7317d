#pragma once
// The start-up that both hosts share, the Linux start on Qt and the Windows program: the main
// window's title and place, the data folder that holds the application library, and the
// arguments its entry point gets. Plain C++, because the Windows program is built without Qt.
#include <string>
#include <vector>

namespace velto::startup {

struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const WindowRect&) const = default;
};

// UTF-8.
inline constexpr char kWindowTitle[] = "Velto One";
// Position and size at 96 DPI.
inline constexpr WindowRect kWindowRect{10, 10, 1280, 720};
// The folder that holds the application library: beside the Linux program, and for the Windows
// program's engine relative to the program's folder.
inline constexpr char kDataFolder[] = "data";
// What the Linux start resolves in libapp.so (the Windows engine calls the library's `main`).
inline constexpr char kEntryPointName[] = "velto_app_main";

// The entry point's C signature (see app/velto_rorid_zavevid/src/main.h).
using EntryPoint = int (*)(int argc, char** argv);

// A length in 96-DPI units on a screen of that DPI: times dpi/96, cut toward zero.
int scaled(int value, double dpi);
// The main window's rectangle on a screen of that DPI.
WindowRect scaledWindowRect(double dpi);
// The arguments the entry point gets: the command line after the program name.
std::vector<std::string> entryArguments(const std::vector<std::string>& commandLine);

}  // namespace velto::startup
