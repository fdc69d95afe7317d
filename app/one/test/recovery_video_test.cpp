// The asked friend's recovery video: its decrypted file lies in the private scratch folder only
// while its player is there.
#include "media/src/fake_media_player.h"
#include "one/src/service_wiring.h"
#include "platform/test/private_temporary.h"
#include "tests/support/wait_on_events.h"
#include "toolkit_core/src/hooks.h"
#include "trusted_zavevid/src/ui/recovery_asks_bar.h"

#include <QDir>
#include <QWidget>
#include <gtest/gtest.h>

using namespace velto;

TEST(RecoveryVideo, ItsFileIsPrivateAndGoesWithItsPlayer) {
    testing_support::PrivateTemporary places;
    ASSERT_TRUE(places.valid());
    FakeMediaPlayers players;
    ScopedRestore recoveryAsksHooks(RecoveryAsks::hooks);
    for (const HookSlot& slot : recoveryWiring().hookSlots)
        if (slot.slot == &RecoveryAsks::hooks.recoveryVideoView) slot.fill();
    ASSERT_TRUE(RecoveryAsks::hooks.recoveryVideoView);

    QWidget page;
    QWidget* video = RecoveryAsks::hooks.recoveryVideoView(QByteArray("their video"), QStringLiteral("video/mp4"), &page);
    page.show();  // the player loads its file when first shown
    const QDir camera(AppFolders::temporary() + QStringLiteral("/camera"));
    ASSERT_TRUE(testing_support::waitOnEvents([&] { return !camera.entryList(QDir::Files).isEmpty(); }, std::chrono::seconds(10)));
    EXPECT_EQ(places.systemEntries(), QStringList());
    EXPECT_EQ(camera.entryList(QDir::Files).size(), 1);

    delete video;
    EXPECT_EQ(camera.entryList(QDir::Files), QStringList());
}
