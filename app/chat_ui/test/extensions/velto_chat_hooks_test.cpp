// The chat hooks' banner helpers and the map preview's zoom.
#include "chat_ui/src/extensions/velto_chat_hooks.h"

#include "ui/src/bars/notification_bar.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

// Checks the zoom picked for a location's accuracy, and that a banner's map action exists only
// once the map hook is set and runs that hook when pressed.
TEST(VeltoChatHooks, TheMapZoomsOutAsTheAccuracyGrows) {
    // Both sides of each step are listed: 149 keeps zoom 15 and 150 drops to 14. No accuracy
    // counts like a good one.
    const std::vector<std::pair<std::optional<double>, int>> cases{
        {std::nullopt, 15}, {10, 15}, {149, 15}, {150, 14}, {599, 14}, {600, 13}, {1499, 13}, {1500, 12}, {3999, 12},
        {4000, 11}, {50000, 11}};
    for (const auto& [accuracy, zoom] : cases) EXPECT_EQ(VeltoChatHooks::mapZoomFor(accuracy), zoom);
}

TEST(VeltoChatHooks, AnEmptyMapHookGivesNoMapAction) {
    ScopedRestore<VeltoChatHooks::Hooks> scope{VeltoChatHooks::hooks};
    EXPECT_FALSE(VeltoChatHooks::zavevidMapAction(nullptr));
    int opened = 0;
    VeltoChatHooks::hooks.openZavevidMap = [&](QWidget*, std::optional<QPointF> at, bool mark) {
        // The banner's action opens the map with no place and no mark.
        EXPECT_FALSE(at);
        EXPECT_FALSE(mark);
        ++opened;
    };
    const std::optional<BannerAction> action = VeltoChatHooks::zavevidMapAction(nullptr);
    ASSERT_TRUE(action);
    EXPECT_EQ(action->label, "Map");
    action->onPressed();
    EXPECT_EQ(opened, 1);
}

}  // namespace
}  // namespace velto
