#pragma once
// The start-up values every host shares (this Linux start and the later Windows host): the
// main window's title and place, where the application library lies and what it exports.
#include <QRect>
#include <QString>
#include <QStringList>

namespace velto::startup {

inline const QString kWindowTitle = QStringLiteral("Velto One");
// Position and size at 96 dpi.
inline constexpr QRect kWindowRect{10, 10, 1280, 720};
// The folder beside the program that holds the application library.
inline const QString kDataFolder = QStringLiteral("data");
inline constexpr char kEntryPointName[] = "velto_app_main";

// The entry point's C signature (see app/velto_rorid_zavevid/src/main.h).
using EntryPoint = int (*)(int argc, char** argv);

// The window's rectangle scaled for a screen of that logical DPI.
QRect scaledWindowRect(double logicalDpi);
// The library file in `data` beside the program: libapp.so here, app.dll on Windows.
QString libraryPath(const QString& programFolder);
// The arguments the entry point gets: the command line after the program name.
QStringList entryArguments(const QStringList& commandLine);

}  // namespace velto::startup
