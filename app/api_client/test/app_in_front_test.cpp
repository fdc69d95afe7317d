// Whether the app is in front, from its lifecycle state.
#include "api_client/src/app_in_front.h"
#include "toolkit_core/src/app_lifecycle.h"

#include <gmock/gmock.h>

namespace velto {
namespace {

TEST(AppInFront, FollowsTheLifecycleState) {
    AppLifecycle lifecycle;
    // No state yet: whether a view exists (none in this test).
    EXPECT_EQ(AppInFront::now(lifecycle), false);
    const std::vector<std::pair<AppLifecycleState, QString>> cases = {
        {AppLifecycleState::resumed, "1"}, {AppLifecycleState::inactive, "1"}, {AppLifecycleState::hidden, "0"},
        {AppLifecycleState::paused, "0"}, {AppLifecycleState::detached, "0"}};
    for (const auto& [state, flag] : cases) {
        lifecycle.setState(state);
        EXPECT_EQ(AppInFront::flag(lifecycle), flag);
    }
}

}  // namespace
}  // namespace velto
