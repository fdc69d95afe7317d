// The settings page offscreen: the media card's size words, a choice that is already made, and
// the fold states it closes on a first visit and keeps across a restart.
#include "ffmpeg/src/attached_video_size.h"
#include "one/src/settings_page.h"
#include "platform/src/preferences.h"
#include "screen_probe.h"
#include "toolkit/src/navigator.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/deferred.h"
#include "ui/src/notification_bar.h"
#include "ui/src/velto_fold_card.h"
#include "ui/src/velto_folds.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(SettingsPage, SaysSizesInBytesKilobytesMegabytesAndGigabytes) {
    struct Case {
        qint64 bytes;
        QString text;
    };
    for (const Case& c : std::vector<Case>{{0, "0 bytes"},
                                           {1023, "1023 bytes"},
                                           {1024, "1 KB"},
                                           {1535, "1 KB"},
                                           {1536, "2 KB"},
                                           {1048575, "1024 KB"},
                                           {1048576, "1.0 MB"},
                                           {5 * 1048576 + 524288, "5.5 MB"},
                                           {1073741824, "1.00 GB"},
                                           {3 * 1073741824LL + 536870912, "3.50 GB"}}) {
        EXPECT_EQ(SettingsPage::sizeText(c.bytes), c.text) << c.bytes;
    }
}

struct SettingsPageTest : testing::Test {
    SettingsPageTest() : prefs(std::make_unique<Preferences>(dir.filePath("preferences.json"))) {}
    ~SettingsPageTest() override {
        root.reset();
        Deferred::drain();
    }

    SettingsPage* open(VeltoFolds& folds) {
        root = std::make_unique<Navigator>();
        root->resize(420, 900);
        SettingsPage* page = nullptr;
        root->open(PageRoute::of([&] { return page = new SettingsPage(folds, *prefs, root.get()); }));
        root->show();
        return page;
    }

    VirtualTime time;
    QTemporaryDir dir;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<Navigator> root;
};

TEST_F(SettingsPageTest, ChoosingTheChosenValueShowsNoBannerAndAnotherOneConfirmsIt) {
    VeltoFolds folds(*prefs);
    open(folds);
    ScreenProbe probe(root.get());
    ASSERT_TRUE(probe.click("Attached videos"));
    ASSERT_TRUE(probe.waitFor([&] { return probe.find("Original", QAccessible::RadioButton) != nullptr; }));
    ASSERT_EQ(AttachedVideoSize::current().value(), AttachedVideoSize::saver);

    probe.click("Data saver", QAccessible::RadioButton);
    EXPECT_FALSE(NotificationBar::showing("Attached videos: Data saver."));
    EXPECT_EQ(AttachedVideoSize::current().value(), AttachedVideoSize::saver);

    probe.click("Original", QAccessible::RadioButton);
    EXPECT_TRUE(NotificationBar::showing("Attached videos: Original."));
    EXPECT_EQ(AttachedVideoSize::current().value(), AttachedVideoSize::original);
    EXPECT_EQ(prefs->getText(AttachedVideoSize::preferenceKey), AttachedVideoSize::name(AttachedVideoSize::original));
    AttachedVideoSize::set(AttachedVideoSize::saver, *prefs);
}

TEST_F(SettingsPageTest, CardsStartClosedOnTheFirstVisitAndStayAsLeftAcrossARestart) {
    {
        VeltoFolds folds(*prefs);
        SettingsPage* page = open(folds);
        auto* card = page->findChild<VeltoFoldCard*>();
        ASSERT_NE(card, nullptr);
        EXPECT_FALSE(card->isOpen());
        ScreenProbe(root.get()).click("Attached videos");
        EXPECT_TRUE(card->isOpen());
        for (const QString& key : SettingsPage::closedAtFirst()) {
            if (key == "zavevid.settings.attached_videos") continue;
            EXPECT_FALSE(folds.isOpen(key, true)) << key.toStdString();
        }
    }
    root.reset();
    Deferred::drain();

    // A new process: the preferences and the fold states are read again from the file.
    prefs = std::make_unique<Preferences>(dir.filePath("preferences.json"));
    VeltoFolds folds(*prefs);
    SettingsPage* page = open(folds);
    auto* card = page->findChild<VeltoFoldCard*>();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isOpen());
}

}  // namespace
}  // namespace velto
