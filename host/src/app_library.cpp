#include "app_library.h"

#include <QByteArrayList>
#include <QFile>
#include <dlfcn.h>
#include <vector>

namespace velto {

AppLibrary::AppLibrary(const QString& path) : library_(path) {}

AppLibrary::~AppLibrary() {
    if (loading_.joinable()) loading_.join();
}

void AppLibrary::startLoading() {
    // The loaded library stays for the process; QLibrary's own load then finds it there. When
    // this load fails, that one fails alike and says why.
    loading_ = std::thread([file = QFile::encodeName(library_.fileName())] { dlopen(file.constData(), RTLD_LAZY); });
}

bool AppLibrary::load() {
    if (loading_.joinable()) loading_.join();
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
