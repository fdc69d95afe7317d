// Line actions end to end: two drivers run the chat engine against the test service program.
// An edit and a delete by the sender reach the friend; the friend's reaction reaches the
// sender; a silent ping is answered by the friend's device by itself; a transcript written in
// pieces by the sender is read whole by the friend.
#include "driver_process.h"
#include "service_process.h"

#include <QTemporaryDir>
#include <QTest>
#include <gmock/gmock.h>

namespace velto {
namespace {

qint64 startChatting(DriverProcess& driver, const QString& handle) {
    const qint64 userId = driver.signUp(handle);
    if (userId == 0) return 0;
    driver.send("chat_start");
    const auto started = driver.waitForEvent("chat_started");
    if (!started || !json::flag(*started, "syncing")) return 0;
    return userId;
}

// The lines of a chat once `wanted` holds for them (asked again every 100 ms, for 15 s).
std::optional<Json> linesOnceThey(DriverProcess& driver, const QString& key, const std::function<bool(const Json&)>& wanted) {
    for (int attempt = 0; attempt < 150; ++attempt) {
        driver.send(QStringLiteral(R"(chat_lines {"key": "%1"})").arg(key));
        const auto listed = driver.waitForEvent("chat_lines");
        if (!listed) return std::nullopt;
        if (wanted((*listed)["lines"])) return (*listed)["lines"];
        QTest::qWait(100);
    }
    return std::nullopt;
}

const Json* lineWith(const Json& lines, const QString& text) {
    for (const Json& line : lines)
        if (json::text(line, "text") == text) return &line;
    return nullptr;
}

TEST(ChatMarksEndToEnd, EditsDeletesReactionsAndPingsReachTheOtherSide) {
    ServiceProcess service(VELTO_TEST_SERVICE);
    ASSERT_TRUE(service.start());
    QTemporaryDir homeA, homeB;
    DriverProcess a(VELTO_CLIENT_DRIVER), b(VELTO_CLIENT_DRIVER);
    ASSERT_TRUE(a.start(service.baseUrl(), homeA.path()));
    ASSERT_TRUE(b.start(service.baseUrl(), homeB.path()));
    const qint64 aId = startChatting(a, "ada");
    const qint64 bId = startChatting(b, "bea");
    ASSERT_GT(aId, 0) << a.eventLog() << a.standardError().constData();
    ASSERT_GT(bId, 0) << b.eventLog() << b.standardError().constData();
    const QString withB = QStringLiteral("u%1").arg(bId);
    const QString withA = QStringLiteral("u%1").arg(aId);

    for (const char* text : {"first", "second"}) {
        a.send(QStringLiteral(R"(chat_send {"to": %1, "text": "%2"})").arg(bId).arg(text));
        ASSERT_TRUE(a.waitForEvent("chat_sent")) << a.eventLog();
    }
    const auto arrived = linesOnceThey(b, withA, [](const Json& lines) { return lineWith(lines, "first") && lineWith(lines, "second"); });
    ASSERT_TRUE(arrived) << b.eventLog() << b.standardError().constData();
    const auto mine = linesOnceThey(a, withB, [](const Json& lines) {
        const Json* second = lineWith(lines, "second");
        return second && json::integerOr(*second, "serverId") > 0;
    });
    ASSERT_TRUE(mine);

    a.send(QStringLiteral(R"(chat_edit {"key": "%1", "lineId": "%2", "text": "first, edited"})")
               .arg(withB, json::text(*lineWith(*mine, "first"), "id")));
    const auto edited = a.waitForEvent("chat_edited");
    ASSERT_TRUE(edited && json::flag(*edited, "edited")) << a.eventLog();
    a.send(QStringLiteral(R"(chat_delete {"key": "%1", "lineId": "%2"})").arg(withB, json::text(*lineWith(*mine, "second"), "id")));
    const auto deleted = a.waitForEvent("chat_deleted");
    ASSERT_TRUE(deleted && json::flag(*deleted, "deleted")) << a.eventLog();
    const auto changed = linesOnceThey(b, withA, [](const Json& lines) {
        return lineWith(lines, "first, edited") && !lineWith(lines, "second") && !lineWith(lines, "first");
    });
    ASSERT_TRUE(changed) << b.eventLog() << b.standardError().constData();

    b.send(QStringLiteral(R"(chat_react {"key": "%1", "lineId": "%2", "emoji": "👍"})")
               .arg(withA, json::text(*lineWith(*changed, "first, edited"), "id")));
    ASSERT_TRUE(b.waitForEvent("chat_reacted")) << b.eventLog();
    const auto reacted = linesOnceThey(a, withB, [&](const Json& lines) {
        const Json* first = lineWith(lines, "first, edited");
        return first && (*first)["reactions"] == Json::array({Json{{"userId", bId}, {"emoji", "👍"}}});
    });
    EXPECT_TRUE(reacted) << a.eventLog() << a.standardError().constData();

    a.send(QStringLiteral(R"(chat_ping {"to": %1})").arg(bId));
    const auto pinged = a.waitForEvent("chat_pinged");
    ASSERT_TRUE(pinged && (*pinged)["error"].is_null()) << a.eventLog();
    const auto answered = linesOnceThey(a, withB, [](const Json& lines) {
        for (const Json& line : lines)
            if (json::text(line, "id").startsWith("spg") && json::text(line, "text").contains("their phone is on")) return true;
        return false;
    });
    EXPECT_TRUE(answered) << a.eventLog() << b.standardError().constData();

    b.send(QStringLiteral(R"(chat_open {"key": "%1"})").arg(withA));
    const auto opened = b.waitForEvent("chat_opened");
    ASSERT_TRUE(opened);
    for (const Json& line : (*opened)["lines"]) EXPECT_TRUE(json::flag(line, "read")) << json::dump(line).constData();
    a.send(QStringLiteral(R"(chat_send {"to": %1, "text": "while open"})").arg(bId));
    ASSERT_TRUE(a.waitForEvent("chat_sent"));
    EXPECT_TRUE(linesOnceThey(b, withA, [](const Json& lines) {
        const Json* fresh = lineWith(lines, "while open");
        return fresh && json::flag(*fresh, "read");
    })) << b.eventLog();

    a.send("quit");
    b.send("quit");
    EXPECT_EQ(a.waitForExit(), 0);
    EXPECT_EQ(b.waitForExit(), 0);
}

TEST(ChatMarksEndToEnd, TranscriptWrittenInPiecesIsReadWholeByTheFriend) {
    ServiceProcess service(VELTO_TEST_SERVICE);
    ASSERT_TRUE(service.start());
    QTemporaryDir homeA, homeB;
    DriverProcess a(VELTO_CLIENT_DRIVER), b(VELTO_CLIENT_DRIVER);
    ASSERT_TRUE(a.start(service.baseUrl(), homeA.path()));
    ASSERT_TRUE(b.start(service.baseUrl(), homeB.path()));
    const qint64 aId = startChatting(a, "ada");
    const qint64 bId = startChatting(b, "bea");
    ASSERT_GT(aId, 0) << a.eventLog() << a.standardError().constData();
    ASSERT_GT(bId, 0) << b.eventLog() << b.standardError().constData();
    const QString withB = QStringLiteral("u%1").arg(bId);
    const QString withA = QStringLiteral("u%1").arg(aId);

    a.send(QStringLiteral(R"(chat_send {"to": %1, "text": "a recording"})").arg(bId));
    ASSERT_TRUE(a.waitForEvent("chat_sent")) << a.eventLog();
    const auto sent = linesOnceThey(a, withB, [](const Json& lines) {
        const Json* line = lineWith(lines, "a recording");
        return line && json::integerOr(*line, "serverId") > 0;
    });
    ASSERT_TRUE(sent) << a.eventLog();
    const qint64 serverId = json::integerOr(*lineWith(*sent, "a recording"), "serverId");
    ASSERT_TRUE(linesOnceThey(b, withA, [](const Json& lines) { return lineWith(lines, "a recording"); })) << b.eventLog();

    // Each run is sealed for the friend on its own; the friend's device never sees them joined
    // until it asks the service for the transcript so far.
    for (const auto& [minute, words] : {std::pair{1, "first run"}, std::pair{2, "second run"}}) {
        a.send(QStringLiteral(R"(chat_transcript_piece {"key": "%1", "serverId": %2, "minute": %3, "text": "%4"})")
                   .arg(withB)
                   .arg(serverId)
                   .arg(minute)
                   .arg(words));
        ASSERT_TRUE(a.waitForEvent("chat_transcript")) << a.eventLog() << a.standardError().constData();
        const QString whole = minute == 1 ? QStringLiteral("first run") : QStringLiteral("first run second run");
        const auto read = linesOnceThey(b, withA, [&](const Json& lines) {
            const Json* line = lineWith(lines, "a recording");
            return line && json::text(*line, "transcript") == whole;
        });
        EXPECT_TRUE(read) << b.eventLog() << b.standardError().constData();
    }

    a.send("quit");
    b.send("quit");
    EXPECT_EQ(a.waitForExit(), 0);
    EXPECT_EQ(b.waitForExit(), 0);
}

}  // namespace
}  // namespace velto
