// What the start-up wiring gives a chat page, as the app wires it: the map previews of location
// lines at a zoom that follows the fix's accuracy.
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "map/src/velto_map_preview.h"
#include "one/src/service_wiring.h"
#include "one_contacts/src/velto_one_contacts.h"

#include <gtest/gtest.h>
#include <memory>

namespace velto {
namespace {

class ChatBarWiring : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        VeltoOneContacts::install();
        wireStartUp();
    }
};

TEST_F(ChatBarWiring, ALocationPreviewZoomsOutAsTheFixGetsRougher) {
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
}

}  // namespace
}  // namespace velto
