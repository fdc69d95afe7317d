// Notes end to end: two client drivers, two devices of the member ana. A sealed note written
// on the first reaches the service sealed and opens on the second after its sync.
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

}  // namespace
}  // namespace velto
