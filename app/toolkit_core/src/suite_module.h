#pragma once
// A module of the suite's own: a shared library built beside the application library and loaded
// at its first use, so that the libraries it brings are not mapped at start.
#include <QString>

namespace velto {

// The address of `entry` in the module `fileName`, or null with the reasons in `failure`. The
// module is looked for beside the file the suite's code was loaded from (the application
// library, or a program linked with it), then at `built`, where the build made it ("" for none).
// A loaded module stays loaded for the rest of the process: what it made may live until exit.
void* suiteModuleAddress(const char* fileName, const char* built, const char* entry, QString& failure);

// A module's entry as its own function type; null, with the reasons, when it was not found.
template <typename Entry>
struct SuiteModuleEntry {
    Entry call = nullptr;
    QString failure;
};

// Loads the module and finds its entry; a caller keeps what it found, once for the process.
template <typename Entry>
SuiteModuleEntry<Entry> suiteModuleEntry(const char* fileName, const char* built, const char* entry) {
    SuiteModuleEntry<Entry> found;
    found.call = reinterpret_cast<Entry>(suiteModuleAddress(fileName, built, entry, found.failure));
    return found;
}

}  // namespace velto
