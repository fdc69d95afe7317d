// Create drafts end to end: a member's draft made and saved in a client driver reaches the
// account, and the account gives back its media byte for byte; the member's second device brings
// the draft in, both change it, and the conflict is settled each way.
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
        const std::optional<Json> answer = device.process().waitForAnswer(event, std::chrono::seconds(120));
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

// One member on two devices: A makes a draft with a photo, B lists it as only in the account and
// brings it in byte for byte, A changes it, then B changes it and meets the conflict. B settles
// it (one choice a run), and after one more cycle on each device both list what the choice says.
TEST_F(CreateDraftsEndToEnd, TwoDevicesOfOneMemberShareADraftAndSettleTheirConflictEachWay) {
    struct Case {
        const char* choice;
        const char* handle;
        QStringList titlesOnA;  // the local drafts' titles after the next cycle, sorted
        QStringList titlesOnB;
        int onlyInAccountForA;  // drafts A lists as only in the account
    };
    const Case cases[] = {
        {"keepThis", "kim", {"From B"}, {"From B"}, 0},
        {"useOther", "lou", {"From A"}, {"From A"}, 0},
        {"keepBoth", "max", {"From A"}, {"From A", "From B"}, 1},
    };
    const QByteArray photo = QByteArray("\xFF\xD8\xFF a photo of the bay ") + QByteArray(20000, 'b');
    const QString photoHash = QString::fromLatin1(QCryptographicHash::hash(photo, QCryptographicHash::Sha256).toHex());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        auto a = member(c.handle, Joined::signedUp);
        ASSERT_TRUE(a);
        auto b = device();
        b->signIn(c.handle, QStringLiteral("pw of ") + c.handle);

        const QString onA = json::text(
            createCall(*a, "create_draft", Json{{"name", "Bay"}, {"photo", photo.toBase64().toStdString()}}, "create_draft_made"), "id");
        ASSERT_EQ(json::text(createCall(*a, "create_wait", Json{{"id", onA.toStdString()}, {"state", "saved"}, {"within", 90}}, "create_state"), "state"),
                  "saved");

        const Json remote = createCall(*b, "create_remote", Json::object(), "create_remote").value("remote", Json::array());
        ASSERT_EQ(remote.size(), 1u);
        EXPECT_EQ(json::text(remote[0], "name"), "Bay");
        const QString onB =
            json::text(createCall(*b, "create_download", Json{{"server", remote[0]["server"]}}, "create_downloaded"), "id");
        ASSERT_FALSE(onB.isEmpty());
        const Json files = createCall(*b, "create_read", Json{{"id", onB.toStdString()}}, "create_read").value("files", Json::object());
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(json::toText(files.begin().value()), photoHash);

        createCall(*a, "create_change", Json{{"id", onA.toStdString()}, {"title", "From A"}}, "create_changed");
        ASSERT_EQ(json::text(createCall(*a, "create_wait", Json{{"id", onA.toStdString()}, {"state", "saved"}, {"within", 90}}, "create_state"), "state"),
                  "saved");
        createCall(*b, "create_change", Json{{"id", onB.toStdString()}, {"title", "From B"}}, "create_changed");
        ASSERT_EQ(json::text(createCall(*b, "create_wait", Json{{"id", onB.toStdString()}, {"state", "conflict"}, {"within", 90}}, "create_state"), "state"),
                  "conflict");

        createCall(*b, "create_resolve", Json{{"id", onB.toStdString()}, {"choice", c.choice}}, "create_resolved");
        for (const Json& entry : createCall(*b, "create_list", Json::object(), "create_listed").value("drafts", Json::array()))
            ASSERT_EQ(json::text(createCall(*b, "create_wait", Json{{"id", entry["id"]}, {"state", "saved"}, {"within", 90}}, "create_state"), "state"),
                      "saved");

        const auto titlesOn = [&](DeviceDriver& device, int& onlyInAccount) {
            onlyInAccount = int(createCall(device, "create_remote", Json::object(), "create_remote").value("remote", Json::array()).size());
            QStringList titles;
            for (const Json& entry : createCall(device, "create_list", Json::object(), "create_listed").value("drafts", Json::array()))
                titles << json::text(createCall(device, "create_read", Json{{"id", entry["id"]}}, "create_read"), "title");
            titles.sort();
            return titles;
        };
        int onlyForA = 0, onlyForB = 0;
        EXPECT_EQ(titlesOn(*a, onlyForA), c.titlesOnA);
        EXPECT_EQ(titlesOn(*b, onlyForB), c.titlesOnB);
        EXPECT_EQ(onlyForA, c.onlyInAccountForA);
        EXPECT_EQ(onlyForB, 0);
    }
}

}  // namespace
}  // namespace velto
