// Sharing notes and the note editor's screens: the editor on a plain note with the touch pad off
// and on, on blocks of every kind and on a note shared to view; its quick actions, the export
// sheet and the encrypt and delete questions; the share page empty and with members, a member's
// menu, and a chat line's shared-note card, alone and in a conversation with Ana. Each page has a
// store of its own.
#include "gallery.h"
#include "gallery_helpers.h"
#include "sample_chats.h"

#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "chat_ui/src/extensions/velto_chat_extensions.h"
#include "chat_ui/src/lines/chat_line_list.h"
#include "notes/src/models/note_doc.h"
#include "notes/src/services/note_files.h"
#include "notes/src/services/notes.h"
#include "notes/src/ui/note_editor_page.h"
#include "notes/src/ui/note_share_card.h"
#include "notes/src/ui/share_note_page.h"
#include "platform/src/preferences.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/page_frame.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <memory>

using namespace velto;

namespace {

// A store like the one for the notes list, but set up without an account. The members stand in the
// order they need: the folder before the preferences inside it, and the notes last, so that they
// are destroyed before the preferences they point to.
struct SharingNotes {
    QTemporaryDir dir;
    Preferences prefs{QDir(dir.path()).filePath("preferences.json")};
    std::unique_ptr<Notes> notes;

    SharingNotes() {
        NotesSetup setup;
        setup.prefs = &prefs;
        setup.textsFolder = QDir(dir.path()).filePath("velto_notes");
        // A loopback address, so whatever the store tries to send stays on this machine.
        setup.api = std::make_shared<ApiClient>(SharedHttp::client(), "http://127.0.0.1:9", Notes::serviceTimeout);
        setup.files = &NoteFiles::instance();
        notes = std::make_unique<Notes>(std::move(setup));
        // Blocks until the store has loaded, so a page can add and open notes as soon as the
        // constructor is done.
        waitForTask(notes->load());
        gallery::nameNoteMembers();
    }
    // Makes a note of the store's own in one step, by default unshared and not sealed. The changes
    // go into a copy that is then kept; the copy has the id of the created note, so the id
    // returned here opens the finished one.
    QString own(const QString& text, QList<NoteMember> members = {}, bool sealed = false) {
        Note note = notes->create();
        NoteChanges changes;
        changes.text = text;
        changes.members = std::move(members);
        changes.sealed = sealed;
        notes->keep(note.copyWith(changes));
        return note.id;
    }
};

SharingNotes& sharingNotes() {
    // The stores are held by pointer and never dropped during the run, so pages and the chat's
    // card hook can go on using them after later calls add more.
    static std::vector<std::unique_ptr<SharingNotes>> made;
    made.push_back(std::make_unique<SharingNotes>());
    return *made.back();
}

QString everyBlock() {
    QImage picture(300, 400, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const QByteArray bytes = gallery::imageFileBytes(picture);
    const QString page = waitForTask(NoteFiles::instance().add(bytes, "image/png"));
    return NoteDoc::write({TextBlock{"Moving day"},
                           ListBlock{{{"Book the van", true}, {"Pack the kitchen", false}, {"Call the agent", false}}, "To do"},
                           SheetBlock{Sheet(QList<QStringList>{{"Van", "120"}, {"Boxes", "=20*1.5"}, {"All", "=SUM(B1:B2)"}}), "Costs"},
                           DocBlock{"Lease", {page, page}}, TextBlock{"Keys go to the agent."}});
}

const QString letter = QStringLiteral("Letter to the council\n\nDear Sir or Madam,\nthe lamp by number 12 is out.");

NoteEditorPage* noteEditor(QWidget* host, SharingNotes& notes, const QString& id) {
    return new NoteEditorPage(id, std::nullopt, *notes.notes, NoteFiles::instance(), host);
}

// Builds the page for both touch pad rows on a sealed note. They differ only in the step that
// turns the switch on, and since each call has a new store, the rows cannot affect each other.
QWidget* plainEditor(QWidget* host) {
    SharingNotes& notes = sharingNotes();
    return noteEditor(host, notes, notes.own(letter, {}, true));
}

QWidget* blocksEditor(QWidget* host) {
    SharingNotes& notes = sharingNotes();
    // The store's own note, shared with 12, who may edit, and 13, who may only view.
    return noteEditor(host, notes, notes.own(everyBlock(), {{12, "edit"}, {13, "view"}}));
}

// Builds the note by hand, since own() can only make notes that start in this store. Owner 12 and
// the role "view" make it someone else's note, and the id is formed from that same owner.
QWidget* viewOnlyEditor(QWidget* host) {
    SharingNotes& notes = sharingNotes();
    Note theirs;
    theirs.id = Note::localId(12, "gallerytrip");
    theirs.text = everyBlock();
    theirs.owner = 12;
    theirs.role = "view";
    notes.notes->keep(theirs);
    return noteEditor(host, notes, theirs.id);
}

// An empty member list gives the empty share page; `sealed` goes into the note itself and is not
// told to the page.
QWidget* sharePage(QWidget* host, QList<NoteMember> members, bool sealed) {
    SharingNotes& notes = sharingNotes();
    const QString id = notes.own("Trip to the lakes\nTrain at 8:15.", std::move(members), sealed);
    return new ShareNotePage(id, *notes.notes, host);
}

QWidget* chatCard(QWidget* host) {
    SharingNotes& notes = sharingNotes();
    auto* page = new PageFrame(QStringLiteral("Ana Silva"), host);
    auto* holder = new QWidget(page->body());
    auto* layout = new QVBoxLayout(holder);
    const int margin = Theme::of(host).metrics.spacing.l;
    layout->setContentsMargins(margin, margin, margin, margin);
    // The card is made by writing the chat line and reading it back, the way a card in a
    // conversation comes from its line. forText() may return nothing, so the line must stay one
    // that message() made.
    const QString line = NoteShareCard::message(12, "edit", "abcdefghij0123456789", "Trip to the lakes");
    layout->addWidget(new NoteShareCardView(*NoteShareCard::forText(line), *notes.notes, NoteFiles::instance(), holder));
    layout->addStretch(1);
    page->bodyLayout()->addWidget(holder);
    return page;
}

// Ana's conversation, where her share of a note arrives between two lines of words. Lines
// without a share link get no card, so the card stays among the chat's line cards for the run.
QWidget* chatWithCard(QWidget* host) {
    // Runs once, however often the page is built. A second run would add the hook again, and a
    // share line would then have two hooks making a card for it.
    static VeltoChat* chat = [] {
        Notes* notes = sharingNotes().notes.get();
        VeltoChatExtensions::hooks.lineCards.push_back(
            [notes](QWidget* parent, const ChatHandle&, const ChatLine& line) -> QWidget* {
                const std::optional<NoteShareCard> card = NoteShareCard::forText(line.text);
                // A null widget means this hook has no card for the line.
                if (!card) return nullptr;
                return new NoteShareCardView(*card, *notes, NoteFiles::instance(), parent);
            });
        // Yesterday at half past five, so the lines lie in the past at whatever hour the gallery
        // runs.
        const QDateTime afternoon(Clock::nowLocal().date().addDays(-1), QTime(17, 30), Qt::LocalTime);
        const auto line = [&](const char* id, int minutes, const QString& words, bool mine) {
            ChatLine made;
            made.id = QString::fromLatin1(id);
            made.text = words;
            // The minutes count back from 17:30, so a smaller number is a later line: 30, 25 and
            // 20 give 17:00, 17:05 and 17:10.
            made.at = Timestamp::fromDateTime(afternoon).plusSeconds(-qint64(minutes) * 60);
            made.fromMe = mine;
            made.fromUserId = mine ? 0 : 5;
            made.serverId = 2000 + minutes;
            // The member's own lines count as delivered and read the moment they were sent; Ana's
            // line leaves both times unset.
            if (mine) made.deliveredAt = made.readAt = made.at;
            return made;
        };
        return gallery::engineWithAna(
            QStringLiteral("notes_card_chat.json"),
            {line("n1", 30, QStringLiteral("Did you write down the train times?"), true),
             line("n2", 25, NoteShareCard::message(5, "edit", "abcdefghij0123456789", "Trip to the lakes"), false),
             line("n3", 20, QStringLiteral("Perfect, I'll add the tent list to it."), true)});
    }();
    // The conversation "u5" goes with user 5, the sender of the line that is not the member's own.
    return new ChatLineList(*chat, QStringLiteral("u5"), host);
}

// The steps cast the page without a check, so the type in each cast must be the one that row's
// builder returns; change the two together. Menus and questions are started as tasks because they
// stay open waiting for an answer. The member whose menu is opened, 12 with "edit", is one of
// those the same row shares the note with.
[[maybe_unused]] const bool notesSharePages = gallery::addPages(
    "notes",
    {
        {"note-editor-plain-pad-off", plainEditor, gallery::windowHeight},
        {"note-editor-plain-pad-on", plainEditor, gallery::windowHeight,
         [](QWidget* page) { static_cast<NoteEditorPage*>(page)->padSwitch().setValue(true); }},
        {"note-editor-every-block", blocksEditor, gallery::windowHeight},
        {"note-editor-shared-to-view", viewOnlyEditor, gallery::windowHeight},
        {"note-editor-quick-actions", blocksEditor, gallery::windowHeight,
         [](QWidget* page) { startTask("gallery", static_cast<NoteEditorPage*>(page)->quickActions()); }},
        {"note-editor-export", blocksEditor, gallery::windowHeight,
         [](QWidget* page) { startTask("gallery", static_cast<NoteEditorPage*>(page)->exportPdf()); }},
        {"note-editor-encrypt", blocksEditor, gallery::windowHeight,
         [](QWidget* page) { startTask("gallery", static_cast<NoteEditorPage*>(page)->encryption()); }},
        {"note-editor-delete", blocksEditor, gallery::windowHeight,
         [](QWidget* page) { startTask("gallery", static_cast<NoteEditorPage*>(page)->deleteNote()); }},
        {"share-note-empty", [](QWidget* host) { return sharePage(host, {}, false); }, gallery::windowHeight},
        {"share-note-members", [](QWidget* host) { return sharePage(host, {{12, "edit"}, {13, "view"}, {14, "view"}}, true); },
         gallery::windowHeight},
        {"share-note-member-menu", [](QWidget* host) { return sharePage(host, {{12, "edit"}, {13, "view"}}, false); },
         gallery::windowHeight,
         [](QWidget* page) { startTask("gallery", static_cast<ShareNotePage*>(page)->memberMenu(NoteMember{12, "edit"})); }},
        {"note-share-card", chatCard, gallery::windowHeight},
        {"note-share-card-in-chat", chatWithCard, gallery::windowHeight},
    });

}  // namespace
