#pragma once
// The application's own folders: `support()` for the files it keeps (preferences, stores) and
// `temporary()` for scratch files. They come from the system's standard places, unless the
// environment variable VELTO_HOME names one root for both ($VELTO_HOME/support and
// $VELTO_HOME/tmp), which tests and local runs use so they never touch a member's own files.
// Every store that writes files asks here; a folder is created when it is first asked for.
#include <QString>

namespace velto {

class AppFolders {
public:
    // Absolute paths; empty only when the folder can be neither found nor created (one debug
    // line says why).
    static QString support();
    static QString temporary();
};

}  // namespace velto
