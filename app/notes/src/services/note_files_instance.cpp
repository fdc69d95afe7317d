// The process's note files: the preferences, the support folder, the service and the account.
#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "notes/src/services/note_files.h"
#include "platform/src/app_folders.h"
#include "platform/src/preferences.h"

#include <QDir>

namespace velto {

NoteFiles& NoteFiles::instance() {
    static NoteFiles* const files = [] {
        NoteFilesSetup setup;
        setup.prefs = &Preferences::instance();
        setup.folder = QDir(AppFolders::support()).filePath(QStringLiteral("notes_files"));
        setup.api = std::make_shared<ApiClient>(serviceTimeout);
        setup.account = [] { return VeltoAccount::instance().account(); };
        return new NoteFiles(std::move(setup));
    }();
    return *files;
}

}  // namespace velto
