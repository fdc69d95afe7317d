// Line actions end to end: two drivers run the chat engine against the test service program.
// An edit and a delete by the sender reach the friend; the friend's reaction reaches the
// sender; a silent ping is answered by the friend's device by itself; a transcript written in
// pieces by the sender is read whole by the friend.
#include "members_fixture.h"

#include <gmock/gmock.h>

namespace velto {
namespace {

const Json* lineWith(const Json& lines, const QString& text) {
    for (const Json& line : lines)
        if (json::text(line, "text") == text) return &line;
    return nullptr;
}

class ChatMarksEndToEnd : public MembersFixture {};

TEST_F(ChatMarksEndToEnd, EditsDeletesReactionsAndPingsReachTheOtherSide) {
    auto a = member("ada");
    auto b = member("bea");
    ASSERT_TRUE(a && b);
    const qint64 bId = b->userId();
    const QString withB = chatWith(bId);
    const QString withA = chatWith(a->userId());

    a->chatSend(bId, "first");
    a->chatSend(bId, "second");
    ASSERT_TRUE(b->chatLinesOnce(withA, [](const Json& lines) { return lineWith(lines, "first") && lineWith(lines, "second"); }));
    const auto mine = a->chatLinesOnce(withB, [](const Json& lines) {
        const Json* second = lineWith(lines, "second");
        return second && json::integerOr(*second, "serverId") > 0;
    });
    ASSERT_TRUE(mine);

    ASSERT_TRUE(a->chatEdit(withB, json::text(*lineWith(*mine, "first"), "id"), "first, edited"));
    ASSERT_TRUE(a->chatDelete(withB, json::text(*lineWith(*mine, "second"), "id")));
    const auto changed = b->chatLinesOnce(withA, [](const Json& lines) {
        return lineWith(lines, "first, edited") && !lineWith(lines, "second") && !lineWith(lines, "first");
    });
    ASSERT_TRUE(changed);

    b->chatReact(withA, json::text(*lineWith(*changed, "first, edited"), "id"), "👍");
    EXPECT_TRUE(a->chatLinesOnce(withB, [&](const Json& lines) {
        const Json* first = lineWith(lines, "first, edited");
        return first && (*first)["reactions"] == Json::array({Json{{"userId", bId}, {"emoji", "👍"}}});
    }));

    ASSERT_FALSE(a->chatPing(bId));
    EXPECT_TRUE(a->chatLinesOnce(withB, [](const Json& lines) {
        for (const Json& line : lines)
            if (json::text(line, "id").startsWith("spg") && json::text(line, "text").contains("their phone is on")) return true;
        return false;
    })) << b->log();

    for (const Json& line : b->chatOpen(withA)) EXPECT_TRUE(json::flag(line, "read")) << json::dump(line).constData();
    a->chatSend(bId, "while open");
    EXPECT_TRUE(b->chatLinesOnce(withA, [](const Json& lines) {
        const Json* fresh = lineWith(lines, "while open");
        return fresh && json::flag(*fresh, "read");
    }));

    a->quit();
    b->quit();
}

TEST_F(ChatMarksEndToEnd, TranscriptWrittenInPiecesIsReadWholeByTheFriend) {
    auto a = member("ada");
    auto b = member("bea");
    ASSERT_TRUE(a && b);
    const QString withB = chatWith(b->userId());
    const QString withA = chatWith(a->userId());

    a->chatSend(b->userId(), "a recording");
    const auto sent = a->chatLinesOnce(withB, [](const Json& lines) {
        const Json* line = lineWith(lines, "a recording");
        return line && json::integerOr(*line, "serverId") > 0;
    });
    ASSERT_TRUE(sent);
    const qint64 serverId = json::integerOr(*lineWith(*sent, "a recording"), "serverId");
    ASSERT_TRUE(b->chatLinesOnce(withA, [](const Json& lines) { return lineWith(lines, "a recording"); }));

    // Each run is sealed for the friend on its own; the friend's device never sees them joined
    // until it asks the service for the transcript so far.
    for (const auto& [minute, words] : {std::pair{1, "first run"}, std::pair{2, "second run"}}) {
        a->chatTranscriptPiece(withB, serverId, minute, words);
        const QString whole = minute == 1 ? QStringLiteral("first run") : QStringLiteral("first run second run");
        EXPECT_TRUE(b->chatLinesOnce(withA, [&](const Json& lines) {
            const Json* line = lineWith(lines, "a recording");
            return line && json::text(*line, "transcript") == whole;
        }));
    }

    a->quit();
    b->quit();
}

}  // namespace
}  // namespace velto
