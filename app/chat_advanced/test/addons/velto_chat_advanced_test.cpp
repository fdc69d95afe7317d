// The add-ons' install fills the seam once, and the large-video sends follow the chat pages
// without ever starting a job on this platform.
#include "account/src/services/mutual_locations.h"
#include "chat_advanced/src/addons/picked_file.h"
#include "chat_advanced/src/addons/velto_chat_advanced.h"
#include "chat_advanced/src/addons/video_sends.h"
#include "chat_ui/src/extensions/velto_chat_extensions.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "profile/src/ui/member_page_hooks.h"
#include "profile/src/ui/member_profile_page.h"
#include "toolkit/src/text_controller.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

// install() writes to static hooks of six classes. The guards above the call put them back
// afterwards, so the installed tools do not leak into other tests of this process.
TEST(VeltoChatAdvanced, InstallsTheToolsOnceInTheSeam) {
    ScopedRestore<VeltoChatExtensions::Hooks> seam(VeltoChatExtensions::hooks);
    ScopedRestore<VeltoChatHooks::Hooks> slots(VeltoChatHooks::hooks);
    ScopedRestore<MutualLocations::Hooks> mutual(MutualLocations::hooks);
    ScopedRestore<MemberPageHooks::Hooks> member(MemberPageHooks::hooks);
    ScopedRestore<MemberProfilePage::Hooks> memberPage(MemberProfilePage::hooks);
    ScopedRestore<VeltoChat::Hooks> engine(VeltoChat::hooks);
    VeltoChatAdvanced::install();
    // The second call is the point of the test: a repeated entry would show up in the joined
    // labels and the counts below.
    VeltoChatAdvanced::install();
    ASSERT_TRUE(VeltoChatExtensions::hooks.attachTool);
    EXPECT_EQ(VeltoChatExtensions::hooks.attachTool->label, "Attach file");
    EXPECT_EQ(VeltoChatExtensions::hooks.attachTool->hint, "Photos and videos from the phone, or files");
    ASSERT_TRUE(VeltoChatExtensions::hooks.photosTool);
    EXPECT_EQ(VeltoChatExtensions::hooks.photosTool->label, "Photos and videos");
    // Joining the labels checks names, order and number in a single comparison. Adding, removing
    // or moving a tool therefore means changing the expected string.
    QStringList tools;
    for (const ChatComposerTool& tool : VeltoChatExtensions::hooks.composerTools) tools << tool.label;
    EXPECT_EQ(tools.join(QLatin1Char('|')), "Delay every message|Camera|Live location|Dictate") << "a second install adds nothing";
    // Index 1 follows from the order just checked; moving the camera in the list would make this
    // look at another tool.
    const ChatComposerTool& camera = VeltoChatExtensions::hooks.composerTools[1];
    EXPECT_EQ(camera.label, "Camera");
    EXPECT_EQ(camera.hint, "Take a photo or video");
    EXPECT_TRUE(camera.beforePickers);
    // Key and composer text are enough here; the remaining parts of the handle stay empty, so
    // there is no chat or page behind it.
    const ChatHandle handle{"u5", std::make_shared<TextController>(), {}, {}, {}};
    EXPECT_FALSE(camera.offered(handle)) << "no camera page and no video notes on this build";
    EXPECT_TRUE(VeltoChatHooks::hooks.sendShared);
    EXPECT_TRUE(VeltoChatHooks::hooks.chatShown);
    ASSERT_TRUE(VeltoChatExtensions::hooks.recentMediaRows);
    // The slot is filled but gives no widget, so code that uses it has to cope with a null result
    // as well as with an empty slot.
    EXPECT_EQ(VeltoChatExtensions::hooks.recentMediaRows(nullptr, handle, {}), nullptr) << "no recent media here";
    QStringList actions;
    for (const ChatMessageAction& action : VeltoChatExtensions::hooks.messageActions) actions << action.label;
    EXPECT_EQ(actions.join(QLatin1Char('|')),
              "Reply full screen|Share|Save to phone|Add to message|Add to thread|Mark as seen|Send a copy of this chat|"
              "Edit video|Quick edit|Stop sharing location");
    QStringList options;
    for (const ChatSendOption& option : VeltoChatExtensions::hooks.sendOptions) options << option.label;
    EXPECT_EQ(options.join(QLatin1Char('|')), "Disappearing message|Check if online");
    QStringList menu;
    for (const ChatMenuItem& item : VeltoChatExtensions::hooks.chatMenuItems) menu << item.label;
    EXPECT_EQ(menu.join(QLatin1Char('|')), "Auto delay…|Message sound…|Share this conversation…|Export chat");
    EXPECT_EQ(VeltoChatExtensions::hooks.settingsCards.size(), 3u) << "auto delay, message sound, live-location pace";
    EXPECT_EQ(MemberProfilePage::hooks.cards.size(), 1u);
    EXPECT_TRUE(VeltoChat::hooks.autoDelayFor);
    EXPECT_TRUE(VeltoChat::hooks.newsSound);
    EXPECT_TRUE(MemberPageHooks::hooks.shareProfileInChats);
    EXPECT_EQ(VeltoChatExtensions::hooks.bubbleDecorations.size(), 1u);
    EXPECT_EQ(VeltoChatExtensions::hooks.fileOpeners.size(), 1u);
    EXPECT_TRUE(VeltoChatHooks::hooks.recordingCard);
}

// Plays one chat page replacing another for the same chat. The new page is shown before the old
// one goes, so keeping just the key "u5" and dropping it on the first close would wrongly report
// the chat as closed.
TEST(VideoSends, FollowsTheOpenChatPagesAndNeverConverts) {
    VideoSends sends;
    const ChatHandle first{"u5", std::make_shared<TextController>(), {}, {}, {}};
    // The same key as the first handle but its own text controller, which gives two distinct pages
    // of one chat.
    const ChatHandle second{"u5", std::make_shared<TextController>(), {}, {}, {}};
    sends.chatShown(first, true);
    EXPECT_TRUE(sends.isOpen("u5"));
    sends.chatShown(second, true);
    sends.chatShown(first, false);
    EXPECT_TRUE(sends.isOpen("u5")) << "the newer page of the chat stays";
    sends.chatShown(second, false);
    EXPECT_FALSE(sends.isOpen("u5"));
    PickedFile video;
    video.name = QStringLiteral("trip.mp4");
    // 300 million bytes makes this a large video by name and size, and it is still not taken for
    // conversion on this platform.
    video.size = 300'000'000;
    EXPECT_FALSE(VideoSends::converts(video));
    // Going hidden must be remembered, since inFront() reports the last state passed in and not
    // the state of a window.
    sends.lifecycleChanged(AppLifecycleState::hidden);
    EXPECT_FALSE(sends.inFront());
}

}  // namespace
}  // namespace velto
