#include "call_test_support.h"
#include "chat_advanced/src/services/calls/call_alerts.h"
#include "notifications/src/push_message.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velto::test {
namespace {

using namespace std::chrono_literals;

TEST(CallAlerts, PayloadsParseOnlyInTheirForm) {
    EXPECT_EQ(VeltoCallAlerts::parse("call:answer:12:c-1"), (CallPayload{"answer", "c-1", 12}));
    EXPECT_EQ(VeltoCallAlerts::parse(VeltoCallAlerts::payload("decline", 7, "abc")), (CallPayload{"decline", "abc", 7}));
    for (const char* bad : {"call:open:12:c-1:x", "call:open:0:c-1", "call:open:-3:c-1", "call:open:12:", "call:ring:12:c-1",
                            "call:open:twelve:c-1", "chat:open:12:c-1", "call:open:12", ""})
        EXPECT_EQ(VeltoCallAlerts::parse(bad), std::nullopt) << bad;
}

TEST(CallAlerts, TheNotificationIdIsStableAndInItsRange) {
    for (const QString& id : {QString(), QString("c-1"), QString("a much longer call id with ünïcode")}) {
        const int number = VeltoCallAlerts::notificationId(id);
        EXPECT_EQ(number, VeltoCallAlerts::notificationId(QString(id)));
        EXPECT_GE(number, 1'000'000);
        EXPECT_LE(number, 1'999'999);
    }
    EXPECT_NE(VeltoCallAlerts::notificationId("c-1"), VeltoCallAlerts::notificationId("c-2"));
    EXPECT_EQ(VeltoCallAlerts::notificationId("ab"), 1271946);  // worked out by hand from the hash
}

// The app's preferences and those of the background handler, one file.
class CallSettled : public ::testing::Test {
protected:
    VirtualTime time;
    QTemporaryDir dir;
    Preferences app{dir.filePath("preferences.json")};
    Preferences background{dir.filePath("preferences.json")};
};

TEST_F(CallSettled, ASettlingByAnotherWriterIsSeenAndLastsTenMinutes) {
    VeltoCallAlerts::settle(background, "c-1", "declined");
    EXPECT_EQ(VeltoCallAlerts::settled(app, "c-1"), QString("declined"));
    EXPECT_EQ(VeltoCallAlerts::settled(app, "c-2"), std::nullopt);
    VeltoCallAlerts::settle(app, "c-1", "done");  // the same call again: one entry
    EXPECT_EQ(VeltoCallAlerts::settled(background, "c-1"), QString("done"));
    EXPECT_EQ(app.getTextList(VeltoCallAlerts::settledKey)->size(), 1);

    time.advance(9min + 59s);
    EXPECT_EQ(VeltoCallAlerts::settled(app, "c-1"), QString("done"));
    time.advance(1s);
    EXPECT_EQ(VeltoCallAlerts::settled(app, "c-1"), std::nullopt);
    app.setTextList(VeltoCallAlerts::settledKey, app.getTextList(VeltoCallAlerts::settledKey).value() << "garbled");
    VeltoCallAlerts::settle(app, "c-3", "done");
    EXPECT_EQ(app.getTextList(VeltoCallAlerts::settledKey)->size(), 1);  // old and unreadable entries dropped
}

class CallDeclinePort : public CallSettled {
protected:
    CallDeclinePort() { network.names = {{ada, "Ada"}, {bea, "Bea"}}; }
    ~CallDeclinePort() override { messagePorts::remove(VeltoCallAlerts::declinePort); }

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
    for (const QString& bad : {QString("11"), "11 " + id + " more", "eleven " + id}) {
        messagePorts::send(VeltoCallAlerts::declinePort, bad);
        EXPECT_EQ(b.state().phase, CallPhase::ringing) << bad.toStdString();
    }
    // Tapping "answer" in the background is left to the app.
    VeltoCallAlerts::tappedInBackground(background, {.payload = "", .actionId = VeltoCallAlerts::payload("answer", ada, id)});
    EXPECT_EQ(b.state().phase, CallPhase::ringing);

    VeltoCallAlerts::tappedInBackground(background, {.payload = "", .actionId = VeltoCallAlerts::payload("decline", ada, id)});
    EXPECT_EQ(b.state().phase, CallPhase::ended);
    EXPECT_EQ(b.state().outcome, "declined");
    EXPECT_EQ(VeltoCallAlerts::settled(app, id), QString("declined"));
    time.advance(1s);
    EXPECT_EQ(a.state().outcome, "declined");
}

}  // namespace
}  // namespace velto::test
