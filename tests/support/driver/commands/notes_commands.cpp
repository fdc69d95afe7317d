// Driver commands of the notes store: write a note (a new one unless an id is given, sealed
// when asked), sync with the account (saving to the account is switched on first), list the
// notes this device holds, share and unshare a note, switch its sealing, and add or read a page
// picture of the note files.
#include "account/src/services/velto_account.h"
#include "driver/client_driver.h"
#include "driver/commands/driver_commands.h"
#include "notes/src/services/note_files.h"
#include "notes/src/services/notes.h"
#include "toolkit_core/src/timers.h"

namespace velto {

namespace {

QString savingText(NotesSaving saving) {
    switch (saving) {
    case NotesSaving::deviceOnly: return QStringLiteral("deviceOnly");
    case NotesSaving::signedOut: return QStringLiteral("signedOut");
    case NotesSaving::saved: return QStringLiteral("saved");
    case NotesSaving::working: return QStringLiteral("working");
    case NotesSaving::waiting: return QStringLiteral("waiting");
    }
    return {};
}

// {"id"?, "text", "sealed"?}: the note's id.
QCoro::Task<Json> writeNote(Json args) {
    Notes& notes = Notes::instance();
    auto loading = notes.load();
    co_await loading;
    QString id = json::text(args, "id");
    if (id.isEmpty() || !notes.byId(id)) id = notes.create().id;
    notes.write(id, json::text(args, "text"));
    if (json::flag(args, "sealed")) {
        NoteChanges sealing;
        sealing.sealed = true;
        notes.keep(notes.byId(id)->copyWith(sealing));
    }
    co_return Json{{"id", id.toStdString()}};
}

// Every pass the sync asked for has ended, and where the notes stand then.
QCoro::Task<Json> syncNotes() {
    auto ensuring = VeltoAccount::instance().ensure();
    co_await ensuring;
    Notes& notes = Notes::instance();
    auto loading = notes.load();
    co_await loading;
    if (!notes.toAccount()) {
        auto turning = notes.turnOn();
        co_await turning;
    }
    auto syncing = notes.sync();
    co_await syncing;
    while (notes.syncing()) {
        auto pause = delay(std::chrono::milliseconds(20));
        co_await pause;
    }
    co_return Json{{"saving", savingText(notes.saving()).toStdString()}};
}

QCoro::Task<Json> listNotes() {
    Notes& notes = Notes::instance();
    auto loading = notes.load();
    co_await loading;
    Json list = Json::array();
    for (const Note& note : notes.all())
        list.push_back(Json{{"id", note.id.toStdString()},
                            {"text", note.text.toStdString()},
                            {"sealed", note.sealed},
                            {"dirty", note.dirty},
                            {"owner", note.owner}});
    co_return Json{{"notes", list}};
}

// {"id", "member", "role"?} ("edit" when none): the refusal's sentence, or null.
QCoro::Task<Json> shareNote(Json args) {
    Notes& notes = Notes::instance();
    auto loading = notes.load();
    co_await loading;
    const QString role = json::text(args, "role").isEmpty() ? QStringLiteral("edit") : json::text(args, "role");
    auto sharing = notes.share(json::text(args, "id"), json::integerOr(args, "member"), role);
    const std::optional<QString> refusal = co_await sharing;
    co_return Json{{"refusal", refusal ? Json(refusal->toStdString()) : Json()}};
}

// {"id", "member"}: the refusal's sentence, or null.
QCoro::Task<Json> unshareNote(Json args) {
    Notes& notes = Notes::instance();
    auto loading = notes.load();
    co_await loading;
    auto unsharing = notes.unshare(json::text(args, "id"), json::integerOr(args, "member"));
    const std::optional<QString> refusal = co_await unsharing;
    co_return Json{{"refusal", refusal ? Json(refusal->toStdString()) : Json()}};
}

// {"id", "sealed"}: whether the note is sealed now.
QCoro::Task<Json> sealNote(Json args) {
    Notes& notes = Notes::instance();
    auto loading = notes.load();
    co_await loading;
    const QString id = json::text(args, "id");
    notes.setSealed(id, json::flag(args, "sealed"));
    const std::optional<Note> note = notes.byId(id);
    co_return Json{{"sealed", note && note->sealed}};
}

// {"bytes": base64, "mime"?}: the new file reference.
QCoro::Task<Json> addNoteFile(Json args) {
    const QByteArray bytes = QByteArray::fromBase64(json::text(args, "bytes").toLatin1());
    const QString mime = json::text(args, "mime");
    auto adding = NoteFiles::instance().add(bytes, mime.isEmpty() ? QStringLiteral("image/jpeg") : mime);
    const QString reference = co_await adding;
    co_return Json{{"reference", reference.toStdString()}};
}

// {"reference"}: the picture's bytes in base64, null when this device cannot get them.
QCoro::Task<Json> noteFileBytes(Json args) {
    auto ensuring = VeltoAccount::instance().ensure();
    co_await ensuring;
    auto reading = NoteFiles::instance().bytes(json::text(args, "reference"));
    const std::optional<QByteArray> bytes = co_await reading;
    co_return Json{{"bytes", bytes ? Json(bytes->toBase64().toStdString()) : Json()}};
}

}  // namespace

void addNotesCommands(ClientDriver& driver) {
    driver.addCommand("notes_write", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask("note_written", writeNote(*args));
    });
    driver.addCommand("notes_sync", [](ClientDriver& self, const QString&) { self.runTask("notes_synced", syncNotes()); });
    driver.addCommand("notes_list", [](ClientDriver& self, const QString&) { self.runTask("notes_listed", listNotes()); });
    driver.addCommand("notes_share", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask("note_shared", shareNote(*args));
    });
    driver.addCommand("notes_unshare", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask("note_unshared", unshareNote(*args));
    });
    driver.addCommand("notes_seal", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask("note_sealed", sealNote(*args));
    });
    driver.addCommand("notes_file_add", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask("note_file_added", addNoteFile(*args));
    });
    driver.addCommand("notes_file_bytes", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask("note_file_read", noteFileBytes(*args));
    });
}

}  // namespace velto
