#pragma once
// The application's own folders: `support()` for the files it keeps (preferences, stores) and
// `temporary()` for scratch files. They come from the system's standard places, unless the
// environment variable VELTO_HOME names one root for both ($VELTO_HOME/support and
// $VELTO_HOME/tmp), which tests and local runs use so they never touch a member's own files.
// Every store that writes files asks here; a folder is created when it is first asked for.
// The support folder is open to this user only (mode 0700): one found open is closed, never
// emptied.
//
// Scratch files hold decrypted media and are written by FFmpeg, so they never go to the shared
// system temporary folder: `temporary()` is a private folder ("tmp" under the cache location),
// open to this user only.
#include <QString>

namespace velto {

class AppFolders {
public:
    // Absolute paths; empty only when the folder can be neither found nor created (one debug
    // line says why).
    static QString support();
    static QString temporary();

    // Makes `path` a folder only this user may enter: an existing one is kept when it is a real
    // folder (not a link), owned by this user and closed to everyone else; anything else at
    // that name is removed and the folder made anew with mode 0700. False when that fails.
    static bool ensurePrivateFolder(const QString& path);
    // The folder `name` inside `temporary()`, made private; empty when it cannot be.
    static QString temporaryChild(const QString& name);
    // Creates `path` as a new empty file, failing when anything (a file or a link) is already
    // there, so a name planted beforehand is never followed.
    static bool createNewFile(const QString& path);
};

}  // namespace velto
