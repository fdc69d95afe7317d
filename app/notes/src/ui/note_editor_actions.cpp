// The note editor's actions: the ⚡ popup with its adding and note rows, the remove question,
// the document card's rename and remove, the PDF export, the encryption switch, and deleting or
// leaving the note.
#include "notes/src/services/note_files.h"
#include "notes/src/services/notes.h"
#include "notes/src/ui/document_handout.h"
#include "notes/src/ui/note_editor_page.h"
#include "notes/src/ui/note_pdf.h"
#include "notes/src/ui/notes_colours.h"
#include "notes/src/ui/share_note_page.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/still_shown.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/dialogs/velto_quick_actions.h"
#include "ui/src/dialogs/velto_text_dialog.h"
#include "ui/src/friendly_error.h"

namespace velto {

namespace {

using Run = VeltoQuickAction::Run;

// A quick action whose description is its tooltip.
VeltoQuickAction action(const QString& icon, QColor colour, const QString& label, const QString& description, Run run) {
    return VeltoQuickAction::icon(icon, colour, label, std::move(run), description);
}

}  // namespace

// Builds two rows from the note's state at the moment of the press, then waits while the popup is
// open. The first row adds blocks, and the second acts on the note as a whole. Which actions
// appear depends on the edit right, the owner, the encryption state and whether the note can be
// shared.
QCoro::Task<> NoteEditorPage::quickActions() {
    const std::optional<Note> note = notes_.byId(id_);
    // An id the store doesn't know counts as the member's own note, the same rule as in canEdit().
    // So whenever own is false, note holds a value.
    const bool own = !note || note->owner == 0;
    std::vector<VeltoQuickAction> adding;
    if (canEdit()) {
        adding.push_back(action(QStringLiteral("checklist"), notes_colours::list, QStringLiteral("Add a list"),
                                QStringLiteral("Lines with a tick to mark them done"), [this]() -> QCoro::Task<> {
                                    // addList() finishes at once; the co_return turns the lambda
                                    // into a coroutine, so it has the same shape as the actions
                                    // that wait.
                                    addList();
                                    co_return;
                                }));
        adding.push_back(action(QStringLiteral("grid_on"), notes_colours::sheet, QStringLiteral("Add a spreadsheet"),
                                QStringLiteral("Cells with sums such as =A1+B1 and =SUM(A1:A10)"), [this]() -> QCoro::Task<> {
                                    addSheet();
                                    co_return;
                                }));
        adding.push_back(action(QStringLiteral("document_scanner"), notes_colours::scan, QStringLiteral("Scan / sign"),
                                QStringLiteral("Pages from the camera, to keep, sign and share as a PDF"),
                                [this]() -> QCoro::Task<> { co_await scan(); }));
    }
    QuickActionsMore more;
    // canShare() is true only when the store has the note, and this is what lets the next line
    // read note->members without a check of its own.
    if (canShare()) {
        const qsizetype members = note->members.size();
        // With no members the line explains sharing, with 1 it reads "Shared with 1 person", and
        // with 3 "Shared with 3 people".
        const QString shared = members == 0 ? QStringLiteral("With other Velto members, to view or to edit")
                                            : QStringLiteral("Shared with ") + QString::number(members) +
                                                  (members == 1 ? QStringLiteral(" person") : QStringLiteral(" people"));
        more.secondRow.push_back(action(QStringLiteral("group_add"), notes_colours::text, QStringLiteral("Share"), shared,
                                        [this]() -> QCoro::Task<> { co_await share(); }));
    }
    more.secondRow.push_back(action(QStringLiteral("description"), notes_colours::stop, QStringLiteral("Export PDF"),
                                    QStringLiteral("Words, lists, spreadsheets and scanned pages, to share or save"),
                                    [this]() -> QCoro::Task<> { co_await exportPdf(); }));
    // Only the owner can switch encryption, and there must be a stored note whose state can be
    // read. Deleting below needs no stored note, so it tests own alone.
    if (note && own) {
        if (!note->sealed) {
            more.secondRow.push_back(action(QStringLiteral("lock"), notes_colours::saved, QStringLiteral("Encrypt"),
                                            QStringLiteral("Not encrypted: kept on the server as plain text"),
                                            [this]() -> QCoro::Task<> { co_await encryption(); }));
        } else {
            // For a shared note the tooltip becomes "Encrypted: only your devices and theirs can
            // read it".
            const QString whose = note->members.isEmpty() ? QString() : QStringLiteral(" and theirs");
            more.secondRow.push_back(action(QStringLiteral("lock_open"), notes_colours::amber, QStringLiteral("Stop encrypting"),
                                            QStringLiteral("Encrypted: only your devices") + whose + QStringLiteral(" can read it"),
                                            [this]() -> QCoro::Task<> { co_await encryption(); }));
        }
    }
    if (own) {
        more.secondRow.push_back(action(QStringLiteral("delete"), notes_colours::stop, QStringLiteral("Delete"),
                                        QStringLiteral("Delete this note"), [this]() -> QCoro::Task<> { co_await deleteNote(); }));
    } else {
        more.secondRow.push_back(action(QStringLiteral("logout"), notes_colours::stop, QStringLiteral("Leave"),
                                        QStringLiteral("It goes from your notes"), [this]() -> QCoro::Task<> { co_await deleteNote(); }));
    }
    // The popup hangs under the button that opened it.
    QWidget* from = this;
    // redraw() puts the circle inside the band that takes the click, so the circle's parent is the
    // button itself. When no circle is visible, the popup hangs from the page.
    for (VeltoActionCircle* circle : findChildren<VeltoActionCircle*>())
        if (circle->isVisible()) from = circle->parentWidget();
    // A member who may only view has no adding actions. Their Export PDF and Leave then move up to
    // the first row, so the popup doesn't open with an empty one.
    if (adding.empty()) {
        adding = std::move(more.secondRow);
        more.secondRow.clear();
    }
    auto showing = guarded(this, showVeltoQuickActions(from, std::move(adding), std::move(more)));
    co_await showing;
}

QCoro::Task<> NoteEditorPage::share() {
    // The share page gets only the id and the store, so text still waiting for the timer has to be
    // in the store first.
    keepNow();
    co_await ShareNotePage::open(this, id_, notes_);
}

QCoro::Task<> NoteEditorPage::confirmRemove(Edit* edit, QString what) {
    StillShown shown(this);
    auto asking = guarded(this, veltoConfirm(this, QStringLiteral("Remove this ") + what + QLatin1Char('?'),
                                             {.icon = QStringLiteral("delete"), .confirmLabel = QStringLiteral("Remove"),
                                              .destructive = true}));
    // The answer is awaited first and the page is tested after it, because the page can close
    // while the question is open.
    if (!co_await asking || !shown) co_return;
    // The block may have left the note during the question. remove() only compares the pointer
    // with the records in the list and does nothing when it isn't there, so no check is needed
    // here.
    remove(edit);
}

// Takes the document out of the note first and deletes its picture files last, leaving out the
// files that something else still shows.
QCoro::Task<> NoteEditorPage::removeDoc(EditDoc* doc) {
    StillShown shown(this);
    auto asking = guarded(this, veltoConfirm(this, QStringLiteral("Remove this document?"),
                                             {.words = QStringLiteral("Its pages are removed from this note."),
                                              .icon = QStringLiteral("delete"), .confirmLabel = QStringLiteral("Remove"),
                                              .destructive = true}));
    if (!co_await asking || !shown) co_return;
    // A change from another device can replace the record while the question is open. The pointer
    // is therefore only compared here, and doc is read after it has been found.
    const bool still = std::any_of(edits_.begin(), edits_.end(), [doc](const auto& edit) { return edit.get() == doc; });
    if (!still) co_return;
    // Copied before remove(), which gives the record away; after that doc must not be read.
    const QStringList pages = doc->doc.pages;
    remove(doc);
    // The note is written without the document before any file goes, so the stored text doesn't
    // name pictures that were just deleted.
    keepNow();
    for (const QString& page : pages)
        for (const QString& reference : DocBlock::filesOf(page))
            if (!shownElsewhere(reference, nullptr)) files_.remove(reference);
}

QCoro::Task<> NoteEditorPage::renameDoc(EditDoc* doc) {
    StillShown shown(this);
    auto asking = guarded(this, askText(this, QStringLiteral("Rename this document"),
                                        {.initial = doc->doc.title, .okLabel = QStringLiteral("Save")}));
    const std::optional<QString> answer = co_await asking;
    // A cancelled question and an answer of spaces alone both leave the old title. Otherwise the
    // spaces around it go: "  Lease " is kept as "Lease".
    if (!answer || answer->trimmed().isEmpty() || !shown) co_return;
    const bool still = std::any_of(edits_.begin(), edits_.end(), [doc](const auto& edit) { return edit.get() == doc; });
    if (!still) co_return;
    doc->doc = DocBlock{answer->trimmed(), doc->doc.pages};
    // The view was drawn with the old title. Dropping it makes layOut() ask for a view of the
    // changed record.
    blocks_.drop(doc);
    layOut();
    keepNow();
}

QCoro::Task<> NoteEditorPage::exportPdf() {
    StillShown shown(this);
    // The title below comes from the store and the words from the page. Writing now makes the two
    // agree.
    keepNow();
    ShowMenuSheet menu;
    menu.title = QStringLiteral("Export as PDF");
    menu.items = {
        VeltoMenuItem{.icon = QStringLiteral("share"), .title = QStringLiteral("Share"),
                      .subtitle = QStringLiteral("Send it in an email or a message, or to Drive"), .value = false},
        VeltoMenuItem{.icon = QStringLiteral("save"), .title = QStringLiteral("Save"),
                      .subtitle = QStringLiteral("Keep the PDF file on this device"), .value = true},
    };
    auto choosing = guarded(this, showVeltoMenuSheet<bool>(this, std::move(menu)));
    const std::optional<bool> save = co_await choosing;
    // This tests whether a choice was made, not which one: Share gives false and is still a
    // choice, while a closed sheet gives no value.
    if (!save || !shown) co_return;
    // Read after the sheet has closed, since the note may have changed or gone while it was open.
    // Without a note the title is empty.
    const std::optional<Note> note = notes_.byId(id_);
    const QString title = note ? note->title() : QString();
    NotificationBar::show(this, QStringLiteral("Making the PDF\u2026"));
    auto building = attempt(guarded(this, NotePdf::build(text(), title, files_)));
    Attempt<QByteArray> pdf = co_await building;
    // The failure comes back as a value, so it can be told in the bar; when the page has closed in
    // the meantime it is dropped.
    if (!pdf) {
        if (shown) NotificationBar::show(this, QStringLiteral("Could not make the PDF: ") + friendlyError(pdf.failure()));
        co_return;
    }
    if (!shown) co_return;
    // The choice from the sheet goes along as *save. An untitled note is handed out under the name
    // "Note".
    auto handing = attempt(guarded(this, sharePdf(this, std::move(*pdf), NotePdf::fileName(title), *save,
                                                  title.isEmpty() ? QStringLiteral("Note") : title)));
    const Attempt<> handed = co_await handing;
    // A PDF that was made and then not handed out gives the hand-out's own reason.
    if (!handed && shown) NotificationBar::show(this, friendlyError(handed.failure()));
}

QCoro::Task<> NoteEditorPage::encryption() {
    StillShown shown(this);
    const std::optional<Note> note = notes_.byId(id_);
    if (!note) co_return;
    // The state to switch to, fixed before the question. The words, the call and the closing
    // message all use it, so the member gets what the question said even if the note changes
    // meanwhile.
    const bool on = !note->sealed;
    VeltoConfirmParts parts;
    QString title;
    if (on) {
        title = QStringLiteral("Encrypt this note?");
        parts.icon = QStringLiteral("lock");
        parts.confirmLabel = QStringLiteral("Encrypt");
        parts.words = QStringLiteral("It is locked before it leaves this device, so only your own devices");
        if (!note->members.isEmpty()) parts.words += QStringLiteral(" and those of the people you shared it with");
        parts.words += QStringLiteral(" can read it. The server keeps no title for it.");
        // Added only when notes don't go to an account at present.
        if (!notes_.toAccount() && !Notes::hooks.alwaysToAccount)
            parts.words += QStringLiteral(" It goes to your account once you log in to save there.");
    } else {
        title = QStringLiteral("Stop encrypting this note?");
        parts.icon = QStringLiteral("lock_open");
        parts.confirmLabel = QStringLiteral("Stop encrypting");
        parts.words = QStringLiteral("It is kept on the server as plain text again.");
    }
    auto asking = guarded(this, veltoConfirm(this, title, std::move(parts)));
    if (!co_await asking || !shown) co_return;
    // The latest words go into the store before the switch, so it is made on the text the member
    // sees.
    keepNow();
    notes_.setSealed(id_, on);
    if (shown) NotificationBar::show(this, on ? QStringLiteral("This note is now encrypted.") : QStringLiteral("Encryption is off."));
}

// Serves both Delete and Leave: the store call is the same, and only the question differs. A note
// that isn't the member's own always has a record here, so note->owner can be read in the second
// branch.
QCoro::Task<> NoteEditorPage::deleteNote() {
    StillShown shown(this);
    const std::optional<Note> note = notes_.byId(id_);
    const bool own = !note || note->owner == 0;
    VeltoConfirmParts parts;
    parts.destructive = true;
    QString title;
    if (own) {
        title = QStringLiteral("Delete this note?");
        parts.icon = QStringLiteral("delete");
        parts.confirmLabel = QStringLiteral("Delete");
        // The question names the widest effect that applies: everyone it is shared with, then the
        // member's other devices. A note kept on this device alone gets the bare question.
        if (note && !note->members.isEmpty())
            parts.words = QStringLiteral("It is deleted from your account and your other devices, and from everyone you shared it with.");
        else if (notes_.toAccount() || Notes::hooks.alwaysToAccount)
            parts.words = QStringLiteral("It is deleted from your account and your other devices too.");
    } else {
        title = QStringLiteral("Leave this note?");
        parts.icon = QStringLiteral("logout");
        parts.confirmLabel = QStringLiteral("Leave");
        parts.words = QStringLiteral("It goes from your notes. ") + Notes::nameFor(note->owner) +
                      QStringLiteral(" keeps it, and can share it with you again.");
    }
    auto asking = guarded(this, veltoConfirm(this, title, std::move(parts)));
    if (!co_await asking || !shown) co_return;
    // The timer is stopped and gone_ set before the store is called. Otherwise notesChanged()
    // would find the note missing and report it as deleted on another device, and the closing page
    // could write its text again.
    keep_.cancel();
    gone_ = true;
    notes_.deleteNote(id_);
    if (shown) Navigator::close(this);
}

}  // namespace velto
