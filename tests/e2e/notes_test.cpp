// Notes end to end: two client drivers, two devices of the member ana. A sealed note written
// on the first reaches the service sealed and opens on the second after its sync, and so does
// a page picture of a note's document.
#include "members_fixture.h"

#include <gmock/gmock.h>

namespace velto {
namespace {

class NotesEndToEnd : public MembersFixture {
protected:
    // Sends a notes command and gives its event; a failure (after the driver's events) gives {}.
    static Json notesCall(DeviceDriver& device, const QString& command, const Json& args, const QString& event) {
        device.process().send(args.is_null() ? command : command + ' ' + QString::fromUtf8(json::dump(args)));
        const std::optional<Json> answer = device.process().waitForAnswer(event, std::chrono::seconds(30));
        if (!answer || json::text(*answer, "event") == "error") {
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
    EXPECT_FALSE(first->approve(second->approvalCode()).failure);
    EXPECT_TRUE(second->collect().kept);

    const QString id = json::text(
        notesCall(*first, "notes_write", Json{{"text", "sealed words"}, {"sealed", true}}, "note_written"), "id");
    ASSERT_EQ(id.size(), 20);
    EXPECT_EQ(json::text(notesCall(*first, "notes_sync", Json(), "notes_synced"), "saving"), "saved");

    EXPECT_EQ(json::text(notesCall(*second, "notes_sync", Json(), "notes_synced"), "saving"), "saved");
    const Json listed = notesCall(*second, "notes_list", Json(), "notes_listed");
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

    const QByteArray picture = QByteArray("\x89PNG page of a lease ") + QByteArray(2000, 'l');
    const QString reference = json::text(
        notesCall(*first, "notes_file_add", Json{{"bytes", picture.toBase64().toStdString()}, {"mime", "image/png"}},
                  "note_file_added"),
        "reference");
    ASSERT_EQ(reference.indexOf(':'), 20);
    notesCall(*first, "notes_write", Json{{"text", ("[[document:Lease|" + reference + "]]").toStdString()}},
              "note_written");
    EXPECT_EQ(json::text(notesCall(*first, "notes_sync", Json(), "notes_synced"), "saving"), "saved");

    EXPECT_EQ(json::text(notesCall(*second, "notes_sync", Json(), "notes_synced"), "saving"), "saved");
    const Json read = notesCall(*second, "notes_file_bytes", Json{{"reference", reference.toStdString()}}, "note_file_read");
    EXPECT_EQ(QByteArray::fromBase64(json::text(read, "bytes").toLatin1()), picture);
}

}  // namespace
}  // namespace velto
