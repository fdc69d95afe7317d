/*
 * Follows a finished call from its stored facts to words, to the rows of a details sheet, and to
 * the actions offered from that sheet and from the chat. The plain tests build a ChatCall with
 * callOf() and read the words and rows. The sheet tests open the real sheet on a navigator, click
 * by name, and then look at the two call engines and at the lists in which the fixture keeps what
 * it was asked, what was said and what was removed. Signals between the engines arrive only as
 * virtual time is advanced.
 */
#include "call_test_support.h"
#include "screen_probe.h"

#include "chat_advanced/src/calls/ui/call_actions.h"
#include "chat_advanced/src/calls/ui/call_details.h"
#include "chat_advanced/src/calls/ui/call_page.h"
#include "chat_advanced/src/calls/ui/call_screens.h"
#include "chat_advanced/src/calls/ui/call_words.h"
#include "chat_simple/src/models/conversation.h"
#include "chat_simple/src/synced/chat_style.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route_registry.h"
#include "toolkit_core/src/tasks.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace velto::test {
namespace {

using namespace std::chrono_literals;

// An answered call gets 75 seconds of talk, which the rows show as 1:15; one that was not answered
// gets 0.
ChatCall callOf(QString outcome, bool out, bool up = false, QString reason = {}) {
    return ChatCall{.id = "call-7", .outcome = std::move(outcome), .out = out, .s = up ? 75 : 0, .up = up, .reason = std::move(reason)};
}

TEST(CallResult, WordsForHowACallEnded) {
    struct Case {
        ChatCall call;
        QString words;
    };
    // Whether the call was answered is weighed before its outcome: limit reads "Answered · ended
    // at the time limit" when up is set and "Ended at the time limit" when not. For missed,
    // cancelled and declined the direction picks the words, and an outcome without words of its
    // own falls back to "Ended".
    const std::vector<Case> cases{
        {callOf("limit", true, true), "Answered · ended at the time limit"},
        {callOf("failed", false, true), "Answered · the connection was lost"},
        {callOf("completed", true, true), "Answered"},
        {callOf("missed", false, false, "dnd"), "Missed (Do Not Disturb)"},
        {callOf("missed", true), "No answer"},
        {callOf("cancelled", true), "Cancelled: you hung up before they answered"},
        {callOf("cancelled", false), "Cancelled: they hung up before you answered"},
        {callOf("declined", true), "Declined by them"},
        {callOf("declined", false, false, "dnd"), "Declined by you (Do Not Disturb)"},
        {callOf("busy", true), "Busy: already on another call"},
        {callOf("refused", true, false, "nocalls"), "Not taking calls (No calls was on)"},
        {callOf("failed", true), "Could not connect"},
        {callOf("limit", false), "Ended at the time limit"},
        {callOf("elsewhere", false), "Ended"},
    };
    for (const Case& c : cases) EXPECT_EQ(callResult(c.call), c.words) << c.call.outcome.toStdString();
}

TEST(CallDetailRows, RowsFollowTheCall) {
    const auto titles = [](const std::vector<CallDetailRow>& rows) {
        QStringList list;
        for (const CallDetailRow& row : rows) list.append(row.title);
        return list;
    };
    ChatLine line{.id = "l1", .text = "Call", .call = callOf("completed", true, true)};
    const std::vector<CallDetailRow> answered = callDetailRows(line, "Bea");
    EXPECT_EQ(titles(answered), (QStringList{"With", "Direction", "Type", "Result", "When", "Talked for", "Call ID"}));
    EXPECT_EQ(answered.at(5).value, QString("1:15"));
    EXPECT_EQ(answered.at(6).value, QString("call-7"));

    // Without a name the With row goes, and this refused call has no Type or Talked for row
    // either, so a row's index depends on the call.
    line.call = callOf("refused", true, false, "nocalls");
    EXPECT_EQ(titles(callDetailRows(line, QString())), (QStringList{"Direction", "Result", "When", "Call ID"}));
    // The same outcome gets another icon by direction: call_missed when it came in, info_outline
    // when it went out.
    line.call = callOf("missed", false);
    EXPECT_EQ(callDetailRows(line, "Bea").at(3).icon, QString("call_missed"));
    line.call = callOf("missed", true);
    EXPECT_EQ(callDetailRows(line, "Bea").at(3).icon, QString("info_outline"));
}

// The details sheet of a call line in the chat with Bea, and the call actions of that chat,
// with Ada's engine on the fake network.
class CallSheetTest : public ::testing::Test, public AppCallScreenHost {
protected:
    // The hooks changed here are static, so the ScopedRestore members below put them back for the
    // next test. The empty page pushed last gives the sheets something to stand on.
    CallSheetTest() {
        network.names = {{ada, "Ada"}, {bea, "Bea"}};
        ChatStyle::hooks.forced = ChatInterface::advanced;
        registerCallPages();
        handle.key = Conversation::keyFor(bea);
        handle.say = [this](const QString& text) { said.append(text); };
        navigator.resize(420, 760);
        navigator.show();
        navigator.push(PageRoute::of([] { return new QWidget; }));
        time.advance(0ms);
    }

    VeltoCalls& calls() override { return a; }
    // Answers at once with mayShowOnline and notes the question as action and user, such as "call
    // them 22", so a test can tell whether it was asked.
    QCoro::Task<bool> appearOnlineFirst(const QWidget*, qint64 userId, QString action, QString) override {
        asked.append(QStringLiteral("%1 %2").arg(action).arg(userId));
        co_return mayShowOnline;
    }
    // Bea's chat and group 5 are the two known chats; the group carries 0 as its user id.
    std::optional<CallChat> chat(const QString& key) const override {
        if (key == Conversation::keyFor(bea)) return CallChat{bea, 0, "Bea"};
        if (key == Conversation::keyForGroup(5)) return CallChat{0, 5, "Walkers"};
        return std::nullopt;
    }
    void removeHere(const QString& key, const QString& id) override { removed.append(key + " " + id); }
    std::optional<QString> nickname() const override { return std::nullopt; }

    void openSheet(ChatCall call) {
        const ChatLine line{.id = "l1", .text = "Velto call · 1:15", .call = std::move(call)};
        startTask(QStringLiteral("test sheet"), showCallDetails(&navigator, handle, line));
        time.advance(0ms);
    }
    void press(const QString& name) {
        ASSERT_TRUE(probe.click(name)) << name.toStdString() << "\n" << probe.describe().toStdString();
        time.advance(0ms);
    }

    // Members are destroyed in reverse order: the probe and the navigator with its pages go before
    // the network whose engines they read, and the hooks are restored after that. The references a
    // and b need network to be built before them.
    VirtualTime time;
    ScopedRestore<VeltoCalls::Hooks> callHooks{VeltoCalls::hooks};
    ScopedRestore<CallScreens::Hooks> screenHooks{CallScreens::hooks};
    ScreensReading screens{this};
    ScopedRestore<ChatStyle::Hooks> style{ChatStyle::hooks};
    RouteRegistry::Scope routes;
    CallNetwork network;
    VeltoCalls& a = network.add(ada);
    VeltoCalls& b = network.add(bea);
    Navigator navigator;
    ScreenProbe probe{&navigator};
    ChatHandle handle;
    bool mayShowOnline = true;
    QStringList asked;
    QStringList said;
    QStringList removed;
};

TEST_F(CallSheetTest, CopyIdPutsTheIdOnTheClipboard) {
    openSheet(callOf("completed", true, true));
    ASSERT_TRUE(probe.shows("Answered")) << probe.describe().toStdString();
    EXPECT_TRUE(probe.shows("Talked for"));
    press("Copy ID");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString("call-7"));
    EXPECT_EQ(said, QStringList{"Copied."});
}

// The first Delete opens the question and a second one confirms it. Cancel ends the first try, so
// the sheet is opened anew. The entry "u22 l1" is the key of Bea's chat and the id of the line.
TEST_F(CallSheetTest, DeleteRemovesTheLineHereOnlyOnceConfirmed) {
    openSheet(callOf("missed", false));
    press("Delete");
    ASSERT_TRUE(probe.shows("This call is deleted from this device only.")) << probe.describe().toStdString();
    press("Cancel");
    EXPECT_TRUE(removed.isEmpty());
    openSheet(callOf("missed", false));
    press("Delete");
    press("Delete");
    EXPECT_EQ(removed, QStringList{"u22 l1"});
}

// Three steps come before the engine dials: the row in the sheet, the appear-online question, and
// the sheet that names the kind of call. The second that follows lets the ringing reach Bea's
// engine.
TEST_F(CallSheetTest, CallBackAsksConfirmsAndPlacesTheCall) {
    openSheet(callOf("declined", true));
    press("Call back");
    EXPECT_EQ(asked, QStringList{"call them 22"});
    press("Velto call Bea");
    time.advance(1s);
    EXPECT_EQ(a.state().phase, CallPhase::calling);
    EXPECT_EQ(a.state().peerUserId, bea);
    EXPECT_FALSE(a.state().videoCall);
    EXPECT_EQ(b.state().phase, CallPhase::ringing);
    EXPECT_TRUE(CallPage::showing().value());
}

TEST_F(CallSheetTest, NoCallFromAGroupOrWithoutLeaveAndNoSecondCallDuringOne) {
    QList<qint64> probed;
    CallScreens::hooks.probeRoute = [&](qint64 userId) { probed.append(userId); };
    ChatHandle group = handle;
    group.key = Conversation::keyForGroup(5);
    EXPECT_FALSE(callBarAction().offered(group));
    EXPECT_FALSE(videoCallMenuItem().offered(group));
    EXPECT_TRUE(probed.isEmpty());
    EXPECT_TRUE(callBarAction().offered(handle));
    EXPECT_TRUE(videoCallMenuItem().offered(handle));
    EXPECT_EQ(probed, QList<qint64>{bea});  // the bar action's test asks for the way, the video item's does not

    // A refused question ends the action before the sheet with the call buttons opens, so the
    // engine stays idle.
    mayShowOnline = false;
    startTask(QStringLiteral("test call"), callBarAction().run(&navigator, handle));
    time.advance(1s);
    EXPECT_EQ(a.state().phase, CallPhase::idle);
    EXPECT_FALSE(probe.widget("Velto call Bea"));

    // Now the question is allowed, but the sheet after it is cancelled, which must leave the
    // engine idle too.
    mayShowOnline = true;
    startTask(QStringLiteral("test call"), videoCallMenuItem().run(&navigator, handle));
    time.advance(0ms);
    press("Cancel");
    time.advance(1s);
    EXPECT_EQ(a.state().phase, CallPhase::idle);

    startTask(QStringLiteral("test call"), a.call(bea, "Bea", false));
    time.advance(1s);
    // If there were no call id, the empty string kept here would differ from the empty optional
    // compared below, so the test would fail rather than pass on nothing.
    const QString callId = a.state().callId.value_or(QString());
    // The earlier tries filled this list; it is emptied so that the check below speaks of the next
    // run alone.
    asked.clear();
    startTask(QStringLiteral("test call"), videoCallMenuItem().run(&navigator, handle));
    time.advance(0ms);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(CallPage::showing().value());
    EXPECT_EQ(a.state().callId, callId);
    // One connection in all: neither the two abandoned tries nor the action during the call made
    // another.
    EXPECT_EQ(network.device(a).rtc.connections.size(), 1u);
}

}  // namespace
}  // namespace velto::test
