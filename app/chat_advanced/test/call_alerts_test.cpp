/*
 * Checks the way of an incoming call from an offer or a push to a notice, and from a tap on that
 * notice back to the call engine. The fixtures build on each other: one gives two preference
 * objects on one file, the next adds engines for Ada and Bea, and the last makes itself the alert
 * host and records what it is told. Time is virtual, so deliveries, tasks and expiries move when a
 * test advances it. Hooks, host, decline port and lifecycle are shared by the whole process, so
 * the fixtures put them back.
 */
#include "call_test_support.h"
#include "chat_advanced/src/calls/call_alerts.h"
#include "chat_advanced/src/calls/install_calls.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "notifications/src/push_message.h"
#include "notifications/src/velto_notifications.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velto::test {
namespace {

using namespace std::chrono_literals;

// A payload reads "call:action:caller:callId". The caller has to be a number above zero and the
// call id must not be empty. A further field spoils the whole text, so a call id containing a
// colon would not parse.
TEST(CallAlerts, PayloadsParseOnlyInTheirForm) {
    EXPECT_EQ(VeltoCallAlerts::parse("call:answer:12:c-1"), (CallPayload{"answer", "c-1", 12}));
    // payload() and parse() undo each other: "decline", 7 and "abc" travel as
    // "call:decline:7:abc". CallPayload holds the call id before the caller, the reverse of the
    // text.
    EXPECT_EQ(VeltoCallAlerts::parse(VeltoCallAlerts::payload("decline", 7, "abc")), (CallPayload{"decline", "abc", 7}));
    for (const char* bad : {"call:open:12:c-1:x", "call:open:0:c-1", "call:open:-3:c-1", "call:open:12:", "call:ring:12:c-1",
                            "call:open:twelve:c-1", "chat:open:12:c-1", "call:open:12", ""})
        EXPECT_EQ(VeltoCallAlerts::parse(bad), std::nullopt) << bad;
}

// The number comes from the call id alone, so a notice can be withdrawn later without its number
// having been stored. An empty id and one with non-ASCII letters get a number in the range too.
TEST(CallAlerts, TheNotificationIdIsStableAndInItsRange) {
    for (const QString& id : {QString(), QString("c-1"), QString("a much longer call id with ünïcode")}) {
        const int number = VeltoCallAlerts::notificationId(id);
        EXPECT_EQ(number, VeltoCallAlerts::notificationId(QString(id)));
        EXPECT_GE(number, 1'000'000);
        EXPECT_LE(number, 1'999'999);
    }
    // This holds for this pair, not for ids in general: a range of a million numbers cannot keep
    // an unlimited set of ids apart.
    EXPECT_NE(VeltoCallAlerts::notificationId("c-1"), VeltoCallAlerts::notificationId("c-2"));
    // Pins the hash itself. A different hash could also be stable and in range, and would pass the
    // checks above.
    EXPECT_EQ(VeltoCallAlerts::notificationId("ab"), 1271946);  // worked out by hand from the hash
}

// The app's preferences and those of the background handler, one file.
class CallSettled : public ::testing::Test {
protected:
    // Declared first, so the virtual clock exists before the members below and outlives them.
    VirtualTime time;
    QTemporaryDir dir;
    // Both objects take their path from dir, which therefore has to be declared before them.
    Preferences app{dir.filePath("preferences.json")};
    Preferences background{dir.filePath("preferences.json")};
};

TEST_F(CallSettled, ASettlingByAnotherWriterIsSeenAndLastsTenMinutes) {
    VeltoCallAlerts::settle(background, "c-1", "declined");
    // app was constructed before the other object wrote, so values loaded at construction would
    // not be enough to answer this.
    EXPECT_EQ(VeltoCallAlerts::settled(app, "c-1"), QString("declined"));
    EXPECT_EQ(VeltoCallAlerts::settled(app, "c-2"), std::nullopt);
    VeltoCallAlerts::settle(app, "c-1", "done");  // the same call again: one entry
    // The second settling replaced the outcome of the first instead of standing beside it.
    EXPECT_EQ(VeltoCallAlerts::settled(background, "c-1"), QString("done"));
    EXPECT_EQ(app.getTextList(VeltoCallAlerts::settledKey)->size(), 1);

    // The limit is exclusive: an entry still counts at 9 min 59 s and is gone at exactly 10 min.
    time.advance(9min + 59s);
    EXPECT_EQ(VeltoCallAlerts::settled(app, "c-1"), QString("done"));
    time.advance(1s);
    EXPECT_EQ(VeltoCallAlerts::settled(app, "c-1"), std::nullopt);
    app.setTextList(VeltoCallAlerts::settledKey, app.getTextList(VeltoCallAlerts::settledKey).value() << "garbled");
    // Settling another call also tidies the list: c-1 has expired and "garbled" cannot be read, so
    // c-3 is left alone in it.
    VeltoCallAlerts::settle(app, "c-3", "done");
    EXPECT_EQ(app.getTextList(VeltoCallAlerts::settledKey)->size(), 1);  // old and unreadable entries dropped
}

class CallDeclinePort : public CallSettled {
protected:
    CallDeclinePort() { network.names = {{ada, "Ada"}, {bea, "Bea"}}; }
    // The port is registered by name outside the fixture and would outlive it. This body runs
    // before the members are destroyed, so the port goes while the engines still exist. It also
    // runs for tests that did not call install().
    ~CallDeclinePort() override { messagePorts::remove(VeltoCallAlerts::declinePort); }

    // The hooks are static. Declared before network, this restores them after the engines in it
    // are gone.
    ScopedRestore<VeltoCalls::Hooks> hooks{VeltoCalls::hooks};
    CallNetwork network;
    VeltoCalls& a = network.add(ada);
    VeltoCalls& b = network.add(bea);
};

TEST_F(CallDeclinePort, ADeclineFromTheBackgroundHandlerDeclinesTheRingingCall) {
    VeltoCallAlerts::install([this]() -> VeltoCalls& { return b; }, app);
    startTask("test call", a.call(bea, "Bea", false));
    time.advance(1s);
    ASSERT_EQ(b.state().phase, CallPhase::ringing);
    const QString id = b.state().callId.value();
    // The messages lack the call id, carry a word too many or name a caller that is no number. Two
    // of them contain the right call id and still must not end the call.
    for (const QString& bad : {QString("11"), "11 " + id + " more", "eleven " + id}) {
        messagePorts::send(VeltoCallAlerts::declinePort, bad);
        EXPECT_EQ(b.state().phase, CallPhase::ringing) << bad.toStdString();
    }
    // Tapping "answer" in the background is left to the app.
    VeltoCallAlerts::tappedInBackground(background, {.payload = "", .actionId = VeltoCallAlerts::payload("answer", ada, id)});
    EXPECT_EQ(b.state().phase, CallPhase::ringing);

    // The action button's payload comes in actionId, while payload stays empty. No time is
    // advanced before the next checks, so the decline reaches Bea's engine within this call and is
    // also written down as settled.
    VeltoCallAlerts::tappedInBackground(background, {.payload = "", .actionId = VeltoCallAlerts::payload("decline", ada, id)});
    EXPECT_EQ(b.state().phase, CallPhase::ended);
    EXPECT_EQ(b.state().outcome, "declined");
    EXPECT_EQ(VeltoCallAlerts::settled(app, id), QString("declined"));
    // Ada learns of the decline over the network, which takes virtual time.
    time.advance(1s);
    EXPECT_EQ(a.state().outcome, "declined");
}

// Bea's engine followed by the notification road, with notices, banners and the chat's
// polling recorded.
class CallNoticeRoad : public CallDeclinePort, public CallAlertHost {
protected:
    // follow() comes after use(), so it works with the host just set: this fixture here, none in
    // the destructor.
    CallNoticeRoad() {
        VeltoCallAlerts::use(this);
        VeltoCallAlerts::follow();
    }
    // The host is withdrawn while the fixture is still whole. The lifecycle state is cleared
    // because the next test shares the instance.
    ~CallNoticeRoad() override {
        VeltoCallAlerts::use(nullptr);
        VeltoCallAlerts::follow();
        AppLifecycle::instance().clearState();
    }

    VeltoCalls& calls() override { return b; }
    Preferences& prefs() override { return app; }
    bool onScreen() const override { return inFront; }
    QCoro::Task<> startNotices() override { co_return; }
    QCoro::Task<> showNotice(IncomingCallNotice notice) override {
        // One line per notice: for a call "ab" from Ada it would be "1271946 Ada
        // call:answer:11:ab".
        shown.append(QStringLiteral("%1 %2 %3").arg(notice.id).arg(notice.callerName, notice.answerPayload));
        co_return;
    }
    QCoro::Task<> cancelNotice(int id) override {
        cancelled.append(id);
        co_return;
    }
    QCoro::Task<bool> signIn() override { co_return true; }
    QCoro::Task<bool> hidesFrom(qint64) override { co_return hidden; }
    QCoro::Task<QString> labelOf(qint64 id) override { co_return network.names.value(id); }
    // Keeps the last wish; an empty value means that quick polling is off.
    void quickPoll(std::optional<std::chrono::milliseconds> every) override { polling = every; }
    void fetchNow() override { ++fetches; }
    void banner(const QString& text) override { banners.append(text); }
    void overLockScreen(bool) override {}

    // Lets Ada call Bea and returns the call id. It uses EXPECT because a fatal ASSERT cannot be
    // used in a function that returns a value; without a call the id comes back empty instead of
    // throwing.
    QString ring() {
        startTask("test call", a.call(bea, "Bea", false));
        time.advance(1s);
        EXPECT_EQ(b.state().phase, CallPhase::ringing);
        return b.state().callId.value_or(QString());
    }

    bool inFront = false;
    bool hidden = false;
    QStringList shown;
    QList<int> cancelled;
    QStringList banners;
    std::optional<std::chrono::milliseconds> polling;
    int fetches = 0;
};

TEST_F(CallNoticeRoad, ARingingCallIsNotifiedOnlyOutOfFrontAndOnlyOnce) {
    const QString id = ring();
    const int notice = VeltoCallAlerts::notificationId(id);
    EXPECT_EQ(shown, QStringList{QStringLiteral("%1 Ada call:answer:11:%2").arg(notice).arg(id)});
    time.advance(2s);  // later changes of the same ringing call show it no more
    EXPECT_EQ(shown.size(), 1);
    AppLifecycle::instance().setState(AppLifecycleState::resumed);
    EXPECT_EQ(cancelled, QList<int>{notice});
    // Declining withdraws the notice once more although coming to the front already did, hence the
    // same number twice.
    b.decline();
    time.advance(1s);
    EXPECT_EQ(cancelled, (QList<int>{notice, notice}));
    EXPECT_EQ(VeltoCallAlerts::settled(background, id), QString("declined"));

    // In front, a call rings on the page alone, and going to the background shows nothing.
    shown.clear();
    inFront = true;
    time.advance(10s);
    ring();
    inFront = false;
    AppLifecycle::instance().setState(AppLifecycleState::paused);
    time.advance(2s);
    EXPECT_TRUE(shown.isEmpty());
}

// A call that ends in the background stops the chat engine only while it runs: an engine that
// was stopped (or never started) is left as it is.
TEST(CallEndedInTheBackground, AStoppedChatEngineIsNotStoppedAgain) {
    VeltoChat& chat = VeltoChat::instance();
    ASSERT_FALSE(chat.sync().running());
    int told = 0;
    QObject watcher;
    // watcher is the connection's context and is destroyed before told, so the lambda cannot run
    // on a dead counter.
    QObject::connect(&chat, &VeltoChat::changed, &watcher, [&told] { ++told; });
    AppLifecycle::instance().setState(AppLifecycleState::paused);
    stopChatInBackground();
    // Delivers queued events, so a change announced late would be counted as well.
    QCoreApplication::processEvents();
    EXPECT_EQ(told, 0);
    AppLifecycle::instance().setState(AppLifecycleState::resumed);
}

// The result tells whether the push was a call push, not whether a notice was shown: a call push
// with an unusable caller or id still gives true.
TEST_F(CallNoticeRoad, CallPushesShowOrWithdrawTheirNotice) {
    const auto push = [](QString from, QString to, QString event, QString id = "c-9") {
        return PushData{{"type", "call"}, {"callId", id}, {"caller", from}, {"userId", to}, {"event", event}};
    };
    EXPECT_FALSE(VeltoCallAlerts::showFromPush({{"type", "sync"}, {"callId", "c-9"}}));
    EXPECT_TRUE(VeltoCallAlerts::showFromPush(push("22", "22", "offer")));  // from the member's own id
    EXPECT_TRUE(VeltoCallAlerts::showFromPush(push("0", "22", "offer")));
    EXPECT_TRUE(VeltoCallAlerts::showFromPush(push("11", "22", "offer", "")));
    // Runs the tasks that are due now without moving the clock; before this an empty list would
    // prove little.
    time.advance(0ms);
    EXPECT_TRUE(shown.isEmpty());

    // Another form of the push names the caller under "from". The name "Ada" is not in the push;
    // it comes from labelOf(11).
    PushData older = push("", "22", "offer");
    older.remove("caller");
    older.insert("from", "11");
    EXPECT_TRUE(VeltoCallAlerts::showFromPush(older));
    time.advance(0ms);
    EXPECT_EQ(shown, QStringList{QStringLiteral("%1 Ada call:answer:11:c-9").arg(VeltoCallAlerts::notificationId("c-9"))});

    // An end withdraws the notice by the number worked out from the call id and settles the call,
    // which is what silences the late offer below.
    EXPECT_TRUE(VeltoCallAlerts::showFromPush(push("11", "22", "end")));
    time.advance(0ms);
    EXPECT_EQ(cancelled, QList<int>{VeltoCallAlerts::notificationId("c-9")});
    EXPECT_TRUE(VeltoCallAlerts::showFromPush(push("11", "22", "offer")));  // a late offer of a settled call
    time.advance(0ms);
    EXPECT_EQ(shown.size(), 1);
}

TEST_F(CallNoticeRoad, TappingARingingCallOpensItAndAnswersUnlessHidden) {
    int rung = 0;
    VeltoCalls::hooks.onRing = [&rung] { ++rung; };
    const QString id = ring();
    // Starts the count afresh, so that a ring announced by the arriving call is not taken for one
    // caused by the tap.
    rung = 0;
    hidden = true;  // shown as offline to Ada: the tap opens the call without answering
    EXPECT_TRUE(VeltoCallAlerts::opened(VeltoCallAlerts::payload("answer", ada, id)));
    time.advance(1s);
    EXPECT_EQ(rung, 1);
    EXPECT_EQ(b.state().phase, CallPhase::ringing);
    hidden = false;
    EXPECT_TRUE(VeltoCallAlerts::opened(VeltoCallAlerts::payload("answer", ada, id)));
    time.advance(1s);
    EXPECT_EQ(b.state().phase, CallPhase::connected);
    // A payload of another kind is turned down, which leaves it to other handlers.
    EXPECT_FALSE(VeltoCallAlerts::opened("chat:11"));
}

TEST_F(CallNoticeRoad, ATappedCallThatNeverArrivesEndsInTheMissedCallBanner) {
    EXPECT_TRUE(VeltoCallAlerts::opened(VeltoCallAlerts::payload("open", ada, "c-lost")));
    time.advance(1s);
    EXPECT_EQ(polling, std::optional<std::chrono::milliseconds>(1s));
    EXPECT_EQ(fetches, 1);
    // One second has passed already, so this stops one second short of offerWait, and the next
    // advance goes one second beyond it.
    time.advance(VeltoCallAlerts::offerWait - 2s);
    EXPECT_TRUE(banners.isEmpty());
    time.advance(2s);
    EXPECT_EQ(banners, QStringList{"Missed call from Ada."});
    EXPECT_EQ(polling, std::nullopt);

    // A call settled here as done is missed at once; one declined here ends quietly.
    VeltoCallAlerts::settle(app, "c-done", "done");
    VeltoCallAlerts::settle(app, "c-no", "declined");
    VeltoCallAlerts::opened(VeltoCallAlerts::payload("open", ada, "c-done"));
    VeltoCallAlerts::opened(VeltoCallAlerts::payload("open", ada, "c-no"));
    // No time passes here, so a settled call is decided without waiting for an offer.
    time.advance(0ms);
    EXPECT_EQ(banners, (QStringList{"Missed call from Ada.", "Missed call from Ada."}));
}

TEST_F(CallNoticeRoad, ATappedCallWhoseOfferComesInTimeIsAnswered) {
    startTask("test call", a.call(bea, "Bea", false));
    // The caller's engine has its call id as soon as the call starts, before Bea hears of it.
    const QString id = a.state().callId.value();
    ASSERT_EQ(b.state().phase, CallPhase::idle);  // the offer is still on its way
    EXPECT_TRUE(VeltoCallAlerts::opened(VeltoCallAlerts::payload("answer", ada, id)));
    time.advance(0ms);
    EXPECT_EQ(fetches, 1);
    time.advance(2s);
    EXPECT_EQ(b.state().phase, CallPhase::connected);
    // A whole wait more shows that the arrival of the offer ended the wait for it: no missed call
    // banner comes late.
    time.advance(VeltoCallAlerts::offerWait);
    EXPECT_TRUE(banners.isEmpty());
    EXPECT_EQ(polling, std::optional<std::chrono::milliseconds>(1s));  // on a call: the poll stays
}

}  // namespace
}  // namespace velto::test
