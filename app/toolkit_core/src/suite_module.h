#pragma once
// A module of the suite's own: a shared library built beside the application library and loaded
// at its first use, so that the libraries it brings are not mapped at start.
#include <QString>
#include <QStringList>

namespace velto {

// Where a module named `fileName` is looked for: beside the file the code at `anchor` was loaded
// from (the application library, or a program linked with it), then at `built`, where the build
// made it ("" for none).
QStringList suiteModulePaths(const void* anchor, const QString& fileName, const QString& built);

// The address of `entry` in the first of `paths` that loads and has it, or null with the reasons
// in `failure`. A loaded module stays loaded for the rest of the process: what it made may live
// until exit.
void* suiteModuleEntry(const QStringList& paths, const char* entry, const QString& fileName, QString& failure);

}  // namespace velto
