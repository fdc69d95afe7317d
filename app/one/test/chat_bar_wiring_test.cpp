// What the start-up wiring gives a chat page, as the app wires it: the bar's actions in their
// order, and the map previews of location lines at a zoom that follows the fix's accuracy.
#include "chat_ui/src/extensions/velto_chat_extensions.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "map/src/ui/velto_map_preview.h"
#include "one/src/service_wiring.h"
#include "own_process.h"
#include "toolkit/src/text_controller.h"

#include <gtest/gtest.h>
#include <memory>

namespace velto {
namespace {

class ChatBarWiring : public ::testing::Test {
protected:
    // As the entry point does, in a process of its own: the wiring stays in the process and would
    // reach the tests after it (their own accounts, freed when they end, kept by its watchers).
    static void wired(const std::function<void()>& road) {
        testing_support::inOwnProcess([&] {
            wireStartUp();
            road();
        });
    }
    static ChatHandle handleOf(const QString& key, bool videoStarter) {
        ChatHandle handle{key, std::make_shared<TextController>(), {}, {}, {}};
        if (videoStarter) handle.startVideoMessage = [](bool) -> QCoro::Task<> { co_return; };
        return handle;
    }
    static const ChatMenuItem* barAction(const QString& label) {
        for (const ChatMenuItem& item : VeltoChatExtensions::hooks.barActions)
            if (item.label == label) return &item;
        return nullptr;
    }
};

TEST_F(ChatBarWiring, TheBarOffersItsFourActionsInOrderAndVideoNotesOnlyWhereTheyCanBeRecorded) {
    wired([] {
        QStringList labels;
        for (const ChatMenuItem& item : VeltoChatExtensions::hooks.barActions) labels << item.label;
        EXPECT_EQ(labels, QStringList({"Velto call", "Video note", "Voice note", "Live location"}));
        const ChatMenuItem* video = barAction("Video note");
        ASSERT_TRUE(video);
        EXPECT_TRUE(video->offered(handleOf("u5", true)));
        EXPECT_FALSE(video->offered(handleOf("self", true))) << "not to yourself";
        EXPECT_FALSE(video->offered(handleOf("u5", false))) << "not without a way to record one";
        EXPECT_TRUE(video->run);
    });
}

TEST_F(ChatBarWiring, ALocationPreviewZoomsOutAsTheFixGetsRougher) {
    wired([] {
        struct Case {
            std::optional<double> accuracy;
            double zoom;
        };
        const Case cases[] = {{std::nullopt, 15}, {10, 15},   {149.9, 15}, {150, 14},  {599, 14},
                              {600, 13},          {1499, 13}, {1500, 12},  {3999, 12}, {4000, 11}, {25'000, 11}};
        ASSERT_TRUE(VeltoChatHooks::hooks.mapPreview);
        for (const Case& c : cases) {
            std::unique_ptr<QWidget> made(VeltoChatHooks::hooks.mapPreview(nullptr, QPointF(52.52, 13.405), c.accuracy));
            const auto* preview = qobject_cast<VeltoMapPreview*>(made.get());
            ASSERT_TRUE(preview);
            EXPECT_EQ(preview->camera().zoom, c.zoom) << c.accuracy.value_or(-1);
        }
    });
}

}  // namespace
}  // namespace velto
