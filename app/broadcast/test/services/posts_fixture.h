#pragma once
// Robin signed in on this device against the in-process test service, with friends made
// through the member routes, the friends list of Robin's device and a posts service over it.
// Posts are written straight into the service's book.
#include "broadcast/src/services/broadcasts.h"

#include "app/zavevid/test/friends_fixture.h"
#include "routes/account_book.h"
#include "routes/broadcast_book.h"

#include <QHash>

namespace velto::testing_support {

class PostsTest : public FriendsTest {
protected:
    void SetUp() override {
        FriendsTest::SetUp();
        friends = makeList();
    }
    void TearDown() override {
        service.clearFaults();
        service.answerDelayed();
        // A refresh a test left running (a decision starts one) ends before its service goes.
        if (posts) {
            EXPECT_TRUE(waitUntil([&] { return !posts->busy(); }));
        }
        posts.reset();
        friends.reset();
        FriendsTest::TearDown();
    }

    std::unique_ptr<Broadcasts> makePosts() {
        return std::make_unique<Broadcasts>(Broadcasts::Services{*account, *friends, prefs}, newClient());
    }
    // A new member on a device of their own, so that every member's token stays good; their
    // user id (their token in `tokens`).
    qint64 member(const QString& handle) {
        DeviceId::forgetForTest();
        Preferences own(dir.filePath(handle + "-preferences.json"));
        MemorySecureStore store;
        VeltoAccount other(own, store, newClient());
        finish(other.load());
        auto made = finish(other.signUp(handle + "@example.com", "", "pw-" + handle, "", handle));
        DeviceId::forgetForTest();
        finish(DeviceId::load(prefs));
        EXPECT_TRUE(made->value.has_value()) << handle.toStdString();
        if (!made->value) return 0;
        tokens.insert(made->value->userId, made->value->deviceToken);
        return made->value->userId;
    }
    // A new member who is Robin's mutual friend.
    qint64 friendOfRobin(const QString& handle) {
        const qint64 id = member(handle);
        ask(id, robinId);
        EXPECT_EQ(finish(requests->send(id))->value, "accepted");
        return id;
    }
    // Two other members become friends.
    void makeFriends(qint64 a, qint64 b) {
        ask(a, b);
        ask(b, a);
    }
    void ask(qint64 from, qint64 to) {
        ApiClient::PostOptions options;
        options.token = tokens.value(from);
        finish(account->api().post("/api/friendrequests", Json{{"userId", to}}, options));
    }
    void passesOn(qint64 member) {
        AccountBook::of(service)->byId(member)->profile["route_zavevid_broadcasts"] = true;
    }
    void loadFriends() { finish(friends->refresh(true)); }

    // A post of `author` made `minute` minutes into the morning of 1 December 2026.
    qint64 post(qint64 author, int minute, Json fields = Json::object()) {
        fields["createdAt"] = QStringLiteral("2026-12-01T10:%1:00.000Z").arg(minute, 2, 10, QLatin1Char('0')).toStdString();
        if (!fields.contains("title")) fields["title"] = "post " + std::to_string(minute);
        return broadcast_book::add(service, author, fields);
    }
    static QList<qint64> idsOf(const QList<Broadcast>& list) {
        QList<qint64> ids;
        for (const Broadcast& post : list) ids.append(post.id);
        return ids;
    }
    int friendListCalls() const {
        int count = 0;
        for (const LoggedRequest& logged : service.requests())
            count += logged.path.startsWith("/api/users/") && logged.path.endsWith("/statuses");
        return count;
    }

    std::unique_ptr<VeltoZavevid> friends;
    std::unique_ptr<Broadcasts> posts;
    QHash<qint64, QString> tokens;
};

}  // namespace velto::testing_support
