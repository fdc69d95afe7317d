// Chat drafts on one device and between two devices of one member, through the test service.
#include "chat_simple/src/synced/chat_drafts.h"
#include "chat_simple/test/server/server_test_support.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/clock.h"

#include <QDir>
#include <QTemporaryDir>

namespace velto::test {
namespace {

using namespace std::chrono_literals;

// One device of the member, with its own preferences file. The order of the fields matters: prefs
// needs the folder's path and drafts borrows prefs, and on destruction they go in reverse, so the
// folder is removed last.
struct DraftDevice {
    // Both devices belong to member 11 and differ by token, whose last character becomes the
    // device id: "token-d1" gives "1".
    DraftDevice(TestService& service, ApiClient& api, MessageKeys& keys, const QString& token)
        : prefs(QDir(folder.path()).filePath("preferences.json")),
          drafts(prefs, api, keys, [token] { return DraftsAccount{11, token}; }) {
        service.devices().add(ServiceDevice{token, 11, token.right(1)});
    }
    void settle() { EXPECT_TRUE(waitUntil([&] { return !drafts.syncing(); })); }

    QTemporaryDir folder;
    Preferences prefs;
    ChatDrafts drafts;
};

class ChatDraftsTest : public ServiceFixture {
protected:
    // The base runs first because it starts the service and creates the ApiClient that both
    // devices borrow.
    void SetUp() override {
        ServiceFixture::SetUp();
        one = std::make_unique<DraftDevice>(service, *api, keys, "token-d1");
        two = std::make_unique<DraftDevice>(service, *api, keys, "token-d2");
    }
    // No sync may still be running when the devices are destroyed, since it would use their drafts
    // and preferences.
    void TearDown() override {
        one->settle();
        two->settle();
    }
    // The record as the service holds it, with its text still sealed.
    Json storedDraft(const QString& id) { return service.store("drafts")["11"][id.toStdString()]; }

    // Declared before the devices, so it outlives them. The sync delay passes only through
    // time.advance(), not by waiting.
    VirtualTime time;
    FakeMessageKeys keys;
    std::unique_ptr<DraftDevice> one;
    std::unique_ptr<DraftDevice> two;
};

TEST(ChatDraftIds, ShareOneCurrentDraftPerCleanedKey) {
    EXPECT_EQ(ChatDrafts::currentId("u22"), "c-u22");
    // Different keys can share an id, because a colon is cleaned to the same character as a dash.
    EXPECT_EQ(ChatDrafts::currentId("circle:7"), ChatDrafts::currentId("circle-7"));
    // An id has at most 36 characters, "c-" included, so only the first 34 of the key count. The
    // two keys below differ in the 35th and therefore share one id.
    EXPECT_EQ(ChatDrafts::currentId(QString(40, 'a')).size(), 36);
    EXPECT_EQ(ChatDrafts::currentId(QString(34, 'a') + "x"), ChatDrafts::currentId(QString(34, 'a') + "y"));
}

TEST_F(ChatDraftsTest, LocalChangesQueueWhatTheServiceMustLearn) {
    runToEnd(one->drafts.load());
    one->settle();
    ChatDrafts& drafts = one->drafts;
    // Clearing a draft that does not exist queues nothing when the last argument is false, but
    // queues a delete when it is true.
    drafts.setCurrent("u22", "", false);
    EXPECT_TRUE(drafts.toSend().isEmpty());
    EXPECT_TRUE(drafts.toDelete().isEmpty());
    drafts.setCurrent("u22", "", true);
    EXPECT_EQ(drafts.toDelete(), QStringList({"c-u22"}));

    // New text withdraws the waiting delete, so the id never stands in both queues here.
    drafts.setCurrent("u22", "hello", false);
    EXPECT_EQ(drafts.toSend(), QStringList({"c-u22"}));
    EXPECT_TRUE(drafts.toDelete().isEmpty());
    EXPECT_FALSE(drafts.currentUploaded("u22"));
    // Setting aside moves the text to a draft with a new id. The current draft ends, which takes
    // its id out of toSend() and puts it into toDelete().
    const ChatDraft aside = drafts.saveAside("u22", "for later", true);
    EXPECT_TRUE(aside.id.startsWith("d-"));
    // The id is "d-", the time in milliseconds in base 36, and six more characters.
    EXPECT_EQ(aside.id.size(), 2 + QString::number(Clock::nowUtc().millis(), 36).size() + 6);
    EXPECT_FALSE(drafts.current("u22"));
    EXPECT_EQ(drafts.toDelete(), QStringList({"c-u22"}));
    EXPECT_EQ(drafts.saved("u22").size(), 1);
    drafts.remove("no such id");
    EXPECT_EQ(drafts.toSend(), QStringList({aside.id}));
}

TEST_F(ChatDraftsTest, ADraftReachesTheOtherDeviceAfterTheSyncDelay) {
    runToEnd(one->drafts.load());
    runToEnd(two->drafts.load());
    one->settle();
    two->settle();
    one->drafts.setCurrent("u22", "hello there", true);
    // The delay is two seconds: nothing is sent after 1900 ms, and the last 100 ms release the
    // upload.
    time.advance(1900ms);
    EXPECT_TRUE(service.requestsTo("PUT", "/api/drafts/c-u22").isEmpty());
    time.advance(100ms);
    one->settle();
    // Drafts are sealed for the member's own id, 11, which is what lets the other device open
    // them.
    EXPECT_EQ(json::text(storedDraft("c-u22"), "text"), "BWE2E1 u11:hello there");
    EXPECT_TRUE(one->drafts.currentUploaded("u22"));

    runToEnd(two->drafts.sync());
    ASSERT_TRUE(two->drafts.current("u22"));
    EXPECT_EQ(two->drafts.currentText("u22"), "hello there");
    EXPECT_TRUE(two->drafts.current("u22")->secure);

    // Device one changes it again; device two, still on the older copy, is refused with 409
    // and takes the service's copy instead of its own change.
    one->drafts.setCurrent("u22", "newer", false);
    time.advance(2s);
    one->settle();
    two->drafts.setCurrent("u22", "stale change", false);
    time.advance(2s);
    two->settle();
    EXPECT_EQ(service.requestsTo("PUT", "/api/drafts/c-u22").last().status, 409);
    EXPECT_EQ(two->drafts.currentText("u22"), "newer");
    // The refused change also leaves the queue, so it is not sent again at the next sync.
    EXPECT_TRUE(two->drafts.toSend().isEmpty());

    // Removed on one device, gone from the other after its next sync.
    one->drafts.setCurrent("u22", "", false);
    time.advance(2s);
    one->settle();
    runToEnd(two->drafts.sync());
    EXPECT_FALSE(two->drafts.current("u22"));
}

TEST_F(ChatDraftsTest, LoadingTakesOverTheOldPerChatDraft) {
    // Chat u5 has only the old entry, while u6 also has a draft in the newer document below. The
    // newer one wins, and both old entries are removed.
    one->prefs.setText("velto.chat.draft.u5", "old text");
    one->prefs.setText("velto.chat.draft.u6", "older text");
    const Json document{{"drafts", {ChatDraft{"c-u6", "u6", "kept", false, true, Clock::nowUtc()}.toJson()}},
                        {"toSend", {"c-u6"}}, {"toDelete", Json::array()}};
    one->prefs.setText("velto.chat.drafts.v1.11", QString::fromUtf8(json::dump(document)));
    runToEnd(one->drafts.load());
    EXPECT_EQ(one->drafts.currentText("u5"), "old text");
    EXPECT_EQ(one->drafts.currentText("u6"), "kept");
    EXPECT_TRUE(one->prefs.keys("velto.chat.draft.").isEmpty());
    one->settle();
    // A draft that was taken over is also queued, so it reaches the service without a further
    // edit.
    EXPECT_EQ(json::text(storedDraft("c-u5"), "text"), "BWE2E1 u11:old text");
}

TEST_F(ChatDraftsTest, DraftIdsFromTheServiceStayOneSegmentOfThePath) {
    // Put into a path as it stands, the first id would be split at the slash and cut at the
    // question mark. The second id, "a", is its first segment and shows whether a delete hits the
    // wrong draft.
    for (const std::string id : {"a/b?c#d", "a"}) {
        service.store("drafts")["11"][id] = ChatDraft{QString::fromStdString(id), "u22", "BWE2E1 u11:for later", false, false,
                                                      Clock::nowUtc()}.toJson();
    }
    runToEnd(one->drafts.load());
    one->settle();
    runToEnd(one->drafts.sync());
    ASSERT_EQ(one->drafts.saved("u22").size(), 2);
    one->drafts.remove("a/b?c#d");
    time.advance(2s);
    one->settle();
    EXPECT_FALSE(service.store("drafts")["11"].contains("a/b?c#d"));
    EXPECT_TRUE(service.store("drafts")["11"].contains("a"));
    EXPECT_TRUE(one->drafts.toDelete().isEmpty());
}

}  // namespace
}  // namespace velto::test
