#pragma once
// The shared start-up in Qt's terms, for the Linux start (main.cpp).
#include "start_up.h"
#include <QRect>
#include <QString>
#include <QStringList>

namespace velto::startup {

QString windowTitle();
// The main window's geometry on a screen of that logical DPI.
QRect windowGeometry(double logicalDpi);
// The running program's folder, before the application is made (QCoreApplication's own needs it):
// the kernel's link to the program, else the folder of the command it was started by.
QString programFolder(const char* command);
// libapp.so in the data folder beside the program.
QString libraryPath(const QString& programFolder);
QStringList entryArguments(const QStringList& commandLine);

}  // namespace velto::startup
