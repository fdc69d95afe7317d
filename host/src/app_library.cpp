#include "app_library.h"

#include <QByteArrayList>
#include <vector>

namespace velto {

AppLibrary::AppLibrary(const QString& path) : library_(path) {}

bool AppLibrary::load() {
    if (!library_.load()) {
        error_ = "cannot load the application library " + library_.fileName() + ": " +
                 library_.errorString();
        return false;
    }
    entry_ = reinterpret_cast<startup::EntryPoint>(library_.resolve(startup::kEntryPointName));
    if (!entry_) {
        error_ = library_.fileName() + " has no entry point " + startup::kEntryPointName;
        return false;
    }
    return true;
}

int AppLibrary::run(const QStringList& arguments) {
    QByteArrayList bytes;
    for (const QString& argument : arguments) bytes.append(argument.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& argument : bytes) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return entry_(int(bytes.size()), argv.data());
}

}  // namespace velto
