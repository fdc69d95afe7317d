// Create drafts end to end: a member's draft made and saved in a client driver reaches the
// account, and the account gives back its media byte for byte.
#include "members_fixture.h"

#include <QCryptographicHash>
#include <gmock/gmock.h>

namespace velto {
namespace {

class CreateDraftsEndToEnd : public MembersFixture {
protected:
    // Sends a create command and gives its event; a failure (after the driver's events) gives {}.
    static Json createCall(DeviceDriver& device, const QString& command, const Json& args, const QString& event) {
        device.process().send(command + ' ' + QString::fromUtf8(json::dump(args)));
        const std::optional<Json> answer = device.process().waitForAnswer(event, std::chrono::seconds(40));
        if (!answer || json::text(*answer, "event") == "error") {
            ADD_FAILURE() << command.toStdString() << " failed\n" << device.log();
            return Json::object();
        }
        return *answer;
    }
};

TEST_F(CreateDraftsEndToEnd, ASavedDraftReachesTheAccountWithItsMedia) {
    auto maker = member("ana", Joined::signedUp);
    ASSERT_TRUE(maker);
    const QByteArray photo = QByteArray("\xFF\xD8\xFF photo of the sea ") + QByteArray(5000, 's');
    const QString id = json::text(
        createCall(*maker, "create_draft",
                   Json{{"name", "Sea"}, {"text", "Hello"}, {"photo", photo.toBase64().toStdString()}}, "create_draft_made"),
        "id");
    ASSERT_FALSE(id.isEmpty());

    const Json state = createCall(*maker, "create_wait", Json{{"id", id.toStdString()}, {"state", "saved"}}, "create_state");
    EXPECT_EQ(json::text(state, "state"), "saved");
    EXPECT_EQ(json::text(state, "words"), "Saved to your account");
    EXPECT_TRUE(json::integer(state, "server"));

    const Json listed = createCall(*maker, "create_list", Json::object(), "create_listed");
    ASSERT_EQ(listed.value("drafts", Json::array()).size(), 1u);
    EXPECT_EQ(json::text(listed["drafts"][0], "name"), "Sea");

    const Json fetched = createCall(*maker, "create_fetch", Json{{"id", id.toStdString()}}, "create_fetched");
    const Json files = fetched.value("files", Json::object());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(json::toText(files.begin().value()),
              QString::fromLatin1(QCryptographicHash::hash(photo, QCryptographicHash::Sha256).toHex()));
}

}  // namespace
}  // namespace velto
