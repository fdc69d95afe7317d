/*
 * Checks what becomes of lines that wait for a later send time: taking over the service's list,
 * asking after due lines, sending at once, joining, editing and cancelling. The fake-service tests
 * make waiting lines through the engine, change the service's entries or answers behind its back,
 * then run a sync, a clock step or a member's action and compare both sides. A line and its
 * service entry are tied by the scheduledId in the line's extras. The last test uses the local
 * service instead, to read the request as it is posted.
 */
#include "chat_simple/test/engine/chat_engine_fixture.h"

#include "routes/message_store.h"
#include "toolkit_core/src/clock.h"

#include <QDateTime>

using namespace velto;
using namespace velto::testing;
using namespace std::chrono_literals;

namespace {

// Lines the service holds to send later, on the fake service and the virtual clock.
class ChatScheduledTest : public ChatEngineFakeTest {
protected:
    void SetUp() override {
        chat = makeEngine();
        // The conversation must exist before the helpers below run: line() and count() use
        // chat->conversation("u5") without a null check.
        chat->conversationWith(5);
        startOnFake(*chat);
    }
    void TearDown() override {
        waitForTask(chat->stop());
        settle();
    }

    // A negative count gives a past time, as createdAt needs below: inMinutes(-1) is one minute
    // ago. The time comes from Clock, not straight from the system.
    static std::string inMinutes(qint64 minutes) {
        return Clock::nowUtc().plusSeconds(minutes * 60).toUtc().toString(Qt::ISODateWithMs).toStdString();
    }
    // A waiting message that another device of the member wrote.
    void writtenElsewhere(qint64 scheduledId, const QString& text, Json extra = Json::object()) {
        Json entry{{"scheduledId", scheduledId}, {"fromUserId", 7}, {"to", 5}, {"toUserId", 5},
                   {"body", ("BWE2E1 u5:" + text).toStdString()}, {"createdAt", inMinutes(-1)},
                   {"sendAt", inMinutes(30)}, {"status", "pending"}};
        // Fields in extra win over the defaults, so a test can add a thread or replace the status
        // without spelling out the whole entry.
        for (const auto& [key, value] : extra.items()) entry[key] = value;
        fake.scheduledHeld.append(entry);
    }
    // Gives the service's own entry, not a copy: writing through the pointer is how a test plays
    // an edit, cancel or send that the engine has not heard of yet.
    Json* entry(qint64 scheduledId) { return fake.scheduledEntry(scheduledId); }
    QString delayed(const QString& text, ChatSendOptions options = {}) {
        // Overrides whatever delay the caller's options carry; their other fields, such as thread
        // and hidden, stay. The id returned is empty when no line was added.
        options.delay = 10min;
        const auto line = waitForTask(chat->send("u5", text, options));
        return line ? line->id : QString();
    }
    // The pointer leads into the conversation's own list, so look the line up again after any step
    // that may add, remove or replace lines.
    const ChatLine* line(const QString& id) const {
        for (const ChatLine& held : chat->conversation("u5")->lines()) {
            if (held.id == id) return &held;
        }
        return nullptr;
    }
    int count() const { return int(chat->conversation("u5")->lines().size()); }

    std::unique_ptr<VeltoChat> chat;
};

// What the local service gets of a held line sent now.
class ChatScheduledServiceTest : public ChatEngineTest {
protected:
    void SetUp() override {
        chat = makeEngine();
        chat->conversationWith(5);
        waitForTask(chat->start());
        waitForCalls();
    }
    void TearDown() override {
        waitForTask(chat->stop());
        waitForCalls();
    }

    // Made before the engine, so that its scheduled-line check runs on it; starts at the
    // service's own time, which gives the send times.
    VirtualTime time{Timestamp::fromMillis(QDateTime::currentMSecsSinceEpoch())};
    // Declared after the clock, so it is destroyed before it and the engine never outlives the
    // time it runs on.
    std::unique_ptr<VeltoChat> chat;
};

}  // namespace

TEST_F(ChatScheduledTest, ListOfTheServiceIsMergedWithoutTwinsAndFollowsCancelsElsewhere) {
    const QString mine = delayed("from here");
    ASSERT_EQ(line(mine)->status, ChatStatus::scheduled);
    const qint64 mineId = line(mine)->extras().scheduledId;
    writtenElsewhere(50, "from the phone", Json{{"thread", {{"id", "t-plans"}, {"name", "  "}}}});
    writtenElsewhere(51, "a voice note", Json{{"audio", true}});
    waitForTask(chat->syncScheduled());
    // The service lists three entries, but the first is the line already here and the voice note
    // gets no line: that leaves "from here" and "sched50".
    EXPECT_EQ(count(), 2);
    const ChatLine* other = line("sched50");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->text, "from the phone");
    EXPECT_EQ(other->status, ChatStatus::scheduled);
    EXPECT_EQ(other->threads, QStringList{"t-plans"});
    // A thread name of only spaces is not shown as it came; the thread gets a fallback name.
    EXPECT_EQ(chat->conversation("u5")->threadById("t-plans")->name, "Thread");

    // Edited and cancelled on another device.
    (*entry(mineId))["body"] = "BWE2E1 u5:changed there";
    (*entry(50))["status"] = "cancelled";
    waitForTask(chat->syncScheduled());
    EXPECT_EQ(line(mine)->text, "changed there");
    EXPECT_FALSE(line("sched50"));
}

TEST_F(ChatScheduledTest, DueLinesAreAskedAboutEveryThirtySeconds) {
    const QString sent = delayed("will go");
    const QString dropped = delayed("will be dropped");
    const qint64 sentId = line(sent)->extras().scheduledId;
    const qint64 droppedId = line(dropped)->extras().scheduledId;
    (*entry(sentId))["status"] = "sent";
    (*entry(sentId))["id"] = 900;
    // Removed altogether rather than marked as cancelled: the service no longer knows this id when
    // the engine asks.
    fake.scheduledHeld.removeIf([&](const Json& kept) { return json::integerOr(kept, "scheduledId") == droppedId; });
    const auto asked = [&] {
        int times = 0;
        for (const auto& call : fake.callsTo("scheduled")) times += json::integerOr(call.args, "scheduledId") == sentId;
        return times;
    };
    // Copied before the clock moves, since the checks change the line.
    const Timestamp sendAt = *line(sent)->extras().sendAt;
    // The engine checks every 30 s; every check until the send time passes it by.
    time.advance(std::chrono::microseconds(sendAt.micros() - time.now().micros() - 1));
    settle();
    EXPECT_EQ(asked(), 0) << "asked before its send time";
    // The first check at or after the send time asks.
    time.advance(30s);
    settle();
    // The step runs from 1 µs before the send time to just under 30 s after it. With a check every
    // 30 s exactly one falls inside, so a second call would mean the line was asked about twice.
    EXPECT_EQ(asked(), 1);
    ASSERT_TRUE(line(sent));
    EXPECT_EQ(line(sent)->status, ChatStatus::sent);
    EXPECT_EQ(line(sent)->serverId, 900);
    // An entry that vanished leaves its line in the chat as failed, with the reason, unlike the
    // sync above, which removes a line cancelled elsewhere.
    EXPECT_EQ(line(dropped)->status, ChatStatus::failed);
    EXPECT_EQ(line(dropped)->extras().heldDetail, "Cancelled");
}

TEST_F(ChatScheduledTest, SendNowKeepsTheLinesThreadSoADisappearingLineStaysDisappearing) {
    ChatSendOptions options;
    options.thread = chat->conversation("u5")->threadById(ChatThread::disappearing);
    options.hidden = true;
    const QString waiting = delayed("vanishing", options);
    ASSERT_EQ(line(waiting)->threads, QStringList{ChatThread::disappearing});
    waitForTask(chat->scheduled().sendNow("u5", waiting));
    EXPECT_FALSE(line(waiting));
    // The waiting line is replaced by a new one at the end of the chat, so its old id cannot be
    // used to find it.
    const ChatLine& now = chat->conversation("u5")->lines().back();
    EXPECT_EQ(now.text, "vanishing");
    EXPECT_EQ(now.status, ChatStatus::sent);
    EXPECT_EQ(now.threads, QStringList{ChatThread::disappearing});
    EXPECT_TRUE(now.extras().expiresAt);
    EXPECT_TRUE(now.hidden);
    // Posted as a text of its own, not held again.
    ASSERT_EQ(fake.kept.size(), 1);
    ASSERT_TRUE(fake.kept.last().options.thread);
    EXPECT_EQ(fake.kept.last().options.thread->id, "disappearing");
    EXPECT_TRUE(fake.kept.last().options.hidden);
    // The one call is from delayed() above; sending now must not add another.
    EXPECT_EQ(fake.callsTo("sendDelayed").size(), 1);
}

TEST_F(ChatScheduledTest, MergingJoinsTheTextsByTimeAndNeverLeavesATextTwice) {
    const QString a = delayed("a");
    const QString blank = delayed("x");
    const QString b = delayed("b");
    waitForTask(chat->scheduled().edit("u5", blank, "   "));
    // The ids are given out of order, yet the text follows the lines' times. The answer counts the
    // lines merged into the target: b and the blank one make 2. The blank adds no text, so no
    // empty paragraph stands between "a" and "b".
    EXPECT_EQ(waitForTask(chat->scheduled().mergeLines("u5", {b, blank, a}, a)), 2);
    EXPECT_EQ(line(a)->text, "a\n\nb");
    EXPECT_FALSE(line(blank));
    EXPECT_FALSE(line(b));

    const QString c = delayed("c");
    const QString d = delayed("d");
    const QString e = delayed("e");
    const qint64 sending = line(d)->extras().scheduledId;
    fake.answerAlways("cancelScheduled", FakeMessageTransport::Outcome::refused(409, Json{{"message", "already sending"}}),
                      [sending](const Json& args) { return json::integerOr(args, "scheduledId") == sending; });
    // The service refuses to cancel d, which may therefore still go out by itself. Its text must
    // stay out of the target, or the friend would get it twice; only e is counted.
    EXPECT_EQ(waitForTask(chat->scheduled().mergeLines("u5", {c, d, e}, c)), 1);
    EXPECT_EQ(line(c)->text, "c\n\ne");
    EXPECT_EQ(line(d)->text, "d");
    // The service's entry must hold the joined text too, because that is what goes out at the send
    // time.
    EXPECT_EQ(json::text(*entry(line(c)->extras().scheduledId), "body"), "c\n\ne");
    EXPECT_EQ(json::text(lastCall("editScheduled"), "to"), "5");
}

TEST_F(ChatScheduledTest, CancelAndEditAnswerFalseWhenTheServiceRefuses) {
    const QString waiting = delayed("hold on");
    const qint64 id = line(waiting)->extras().scheduledId;
    fake.answerNext("editScheduled", FakeMessageTransport::Outcome::refused(409));
    EXPECT_FALSE(waitForTask(chat->scheduled().edit("u5", waiting, "changed")));
    EXPECT_EQ(line(waiting)->text, "hold on");
    // Spaces around the new text are trimmed before it is stored.
    EXPECT_TRUE(waitForTask(chat->scheduled().edit("u5", waiting, "  changed  ")));
    EXPECT_EQ(line(waiting)->text, "changed");
    fake.answerNext("cancelScheduled", FakeMessageTransport::Outcome::refused(409));
    EXPECT_FALSE(waitForTask(chat->scheduled().cancel("u5", waiting)));
    EXPECT_TRUE(line(waiting));
    // A 404 counts as cancelled, since nothing is left at the service to send, while a 409 above
    // keeps the line.
    fake.answerNext("cancelScheduled", FakeMessageTransport::Outcome::refused(404));
    EXPECT_TRUE(waitForTask(chat->scheduled().cancel("u5", waiting)));
    EXPECT_FALSE(line(waiting));
    EXPECT_FALSE(waitForTask(chat->scheduled().cancel("u5", "nothing")));
    // The unknown id "nothing" is turned down without a call: the last cancel request still names
    // the real line.
    EXPECT_EQ(fake.callsTo("cancelScheduled").last().args, Json({{"scheduledId", id}}));
}

TEST_F(ChatScheduledServiceTest, SendNowOfAHeldPrivateGroupAnswerStaysPrivateAndKeepsItsReply) {
    service.devices().add(ServiceDevice{QStringLiteral("token-8"), 8, QStringLiteral("80")});
    messagestore::groups(service)["20"] = Json{{"name", "Team"},
                                               {"members", Json::array({Json{{"userId", 8}, {"status", "member"}, {"owner", true}},
                                                                        Json{{"userId", 7}, {"status", "member"}}})}};
    // Must come after the group is put into the service, so that the engine learns of it before
    // its lines are placed.
    waitForTask(chat->loadGroups());
    // The question, already on this device, is held by the service without reaching the socket again.
    const qint64 asked = 500;
    messagestore::messages(service).push_back(Json{{"id", asked}, {"fromUserId", 8}, {"groupId", 20}, {"body", "who comes?"},
                                                   {"sentAt", "2024-01-01T00:00:01Z"}});
    ChatLine question = lineOf("r" + QString::number(asked), 1, asked);
    question.fromUserId = 8;
    ChatLine answer = lineOf("l1", 2, 0, true);
    answer.text = "only I";
    answer.status = ChatStatus::scheduled;
    answer.editExtras().scheduledId = 4;
    answer.editExtras().held = "messages";
    answer.editExtras().audience = "private";
    answer.replyTo = ChatReply::of(question);
    // Puts both lines straight into the chat, so the held state is exactly the fields set above
    // and no delayed send is posted first.
    putLines(*chat, "g20", {question, answer});

    waitForTask(chat->scheduled().sendNow("g20", "l1"));
    const Json posted = *json::parse(service.requestsTo("POST", "/api/messages").last().body);
    EXPECT_EQ(posted["to"], "group:20");
    EXPECT_EQ(posted["audience"], "private");
    // The request names the question by its server id, 500, not by its line id "r500".
    EXPECT_EQ(posted["replyTo"], asked);
    const ChatLine& sent = chat->conversation("g20")->lines().back();
    EXPECT_EQ(sent.text, "only I");
    EXPECT_EQ(sent.extras().audience, "private");
    ASSERT_TRUE(sent.replyTo);
    EXPECT_EQ(sent.replyTo->serverId, asked);
}
