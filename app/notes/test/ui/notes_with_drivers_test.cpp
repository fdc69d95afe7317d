// Notes here with client driver processes on the same in-process test service: the member's
// second device edits a note open in the editor here, which takes its words while idle and
// keeps (then sends) its own while they wait to be kept; and another member shares a sealed
// note to edit, whose chat line opens it here, the edit made here reaches them, and their
// stopping the share takes it off this device.
#include "notes/src/ui/note_editor_page.h"

#include "device_driver.h"
#include "notes/src/ui/note_edits.h"
#include "notes/src/ui/note_share_card.h"
#include "notes_fixture.h"
#include "notes_screen.h"

#include <QApplication>

namespace velto {
namespace {

using testing_support::NotesDevice;
using testing_support::NotesScreen;

struct DriverScreen : NotesScreen {
    TestService service;
    std::unique_ptr<NotesDevice> device;
    std::unique_ptr<DeviceDriver> second;

    DriverScreen() {
        EXPECT_TRUE(service.start());
        QDir().mkpath(QDir(dir.path()).filePath("device"));
        device = std::make_unique<NotesDevice>(service, QDir(dir.path()).filePath("device"));
    }
    ~DriverScreen() override {
        nav->popUntilFirst();
        Deferred::drain();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ::velto::testing::waitForCalls();
        if (second) second->quit();
    }

    // Runs a notes command on the second device; its event, or {} after a failure.
    Json onSecond(const QString& command, const Json& args, const QString& event) {
        second->process().send(args.is_null() ? command : command + ' ' + QString::fromUtf8(json::dump(args)));
        const std::optional<Json> answer = second->process().waitForAnswer(event, std::chrono::seconds(60));
        if (!answer || json::text(*answer, "event") == "error") {
            ADD_FAILURE() << command.toStdString() << " failed\n" << second->log();
            return Json::object();
        }
        return *answer;
    }
    QString secondText(const QString& id) {
        const Json note = listedOnSecond(id);
        return note.is_null() ? QString() : json::text(note, "text");
    }
    // The note `id` as the driver holds it after a sync; null when it has none.
    Json listedOnSecond(const QString& id) {
        onSecond("notes_sync", Json(), "notes_synced");
        const Json listed = onSecond("notes_list", Json(), "notes_listed");
        for (const Json& note : listed.value("notes", Json::array()))
            if (json::text(note, "id") == id) return note;
        return Json();
    }
};

TEST_F(DriverScreen, TheOpenNoteFollowsTheSecondDeviceWhileIdleAndKeepsTheMembersPendingWords) {
    second = std::make_unique<DeviceDriver>(service.baseUrl());
    ASSERT_TRUE(second->ready()) << second->log();
    const qint64 member = second->signUp("ana").userId;
    ASSERT_GT(member, 0);
    device->prefs.setBool("velto_notes.save_to_account", true);
    device->signIn(member, "71");
    Notes& notes = device->start();
    const QString id = device->write("Shared words");
    device->syncAll();
    ASSERT_EQ(secondText(id), "Shared words");

    startTask("test", NoteEditorPage::open(home, id, std::nullopt, notes, *device->files));
    ASSERT_TRUE(settle([&] { return shown<NoteEditorPage>() != nullptr; }));
    NoteEditorPage* page = shown<NoteEditorPage>();
    const auto words = [&] { return dynamic_cast<EditWords*>(page->edits().front().get()); };

    // Idle here: the second device's words replace the page's.
    onSecond("notes_write", Json{{"id", id.toStdString()}, {"text", "Their words"}}, "note_written");
    onSecond("notes_sync", Json(), "notes_synced");
    device->syncAll();
    ASSERT_TRUE(settle([&] { return words()->text.text() == "Their words"; }));

    // Typing here: the page keeps its words, and the keep sends them over the second device's.
    words()->text.edit(TextValue{"My words", {}});
    onSecond("notes_write", Json{{"id", id.toStdString()}, {"text", "Their second words"}}, "note_written");
    onSecond("notes_sync", Json(), "notes_synced");
    device->syncAll();
    EXPECT_EQ(words()->text.text(), "My words");
    EXPECT_EQ(notes.byId(id)->text, "Their second words");
    time.advance(NoteEditorPage::keepDelay);
    device->syncAll();
    EXPECT_EQ(notes.byId(id)->text, "My words");
    EXPECT_EQ(secondText(id), "My words");
    EXPECT_EQ(device->texts(), QStringList({"My words"})) << "no copy was set aside";
}

TEST_F(DriverScreen, ASealedNoteSharedToEditOpensFromTheChatLineAndGoesBothWaysUntilTheShareEnds) {
    constexpr qint64 kBen = 500;
    second = std::make_unique<DeviceDriver>(service.baseUrl());
    ASSERT_TRUE(second->ready()) << second->log();
    const qint64 ana = second->signUp("ana").userId;
    ASSERT_GT(ana, 0);
    device->prefs.setBool("velto_notes.save_to_account", true);
    device->signInWithKeys(kBen, "81");
    Notes& notes = device->start();
    device->syncAll();

    const QString id = json::text(onSecond("notes_write", Json{{"text", "Our plan"}, {"sealed", true}}, "note_written"), "id");
    ASSERT_FALSE(id.isEmpty());
    onSecond("notes_sync", Json(), "notes_synced");
    const Json shared = onSecond("notes_share", Json{{"id", id.toStdString()}, {"member", kBen}}, "note_shared");
    ASSERT_TRUE(shared.value("refusal", Json()).is_null()) << json::dump(shared).toStdString();
    onSecond("notes_sync", Json(), "notes_synced");

    // The line Ana's share page sends opens the note in the editor here.
    const QString line = NoteShareCard::message(ana, "edit", id, "Our plan");
    auto* card = new NoteShareCardView(*NoteShareCard::forText(line), notes, *device->files, home);
    card->show();
    ASSERT_TRUE(probe.click("Open note", QAccessible::Button));
    ASSERT_TRUE(settle([&] { return shown<NoteEditorPage>() != nullptr; }, std::chrono::seconds(30)));
    NoteEditorPage* page = shown<NoteEditorPage>();
    EXPECT_EQ(page->text(), "Our plan");
    auto* words = dynamic_cast<EditWords*>(page->edits().front().get());
    ASSERT_TRUE(words);
    words->text.edit(TextValue{"Our plan, and Ben's part", {}});
    time.advance(NoteEditorPage::keepDelay);
    device->syncAll();
    nav->popUntilFirst();
    ASSERT_TRUE(settle([&] { return shown<NoteEditorPage>() == nullptr; }));

    const Json theirs = listedOnSecond(id);
    EXPECT_EQ(json::text(theirs, "text"), "Our plan, and Ben's part");
    EXPECT_TRUE(json::flag(theirs, "sealed"));
    const Json* kept = json::member(service.store("notes"), std::to_string(ana));
    ASSERT_TRUE(kept && json::member(*kept, id.toStdString()));
    EXPECT_FALSE(json::dump(*json::member(*kept, id.toStdString())).contains("Ben's part"))
        << "the service holds the sealed text only";

    const Json unshared = onSecond("notes_unshare", Json{{"id", id.toStdString()}, {"member", kBen}}, "note_unshared");
    EXPECT_TRUE(unshared.value("refusal", Json()).is_null());
    device->syncAll();
    EXPECT_TRUE(notes.all().isEmpty()) << device->texts().join('|').toStdString();
    delete card;
}

}  // namespace
}  // namespace velto
