#include "chat_simple/test/engine/chat_engine_fixture.h"

#include "toolkit_core/src/debug_line.h"

using namespace velto;
using namespace velto::testing;
using namespace std::chrono_literals;

// A refresh waiting on another subsystem's pull when the engine goes runs none of the pulls
// after it: they would reach through the engine that is gone.
TEST_F(ChatEngineFakeTest, RefreshWaitingOnAPullWhenTheEngineGoesEndsThere) {
    auto chat = makeEngine();
    startOnFake(*chat);
    chat->loadGroups = []() -> QCoro::Task<> { co_return; };
    auto friends = std::make_shared<Completion<>>();
    bool asked = false, circlesLoaded = false;
    VeltoChat::hooks.refreshFriends = [&, friends]() -> QCoro::Task<> {
        asked = true;
        auto waiting = friends;
        co_await waiting->wait();
    };
    VeltoChat::hooks.loadCircles = [&]() -> QCoro::Task<> {
        circlesLoaded = true;
        co_return;
    };
    DebugLineCapture lines;
    startTask("chat refresh", chat->refresh());
    time.advance(0ms);
    ASSERT_TRUE(asked);
    chat.reset();
    friends->complete();
    settleEventLoop();
    EXPECT_FALSE(circlesLoaded);
    EXPECT_FALSE(lines.contains("chat refresh"));
}
