// Notes end to end: two client drivers, two devices of the member ana. A sealed note written
// on the first reaches the service sealed (no title, a sealed body) and opens on the second
// after its sync, and so does a page picture of a note's document. And two members: a sealed
// note shared to edit reaches the other member, their edit comes back, and stopping the share
// takes it from their list.
#include "members_fixture.h"

#include <gmock/gmock.h>

namespace velto {
namespace {

// Changes travel between drivers only through the service: the driver that writes, shares or edits
// runs notes_sync, and the other runs its own before its list is checked. The tests rely on that
// order of calls.
class NotesEndToEnd : public MembersFixture {
protected:
    // Sends a notes command and gives its event; a failure (after the driver's events) gives {}.
    static Json notesCall(DeviceDriver& device, const QString& command, const Json& args, const QString& event) {
        // A null args sends the bare command word, such as "notes_sync"; an object follows it
        // after one space as dumped JSON.
        device.process().send(args.is_null() ? command : command + ' ' + QString::fromUtf8(json::dump(args)));
        const std::optional<Json> answer = device.process().waitForAnswer(event, std::chrono::seconds(30));
        // The empty case must be tested first, because the answer is dereferenced right after it.
        if (!answer || json::text(*answer, "event") == "error") {
            // ADD_FAILURE records the failure and lets the test run on; an ASSERT macro would not
            // compile in a function that returns a value.
            ADD_FAILURE() << command.toStdString() << " failed\n" << device.log();
            return Json::object();
        }
        return *answer;
    }
};

TEST_F(NotesEndToEnd, ASealedNoteOpensOnTheMembersSecondDeviceAfterItsSync) {
    auto first = member("ana", Joined::signedUp);
    ASSERT_TRUE(first);
    auto second = device();
    second->signIn("ana", "pw of ana");
    ASSERT_TRUE(second->keys().needsApproval);
    // The order is fixed: the new device signs in and shows a code, the first device approves that
    // code, and only then can the second collect what was approved for it.
    EXPECT_FALSE(first->approve(second->approvalCode()).failure);
    EXPECT_TRUE(second->collect().kept);

    const QString id = json::text(
        notesCall(*first, "notes_write", Json{{"text", "sealed words"}, {"sealed", true}}, "note_written"), "id");
    ASSERT_EQ(id.size(), 20);
    EXPECT_EQ(json::text(notesCall(*first, "notes_sync", Json(), "notes_synced"), "saving"), "saved");
    const Json stored = service.read("/test/notes");
    const Json* owners = json::member(stored, "notes");
    // The store is nested by user id, then by note id, both as strings. A missing level passes
    // null on, so every such gap ends at the ASSERT_TRUE below.
    const Json* anas = owners ? json::member(*owners, std::to_string(first->userId())) : nullptr;
    const Json* kept = anas ? json::member(*anas, id.toStdString()) : nullptr;
    ASSERT_TRUE(kept);
    EXPECT_EQ(json::text(*kept, "title"), "");
    EXPECT_TRUE(json::text(*kept, "text").startsWith("BWE2E1 ")) << json::dump(*kept).toStdString();
    // The prefix alone would also match a body that carried the plain text after it, so a word of
    // the note is looked for too.
    EXPECT_FALSE(json::text(*kept, "text").contains("words"));

    EXPECT_EQ(json::text(notesCall(*second, "notes_sync", Json(), "notes_synced"), "saving"), "saved");
    const Json listed = notesCall(*second, "notes_list", Json(), "notes_listed");
    // value() turns a missing "notes" into an empty array, so a failed listing stops here with
    // size 0. The const lookups below need the key and a first element to exist.
    ASSERT_EQ(listed.value("notes", Json::array()).size(), 1u);
    const Json note = listed["notes"][0];
    EXPECT_EQ(json::text(note, "id"), id);
    EXPECT_EQ(json::text(note, "text"), "sealed words");
    EXPECT_TRUE(json::flag(note, "sealed"));
}

TEST_F(NotesEndToEnd, APageAddedOnOneDeviceShowsOnTheMembersSecondDevice) {
    auto first = member("ana", Joined::signedUp);
    ASSERT_TRUE(first);
    auto second = device();
    second->signIn("ana", "pw of ana");
    EXPECT_FALSE(first->approve(second->approvalCode()).failure);
    EXPECT_TRUE(second->collect().kept);

    // The hex escape ends at P, which is no hex digit. The 21 leading bytes and 2000 letters make
    // 2021 bytes, and 0x89 cannot start UTF-8 text, so the picture goes through JSON as base64.
    const QByteArray picture = QByteArray("\x89PNG page of a lease ") + QByteArray(2000, 'l');
    const QString reference = json::text(
        notesCall(*first, "notes_file_add", Json{{"bytes", picture.toBase64().toStdString()}, {"mime", "image/png"}},
                  "note_file_added"),
        "reference");
    // The part before the colon is 20 characters long, so the colon sits at index 20.
    ASSERT_EQ(reference.indexOf(':'), 20);
    notesCall(*first, "notes_write", Json{{"text", ("[[document:Lease|" + reference + "]]").toStdString()}},
              "note_written");
    EXPECT_EQ(json::text(notesCall(*first, "notes_sync", Json(), "notes_synced"), "saving"), "saved");

    EXPECT_EQ(json::text(notesCall(*second, "notes_sync", Json(), "notes_synced"), "saving"), "saved");
    // The reference comes from the test's own variable, not from the second device's note, so this
    // step checks the picture's bytes and not the note's text.
    const Json read = notesCall(*second, "notes_file_bytes", Json{{"reference", reference.toStdString()}}, "note_file_read");
    EXPECT_EQ(QByteArray::fromBase64(json::text(read, "bytes").toLatin1()), picture);
}

TEST_F(NotesEndToEnd, ASealedNoteSharedToEditGoesBothWaysUntilTheShareEnds) {
    auto ana = member("ana", Joined::signedUp);
    auto ben = member("ben", Joined::signedUp);
    ASSERT_TRUE(ana && ben);
    const qint64 benId = ben->userId();
    EXPECT_EQ(json::text(notesCall(*ben, "notes_sync", Json(), "notes_synced"), "saving"), "saved");

    const QString id = json::text(
        notesCall(*ana, "notes_write", Json{{"text", "our plan"}, {"sealed", true}}, "note_written"), "id");
    EXPECT_EQ(json::text(notesCall(*ana, "notes_sync", Json(), "notes_synced"), "saving"), "saved");
    const Json shared = notesCall(*ana, "notes_share", Json{{"id", id.toStdString()}, {"member", benId}}, "note_shared");
    // A refusal that is missing and one that is null both count as accepted.
    EXPECT_TRUE(shared.value("refusal", Json()).is_null()) << json::dump(shared).toStdString();
    notesCall(*ana, "notes_sync", Json(), "notes_synced");

    notesCall(*ben, "notes_sync", Json(), "notes_synced");
    Json listed = notesCall(*ben, "notes_list", Json(), "notes_listed");
    ASSERT_EQ(listed.value("notes", Json::array()).size(), 1u);
    // Ben's edit uses the id from his own list; the test does not assume it equals Ana's.
    const QString theirs = json::text(listed["notes"][0], "id");
    EXPECT_EQ(json::text(listed["notes"][0], "text"), "our plan");
    EXPECT_TRUE(json::flag(listed["notes"][0], "sealed"));

    // Passing an id changes that note instead of adding one, which is why Ana's list must still
    // hold exactly one below.
    notesCall(*ben, "notes_write", Json{{"id", theirs.toStdString()}, {"text", "our plan, and ben's part"}}, "note_written");
    notesCall(*ben, "notes_sync", Json(), "notes_synced");
    notesCall(*ana, "notes_sync", Json(), "notes_synced");
    listed = notesCall(*ana, "notes_list", Json(), "notes_listed");
    ASSERT_EQ(listed.value("notes", Json::array()).size(), 1u);
    EXPECT_EQ(json::text(listed["notes"][0], "text"), "our plan, and ben's part");

    const Json unshared = notesCall(*ana, "notes_unshare", Json{{"id", id.toStdString()}, {"member", benId}}, "note_unshared");
    EXPECT_TRUE(unshared.value("refusal", Json()).is_null());
    // Ana does not sync after unsharing; Ben's sync alone has to drop the note.
    notesCall(*ben, "notes_sync", Json(), "notes_synced");
    listed = notesCall(*ben, "notes_list", Json(), "notes_listed");
    // A failed call would look empty here too, but notesCall has already recorded it as a failure.
    EXPECT_TRUE(listed.value("notes", Json::array()).empty()) << json::dump(listed).toStdString();
}

}  // namespace
}  // namespace velto
