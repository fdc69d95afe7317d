// The people section of a session hosted here by a signed-in member, with a signed-in driver as
// the guest and the test service keeping the friends list: the two become friends as they meet,
// and Unfriend in the guest's row ends it on the service.
#include "session_share/src/ui/session_people.h"

#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "platform/src/preferences.h"
#include "platform/src/secure_store.h"
#include "session_flow_fixture.h"
#include "ui/src/controls/velto_folds.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

namespace velto {
namespace {

using namespace testing_support;
using namespace std::chrono_literals;

class SessionPeopleServiceTest : public SessionFlowTest {
protected:
    // Yields the buttons of every visible row with this name, and an empty list while there is
    // none, so it can be polled until the guest has arrived.
    QStringList buttonsOf(const QString& name) const {
        QStringList names;
        for (QWidget* one : people->findChildren<QWidget*>())
            if (one->accessibleName() == name && one->isVisibleTo(people) && one->layout())
                for (auto* button : one->findChildren<QToolButton*>()) names.append(button->accessibleName());
        return names;
    }
    // Does not wait and does nothing when the button is missing, so callers first poll buttonsOf
    // for the label.
    void pressIn(const QString& name, const QString& label) {
        for (QWidget* one : people->findChildren<QWidget*>())
            if (one->accessibleName() == name && one->isVisibleTo(people) && one->layout())
                for (auto* button : one->findChildren<QToolButton*>())
                    if (button->accessibleName() == label) button->click();
    }
    // Only push buttons count, which keeps the dialog's "Unfriend" apart from the tool button in
    // the row.
    QPushButton* dialogButton(const QString& label) const {
        for (auto* one : window.window.findChildren<QPushButton*>())
            if (one->isVisible() && one->text() == label) return one;
        return nullptr;
    }

    QTemporaryDir dir;
    Preferences prefs{dir.filePath(QStringLiteral("preferences.json"))};
    MemorySecureStore secure;
    QPointer<SessionPeopleSection> people;
};

TEST_F(SessionPeopleServiceTest, UnfriendingADriverFriendRemovesThemFromTheServicesFriends) {
    // A real account on the test service, needed for a valid user id and device token; the session
    // below is wired by hand with these two.
    VeltoAccount me(prefs, secure, std::make_unique<ApiClient>(SharedHttp::client(), service.baseUrl(), 10s));
    finish(me.load());
    const auto made = finish(me.signUp(QStringLiteral("robin@example.com"), QStringLiteral("Robin"),
                                       QStringLiteral("pw-robin"), QString(), QStringLiteral("robin")));
    ASSERT_TRUE(made->value);
    const qint64 myId = made->value->userId;
    const QString token = made->value->deviceToken;
    auto gus = peer("session_guest1.vcf");
    ASSERT_TRUE(gus);
    // The guest needs an account as well, since only two people with user ids become friends as
    // they meet.
    ASSERT_TRUE(gus->signUp(QStringLiteral("gus")).signedIn);

    // api and trusted are used by the controller's services through references and pointers. They
    // are declared before the controller and so are destroyed after it.
    ApiClient api(SharedHttp::client(), service.baseUrl(), 10s);
    TrustedContacts trusted(prefs);
    SessionControllerSetup setup = ownSetup();
    setup.accountIds = [myId] { return SessionAccountIds{.userId = myId}; };
    setup.trusted = &trusted;
    // The same wiring as in a signed-in app, but with this test's id and token. The captures
    // belong to the stored lambdas and not to the coroutines, so both calls read them before they
    // suspend.
    setup.friendships = std::make_shared<Zavevidhips>(Zavevidhips::Services{
        .ownUserId = [myId] { return myId; },
        .confirmMutual = [&api, token](qint64 userId) -> QCoro::Task<bool> {
            ApiClient::PostOptions options;
            options.token = token;
            // One side's ask is not enough: the service makes the friendship once both have named
            // each other, and the flag in the answer tells whether that has happened.
            auto asking = api.post(QString::fromLatin1("/api/zavevid/mutual"), Json{{"userId", userId}}, options);
            const Json answer = co_await asking;
            co_return json::flag(answer, "mutual");
        },
        .remove = [&api, token](qint64 userId) -> QCoro::Task<> {
            // The friend's id is the last part of the path, so id 12 would give /api/zavevid/12,
            // and the token tells the service whose list it is.
            auto removing = api.sendEmpty(QString::fromLatin1("DELETE"),
                                          QString::fromLatin1("/api/zavevid/") + QString::number(userId), token);
            co_await removing;
        },
        .contacts = &trusted});
    // setup is moved from here and must not be used afterwards.
    SessionController controller(std::move(setup));
    watch(controller.startHosting());
    // The guest needs both the code and a host listening on the local network; joining earlier
    // would find nothing to connect to.
    ASSERT_TRUE(probe.waitFor([&] { return controller.code() && controller.hasLanHost(); }, 20s))
        << int(controller.phase()) << " " << controller.errorText().toStdString();
    // The command is only sent, not waited for. Its outcome shows when Gus's row appears, and the
    // driver's log is printed if that does not happen.
    gus->process().send(QStringLiteral("session_join ") +
                        QString::fromUtf8(json::dump(Json{{"code", controller.code()->encode().toStdString()},
                                                          {"name", "Gus"},
                                                          {"lanAddress", "127.0.0.1"},
                                                          {"bind", "127.0.0.1"}})));

    // The rows are found only when visible, so the fold is set before the section is built.
    VeltoFolds::instance().set(SessionPeopleSection::foldKey, true);
    people = new SessionPeopleSection(&controller, window.home);
    people->resize(380, 600);
    people->show();
    // They meet, offer, accept and both ask the service, which makes them friends.
    ASSERT_TRUE(probe.waitFor([&] { return buttonsOf("Gus").contains("Unfriend"); }, 30s))
        << buttonsOf("Gus").join(',').toStdString() << gus->log();
    // The host's own ask must be settled before unfriending, or a late confirmation could bring
    // the friendship back.
    ASSERT_TRUE(probe.waitFor([&] { return controller.friendships().pendingConfirmations() == 0; }, 10s));
    // The second of the two asks makes the friendship; Gus's may still be on its way.
    EXPECT_TRUE(probe.waitFor([&] { return gus->friends() == QList<qint64>{myId}; }, 30s)) << gus->log();

    pressIn("Gus", "Unfriend");
    // The click opens a question first; nothing is removed until the dialog's button is pressed.
    ASSERT_TRUE(probe.waitFor([&] { return dialogButton("Unfriend") != nullptr; })) << probe.describe().toStdString();
    dialogButton("Unfriend")->click();
    EXPECT_TRUE(bannerSoon(QStringLiteral("Gus is no longer a friend.")));
    // Read without waiting, so this relies on the banner coming only after the service has
    // answered the removal.
    EXPECT_EQ(gus->friends(), QList<qint64>{});
    EXPECT_TRUE(probe.waitFor([&] { return buttonsOf("Gus").contains("Add friend"); }));
    // The section points to the controller, which is a local here, so it is deleted before the
    // controller leaves and goes out of scope.
    delete people;
    finish(controller.leave());
}

}  // namespace
}  // namespace velto
