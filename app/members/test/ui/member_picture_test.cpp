// The member picture element offscreen: what it draws for pictures, chosen pictures and
// initials, its rings and badges, and what a screen reader hears.
#include "members/src/chosen_pictures.h"
#include "members/src/ui/avatar_painting.h"
#include "members/src/ui/battery_badge.h"
#include "members/src/ui/member_picture.h"
#include "members_test_support.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/clock.h"

#include <QBuffer>
#include <QImage>

namespace velto {
namespace {

using members_test::finish;
using members_test::waitUntil;

QByteArray pngOf(QColor colour) {
    QImage image(QSize(64, 64), QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool near(QColor a, QColor b, int slack = 40) {
    return std::abs(a.red() - b.red()) <= slack && std::abs(a.green() - b.green()) <= slack &&
           std::abs(a.blue() - b.blue()) <= slack;
}

class MemberPictureTest : public members_test::SignedInTest {
protected:
    void SetUp() override {
        SignedInTest::SetUp();
        me = signUp("robin");
        pictures = std::make_unique<MemberPictures>(*account, prefs, MemberPictureFiles(dir.filePath("support")));
        chosen = std::make_unique<ChosenPictures>(*account, prefs, *pictures);
    }
    void TearDown() override {
        finish(chosen->sync());
        waitUntil([this] { return !pictures->loading(); });
        MemberPicture::posts = nullptr;
        MemberPicture::ringWhen = {};
        MemberPicture::badgeWhen = {};
        SignedInTest::TearDown();
    }
    MemberPictureSources sources() {
        MemberPictureSources given;
        given.pictures = pictures.get();
        given.chosen = chosen.get();
        given.presences = &presences;
        given.batteries = &batteries;
        given.ownId = [this] { return me; };
        given.hiddenFromEveryone = [this] { return hiddenFromEveryone; };
        return given;
    }
    std::unique_ptr<MemberPicture> element(MemberPictureOptions options) {
        auto shown = std::make_unique<MemberPicture>(options, sources());
        shown->resize(shown->sizeHint());
        shown->show();
        return shown;
    }
    static QImage drawn(MemberPicture& shown) {
        QImage image(shown.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        shown.render(&image);
        return image;
    }
    // The colour at a point of the picture's square given in fractions of its side.
    static QColor at(MemberPicture& shown, double x, double y) {
        const QRectF box = shown.square();
        return drawn(shown).pixelColor(QPointF(box.left() + x * box.width(), box.top() + y * box.height()).toPoint());
    }
    static bool waitForPicture(MemberPicture& shown) {
        return waitUntil([&] {
            drawn(shown);
            return shown.showsPicture();
        });
    }

    qint64 me = 0;
    bool hiddenFromEveryone = false;
    std::unique_ptr<MemberPictures> pictures;
    std::unique_ptr<ChosenPictures> chosen;
    MemberPresences presences;
    MemberBatteries batteries;
};

TEST_F(MemberPictureTest, DrawsTheirPictureOnceDecodedAndInitialsWithoutOne) {
    finish(pictures->remember(41, pngOf(Qt::red)));
    auto withPicture = element({.userId = 41, .name = "Kim Lee", .radius = 24});
    ASSERT_TRUE(waitForPicture(*withPicture));
    EXPECT_TRUE(near(at(*withPicture, 0.5, 0.5), Qt::red));
    EXPECT_EQ(withPicture->accessibleName(), "Kim Lee");

    // A removed picture turns into the initials disc.
    finish(pictures->remember(41, std::nullopt));
    drawn(*withPicture);
    EXPECT_FALSE(withPicture->showsPicture());

    // Bytes that are no picture, and ids that are no member, draw the disc in the id's hue.
    finish(pictures->remember(42, QByteArray("GIF89a-broken")));
    for (const qint64 id : {42LL, 0LL, -3LL}) {
        const int before = int(service.requests().size());
        auto disc = element({.userId = id, .name = "?", .radius = 24});
        settleEventLoop();
        drawn(*disc);
        EXPECT_FALSE(disc->showsPicture()) << id;
        if (id < 1) {
            EXPECT_EQ(service.requests().size(), before) << id;
        }
        const QColor hue = avatar::discColour(id, Theme::of(disc.get()).isDark());
        EXPECT_TRUE(near(at(*disc, 0.5, 0.12), hue, 60)) << id;
    }
    EXPECT_EQ(avatar::discColour(0, false).hslHue(), 0);
}

TEST_F(MemberPictureTest, AsksAgainEvery600SecondsAndForgetsTheFormerMember) {
    VirtualTime time;
    const qint64 kim = otherMember("kim");
    setPicture(kim, pngOf(Qt::red));
    const QString route = QStringLiteral("/api/users/%1/picture").arg(kim);
    auto first = element({.userId = kim, .radius = 24});
    auto second = element({.userId = kim, .radius = 24});
    ASSERT_TRUE(waitForPicture(*first));
    ASSERT_TRUE(waitForPicture(*second));
    EXPECT_EQ(callsTo("GET", route), 1);  // both share one fetch

    setPicture(kim, pngOf(Qt::blue));
    time.advance(std::chrono::seconds(599));
    EXPECT_EQ(callsTo("GET", route), 1);
    time.advance(std::chrono::seconds(2));
    ASSERT_TRUE(waitUntil([&] {
        drawn(*first);
        return near(at(*first, 0.5, 0.5), Qt::blue);
    }));
    EXPECT_EQ(callsTo("GET", route), 2);

    // Another member: never the former one's picture, not even for a moment.
    first->setUserId(kim + 1000);
    drawn(*first);
    EXPECT_FALSE(first->showsPicture());
}

TEST_F(MemberPictureTest, ChosenPicturesWinUnlessTheirsOnly) {
    const qint64 kim = otherMember("kim");
    setPicture(kim, pngOf(Qt::red));
    finish(chosen->choose(kim, pngOf(Qt::blue)));
    auto usual = element({.userId = kim, .radius = 24});
    auto theirs = element({.theirsOnly = true, .userId = kim, .radius = 24});
    ASSERT_TRUE(waitForPicture(*usual));
    ASSERT_TRUE(waitForPicture(*theirs));
    EXPECT_TRUE(near(at(*usual, 0.5, 0.5), Qt::blue));
    EXPECT_TRUE(near(at(*theirs, 0.5, 0.5), Qt::red));

    // Stored but not in use: only the kept view shows it.
    finish(chosen->useTheirs(kim));
    auto kept = element({.showKept = true, .theirsOnly = true, .userId = kim, .radius = 24});
    ASSERT_TRUE(waitForPicture(*kept));
    EXPECT_TRUE(near(at(*kept, 0.5, 0.5), Qt::blue));
    // The usual view already shows a picture: wait for it to change to theirs.
    EXPECT_TRUE(waitUntil([&] {
        drawn(*usual);
        return near(at(*usual, 0.5, 0.5), Qt::red);
    }));
}

TEST_F(MemberPictureTest, PresenceRingsShowReachedOnTopAndOnlineBelow) {
    struct Case {
        qint64 userId;
        std::optional<QString> online;
        std::optional<QString> reached;
        bool hidden;
        QColor top;
        QColor bottom;
        QString label;
    };
    const QString day = Clock::nowUtc().plusSeconds(-3600).toUtc().toString(Qt::ISODate);
    const QString old = Clock::nowUtc().plusSeconds(-3 * 86400).toUtc().toString(Qt::ISODate);
    const std::vector<Case> cases = {
        {50, "now", day, false, QColor(0xFFFF9800), QColor(0xFF2ECC40),
         "A device reached the server in the last day; Online now"},
        {51, old, std::nullopt, false, QColor(0xFFB0B0B0), QColor(0xFFE60000), "Online over a day ago"},
        {52, std::nullopt, "now", false, QColor(0xFF2ECC40), QColor(0xFFB0B0B0),
         "A device reached the server now; When they were last online is hidden"},
        // Their own picture, before any presence is known.
        {me, std::nullopt, std::nullopt, false, QColor(0xFF2ECC40), QColor(0xFF2ECC40),
         "A device reached the server now; Online now"},
        {me, std::nullopt, std::nullopt, true, QColor(0xFF2ECC40), QColor(0xFFB0B0B0),
         "A device reached the server now; When they were last online is hidden"},
    };
    for (const Case& test : cases) {
        presences.set(test.userId, test.online, test.reached);
        hiddenFromEveryone = test.hidden;
        auto shown = element({.userId = test.userId, .name = "Kim", .radius = 30, .withStatus = true});
        const double ring = avatar::presenceRingWidth(30) / 2 / 60;  // the middle of the ring
        EXPECT_TRUE(near(at(*shown, 0.5, ring), test.top, 20)) << test.label.toStdString();
        EXPECT_TRUE(near(at(*shown, 0.5, 1 - ring), test.bottom, 20)) << test.label.toStdString();
        EXPECT_EQ(shown->accessibleName(), test.label);
    }

    // Nothing known: no rings, the picture's own name.
    auto plain = element({.userId = 60, .name = "Sam", .radius = 30, .withStatus = true});
    EXPECT_EQ(plain->accessibleName(), "Sam");
}

TEST_F(MemberPictureTest, TheBatteryBadgeIsSmallUnderRadius22) {
    batteries.set(70, MemberBattery{40, true, std::nullopt});
    const MemberBattery reading{40, true, std::nullopt};
    EXPECT_LT(battery_badge::sizeOf(reading, true).width(), battery_badge::sizeOf(reading, false).width());
    const auto levelWidth = [](MemberPicture& shown) {
        const QImage image = drawn(shown);
        int left = image.width(), right = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (near(image.pixelColor(x, y), QColor(0xFF43A047), 12)) left = std::min(left, x), right = std::max(right, x);
        return right - left;
    };
    auto small = element({.userId = 70, .radius = 21, .withStatus = true});
    auto full = element({.userId = 70, .radius = 22, .withStatus = true});
    EXPECT_NEAR(levelWidth(*small), battery_badge::sizeOf(reading, true).width(), 3);
    EXPECT_NEAR(levelWidth(*full), battery_badge::sizeOf(reading, false).width(), 3);
    EXPECT_EQ(full->accessibleDescription(), "Battery 40%, charging");
    EXPECT_EQ(battery_badge::colourOf(15), QColor(0xFFE53935));
    EXPECT_EQ(battery_badge::colourOf(30), QColor(0xFFF57C00));
    EXPECT_EQ(battery_badge::colourOf(31), QColor(0xFF43A047));
}

TEST_F(MemberPictureTest, PostMarksNeedThePostsHook) {
    MemberPicture::ringWhen = [](qint64) { return true; };
    MemberPicture::badgeWhen = [](qint64) { return true; };
    auto without = element({.userId = 80, .radius = 30, .withStatus = true});
    const QColor primary = Theme::of(without.get()).scheme.primary;
    const double ringMiddle = avatar::postRingWidth(30) / 2 / 60;
    EXPECT_FALSE(near(at(*without, 0.5, ringMiddle), primary, 20));

    MemberPresences feed;  // any notifier of changed()
    MemberPicture::posts = &feed;
    auto with = element({.userId = 80, .radius = 30, .withStatus = true});
    EXPECT_TRUE(near(at(*with, 0.5, ringMiddle), primary, 20));  // the first dash, at twelve o'clock
    // The badge stands past the square's bottom-right corner.
    EXPECT_GT(with->sizeHint().width(), 60);
    const QImage image = drawn(*with);
    const QPointF past = with->square().bottomRight() + QPointF(1, 1);
    EXPECT_TRUE(near(image.pixelColor(past.toPoint()), primary, 30) ||
                near(image.pixelColor(past.toPoint() - QPoint(3, 3)), primary, 30));
}

// Many pictures asked for at once are decoded a few at a time: every one still comes, each
// announced once, and a broken one stays the initials disc.
TEST(AvatarImages, EveryAskedPictureComesThoughOnlyAFewDecodeAtOnce) {
    AvatarImages& images = AvatarImages::instance();
    std::vector<QByteArray> asked;
    for (int i = 0; i < 4 * AvatarImages::kDecodesAtOnce; ++i) asked.push_back(pngOf(QColor::fromHsv(i * 20, 200, 200)));
    asked.push_back(QByteArray("GIF89a-broken"));
    QList<AvatarImages::Key> ready;
    QObject::connect(&images, &AvatarImages::ready, &images, [&](AvatarImages::Key key) { ready.append(key); });
    for (const QByteArray& bytes : asked) EXPECT_EQ(images.image(bytes, 30), nullptr);
    ASSERT_TRUE(waitUntil([&] { return ready.size() == int(asked.size()); })) << ready.size();
    for (const QByteArray& bytes : asked) EXPECT_EQ(ready.count(AvatarImages::keyOf(bytes, 30)), 1);
    for (size_t i = 0; i + 1 < asked.size(); ++i) {
        const QImage* image = images.image(asked[i], 30);
        ASSERT_TRUE(image) << i;
        EXPECT_EQ(image->width(), 30);
    }
    EXPECT_EQ(images.image(asked.back(), 30), nullptr);
}

}  // namespace
}  // namespace velto
