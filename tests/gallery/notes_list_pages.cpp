// The notes page (empty, with rows, and its card in each saving state), its new-note menu and
// its delete and leave questions, and the note editor on a plain note and on a note of blocks.
// Each page has a store of its own in a folder of its own, not the process's.
#include "gallery.h"
#include "gallery_helpers.h"

#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "notes/src/models/note_doc.h"
#include "notes/src/services/note_files.h"
#include "notes/src/services/notes.h"
#include "notes/src/ui/note_editor_page.h"
#include "notes/src/ui/notes_page.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

using namespace velto;

namespace {

// A store in a folder of its own; `signedIn` says whether a member is signed in for it.
struct GalleryNotes {
    // Answers the store's questions about the account without a real one: ensure() finishes at
    // once, and watch() returns an empty connection and drops its callback. A change of signedIn
    // is therefore noticed only when account() is next asked.
    struct Account final : NotesAccount {
        std::optional<DeviceAccount> account() const override {
            return signedIn ? std::optional<DeviceAccount>(DeviceAccount{7, 71, "gallery", {}}) : std::nullopt;
        }
        QCoro::Task<> ensure() override { co_return; }
        QMetaObject::Connection watch(QObject*, std::function<void()>) override { return {}; }
        bool signedIn = false;
    };
    // The order of the members matters. The folder must exist before the preferences path is built
    // from it, and members are destroyed from last to first, so the notes go while the preferences
    // and account they point to are still there, and the folder is removed last.
    QTemporaryDir dir;
    Preferences prefs{QDir(dir.path()).filePath("preferences.json")};
    Account account;
    // Another name for the account's flag, so a page can write notes.signedIn. It refers into this
    // same object, which therefore has to stay where it was made.
    bool& signedIn = account.signedIn;
    std::unique_ptr<Notes> notes;

    explicit GalleryNotes(bool toAccount) {
        // Set before the store is built and loaded, so the choice is already there when load()
        // runs.
        prefs.setBool("velto_notes.save_to_account", toAccount);
        NotesSetup setup;
        setup.prefs = &prefs;
        setup.textsFolder = QDir(dir.path()).filePath("velto_notes");
        setup.api = std::make_shared<ApiClient>(SharedHttp::client(), "http://127.0.0.1:9", Notes::serviceTimeout);
        // Pictures are the one thing the stores share: they go to the process's NoteFiles, which
        // is why blocksNote() can add a picture before any store exists.
        setup.files = &NoteFiles::instance();
        setup.account = &account;
        notes = std::make_unique<Notes>(std::move(setup));
        waitForTask(notes->load());
        gallery::nameNoteMembers();  // the shared note's owner
    }
    // Creates an empty note and then fills it; the id it returns is what an editor page needs to
    // open the note.
    QString write(const QString& text) {
        const QString id = notes->create().id;
        notes->write(id, text);
        return id;
    }
};

// Stores live as long as the gallery run: pages keep them by reference.
GalleryNotes& notesStore(bool toAccount) {
    // Each call adds a new store, even for the same argument. The vector holds pointers, so the
    // stores keep their addresses when it grows and references handed out earlier stay good.
    static std::vector<std::unique_ptr<GalleryNotes>> made;
    made.push_back(std::make_unique<GalleryNotes>(toAccount));
    return *made.back();
}

void sampleNotes(GalleryNotes& notes) {
    notes.write(NoteDoc::write({TextBlock{"Groceries for the weekend"},
                                ListBlock{{{"Milk", true}, {"Bread", false}, {"Tomatoes", false}}, "Shop"}}));
    // Two sheets in one note, one with a formula: 30*12.5 gives 375 beside the plain 850.
    notes.write(NoteDoc::write({SheetBlock{Sheet(QList<QStringList>{{"Rent", "850"}, {"Food", "=30*12.5"}}), "Budget"},
                                SheetBlock{Sheet(QList<QStringList>{{"Bus", "2.80"}}), "Fares"}}));
    Note theirs;
    theirs.id = Note::localId(12, "gallerytrip");
    theirs.text = "Trip to the lakes\nTrain at 8:15, tickets in the drawer.";
    theirs.owner = 12;
    theirs.role = "view";
    // Counted back from the gallery's clock, so the note is three days old (259,200,000 ms)
    // whatever day the gallery runs.
    theirs.editedAt = Timestamp::fromMillis(Clock::nowUtc().millis() - 3LL * 24 * 3600 * 1000);
    // keep() takes the note whole, with its owner, role and time. write() would not do here,
    // because it starts from a note newly created in this store.
    notes.notes->keep(theirs);
    notes.write("Ideas for the garden\nMore roses by the gate, a bench under the apple tree.");
}

// The page gets the process's VeltoAccount, while the store it shows asks its own Account. Setting
// signedIn therefore changes what the store knows and leaves VeltoAccount alone.
QWidget* notesPage(QWidget* host, GalleryNotes& notes) {
    return new NotesPage(*notes.notes, VeltoAccount::instance(), NoteFiles::instance(), AppLifecycle::instance(),
                         NotesPage::pageTitle, host);
}

QWidget* withRows(QWidget* host) {
    GalleryNotes& notes = notesStore(false);
    sampleNotes(notes);
    return notesPage(host, notes);
}

// A note shared by Ana whose title is markup with a 300-letter word.
QWidget* withMarkupTitle(QWidget* host) {
    GalleryNotes& notes = notesStore(false);
    Note theirs;
    theirs.id = Note::localId(12, "gallerymarkup");
    theirs.text = gallery::hostile("Trip") + "\nTrain at 8:15.";
    theirs.owner = 12;
    theirs.role = "view";
    theirs.editedAt = Timestamp::fromMillis(Clock::nowUtc().millis() - 3LL * 24 * 3600 * 1000);
    notes.notes->keep(theirs);
    return notesPage(host, notes);
}

// The three flags pick the state of the card: an account store with nobody signed in, one with
// everything sent, or one with a note still to send. The member is signed in only after the store
// has loaded and the note is written.
QWidget* inState(QWidget* host, bool toAccount, bool signedIn, bool unsent) {
    GalleryNotes& notes = notesStore(toAccount);
    notes.write("Ideas for the garden\nMore roses by the gate.");
    notes.signedIn = signedIn;
    if (!unsent)
        for (Note note : notes.notes->all()) {
            // A note counts as saved here when it is no longer dirty and has a server time. The
            // loop changes a copy and keeps it again; with `unsent` true the note stays as write()
            // left it.
            note.dirty = false;
            note.serverAt = "2024-01-01T00:00:00Z";
            notes.notes->keep(note);
        }
    return notesPage(host, notes);
}

// Finds the button by its accessible name, so that name must match the page's text exactly;
// without a match nothing is pressed. It returns right after the first click, since the click may
// change the page's widgets while the list still points to the old ones.
void pressTrailing(QWidget* page, const QString& name) {
    for (QToolButton* button : page->findChildren<QToolButton*>())
        if (button->accessibleName() == name) {
            button->click();
            return;
        }
}

QWidget* noteEditorOn(QWidget* host, const QString& text) {
    GalleryNotes& notes = notesStore(false);
    const QString id = notes.write(text);
    return new NoteEditorPage(id, std::nullopt, *notes.notes, NoteFiles::instance(), host);
}

// The picture has to be stored first, because the document block holds only the reference that
// add() returns. In the sheet Boxes comes to 20*1.5 = 30, and All to 120 + 30 = 150.
QString blocksNote() {
    QImage picture(300, 400, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const QByteArray bytes = gallery::imageFileBytes(picture);
    const QString page = waitForTask(NoteFiles::instance().add(bytes, "image/png"));
    return NoteDoc::write({TextBlock{"Moving day"},
                           ListBlock{{{"Book the van", true}, {"Pack the kitchen", false}}, "To do"},
                           SheetBlock{Sheet(QList<QStringList>{{"Van", "120"}, {"Boxes", "=20*1.5"}, {"All", "=SUM(B1:B2)"}}), "Costs"},
                           DocBlock{"Lease", {page}}, TextBlock{"Keys go to the agent."}});
}

// The value is never read: setting it is what registers the pages as the program starts. The
// functions in the rows run later, when a page is built.
[[maybe_unused]] const bool notesListPages = gallery::addPages(
    "notes",
    {
        {"notes-empty", [](QWidget* host) { return notesPage(host, notesStore(false)); }, gallery::windowHeight},
        {"notes-rows", withRows, gallery::windowHeight},
        {"notes-rows-markup-title", withMarkupTitle, gallery::windowHeight},
        {"notes-signed-out", [](QWidget* host) { return inState(host, true, false, true); }, gallery::windowHeight},
        {"notes-saved", [](QWidget* host) { return inState(host, true, true, false); }, gallery::windowHeight},
        {"notes-saving", [](QWidget* host) { return inState(host, true, true, true); }, gallery::windowHeight},
        {"notes-waiting",
         [](QWidget* host) {
             GalleryNotes& notes = notesStore(true);
             notes.signedIn = true;
             notes.write("Ideas for the garden");
             // Nothing answers at port 9: the sync fails and the notes wait here.
             startTask("gallery", notes.notes->sync());
             // startTask() does not wait for the sync, so without this the page could be built
             // while the store is still trying and show another state.
             gallery::spinUntil([&notes] { return notes.notes->saving() == NotesSaving::waiting; });
             return notesPage(host, notes);
         },
         gallery::windowHeight},
        {"notes-new-menu", withRows, gallery::windowHeight,
         [](QWidget* page) { startTask("gallery", static_cast<NotesPage*>(page)->newNote()); }},
        {"notes-leave", withRows, gallery::windowHeight, [](QWidget* page) { pressTrailing(page, "Leave this note"); }},
        {"notes-delete", withRows, gallery::windowHeight, [](QWidget* page) { pressTrailing(page, "Delete this note"); }},
        {"note-editor-plain",
         [](QWidget* host) { return noteEditorOn(host, "Letter to the council\n\nDear Sir or Madam,\nthe lamp by number 12 is out."); },
         gallery::windowHeight},
        {"note-editor-blocks", [](QWidget* host) { return noteEditorOn(host, blocksNote()); }, gallery::windowHeight},
    });

}  // namespace
