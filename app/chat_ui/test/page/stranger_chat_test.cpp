// A friend chat with someone who is not a friend, with the member signed in on the test
// service: the page learns the stranger's name once, and a friend request sent from its title
// bar is one request however often the bar is drawn again.
#include "account/src/services/velto_account.h"
#include "chat_page_fixture.h"

#include "chat_ui/src/page/chat_page_state.h"
#include "platform/src/secure_store.h"
#include "routes/account_book.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit/src/ui/elided_text.h"
#include "zavevid/src/velto_zavevid.h"

#include <QPushButton>

namespace velto::testing {
namespace {

// The account keeps its token in memory: set before any test of the program reaches the account.
class MemoryKeysEnvironment : public ::testing::Environment {
public:
    void SetUp() override { setSecureStorage(std::make_unique<MemorySecureStore>()); }
};
[[maybe_unused]] ::testing::Environment* const memoryKeys = ::testing::AddGlobalTestEnvironment(new MemoryKeysEnvironment);

class StrangerChatTest : public ChatPageTest {
protected:
    StrangerChatTest() {
        // The title names people as the app's start-up has it: through the friends list.
        VeltoChat::hooks.labelOf = [](qint64 userId) { return VeltoZavevid::instance().labelOf(userId); };
        VeltoAccount& account = VeltoAccount::instance();
        waitForTask(account.load());
        if (!account.signedIn()) waitForTask(account.signUp("ruth@example.com", "Ruth", "pw-ruth", "", "ruth"));
        ruth = account.account()->userId;
        BookAccount& noorAccount = AccountBook::of(service)->create();
        noorAccount.handle = QStringLiteral("noor");
        noorAccount.profile["public_nickname"] = "Noor";
        noor = noorAccount.userId;
    }
    ~StrangerChatTest() override {
        root->popUntilFirst();
        Deferred::drain();
        waitForTask(VeltoAccount::instance().logOut());
        VeltoZavevid::instance().clear();
    }

    int calls(const QString& method, const QString& path) const { return int(service.requestsTo(method, path).size()); }
    QString shownName(ChatPageView* view) const {
        const auto* name = view->topBar()->findChild<ElidedText*>(QStringLiteral("chatName"));
        return name ? name->text() : QString();
    }
    QPushButton* askButton(ChatPageView* view) const {
        for (QPushButton* button : view->topBar()->findChildren<QPushButton*>()) {
            if (button->toolTip() == QLatin1String("Send Friend Request")) return button;
        }
        return nullptr;
    }

    ScopedRestore<VeltoChat::Hooks> chatHooks{VeltoChat::hooks};
    qint64 ruth = 0;
    qint64 noor = 0;
};

TEST_F(StrangerChatTest, AStrangersChatLearnsTheirNameOnceAndAFriendsChatAsksNothing) {
    const QString noorProfile = QStringLiteral("/api/users/%1/profile").arg(noor);
    ChatPageView* view = openPage(friendPage(noor));
    ScreenProbe probe(root.get());
    ASSERT_TRUE(probe.waitFor([&] { return shownName(view) == QLatin1String("Noor"); })) << shownName(view).toStdString();
    EXPECT_EQ(calls("GET", noorProfile), 1);
    root->pop();
    openPage(friendPage(noor));
    settle();
    EXPECT_EQ(calls("GET", noorProfile), 1) << "the name is known now";

    // Sam is a friend: his chat is named from the friends list and asks for no profile.
    AccountBook& book = *AccountBook::of(service);
    BookAccount& samAccount = book.create();
    samAccount.profile["public_nickname"] = "Sam";
    const qint64 sam = samAccount.userId;
    ApiClient samApi(SharedHttp::client(), service.baseUrl(), std::chrono::seconds(10));
    ApiClient::PostOptions asSam;
    asSam.token = book.signInDevice(samAccount, QStringLiteral("sam-device")).token;
    waitForTask(samApi.post(QStringLiteral("/api/friendrequests"), Json{{"userId", ruth}}, asSam));
    EXPECT_EQ(waitForTask(VeltoZavevid::instance().ask(sam)), "accepted");
    waitForTask(VeltoZavevid::instance().refresh(true));
    ASSERT_TRUE(VeltoZavevid::instance().isFriend(sam));
    openPage(friendPage(sam));
    settle();
    EXPECT_EQ(calls("GET", QStringLiteral("/api/users/%1/profile").arg(sam)), 0);
}

TEST_F(StrangerChatTest, AFriendRequestIsSentOnceAcrossRedrawsAndSaysSo) {
    service.injectFault("POST", "/api/friendrequests", ServiceFault::delayed(std::chrono::hours(1)));
    ChatPageView* view = openPage(friendPage(noor));
    ASSERT_TRUE(askButton(view));
    askButton(view)->click();
    ScreenProbe probe(root.get());
    ASSERT_TRUE(probe.waitFor([&] { return service.heldCalls() == 1; }));
    // The bar is drawn again while the request is on its way; pressing its button again
    // sends nothing more.
    view->state().redraw();
    QCoreApplication::processEvents();
    QPushButton* redrawn = askButton(view);
    ASSERT_TRUE(redrawn);
    EXPECT_FALSE(redrawn->isEnabled());
    EXPECT_EQ(redrawn->accessibleName(), "Sending friend request");
    redrawn->click();
    settle();
    service.answerDelayed();
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows(QStringLiteral("Friend request sent.")); }));
    EXPECT_EQ(calls("POST", "/api/friendrequests"), 1);
    EXPECT_FALSE(view->state().askingFriend);
}

}  // namespace
}  // namespace velto::testing
