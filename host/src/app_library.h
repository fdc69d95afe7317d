#pragma once
// Loads the application library and calls its entry point, for the host's start.
#include "start_up.h"
#include <QLibrary>

namespace velto {

class AppLibrary {
public:
    explicit AppLibrary(const QString& path);

    // Loads the library and resolves its entry point; false (see error()) when either fails.
    bool load();
    // Calls the entry point with these arguments and gives what it returned.
    int run(const QStringList& arguments);
    QString error() const { return error_; }

private:
    QLibrary library_;
    startup::EntryPoint entry_ = nullptr;
    QString error_;
};

}  // namespace velto
