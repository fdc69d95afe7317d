// Push messages: which step a background push reaches, and what a foreground push of each kind
// does.
#include "one/src/push_handlers.h"
#include "toolkit_core/src/tasks.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace velto {
namespace {

struct Road {
    PushHandlers handlers() {
        PushHandlers::Steps steps;
        const auto answering = [this](QString name, bool answer) {
            return [this, name, answer](PushData) -> QCoro::Task<bool> {
                taken << name;
                co_return answer;
            };
        };
        steps.answerFindDevice = answering("find device", findDevice);
        steps.showCall = answering("call", false);
        steps.answerSilentPing = answering("silent ping", silentPing);
        steps.showChatNotice = [this](PushData) -> QCoro::Task<> {
            taken << "chat notice";
            co_return;
        };
        steps.findDevicePushed = [this](const PushData&) { taken << "find device"; };
        steps.refreshRecovery = [this] { taken << "recovery"; };
        steps.locatePushed = [this] { taken << "locate"; };
        steps.showCarried = [this](const QString&, const PushData&, const QString& key) { taken << "carried " + key; };
        steps.chatPushed = [this](const PushData&) { taken << "chat"; };
        steps.refreshFriends = [this] { taken << "friends"; };
        steps.friendRequestsPushed = [this](const QString& kind, const PushData&) { taken << "requests " + kind; };
        return PushHandlers(std::move(steps));
    }
    bool findDevice = false;
    bool silentPing = false;
    QStringList taken;
};

TEST(PushHandlers, ABackgroundPushStopsAtTheFirstStepThatHandlesIt) {
    struct Case {
        PushData data;
        bool findDevice;
        bool silentPing;
        QStringList taken;
    };
    for (const Case& c : std::vector<Case>{
             {{{"type", "find"}}, true, false, {"find device"}},
             {{{"type", "sync"}, {"call", "c1"}}, false, false, {"find device", "call"}},
             {{{"type", "ping"}}, false, true, {"find device", "call", "silent ping"}},
             {{{"type", "sync"}}, false, false, {"find device", "call", "silent ping", "chat notice"}},
         }) {
        Road road;
        road.findDevice = c.findDevice;
        road.silentPing = c.silentPing;
        waitForTask(road.handlers().pushedInBackground(PushMessage{c.data}));
        EXPECT_EQ(road.taken, c.taken) << c.data.value("type").toStdString();
    }
}

TEST(PushHandlers, AForegroundPushOfEachKind) {
    struct Case {
        QString kind;
        QStringList taken;
    };
    for (const Case& c : std::vector<Case>{
             {"find", {"find device"}},
             {"recovery", {"recovery", "carried recovery"}},
             {"locate", {"locate", "carried request"}},
             {"sync", {"chat", "friends", "requests sync"}},
             {"request", {"friends", "requests request"}},
             {"something new", {"friends", "requests something new"}},
         }) {
        Road road;
        road.handlers().pushed(c.kind, {{"type", c.kind}});
        EXPECT_EQ(road.taken, c.taken) << c.kind.toStdString();
    }
}

// The steps of a tapped notice, with an account that loads and a gate that opens when told.
struct Tap {
    PushHandlers handlers() {
        PushHandlers::Steps steps;
        steps.callNoticeOpened = [](const QString& payload) { return payload.startsWith("call:"); };
        steps.signedIn = [this] { return signedIn; };
        steps.loadAccount = [this]() -> QCoro::Task<> {
            taken << "load account";
            signedIn = signsInOnLoad;
            co_return;
        };
        steps.whenAppOpen = [this]() -> QCoro::Task<> {
            taken << "wait for the app";
            co_await appOpen.wait();
        };
        steps.openChat = [this](qint64 userId) -> QCoro::Task<> {
            taken << "open " + QString::number(userId);
            co_return;
        };
        return PushHandlers(std::move(steps));
    }
    bool signedIn = true;
    bool signsInOnLoad = false;
    Completion<void> appOpen;
    QStringList taken;
};

TEST(PushHandlers, ATappedNoticeOpensOnlyAChatWithAFriendOnceSignedIn) {
    struct Case {
        QString payload;
        bool signedIn;
        bool signsInOnLoad;
        QStringList taken;
    };
    for (const Case& c : std::vector<Case>{
             {"chat:5", true, false, {"wait for the app", "open 5"}},
             {"chat:5", false, true, {"load account", "wait for the app", "open 5"}},
             {"chat:5", false, false, {"load account"}},
             {"chat:0", true, false, {}},
             {"chat:ana", true, false, {}},
             {"call:c1", true, false, {}},
         }) {
        Tap tap;
        tap.signedIn = c.signedIn;
        tap.signsInOnLoad = c.signsInOnLoad;
        tap.appOpen.complete();
        waitForTask(tap.handlers().openChatFrom(c.payload));
        EXPECT_EQ(tap.taken, c.taken) << c.payload.toStdString() << (c.signedIn ? " signed in" : " signed out");
    }
}

TEST(PushHandlers, AChatNoticeTappedWhileTheAccountLoadsWaitsForTheSignedInApp) {
    Tap tap;
    const PushHandlers handlers = tap.handlers();
    auto opening = handlers.openChatFrom("chat:7");
    EXPECT_EQ(tap.taken, QStringList({"wait for the app"}));
    tap.appOpen.complete();
    waitForTask(std::move(opening));
    EXPECT_EQ(tap.taken, QStringList({"wait for the app", "open 7"}));
}

// The app's own steps reach every feature this build has; the find-device and locate features
// are not built, so their steps stay empty.
TEST(PushHandlers, TheAppStepsReachEveryFeatureThisBuildHas) {
    const PushHandlers::Steps app = PushHandlers::appSteps();
    struct Case {
        const char* step;
        bool filled;
        bool expected;
    };
    for (const Case& c : std::vector<Case>{
             {"answerFindDevice", bool(app.answerFindDevice), false},
             {"showCall", bool(app.showCall), true},
             {"callNoticeOpened", bool(app.callNoticeOpened), true},
             {"answerSilentPing", bool(app.answerSilentPing), true},
             {"showChatNotice", bool(app.showChatNotice), true},
             {"findDevicePushed", bool(app.findDevicePushed), false},
             {"refreshRecovery", bool(app.refreshRecovery), true},
             {"locatePushed", bool(app.locatePushed), false},
             {"showCarried", bool(app.showCarried), true},
             {"chatPushed", bool(app.chatPushed), true},
             {"refreshFriends", bool(app.refreshFriends), true},
             {"friendRequestsPushed", bool(app.friendRequestsPushed), true},
             {"openChat", bool(app.openChat), true},
         })
        EXPECT_EQ(c.filled, c.expected) << c.step;
}

}  // namespace
}  // namespace velto
