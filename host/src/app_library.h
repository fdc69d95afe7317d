#pragma once
// Loads the application library and calls its entry point, for the host's start.
#include "start_up.h"
#include <QLibrary>
#include <thread>

namespace velto {

class AppLibrary {
public:
    explicit AppLibrary(const QString& path);
    ~AppLibrary();

    // Starts loading the library, and the libraries it needs, on a thread of its own, so that the
    // host makes the application and its window meanwhile; load() waits for it. Nothing in the
    // library's start may then depend on the thread it is loaded on: its static objects are made
    // there, its entry point runs on the caller's.
    void startLoading();
    // Loads the library and resolves its entry point; false (see error()) when either fails.
    bool load();
    // Calls the entry point with these arguments and gives what it returned.
    int run(const QStringList& arguments);
    QString error() const { return error_; }

private:
    QLibrary library_;
    std::thread loading_;
    startup::EntryPoint entry_ = nullptr;
    QString error_;
};

}  // namespace velto
