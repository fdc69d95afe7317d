// The status form of the pictures painted in lists: the presence half rings in their colours,
// the own picture's rings before anything is known, the battery badge, the plain form without
// them, what a screen reader hears, and the repaint a presence notice asks for.
#include "account/src/services/member_presences.h"
#include "members/src/member_batteries.h"
#include "members/src/ui/avatar_painting.h"
#include "members/src/ui/battery_badge.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/clock.h"
#include "ui/src/app_theme.h"
#include "toolkit_core/src/hooks.h"
#include "zavevid/src/ui/listed_pictures.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace velto {
namespace {

// Paints one member's picture into an image, compares pixels with the expected colours, and checks
// the words and repaint signals that go with them. The fixture owns the sources and hands
// ListedPictures pointers to them; tests change a source and draw again, without any service. This
// comparison allows a slack per channel for blended edges: with 24, a red of 46 matches 22 to 70.
// Alpha is left out, so an untouched transparent pixel counts as black, which is far from the
// colours tested.
bool near(QColor a, QColor b, int slack = 24) {
    return std::abs(a.red() - b.red()) <= slack && std::abs(a.green() - b.green()) <= slack &&
           std::abs(a.blue() - b.blue()) <= slack;
}

// Any two of these differ by more than the slack of 24 in some channel, so one cannot pass for
// another: kToday and kAway are 152 apart in green.
const QColor kNow(0xFF2ECC40), kToday(0xFFFF9800), kAway(0xFFE60000), kUnknown(0xFFB0B0B0);

class ListedStatusTest : public ::testing::Test {
protected:
    ListedStatusTest() {
        ListedPictures::Sources sources;
        // ListedPictures gets plain pointers, so the sources must outlive it. They are declared
        // before pictures, and members are destroyed in reverse order.
        sources.status.presences = &presences;
        sources.status.batteries = &batteries;
        sources.status.appearOffline = &appearOffline;
        sources.status.ownId = [] { return kMe; };
        // Reads the member through this when called, so a test can change hidden after the
        // construction.
        sources.status.hiddenFromEveryone = [this] { return hidden; };
        pictures = std::make_unique<ListedPictures>(sources);
    }
    // The picture of `side` points painted at (20, 20) of a transparent image, with status or plain.
    QImage drawn(qint64 userId, int side, bool withStatus) {
        // The extra 40 leaves a margin of 20 on all four sides for anything painted beyond the
        // box.
        QImage image(side + 40, side + 40, QImage::Format_ARGB32);
        // A new QImage holds undefined pixels; without the fill, leftovers could match a colour
        // being looked for.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(20, 20, side, side);
        const Theme& theme = AppTheme::light();
        if (withStatus) pictures->paintMemberWithStatus(painter, box, userId, QStringLiteral("Kim"), theme, 1.0);
        else pictures->paintMember(painter, box, userId, QStringLiteral("Kim"), theme.scheme, 1.0);
        return image;
    }
    // The greenest run of battery-level pixels across the badge, as wide as the badge's level.
    static int levelWidth(const QImage& image) {
        // The start values lie outside the image on opposite sides. With no match they stay, and
        // the result is negative: an image 80 wide gives -1 - 80 = -81. With matches it is the
        // last column minus the first, one less than the columns covered.
        int left = image.width(), right = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (near(image.pixelColor(x, y), QColor(0xFF43A047), 12)) left = std::min(left, x), right = std::max(right, x);
        return right - left;
    }

    static constexpr qint64 kMe = 7;
    VirtualTime time;
    MemberPresences presences;
    MemberBatteries batteries;
    MemberPresences appearOffline;  // any notifier of changed()
    bool hidden = false;
    std::unique_ptr<ListedPictures> pictures;
};

TEST_F(ListedStatusTest, TheHalfRingsShowWhereTheyWereReachedOnTopAndOnlineBelow) {
    // An hour ago is past "now" but within the last day; the three days below are beyond it.
    const QString day = Clock::nowUtc().plusSeconds(-3600).toUtc().toString(Qt::ISODate);
    const QString old = Clock::nowUtc().plusSeconds(-3 * 86400).toUtc().toString(Qt::ISODate);
    // The top half takes its colour from reached, the bottom one from online, and a missing value
    // is grey beside a known one. The words differ: 52 says nothing of its missing reach, while 53
    // says that the online time is hidden. The own id is green without any stored value, and
    // hiding turns just its lower half grey.
    const struct {
        qint64 userId;
        std::optional<QString> online, reached;
        bool hidden;
        QColor top, bottom;
        QString words;
    } cases[] = {
        {50, "now", "now", false, kNow, kNow, "A device reached the server now; Online now"},
        {51, "now", day, false, kToday, kNow, "A device reached the server in the last day; Online now"},
        {52, old, std::nullopt, false, kUnknown, kAway, "Online over a day ago"},
        {53, std::nullopt, day, false, kToday, kUnknown, "A device reached the server in the last day; When they were last online is hidden"},
        {kMe, std::nullopt, std::nullopt, false, kNow, kNow, "A device reached the server now; Online now"},
        {kMe, std::nullopt, std::nullopt, true, kNow, kUnknown,
         "A device reached the server now; When they were last online is hidden"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.toStdString());
        presences.set(c.userId, c.online, c.reached);
        hidden = c.hidden;
        // Radius 20 and 30, so the ring is checked at two widths.
        for (const int side : {40, 60}) {
            const QImage image = drawn(c.userId, side, true);
            // The width is asked for by radius; half of it leads from the edge of the box to the
            // middle of the ring.
            const int ring = int(avatar::presenceRingWidth(side / 2.0) / 2);
            EXPECT_TRUE(near(image.pixelColor(20 + side / 2, 20 + ring), c.top)) << side;
            // The box's last row is 20 + side - 1, so for 40 points the pixel lies at 59 less the
            // ring's half width.
            EXPECT_TRUE(near(image.pixelColor(20 + side / 2, 20 + side - 1 - ring), c.bottom)) << side;
            // The plain form, as over a group's lines, has no ring.
            const QImage plain = drawn(c.userId, side, false);
            // Both halves must match to count as a ring, so one chance match with the picture
            // itself does not fail the test.
            EXPECT_FALSE(near(plain.pixelColor(20 + side / 2, 20 + ring), c.top) &&
                         near(plain.pixelColor(20 + side / 2, 20 + side - 1 - ring), c.bottom))
                << side;
        }
        EXPECT_EQ(pictures->statusWords(c.userId), c.words);
    }
    // Nothing known of someone else: no ring, nothing to say.
    const QImage unknown = drawn(60, 40, true);
    // One pixel below the top edge at its middle, where a grey ring would show if unknown were
    // painted like a missing half.
    EXPECT_FALSE(near(unknown.pixelColor(40, 21), kUnknown));
    EXPECT_EQ(pictures->statusWords(60), "");
}

TEST_F(ListedStatusTest, ASharedBatteryShowsItsBadgeSmallUnderRadius22) {
    const MemberBattery reading{40, true, std::nullopt};
    batteries.set(70, reading);
    // Side 40 is radius 20 and takes the small badge; 44 is radius 22 exactly and already takes
    // the large one. The tolerance of 3 covers the blended, rounded ends.
    EXPECT_NEAR(levelWidth(drawn(70, 40, true)), battery_badge::sizeOf(reading, true).width(), 3);
    EXPECT_NEAR(levelWidth(drawn(70, 44, true)), battery_badge::sizeOf(reading, false).width(), 3);
    EXPECT_LT(levelWidth(drawn(70, 40, false)), 0) << "no badge on the plain form";
    EXPECT_EQ(pictures->statusWords(70), "Battery 40%, charging");
    presences.set(70, "now", std::nullopt);
    // Presence comes before the battery, joined by "; ", and the missing reach adds no words.
    EXPECT_EQ(pictures->statusWords(70), "Online now; Battery 40%, charging");
}

TEST_F(ListedStatusTest, PresencesBatteriesAppearingOfflineAndPostsAskForARepaint) {
    MemberPresences posts;  // any notifier of changed()
    // The hooks are static and would outlast this test. Declared after posts, the restore runs
    // before posts is destroyed.
    ScopedRestore<MemberPicture::Hooks> pictureHooks{MemberPicture::hooks};
    MemberPicture::hooks.posts = &posts;
    ListedPictures::Sources sources;
    sources.status.presences = &presences;
    sources.status.batteries = &batteries;
    sources.status.appearOffline = &appearOffline;
    // Made anew after the hook was set, because the fixture's own instance was built before posts
    // existed.
    pictures = std::make_unique<ListedPictures>(sources);
    // The counts below add up, so a source that signalled twice or not at all would also be
    // noticed.
    QSignalSpy changed(pictures.get(), &ListedPictures::changed);
    presences.set(80, "now", std::nullopt);
    EXPECT_EQ(changed.count(), 1);
    batteries.set(80, MemberBattery{50, std::nullopt, std::nullopt});
    EXPECT_EQ(changed.count(), 2);
    emit appearOffline.changed();
    EXPECT_EQ(changed.count(), 3);
    emit posts.changed();
    EXPECT_EQ(changed.count(), 4);
}

}  // namespace
}  // namespace velto
