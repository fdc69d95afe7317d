// The notes row of the Yourself page: the newest written note's title and time, the words for
// no notes, and the store as what it listens to.
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "notes/src/services/note_files.h"
#include "notes/src/services/notes.h"
#include "one/src/service_wiring.h"

#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(NotesRow, ShowsTheNewestWrittenNoteAndFollowsTheStore) {
    QTemporaryDir dir;
    VirtualTime time;
    Preferences prefs(QDir(dir.path()).filePath("preferences.json"));
    NoteFilesSetup fileSetup;
    fileSetup.prefs = &prefs;
    fileSetup.folder = QDir(dir.path()).filePath("files");
    fileSetup.api = std::make_shared<ApiClient>(SharedHttp::client(), "http://127.0.0.1:9", NoteFiles::serviceTimeout);
    fileSetup.account = [] { return std::optional<DeviceAccount>(); };
    NoteFiles files(fileSetup);
    NotesSetup setup;
    setup.prefs = &prefs;
    setup.files = &files;
    setup.textsFolder = QDir(dir.path()).filePath("velto_notes");
    setup.api = std::make_shared<ApiClient>(SharedHttp::client(), "http://127.0.0.1:9", Notes::serviceTimeout);
    Notes notes(std::move(setup));
    waitForTask(notes.load());
    const YourselfRow row = notesRow(notes);
    EXPECT_EQ(row.listenable, &notes);
    EXPECT_EQ(row.title, "Document Scanning, Signing, Editing, Lists and Spreadsheets");
    EXPECT_EQ(row.subtitle(), "Notes, lists and spreadsheets, saved to your account.");
    EXPECT_FALSE(row.lastChanged());

    const QString older = notes.create().id;
    notes.write(older, "Shopping\nmilk");
    time.advance(std::chrono::minutes(1));
    const QString newer = notes.create().id;
    notes.write(newer, "Trip plans");
    time.advance(std::chrono::minutes(1));
    // A new note still blank is not the newest written one.
    notes.create();
    EXPECT_EQ(row.subtitle(), "Trip plans");
    EXPECT_EQ(row.lastChanged(), notes.byId(newer)->editedAt);
    notes.write(older, "Shopping\nmilk, eggs");
    EXPECT_EQ(row.subtitle(), "Shopping");
}

}  // namespace
}  // namespace velto
