// The settings card follows the member's own profile: nothing for a member, the card once the
// service says they are a moderator.
#include "account/src/services/velto_pins.h"
#include "members/src/member_pictures.h"
#include "moderation/src/ui/moderation_card.h"
#include "moderation_screen.h"
#include "profile/src/velto_profile.h"

namespace velto {
namespace {

using testing_support::finish;
using testing_support::ModerationScreen;
using testing_support::waitUntil;

class ModerationCardTest : public ModerationScreen {
protected:
    void SetUp() override {
        ModerationScreen::SetUp();
        // Rights are dropped before the profile is built, so its first load already describes a
        // plain member.
        makeModerator(staffId, false);
        pins = std::make_unique<VeltoPins>(*account, prefs);
        pictures = std::make_unique<MemberPictures>(*account, prefs, MemberPictureFiles(dir.filePath("support")));
        profile = std::make_unique<VeltoProfile>(*account, prefs, *pins, *pictures);
        // Tests start from a loaded, idle profile; otherwise a missing card could just mean that
        // no answer had come yet.
        ASSERT_TRUE(waitUntil([&] { return profile->profile() && !profile->loading(); }));
    }
    void TearDown() override {
        // Teardown order matters. A running load is left to end, the pages go while the profile
        // that the card refers to still exists, deferred work is drained, and the objects are then
        // destroyed in the reverse of their building order because the profile holds references to
        // the other two.
        waitUntil([&] { return !profile->loading(); });
        nav->popUntilFirst();
        Deferred::drain();
        profile.reset();
        pictures.reset();
        pins.reset();
        ModerationScreen::TearDown();
    }
    std::unique_ptr<VeltoPins> pins;
    std::unique_ptr<MemberPictures> pictures;
    std::unique_ptr<VeltoProfile> profile;
};

TEST_F(ModerationCardTest, ShowsOnlyOnceTheProfileSaysModerator) {
    nav->open(PageRoute::of([this] {
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        column->addWidget(new QLabel("Settings", page));
        column->addWidget(new ModerationCard(*profile, *moderation, page));
        column->addStretch();
        return page;
    }));
    ASSERT_TRUE(waitUntil([&] { return probe.shows("Settings"); }));
    EXPECT_FALSE(probe.find(ModerationCard::kTitle)) << "a member sees no trace of the console";
    // A second answer that still says member must not bring the card up either.
    ASSERT_TRUE(finish(profile->refresh())->done);
    EXPECT_FALSE(probe.find(ModerationCard::kTitle));

    makeModerator(staffId, true);
    // makeModerator changes the service only. The open card learns of it through this refresh,
    // without the page being built again.
    ASSERT_TRUE(finish(profile->refresh())->done);
    ASSERT_TRUE(waitUntil([&] { return probe.find(ModerationCard::kTitle, QAccessible::Button) != nullptr; }));
    ASSERT_TRUE(probe.click(ModerationCard::kTitle, QAccessible::Button));
    ASSERT_TRUE(waitUntil([&] { return shownPage<ModerationPage>() != nullptr && probe.shows(ModerationPage::kTitle); }));
}

}  // namespace
}  // namespace velto
