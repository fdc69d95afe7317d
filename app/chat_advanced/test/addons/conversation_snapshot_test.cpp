// Conversation snapshots: which lines go in and how like media lines fold, the file as written
// (against a golden text), reading it back, files that are not snapshots, the file names, and
// reading history back before "All of it".
#include "chat_advanced/src/addons/conversation_snapshot.h"
#include "chat_ui/test/page/chat_page_fixture.h"
#include "routes/message_store.h"
#include "toolkit_core/src/tasks.h"

#include <cmath>
#include <limits>

namespace velto::testing {
namespace {

// Written by hand from the file format: a friend chat "Anna" taken at the test clock's start.
const QByteArray golden =
    R"({"v":1,"source":"Velto Chat","title":"Anna","owner":"Ruth","takenAt":"2024-01-01T00:00:00.000Z","lines":[)"
    R"({"mine":false,"text":"Hi","at":"2023-12-31T10:00:00.000Z","reactions":[{"emoji":"👍","mine":true}]},)"
    R"({"mine":true,"text":"Hello","at":"2023-12-31T10:00:10.000Z","status":"Seen"},)"
    R"({"mine":true,"text":"","at":"2023-12-31T10:01:00.000Z","kind":"image","status":"Sent","count":3},)"
    R"({"mine":true,"text":"","at":"2023-12-31T10:02:10.000Z","kind":"image","status":"Sent"},)"
    R"({"mine":false,"text":"see you","at":"2023-12-31T10:03:00.000Z","kind":"voice"}]})";

// Fixes the two names that end up in a snapshot, the title and the owner, so that its bytes can be
// compared with a text written by hand.
class ConversationSnapshotTest : public ChatPageTest {
protected:
    // The member initialisers at the end of the class run before this body, so kept and
    // engineHooks already hold the earlier values when the names are replaced. Saving them after
    // these assignments would keep the replacements instead.
    ConversationSnapshotTest() {
        VeltoChat::hooks.labelOf = [](qint64) { return QStringLiteral("Anna"); };
        ConversationSnapshots::ownerName() = [] { return QStringLiteral("Ruth"); };
        chat->conversationWith(5);
    }
    // The owner's name is not part of the engine hooks, so engineHooks does not cover it and it is
    // put back here.
    ~ConversationSnapshotTest() override { ConversationSnapshots::ownerName() = kept; }

    static constexpr qint64 t0 = 1704016800000;  // 2023-12-31 10:00 UTC

    // The server id is 100 plus the seconds, so ids grow with time and a test can work one out
    // from the offset: the line at 180 s has id 280. Two lines at the same second would share an
    // id.
    static ChatLine line(const QString& id, bool fromMe, qint64 secondsIn, const QString& text = {}) {
        ChatLine made;
        made.id = id;
        made.fromMe = fromMe;
        made.serverId = 100 + secondsIn;
        made.text = text;
        made.at = Timestamp::fromMillis(t0 + secondsIn * 1000);
        return made;
    }
    static ChatLine photo(const QString& id, qint64 secondsIn) {
        ChatLine made = line(id, true, secondsIn);
        ChatAttachment attachment;
        attachment.kind = QStringLiteral("image");
        attachment.name = QStringLiteral("IMG.jpg");
        made.attachment = attachment;
        return made;
    }
    // Replaces the chat's whole list, so nothing from an earlier call stays.
    void putLines(const QString& key, std::vector<ChatLine> lines) {
        chat->updateConversation(key, [&](const Conversation& conversation) {
            ConversationChanges changes;
            changes.lines = ChatLines(std::move(lines));
            return conversation.copyWith(changes);
        });
    }
    // The lines up to the voice message belong in the file. The last four must stay out, each for
    // its own reason: a notice flag, an id starting with sys-, an expiry time and a hidden flag.
    std::vector<ChatLine> fixture() const {
        ChatLine hi = line("l1", false, 0, "Hi");
        hi.reactions = {{me, QStringLiteral("👍"), 1}};
        ChatLine hello = line("l2", true, 10, "Hello");
        // The read time turns the status into Seen; the photos have none and come out as Sent.
        hello.readAt = Timestamp::fromMillis(t0 + 20000);
        ChatLine voice = line("v1", false, 180);
        ChatAudio audio;
        audio.mime = QStringLiteral("audio/mp4");
        voice.audio = audio;
        // The voice line has no text of its own, so its transcript is what the file holds as text.
        voice.editExtras().transcript = QStringLiteral("see you");
        ChatLine notice = line("n1", false, 190, "They changed the chat");
        notice.notice = true;
        ChatLine system = line("sys-1", false, 191, "System");
        ChatLine gone = line("d1", true, 192, "Soon gone");
        gone.editExtras().expiresAt = Timestamp::fromMillis(t0 + 900000);
        ChatLine secret = line("h1", false, 193, "Secret");
        secret.hidden = true;
        // The photos lie at 60, 80, 100 and 130 s. The first three fold into one entry with count
        // 3 at 10:01:00; the fourth is 70 s after the first and begins its own entry, written
        // without a count.
        return {hi, hello, photo("p1", 60), photo("p2", 80), photo("p3", 100), photo("p4", 130), voice, notice, system, gone, secret};
    }
    std::function<QString()> kept = ConversationSnapshots::ownerName();
    ScopedRestore<VeltoChat::Hooks> engineHooks{VeltoChat::hooks};
};

TEST_F(ConversationSnapshotTest, TheFileOfAFixtureChatEqualsTheGoldenTextAndReadsBackEqual) {
    putLines("u5", fixture());
    const ConversationSnapshot snapshot = snapshotOf(*chat, *chat->conversation("u5"), std::nullopt);
    // Compared byte for byte, so the order of the keys and the leaving out of fields such as kind
    // or count are part of the format.
    EXPECT_EQ(snapshot.encode(), golden) << snapshot.encode().toStdString();
    EXPECT_EQ(snapshot.fileName(), "Anna - Velto Chat.veltochat");
    const std::optional<ConversationSnapshot> read = ConversationSnapshot::decode(golden);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->lines, snapshot.lines);
    EXPECT_EQ(read->title, "Anna");
    EXPECT_EQ(read->owner, "Ruth");
    EXPECT_EQ(read->takenAt, snapshot.takenAt);

    // The bound is inclusive, as 280 is the voice line's own server id. The four lines after it
    // have ids 290 to 293 and would pass the bound, but stay out for what they are.
    const ConversationSnapshot fromHere = snapshotOf(*chat, *chat->conversation("u5"), std::nullopt, 280);
    ASSERT_EQ(fromHere.lines.size(), 1u) << "from a message on: lines with a lower server id stay out";
    EXPECT_EQ(fromHere.lines.front().kind, "voice");
}

TEST_F(ConversationSnapshotTest, FilesThatAreNotSnapshotsDoNotOpen) {
    QByteArray tooMany = R"({"lines":[)";
    // Running up to and including maxLines gives one entry more than allowed. Such a file is
    // refused as a whole, not shortened.
    for (int i = 0; i <= ConversationSnapshot::maxLines; ++i) tooMany += QByteArray(i ? "," : "") + R"({"text":"x"})";
    tooMany += "]}";
    const std::vector<std::pair<const char*, QByteArray>> unreadable{
        {"not JSON", "velto"}, {"a list", "[]"}, {"no lines", R"({"v":1})"}, {"lines not a list", R"({"lines":3})"},
        {"a number for who", R"({"lines":[{"who":3}]})"}, {"a list for status", R"({"lines":[{"status":[]}]})"},
        {"over the entry limit", tooMany}};
    for (const auto& [what, text] : unreadable) EXPECT_FALSE(ConversationSnapshot::decode(text)) << what;

    // Odd values here are tolerated where a wrong type for who or status above refuses the file:
    // 2.9 is cut to 2, the number 5 becomes text, and a reaction with an empty emoji or one that
    // is no object is dropped.
    const std::optional<ConversationSnapshot> bare =
        ConversationSnapshot::decode(R"({"lines":[7,{"mine":1,"count":2.9,"kind":5,"reactions":[{"emoji":""},{"emoji":"😀","mine":true},3]}]})");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->source, "Chat");
    EXPECT_EQ(bare->takenAt, Clock::nowLocal()) << "the reading time";
    ASSERT_EQ(bare->lines.size(), 1u) << "an element that is no object is skipped";
    EXPECT_FALSE(bare->lines.front().mine) << "only the JSON true is true";
    EXPECT_EQ(bare->lines.front().count, 2);
    EXPECT_EQ(bare->lines.front().kind, "5");
    EXPECT_EQ(bare->lines.front().reactions, (QList<SnapshotReaction>{{"😀", true}}));
}

TEST_F(ConversationSnapshotTest, NamesKeepOnlySafeCharactersAndTheEndingIsRecognised) {
    ConversationSnapshot snapshot;
    // A run of unsafe characters becomes one space, as a//b shows. In the first title the colon's
    // space stands beside the one already there, so two remain. Spaces at the ends are trimmed,
    // and a title with nothing left becomes Conversation.
    for (const auto& [title, name] : std::vector<std::pair<QString, QString>>{
             {"Anna/Bo: trip", "Anna Bo  trip - Velto Chat.veltochat"}, {"a//b", "a b - Velto Chat.veltochat"},
             {"..\\..//:*?", ".. .. - Velto Chat.veltochat"},
             {"/:|", "Conversation - Velto Chat.veltochat"},
             {"", "Conversation - Velto Chat.veltochat"}}) {
        snapshot.title = title;
        EXPECT_EQ(snapshot.fileName(), name) << title.toStdString();
        EXPECT_FALSE(snapshot.fileName().contains(QLatin1Char('/')));
    }
    // The ending is matched without regard to case, has to come last and needs its dot.
    for (const auto& [name, is] : std::vector<std::pair<QString, bool>>{
             {"Anna - Velto Chat.veltochat", true}, {"x.VeltoChat", true}, {"x.veltochat.txt", false}, {"veltochat", false}})
        EXPECT_EQ(ConversationSnapshot::isSnapshotName(name), is) << name.toStdString();
}

TEST_F(ConversationSnapshotTest, TheNewestEntriesAreKeptBeforeRunsFold) {
    std::vector<ChatLine> lines;
    for (int i = 0; i < 2100; ++i) lines.push_back(line(QStringLiteral("t%1").arg(i), i % 2 == 0, i * 120, QStringLiteral("line %1").arg(i)));
    putLines("u5", lines);
    const ConversationSnapshot snapshot = snapshotOf(*chat, *chat->conversation("u5"), std::nullopt);
    ASSERT_EQ(snapshot.lines.size(), 2000u);
    EXPECT_EQ(snapshot.lines.front().text, "line 100");
    EXPECT_EQ(snapshot.lines.back().text, "line 2099");

    std::vector<ChatLine> voices;
    // The last voice message is only 20 s after the one before it, so measuring from the previous
    // line would fold all four. The distance is taken from the first line of the run.
    for (const qint64 at : {0, 20, 50, 70}) {
        ChatLine voice = line(QStringLiteral("v%1").arg(at), true, at);
        ChatAudio audio;
        audio.mime = QStringLiteral("audio/mp4");
        voice.audio = audio;
        voices.push_back(voice);
    }
    putLines("u5", voices);
    const ConversationSnapshot folded = snapshotOf(*chat, *chat->conversation("u5"), std::nullopt);
    ASSERT_EQ(folded.lines.size(), 2u) << "three within 50 s fold; the fourth, 70 s after the first, starts anew";
    EXPECT_EQ(folded.lines[0].count, 3);
    EXPECT_EQ(folded.lines[1].count, 1);
}

TEST_F(ConversationSnapshotTest, AllOfItReadsTheHistoryBackUntilItRunsOut) {
    // The messages are put into the test service and not into the chat, so readBack has to fetch
    // them: 450 of them take pages of 200, 200 and 50.
    for (int i = 0; i < 450; ++i)
        messagestore::add(service, Json{{"fromUserId", 5}, {"toUserId", me}, {"body", QStringLiteral("old %1").arg(i).toStdString()}});
    waitForTask(readBack(*chat, QStringLiteral("u5"), std::nullopt));
    EXPECT_GE(chat->conversation("u5")->lines().size(), 450);
    EXPECT_GE(service.requestsTo("GET", "/api/messages/history").size(), 3) << "pages of 200 until none are left";
}

TEST_F(ConversationSnapshotTest, AnotherNumberOfDaysStopsAtAHundredYearsAndANonNumberCancels) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    const std::vector<std::pair<double, std::optional<qint64>>> answers{
        {1, 1}, {7, 7}, {36500, 36500}, {1e12, 36500}, {1e300, 36500},
        {infinity, std::nullopt}, {-infinity, std::nullopt}, {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
    };
    // Finite answers above the limit are cut to 36500. A double such as 1e300 does not fit a
    // qint64, and converting it is undefined in C++, so the limit must be applied before the
    // conversion. Infinity does not count as a large number; it cancels, as NaN does.
    for (const auto& [answer, days] : answers) EXPECT_EQ(shareDaysOf(answer), days) << answer;

    const QDateTime hundredYears = *sinceDays(ConversationSnapshots::mostDays);
    // The largest qint64 requires the days to be limited before any date arithmetic, which could
    // otherwise overflow or give an invalid date.
    for (const qint64 days : {ConversationSnapshots::mostDays + 1, qint64(1e12), std::numeric_limits<qint64>::max()}) {
        const std::optional<QDateTime> since = sinceDays(days);
        ASSERT_TRUE(since) << days;
        EXPECT_TRUE(since->isValid()) << days;
        // The two dates come from separate calls, between which the clock may move on, so one
        // second of difference is allowed.
        EXPECT_LE(std::abs(since->secsTo(hundredYears)), 1) << days << ": the same lines as a hundred years";
    }
    // Zero days sets no lower limit and comes back as an empty optional, the same value the tests
    // above pass to snapshotOf for a whole chat.
    EXPECT_FALSE(sinceDays(0)) << "all of it";
}

}  // namespace
}  // namespace velto::testing
