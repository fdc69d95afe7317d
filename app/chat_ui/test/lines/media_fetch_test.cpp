/*
 * Runs MediaFetch::playable against fetches that fail with a chosen status or note that they were
 * called, and collects what it tells the member. The results are empty in the cases checked here;
 * the difference lies in how often a message is given and whether the fetch is called at all.
 */
#include "chat_ui/src/lines/media_fetch.h"

#include "api_client/src/api_exception.h"
#include "toolkit_core/src/tasks.h"

#include <gtest/gtest.h>

using namespace velto;

namespace {

MediaFetch::Fetch failingWith(int status) {
    return [status](ChatLine, bool) -> QCoro::Task<QString> {
        throw ApiException(status == 0 ? ApiError::unreachable : ApiError::server, QStringLiteral("no"), status);
        // Never reached, but it makes the lambda a coroutine, so the exception travels in the task
        // and not out of the call that creates it.
        co_return QString();
    };
}

}  // namespace

TEST(MediaFetch, GoneMediaIsToldOncePerRun) {
    ChatLine line;
    line.serverId = 91;
    QStringList said;
    const auto say = [&](const QString& text) { said << text; };
    EXPECT_FALSE(waitForTask(MediaFetch::playable(line, true, failingWith(410), say)));
    EXPECT_FALSE(waitForTask(MediaFetch::playable(line, true, failingWith(410), say)));
    EXPECT_FALSE(waitForTask(MediaFetch::playable(line, true, failingWith(404), say)));
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].startsWith("Could not fetch it. "));
}

TEST(MediaFetch, OtherFailuresAreToldEveryTimeAndLinesOffTheServerFetchNothing) {
    ChatLine line;
    line.serverId = 92;
    int said = 0;
    const auto say = [&](const QString&) { ++said; };
    waitForTask(MediaFetch::playable(line, false, failingWith(500), say));
    waitForTask(MediaFetch::playable(line, false, failingWith(500), say));
    EXPECT_EQ(said, 2);
    // Server id 0 marks a line that is not on the server; the result is empty and the fetch is not
    // called.
    line.serverId = 0;
    bool asked = false;
    const MediaFetch::Fetch fetch = [&](ChatLine, bool) -> QCoro::Task<QString> {
        asked = true;
        co_return QStringLiteral("/x");
    };
    EXPECT_FALSE(waitForTask(MediaFetch::playable(line, false, fetch, say)));
    EXPECT_FALSE(asked);
}
