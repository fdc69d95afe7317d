// The pace card: folded with the pace in words, open with one chip per pace, and a tapped chip
// chooses and keeps that pace.
#include "chat_advanced/src/addons/ui/live_location_pace_card.h"
#include "chat_advanced/src/location/live_location_pace.h"
#include "platform/src/preferences.h"
#include "screen_probe.h"
#include "toolkit/src/ui/chip.h"
#include "toolkit_core/src/clock.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_folds.h"

#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QTest>
#include <gtest/gtest.h>

namespace velto {
namespace {

// Drives the card in a shown window through mouse clicks and visible text, with the pace and the
// folds kept in one preferences file in a temporary directory. A click on the header opens the
// card, and a click on a chip must then show in the pace object, in the stored preference and on
// the redrawn chips. The steps build on each other, so their order matters.
TEST(LiveLocationPaceCard, ShowsThePaceAndChoosesOneChipPerPace) {
    VirtualTime time;
    QTemporaryDir dir;
    Preferences prefs(dir.filePath("preferences.json"));
    VeltoFolds folds(prefs);
    LiveLocationPace pace(&prefs);
    QWidget window;
    window.resize(360, 640);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(liveLocationPaceCard(&window, pace, folds));
    layout->addStretch();
    window.show();

    // Looked up anew at each use, because choosing a pace redraws the card and a pointer kept from
    // before could dangle.
    const auto card = [&] { return window.findChild<VeltoFoldCard*>(); };
    ASSERT_TRUE(card());
    EXPECT_FALSE(card()->isOpen()) << "it starts folded";
    ScreenProbe probe(&window);
    EXPECT_TRUE(probe.shows("Live location updates"));
    EXPECT_TRUE(probe.shows("By speed"));
    QTest::mouseClick(card()->header(), Qt::LeftButton);
    ASSERT_TRUE(card()->isOpen());
    QStringList labels;
    for (Chip* chip : window.findChildren<Chip*>()) labels << chip->label();
    EXPECT_EQ(labels, (QStringList{"By speed", "Every 10 seconds", "Every 15 seconds", "Every 30 seconds", "Every minute",
                                   "Every 2 minutes", "Every 5 minutes"}));

    ASSERT_TRUE(probe.waitFor([&] { return probe.find("Every 2 minutes") != nullptr; })) << probe.describe().toStdString();
    ASSERT_TRUE(probe.click("Every 2 minutes"));
    // Flushes pending deferred deletions; otherwise the searches below could still find the
    // replaced card and its old chips.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(pace.every(), std::chrono::seconds(120));
    // The preference holds whole seconds, so two minutes is stored as 120.
    EXPECT_EQ(prefs.getInt(LiveLocationPace::preferenceKey), 120);
    ASSERT_TRUE(card());
    EXPECT_TRUE(card()->isOpen()) << "the redrawn card stays open";
    for (Chip* chip : window.findChildren<Chip*>()) EXPECT_EQ(chip->isSelected(), chip->label() == "Every 2 minutes");
    QTest::mouseClick(card()->header(), Qt::LeftButton);
    // Waits for a chip that was not chosen to go, since the chosen label stays visible on the
    // folded card.
    ASSERT_TRUE(probe.waitFor([&] { return probe.find("Every 10 seconds") == nullptr; }));
    EXPECT_TRUE(probe.shows("Every 2 minutes")) << "the folded card names the pace";
}

}  // namespace
}  // namespace velto
