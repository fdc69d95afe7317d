/*
 * Checks the text format of the control lines that chats exchange: which bodies count as control,
 * how strictly each decoder reads its ids and JSON, and what a missing field turns into. Group
 * notices are then followed from a decoded body, opened through a hook if it is sealed, to the
 * sentence shown for it. The last test takes a batch of received records and works out which
 * delivery receipts are owed. Signal decoders return an empty optional for a body they refuse, so
 * a refusal stays distinct from a zero or empty value.
 */
#include "chat_simple/src/models/chat_signals.h"
#include "chat_simple/src/models/group_notice.h"
#include "chat_simple/src/models/sealed_bodies.h"
#include "toolkit_core/src/hooks.h"

#include <gtest/gtest.h>

using namespace velto;

TEST(ChatSignals, RecognisesControlLines) {
    for (const QString& prefix : ChatSignals::controlPrefixes()) {
        EXPECT_TRUE(ChatSignals::isControl(prefix + "42")) << prefix.toStdString();
    }
    // Pins the count, so a prefix added or dropped fails here until the number is changed with it.
    EXPECT_EQ(ChatSignals::controlPrefixes().size(), 27);
    // The rule is one of shape, not of known names: BW, then letters, then a digit, and the word
    // must end there. So the unlisted "BWXYZ9." passes while "BWXYZ9a" and "BWXYZ9_" do not. Case
    // and the very first character count, and a sealed BWE2E1 body is excluded.
    const std::pair<const char*, bool> cases[] = {
        {"BWXYZ9 payload", true}, {"BWXYZ9", true},      {"BWXYZ9.", true},     {"BWLIVE1 {}", true},
        {"BWXYZ9a", false},       {"BWXYZ9_", false},    {"bwread1 42", false}, {" BWREAD1 42", false},
        {"BWE2E1 abc", false},    {"BW9 x", false},      {"BWA x", false},      {"\u0001BWMEDIA1 {}", false},
        {"hello", false},         {"", false},
    };
    for (const auto& [text, control] : cases) EXPECT_EQ(ChatSignals::isControl(QString::fromUtf8(text)), control) << text;
}

TEST(ChatSignals, IdDecoders) {
    EXPECT_EQ(ReadReceipt::decode("BWREAD1 42"), 42);
    EXPECT_EQ(ReadReceipt::encode(42), "BWREAD1 42");
    // Ids are whole numbers above zero. The last entry guards against a prefix mix-up: BWREADTO1
    // begins with the letters of BWREAD1 but must not read as one.
    for (const char* bad : {"BWREAD1 0", "BWREAD1 -3", "BWREAD1 x", "BWREAD1 4.5", "BWREADTO1 4"}) {
        EXPECT_FALSE(ReadReceipt::decode(bad)) << bad;
    }
    // Blanks around the number are tolerated.
    EXPECT_EQ(ReadUpTo::decode("BWREADTO1  7 "), 7);
    EXPECT_EQ(DeliveryReceipt::decode("BWDLVR1 8"), 8);
    EXPECT_EQ(GroupRemovedSignal::decode("BWGRPOUT1 3"), 3);
}

TEST(ChatSignals, TextAndJsonDecoders) {
    EXPECT_EQ(EditSignal::decode("BWEDIT1 5\nnew text")->text, "new text");
    // An edit without a second line has the empty text, while a deletion below has no text at all.
    // Callers tell the two apart by the optional, not by emptiness.
    EXPECT_EQ(EditSignal::decode("BWEDIT1 5")->text, "");
    const auto deleted = EditSignal::decode("BWDEL1 5");
    ASSERT_TRUE(deleted);
    EXPECT_EQ(deleted->id, 5);
    EXPECT_FALSE(deleted->text);
    // Unlike an edit, a transcript needs its line break: without one it is refused, with nothing
    // behind it the transcript is empty. Outer white space is trimmed.
    EXPECT_FALSE(TranscriptSignal::decode("BWXSCR1 5"));
    EXPECT_EQ(TranscriptSignal::decode("BWXSCR1 5\n")->transcript, "");
    EXPECT_EQ(TranscriptSignal::decode("BWXSCR1 5\n words \n")->transcript, "words");
    // Exactly two numbers, parted by any run of blanks; one or three are refused.
    EXPECT_EQ(SeenElsewhere::decode("BWSEEN1 3   9")->lastRead, 9);
    EXPECT_FALSE(SeenElsewhere::decode("BWSEEN1 3"));
    EXPECT_FALSE(SeenElsewhere::decode("BWSEEN1 3 9 1"));

    const auto pin = PinSignal::decode(R"(BWPIN1 {"id":5})");
    ASSERT_TRUE(pin);
    // Fields other than the id may be missing: pinned reads as false and by as 0.
    EXPECT_FALSE(pin->pinned);
    EXPECT_EQ(pin->by, 0);
    // The id must be a JSON integer. Neither the text "5" nor the floating 5.0 is converted.
    EXPECT_FALSE(PinSignal::decode(R"(BWPIN1 {"id":"5"})"));
    EXPECT_FALSE(PinSignal::decode(R"(BWPIN1 {"id":5.0})"));
    EXPECT_FALSE(PinSignal::decode("BWPIN1 {"));
    const auto clear = ClearSignal::decode(R"(BWCLEAR1 {"by":3,"upTo":0})");
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear->with, 0);
    EXPECT_FALSE(clear->deleteChat);
    // upTo has to be present, though 0 is a valid value for it, as the accepted line above shows.
    EXPECT_FALSE(ClearSignal::decode(R"(BWCLEAR1 {"by":3})"));
    EXPECT_EQ(ThreadSignal::decode(R"(BWTHREAD1 {"id":2,"thread":{"id":"t","name":"T"}})")->threadId, "t");
    // A missing thread does not refuse the signal; it leaves threadId empty.
    EXPECT_FALSE(ThreadSignal::decode(R"(BWTHREAD1 {"id":2})")->threadId);
    EXPECT_EQ(ScheduledSignal::decode(R"(BWSCHED1 {"scheduledId":4,"event":null})")->event, "");
    EXPECT_EQ(ScheduledSignal::decode(R"(BWSCHED1 {"scheduledId":4,"event":"sent"})")->event, "sent");
    // decodeNotice takes the bare JSON without a prefix and answers only to its own event name.
    EXPECT_EQ(AudioTitleSignal::decodeNotice(R"({"e":"audioTitle","id":3,"title":"T"})")->title, "T");
    EXPECT_FALSE(AudioTitleSignal::decodeNotice(R"({"e":"edited","id":3})"));
    // The three ids must all be present, but they are not held to be positive: with may be -1.
    const auto ids = ChatSignals::decodeIds("BWDELREQ1 ", R"(BWDELREQ1 {"id":1,"by":2,"with":-1})");
    ASSERT_TRUE(ids);
    EXPECT_EQ(ids->with, -1);
    EXPECT_FALSE(ChatSignals::decodeIds("BWDELREQ1 ", R"(BWDELREQ1 {"id":1,"by":2})"));
    EXPECT_EQ(ChatSignals::field(R"(BWDELANS1 {"id":1,"by":2,"with":3,"deleted":true})"), Json(true));
}

TEST(GroupNotice, DecodesLeniently) {
    // Puts the hooks back when the test ends. The opener set below lives on this test's stack, so
    // a pointer left behind would dangle for later tests.
    ScopedRestore sealedBodiesHooks(SealedBodies::hooks);
    // Notices read numbers more loosely than the signals above: "17" gives 17, a missing user
    // gives 0 and 4.9 is cut to 4.
    EXPECT_EQ(GroupNotice::decode(R"(BWGRP1 {"e":"joined","user":"17"})")->user, 17);
    EXPECT_EQ(GroupNotice::decode(R"(BWGRP1 {"e":"joined"})")->user, 0);
    EXPECT_EQ(GroupNotice::decode(R"(BWGRP1 {"e":"joined","user":4.9})")->user, 4);
    EXPECT_FALSE(GroupNotice::decode(R"(BWGRP1 {"e":""})"));
    // Opens every sealed text.
    struct Opener final : SealedBodies::Opener {
        QString open(const QString& text, std::optional<qint64>) const override {
            return SealedBodies::isLocked(text) ? QStringLiteral("opened") : text;
        }
        bool isUnreadable(const QString&) const override { return false; }
    } opener;
    SealedBodies::hooks.opener = &opener;
    // Decoding passes the body through the opener hook, so a sealed body comes out opened and a
    // plain one unchanged.
    EXPECT_EQ(GroupNotice::decode(R"(BWGRP1 {"e":"edited","id":3,"body":"BWE2E1 x"})")->body, "opened");
    EXPECT_EQ(GroupNotice::decode(R"(BWGRP1 {"e":"edited","id":3,"body":"plain"})")->body, "plain");
}

TEST(GroupNotice, Sentences) {
    // User 1 stands for the reader. The flag says whether the name starts the sentence, which
    // decides between "You" and "you".
    const GroupNotice::NameOf names = [](qint64 id, bool subject) {
        if (id == 1) return subject ? QStringLiteral("You") : QStringLiteral("you");
        return id == 2 ? QStringLiteral("Ann") : QStringLiteral("Bo");
    };
    struct Case {
        GroupNotice notice;
        qint64 actor;
        std::optional<QString> sentence;
    };
    // The actor matters as much as the user. With user 1 losing admin rights, actor 1 gives "You
    // stepped down", while actor 2 gives "You are no longer". A notice without a sentence, such as
    // a reaction, gives nullopt.
    const Case cases[] = {
        {{.e = "created", .name = "Trip"}, 2, QStringLiteral("Ann created the group \"Trip\"")},
        {{.e = "created"}, 2, QStringLiteral("Ann created the group")},
        {{.e = "invited", .user = 1}, 2, QStringLiteral("Ann invited you")},
        {{.e = "left", .user = 3}, 3, QStringLiteral("Bo left")},
        {{.e = "renamed"}, 2, QStringLiteral("Ann renamed the group to \"\"")},
        {{.e = "kind", .kind = "announcements"}, 2, QStringLiteral("Ann made this an announcements group: only admins post")},
        {{.e = "kind", .kind = "other"}, 2, QStringLiteral("Ann made this an open group: everyone posts and sees all")},
        {{.e = "owner", .user = 1}, 2, QStringLiteral("You are now the owner")},
        {{.e = "owner", .user = 3}, 2, QStringLiteral("Bo is now the owner")},
        {{.e = "admin", .user = 3, .on = true}, 2, QStringLiteral("Ann made Bo an admin")},
        {{.e = "admin", .user = 1, .on = false}, 1, QStringLiteral("You stepped down as an admin")},
        {{.e = "admin", .user = 1, .on = false}, 2, QStringLiteral("You are no longer an admin")},
        {{.e = "admin", .user = 3, .on = false}, 2, QStringLiteral("Bo is no longer an admin")},
        {{.e = "reaction"}, 2, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(c.notice.describe(c.actor, names), c.sentence) << c.notice.e.toStdString();
}

TEST(DeliveryReceipt, DueToEachSender) {
    // Sender 2 has texts 5, 9 and 7 out of order, plus a control line with the higher id 10. The
    // other records are from a group, from the backlog, from user 1 who is asking, and from sender
    // 0.
    const QList<DeliveryRecord> records = {
        {.body = "a", .fromUserId = 2, .id = 5},     {.body = "b", .fromUserId = 2, .id = 9},
        {.body = "c", .fromUserId = 2, .id = 7},     {.body = "BWREAD1 3", .fromUserId = 2, .id = 10},
        {.body = "d", .fromUserId = 3, .groupId = 1, .id = 11}, {.backlog = true, .body = "e", .fromUserId = 4, .id = 12},
        {.body = "f", .fromUserId = 1, .id = 13},    {.body = "g", .fromUserId = 0, .id = 14},
    };
    // One receipt per sender, with the highest id and not the last one seen: 9. Id 10 does not
    // raise it, because control lines earn no receipt.
    EXPECT_EQ(DeliveryReceipt::due(records, 1), (std::map<qint64, qint64>{{2, 9}}));
}
