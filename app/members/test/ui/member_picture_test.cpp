// The member picture element offscreen: what it draws for pictures, chosen pictures and
// initials, its rings and badges, and what a screen reader hears.
#include "members/src/chosen_pictures.h"
#include "members/src/ui/avatar_painting.h"
#include "members/src/ui/battery_badge.h"
#include "members/src/ui/member_picture.h"
#include "members_test_support.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/clock.h"
#include "ui/src/app_theme.h"
#include "ui/src/dialogs/velto_quick_actions.h"

#include <QAccessible>
#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include "tests/support/solid_picture.h"

namespace velto {
namespace {

using members_test::finish;
using members_test::waitUntil;

// One flat colour throughout, so a sample from the middle of the drawn picture tells which picture
// it is, however it was scaled.
QByteArray pngOf(QColor colour) { return testing_support::solidPicture(colour, QSize(64, 64)); }

// The paint events each watched widget received.
class PaintCounter : public QObject {
public:
    // The widget reports to this counter through an event filter, so no subclass of the watched
    // widget is needed.
    void watch(QWidget* widget) { widget->installEventFilter(this); }
    // A widget that was never painted has no entry and reads as 0.
    int of(QObject* widget) const { return paints_.value(widget); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints_[watched];
        // False passes the event on. Returning true would swallow the paint and the widget would
        // stay blank.
        return false;
    }

private:
    QHash<QObject*, int> paints_;
};

// The connections a signal has (QObject keeps the count to itself).
struct SignalListeners : QObject {
    // receivers() is protected in QObject. Naming it through this derived struct is allowed, and
    // the resulting pointer belongs to QObject, so it can be called on any sender. The signal must
    // be given as SIGNAL() text.
    static int of(const QObject& sender, const char* signal) { return (sender.*(&SignalListeners::receivers))(signal); }
};

// Each channel may differ by up to the slack on its own. Alpha is not compared, so a transparent
// pixel counts by its colour channels alone.
bool near(QColor a, QColor b, int slack = 40) {
    return std::abs(a.red() - b.red()) <= slack && std::abs(a.green() - b.green()) <= slack &&
           std::abs(a.blue() - b.blue()) <= slack;
}

class MemberPictureTest : public members_test::SignedInTest {
protected:
    void SetUp() override {
        // The base comes first because it makes the account, which both stores are built on.
        // ChosenPictures also needs the MemberPictures made just before it.
        SignedInTest::SetUp();
        me = signUp("robin");
        pictures = std::make_unique<MemberPictures>(*account, prefs, MemberPictureFiles(dir.filePath("support")));
        chosen = std::make_unique<ChosenPictures>(*account, prefs, *pictures);
    }
    void TearDown() override {
        // Choices still being synced and pictures still loading are finished here, because the
        // base's TearDown resets the account they work with.
        finish(chosen->sync());
        waitUntil([this] { return !pictures->loading(); });
        SignedInTest::TearDown();
    }
    // The sources point into the fixture, and the two functions read its fields when they are
    // called. A test can therefore change hiddenFromEveryone without building the sources again,
    // but an element must not outlive the fixture.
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
        // No layout sizes a window of its own, so the element is given the size it asks for,
        // including room for badges.
        shown->resize(shown->sizeHint());
        shown->show();
        return shown;
    }
    static QImage drawn(MemberPicture& shown) {
        QImage image(shown.size(), QImage::Format_ARGB32);
        // Starting from transparent keeps whatever the element leaves unpainted apart from what it
        // draws.
        image.fill(Qt::transparent);
        shown.render(&image);
        return image;
    }
    // The colour at a point of the picture's square given in fractions of its side.
    static QColor at(MemberPicture& shown, double x, double y) {
        // Points are measured in the picture's square, not in the widget, which can be larger when
        // a badge sticks out. With radius 30 the square is 60 wide, so 0.5 is 30 pixels from its
        // left edge.
        const QRectF box = shown.square();
        return drawn(shown).pixelColor(QPointF(box.left() + x * box.width(), box.top() + y * box.height()).toPoint());
    }
    static bool waitForPicture(MemberPicture& shown) {
        return waitUntil([&] {
            // Painting is what makes an element ask for its picture, so each poll draws it again
            // instead of only looking at the flag.
            drawn(shown);
            return shown.showsPicture();
        });
    }

    // The hooks are static and shared by every element. Restoring them after each test keeps one
    // test's rings, badges and cards out of the next.
    ScopedRestore<MemberPicture::Hooks> pictureHooks{MemberPicture::hooks};
    qint64 me = 0;
    bool hiddenFromEveryone = false;
    std::unique_ptr<MemberPictures> pictures;
    std::unique_ptr<ChosenPictures> chosen;
    MemberPresences presences;
    MemberBatteries batteries;
};

TEST_F(MemberPictureTest, DrawsTheirPictureOnceDecodedAndInitialsWithoutOne) {
    // The bytes go straight into the local cache; nothing is uploaded for member 41.
    finish(pictures->remember(41, pngOf(Qt::red)));
    auto withPicture = element({.userId = 41, .name = "Kim Lee", .radius = 24});
    ASSERT_TRUE(waitForPicture(*withPicture));
    EXPECT_TRUE(near(at(*withPicture, 0.5, 0.5), Qt::red));
    EXPECT_EQ(withPicture->accessibleName(), "Kim Lee");

    // A removed picture turns into the initials disc.
    finish(pictures->remember(41, std::nullopt));
    // One drawing is enough and there is no wait: the decoded red picture must not linger once the
    // cache says there is none.
    drawn(*withPicture);
    EXPECT_FALSE(withPicture->showsPicture());

    // Bytes that are no picture, and ids that are no member, draw the disc in the id's hue.
    finish(pictures->remember(42, QByteArray("GIF89a-broken")));
    for (const qint64 id : {42LL, 0LL, -3LL}) {
        // Taken before the element exists, so that a request made while building it would count
        // too.
        const int before = int(service.requests().size());
        auto disc = element({.userId = id, .name = "?", .radius = 24});
        settleEventLoop();
        drawn(*disc);
        EXPECT_FALSE(disc->showsPicture()) << id;
        // Ids below 1 belong to nobody, so the service must not be asked about them. Id 42 is left
        // out of this check.
        if (id < 1) {
            EXPECT_EQ(service.requests().size(), before) << id;
        }
        const QColor hue = avatar::discColour(id, Theme::of(disc.get()).isDark());
        // The point lies near the top of the disc, clear of the initials in the middle. The slack
        // is wide because the disc is shaded: at its light corner a channel of 0 is raised to
        // about 56.
        EXPECT_TRUE(near(at(*disc, 0.5, 0.12), hue, 60)) << id;
    }
    EXPECT_EQ(avatar::discColour(0, false).hslHue(), 0);
}

TEST_F(MemberPictureTest, AsksAgainEvery600SecondsAndForgetsTheFormerMember) {
    // Time moves only when the test advances it, so the ten minutes pass without waiting.
    VirtualTime time;
    const qint64 kim = otherMember("kim");
    setPicture(kim, pngOf(Qt::red));
    const QString route = QStringLiteral("/api/users/%1/picture").arg(kim);
    auto first = element({.userId = kim, .radius = 24});
    auto second = element({.userId = kim, .radius = 24});
    ASSERT_TRUE(waitForPicture(*first));
    ASSERT_TRUE(waitForPicture(*second));
    EXPECT_EQ(callsTo("GET", route), 1);  // both share one fetch

    // The elements are not told of the new picture. Only asking the service again can reveal it.
    setPicture(kim, pngOf(Qt::blue));
    time.advance(std::chrono::seconds(599));
    EXPECT_EQ(callsTo("GET", route), 1);
    // 599 and 2 make 601 seconds, just past the 600 at which the picture is asked for again.
    time.advance(std::chrono::seconds(2));
    ASSERT_TRUE(waitUntil([&] {
        drawn(*first);
        return near(at(*first, 0.5, 0.5), Qt::blue);
    }));
    // Two elements show this member, yet the second round also costs one request, not two.
    EXPECT_EQ(callsTo("GET", route), 2);

    // Another member: never the former one's picture, not even for a moment.
    first->setUserId(kim + 1000);
    // Drawn once, straight after the id changed. A wait here would hide a former picture that
    // showed briefly.
    drawn(*first);
    EXPECT_FALSE(first->showsPicture());
}

TEST_F(MemberPictureTest, ChosenPicturesWinUnlessTheirsOnly) {
    const qint64 kim = otherMember("kim");
    setPicture(kim, pngOf(Qt::red));
    // Red is the picture the member set for themselves, and blue is the one chosen for them on
    // this account. The colour alone tells which source won.
    finish(chosen->choose(kim, pngOf(Qt::blue)));
    auto usual = element({.userId = kim, .radius = 24});
    auto theirs = element({.theirsOnly = true, .userId = kim, .radius = 24});
    ASSERT_TRUE(waitForPicture(*usual));
    ASSERT_TRUE(waitForPicture(*theirs));
    EXPECT_TRUE(near(at(*usual, 0.5, 0.5), Qt::blue));
    EXPECT_TRUE(near(at(*theirs, 0.5, 0.5), Qt::red));

    // Stored but not in use: only the kept view shows it.
    finish(chosen->useTheirs(kim));
    // Both options are set, and showKept wins: the stored blue picture is drawn although
    // theirsOnly asks for the member's own.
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
    // An hour ago falls within the last day, and three days ago falls outside it, so the two times
    // land on different sides of the one-day limit.
    const QString day = Clock::nowUtc().plusSeconds(-3600).toUtc().toString(Qt::ISODate);
    const QString old = Clock::nowUtc().plusSeconds(-3 * 86400).toUtc().toString(Qt::ISODate);
    // The upper half of the ring tells when a device was reached, and the lower half when the
    // member was online. Green is now, orange the last day, red longer ago and grey unknown. An
    // unknown online time is read out as hidden, while an unknown reached time is left out of the
    // label, as for member 51.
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
        // For the two rows about the signed-in member both values are none, so the green and grey
        // there come from ownId and hiddenFromEveryone, not from a stored presence.
        presences.set(test.userId, test.online, test.reached);
        hiddenFromEveryone = test.hidden;
        auto shown = element({.userId = test.userId, .name = "Kim", .radius = 30, .withStatus = true});
        // Radius 30 gives a side of 60. Half the ring's width divided by 60 is therefore the
        // middle of the ring as a fraction of the side, and 1 minus it is the same spot at the
        // bottom.
        const double ring = avatar::presenceRingWidth(30) / 2 / 60;  // the middle of the ring
        EXPECT_TRUE(near(at(*shown, 0.5, ring), test.top, 20)) << test.label.toStdString();
        EXPECT_TRUE(near(at(*shown, 0.5, 1 - ring), test.bottom, 20)) << test.label.toStdString();
        // With a presence known, the status is read out in place of the name "Kim".
        EXPECT_EQ(shown->accessibleName(), test.label);
    }

    // Nothing known: no rings, the picture's own name.
    auto plain = element({.userId = 60, .name = "Sam", .radius = 30, .withStatus = true});
    EXPECT_EQ(plain->accessibleName(), "Sam");
}

TEST_F(MemberPictureTest, TheBatteryBadgeIsSmallUnderRadius22) {
    batteries.set(70, MemberBattery{40, true, std::nullopt});
    const MemberBattery reading{40, true, std::nullopt};
    // The second argument asks for the small form. The widths must differ, or the comparisons
    // below could not tell the two forms apart.
    EXPECT_LT(battery_badge::sizeOf(reading, true).width(), battery_badge::sizeOf(reading, false).width());
    // Measures the badge from the drawing: the distance between the leftmost and rightmost pixels
    // in the level's green. If no pixel matches, the result is negative and the check fails.
    const auto levelWidth = [](MemberPicture& shown) {
        const QImage image = drawn(shown);
        int left = image.width(), right = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (near(image.pixelColor(x, y), QColor(0xFF43A047), 12)) left = std::min(left, x), right = std::max(right, x);
        return right - left;
    };
    // 21 and 22 are the two sides of the limit: the first still gets the small badge, and the
    // second already gets the full one.
    auto small = element({.userId = 70, .radius = 21, .withStatus = true});
    auto full = element({.userId = 70, .radius = 22, .withStatus = true});
    EXPECT_NEAR(levelWidth(*small), battery_badge::sizeOf(reading, true).width(), 3);
    EXPECT_NEAR(levelWidth(*full), battery_badge::sizeOf(reading, false).width(), 3);
    EXPECT_EQ(full->accessibleDescription(), "Battery 40%, charging");
    // The edges of the colour steps: 15 is still red, 30 still orange, and 31 is the first green.
    // The 40% used above is therefore drawn in green.
    EXPECT_EQ(battery_badge::colourOf(15), QColor(0xFFE53935));
    EXPECT_EQ(battery_badge::colourOf(30), QColor(0xFFF57C00));
    EXPECT_EQ(battery_badge::colourOf(31), QColor(0xFF43A047));
}

TEST_F(MemberPictureTest, PostMarksNeedThePostsHook) {
    // Both conditions say yes for everyone, so the missing posts hook is the only thing that can
    // hold the marks back in the first element.
    MemberPicture::hooks.ringWhen = [](qint64) { return true; };
    MemberPicture::hooks.badgeWhen = [](qint64) { return true; };
    auto without = element({.userId = 80, .radius = 30, .withStatus = true});
    const QColor primary = Theme::of(without.get()).scheme.primary;
    const double ringMiddle = avatar::postRingWidth(30) / 2 / 60;
    // Sampled at the same point as in the second element below, so the two checks differ only by
    // the hook.
    EXPECT_FALSE(near(at(*without, 0.5, ringMiddle), primary, 20));

    MemberPresences feed;  // any notifier of changed()
    // The feed is declared before the element that uses it and so is destroyed after it.
    MemberPicture::hooks.posts = &feed;
    auto with = element({.userId = 80, .radius = 30, .withStatus = true});
    EXPECT_TRUE(near(at(*with, 0.5, ringMiddle), primary, 20));  // the first dash, at twelve o'clock
    // The badge stands past the square's bottom-right corner.
    EXPECT_GT(with->sizeHint().width(), 60);
    const QImage image = drawn(*with);
    const QPointF past = with->square().bottomRight() + QPointF(1, 1);
    // Either of two points may match: one pixel beyond the corner, or two pixels inside it.
    EXPECT_TRUE(near(image.pixelColor(past.toPoint()), primary, 30) ||
                near(image.pixelColor(past.toPoint() - QPoint(3, 3)), primary, 30));
}

// A screen reader reaches the post badge inside a quick-actions header: the picture reads as a
// button that opens the posts card, and only while the badge takes taps.
TEST_F(MemberPictureTest, APostBadgeThatOpensThePostsIsPressedOverTheAccessibilityBus) {
    MemberPresences feed;  // any notifier of changed()
    MemberPicture::hooks.posts = &feed;
    // Only member 81 has a badge, which makes 82 the control in the loop below.
    MemberPicture::hooks.badgeWhen = [](qint64 userId) { return userId == 81; };
    std::vector<qint64> opened;
    // Presses are recorded rather than opening a card, so the test can check both that one
    // happened and for whom.
    MemberPicture::hooks.openCard = [&](QWidget*, qint64 userId, std::optional<QString>) { opened.push_back(userId); };
    const auto header = [this](qint64 userId) {
        VeltoQuickHeader made{.name = "Ben"};
        // The header gets a function instead of a finished widget. The picture is created with the
        // parent handed to it, and that parent owns it.
        made.picture = [this, userId](QWidget* parent) -> QWidget* {
            return new MemberPicture({.userId = userId, .name = "Ben", .radius = 24, .withStatus = true}, sources(), parent);
        };
        return made;
    };
    // Walks the accessible children of the widget that holds the picture, as a screen reader
    // would, instead of asking for the picture's interface directly. A picture missing from that
    // tree gives null, which the loop asserts against.
    const auto pictureIn = [](QWidget& content) {
        QAccessibleInterface* row = QAccessible::queryAccessibleInterface(content.findChild<MemberPicture*>()->parentWidget());
        for (int i = 0; i < row->childCount(); ++i)
            if (row->child(i)->object()->inherits("velto::MemberPicture")) return row->child(i);
        return static_cast<QAccessibleInterface*>(nullptr);
    };

    // The two loops give four cases. Only one, with the card set and member 81, may read as a
    // button: a badge without a card has nothing to open, and a card without a badge has nothing
    // to press.
    for (const bool cardSet : {false, true}) {
        MemberPicture::hooks.postsCard = cardSet ? QStringLiteral("profile.broadcasts") : QString();
        for (const qint64 userId : {81, 82}) {  // with a badge, without
            QWidget host;
            Theme::provide(&host, AppTheme::light());
            // The content is a child of host and also held by a unique_ptr. Declared after host,
            // it is deleted first and leaves its parent's list, so it is not deleted twice.
            std::unique_ptr<QWidget> content{quickActions::popupContent({}, {.header = header(userId)}, &host)};
            QAccessibleInterface* picture = pictureIn(*content);
            ASSERT_TRUE(picture) << "the picture is inside the header's button";
            const bool opens = cardSet && userId == 81;
            EXPECT_EQ(picture->role() == QAccessible::Button, opens) << cardSet << userId;
            EXPECT_EQ(picture->text(QAccessible::Description).contains("New post: press to see their posts"), opens);
            QAccessibleActionInterface* actions = picture->actionInterface();
            // The action interface exists in every case; what changes is whether it offers the
            // press.
            ASSERT_TRUE(actions);
            EXPECT_EQ(actions->actionNames().contains(QAccessibleActionInterface::pressAction()), opens);
            // The press is sent even where it is not offered, because it must then do nothing at
            // all.
            actions->doAction(QAccessibleActionInterface::pressAction());
            EXPECT_EQ(opened, opens ? std::vector<qint64>{81} : std::vector<qint64>{}) << cardSet << userId;
            // Emptied so that the next case is judged on its own press alone.
            opened.clear();
        }
    }
}

// Many pictures asked for at once are decoded a few at a time: every one still comes, each
// announced once, and a broken one stays the initials disc.
TEST_F(MemberPictureTest, AnAvatarAsksForItsPictureOnlyOnceItIsPainted) {
    // A column of avatars in a window two of them high: those below the fold are built, not seen.
    QScrollArea window;
    auto* column = new QWidget;
    auto* rows = new QVBoxLayout(column);
    std::vector<MemberPicture*> avatars;
    constexpr qint64 kFirstId = 900001;
    // Twelve members with ids 900001 to 900012, one avatar each, so every request can be traced to
    // one place in the column.
    for (int i = 0; i < 12; ++i) {
        avatars.push_back(new MemberPicture({.userId = kFirstId + i, .radius = 24}, sources()));
        rows->addWidget(avatars.back());
    }
    // The column already has its layout and avatars here. QScrollArea expects the layout to be in
    // place before setWidget(), and takes ownership of the column.
    window.setWidget(column);
    // Tall enough for about two avatars, which leaves the last one well out of sight until the
    // scroll.
    window.resize(200, 2 * avatars.front()->sizeHint().height() + 20);
    const auto asked = [this](qint64 userId) { return callsTo("GET", QStringLiteral("/api/users/%1/picture").arg(userId)); };
    settleEventLoop();
    // Built and laid out but not shown: even after the event loop has run, no avatar may have
    // asked.
    for (qint64 id = kFirstId; id < kFirstId + 12; ++id) EXPECT_EQ(asked(id), 0) << id;

    window.show();
    ASSERT_TRUE(waitUntil([&] { return asked(kFirstId) == 1; }));
    // Let the first loads finish, so that the zero checked next is not merely a request that is
    // still to come.
    waitUntil([this] { return !pictures->loading(); });
    EXPECT_EQ(asked(kFirstId + 11), 0);

    window.verticalScrollBar()->setValue(window.verticalScrollBar()->maximum());
    EXPECT_TRUE(waitUntil([&] { return asked(kFirstId + 11) == 1; }));
    // The first avatar has been painted and scrolled away by now, and that must not have made it
    // ask a second time.
    EXPECT_EQ(asked(kFirstId), 1);
}

TEST_F(MemberPictureTest, APicturesNewsRepaintsOnlyTheAvatarsOfThatMember) {
    constexpr qint64 kim = 900101;
    constexpr qint64 sam = 900102;
    // Counted before any avatar of this test exists. Listeners that are already there, such as
    // those of other objects in the fixture, then do not matter.
    const int newsListeners = SignalListeners::of(*pictures, SIGNAL(changes(qint64)));
    const int decodeListeners = SignalListeners::of(AvatarImages::instance(), SIGNAL(ready(velto::AvatarImages::Key)));

    QWidget window;
    auto* row = new QHBoxLayout(&window);
    PaintCounter paints;
    std::vector<MemberPicture*> kims;
    std::vector<MemberPicture*> sams;
    for (int i = 0; i < 10; ++i) {
        // Even places show kim and odd ones sam, five of each, so neighbours in the row belong to
        // different members.
        auto* avatar = new MemberPicture({.userId = i % 2 ? sam : kim, .radius = 24}, sources());
        (i % 2 ? sams : kims).push_back(avatar);
        paints.watch(avatar);
        row->addWidget(avatar);
    }
    window.show();
    ASSERT_TRUE(waitUntil([&] { return paints.of(sams.back()) > 0 && paints.of(kims.back()) > 0; }));
    waitUntil([this] { return !pictures->loading(); });
    // Paints still queued from showing the window must be over before the counts are taken, or
    // they would look like repaints caused by the news.
    settleEventLoop();
    QHash<MemberPicture*, int> before;
    for (MemberPicture* avatar : kims) before.insert(avatar, paints.of(avatar));
    for (MemberPicture* avatar : sams) before.insert(avatar, paints.of(avatar));

    finish(pictures->remember(kim, pngOf(Qt::red)));
    // Waits for the decoded picture, since the news of the bytes comes first and the decoding
    // follows.
    ASSERT_TRUE(waitUntil([&] { return std::ranges::all_of(kims, &MemberPicture::showsPicture); }));
    settleEventLoop();
    for (MemberPicture* avatar : kims) EXPECT_GT(paints.of(avatar), before.value(avatar));
    for (MemberPicture* avatar : sams) {
        // Exactly equal, not merely close: a single extra paint of sam's avatars means that kim's
        // news reached them.
        EXPECT_EQ(paints.of(avatar), before.value(avatar));
        EXPECT_FALSE(avatar->showsPicture());
    }
    // However many avatars there are, the cache's news and the decodes have one listener for them all.
    EXPECT_LE(SignalListeners::of(*pictures, SIGNAL(changes(qint64))), newsListeners + 1);
    // AvatarImages is one object for the whole process and may already have its shared listener
    // from an earlier test. The limit is therefore at most one more, not exactly one.
    EXPECT_LE(SignalListeners::of(AvatarImages::instance(), SIGNAL(ready(velto::AvatarImages::Key))), decodeListeners + 1);
}

// The largest difference of any channel between two images of one size, apart for the pixels
// both cover whole and for the rim, where two ways of antialiasing may differ a little.
struct Differences {
    int inside = 0;
    int rim = 0;
};
Differences differencesOf(const QImage& a, const QImage& b) {
    Differences largest;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            // pixel() gives colours with the alpha divided out, so on nearly transparent pixels a
            // tiny rounding difference reads as a large one. This is one more reason to judge the
            // rim apart.
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int difference = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                             std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            // A reference to whichever maximum this pixel belongs to, so the next line updates the
            // right one. Pixels that are empty in both images fall under the rim and add 0.
            int& kept = qAlpha(p) == 255 && qAlpha(q) == 255 ? largest.inside : largest.rim;
            kept = std::max(kept, difference);
        }
    return largest;
}

TEST(AvatarDrawing, HandDrawnDiscsAndRoundPicturesLookAsQtDrawsThem) {
    const QColor colour = avatar::discColour(41, false);
    // Yellow over blue in the centre square, and shading softly, so that resampling alone changes little.
    QImage portrait(60, 90, QImage::Format_RGB32);
    {
        QPainter painter(&portrait);
        // The centre square of a 60 by 90 portrait covers rows 15 to 75, and the shade runs over
        // just those. It is plain yellow down to row 33 and plain blue from row 57.
        QLinearGradient shade(QPointF(0, 15), QPointF(0, 75));
        shade.setColorAt(0.3, Qt::yellow);
        shade.setColorAt(0.7, Qt::blue);
        painter.fillRect(portrait.rect(), shade);
    }
    // The first box lies on whole pixels and the second on fractions, where edges and scaling are
    // harder to match.
    for (const QRectF box : {QRectF(2, 2, 40, 40), QRectF(3.4, 2.8, 34.4, 34.4)}) {
        const auto canvas = [] {
            QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            return image;
        };
        // The reference, drawn with Qt's own gradient and ellipse. Each painter has a block of its
        // own so that it has finished before the image is read.
        QImage byQt = canvas();
        {
            QPainter painter(&byQt);
            painter.setRenderHint(QPainter::Antialiasing);
            QLinearGradient fill(box.topLeft(), box.bottomRight());
            // The light corner is the colour moved 22% towards white, and the dark corner is 86%
            // of it. A change to the disc's shading has to be made here as well.
            fill.setColorAt(0, QColor::fromRgbF(colour.redF() * 0.78f + 0.22f, colour.greenF() * 0.78f + 0.22f,
                                                colour.blueF() * 0.78f + 0.22f));
            fill.setColorAt(1, QColor::fromRgbF(colour.redF() * 0.86f, colour.greenF() * 0.86f, colour.blueF() * 0.86f));
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawEllipse(box);
        }
        QImage byHand = canvas();
        {
            QPainter painter(&byHand);
            // Empty initials leave the bare disc, so the shape and shading are compared before any
            // lettering.
            avatar::paintInitialsDisc(painter, box, QString(), colour);
        }
        const Differences disc = differencesOf(byQt, byHand);
        EXPECT_LE(disc.inside, 3) << box.x();
        EXPECT_LE(disc.rim, 48) << box.x();

        // With initials, drawn anew and then again from the kept discs.
        {
            QPainter painter(&byQt);
            QFont font = painter.font();
            // Three quarters of the radius, rounded: 15 pixels for the box of 40 and 13 for the
            // one of 34.4.
            font.setPixelSize(int(std::lround(0.75 * box.width() / 2)));
            font.setWeight(QFont::Bold);
            painter.setFont(font);
            painter.setPen(avatar::initialsInk(colour));
            painter.drawText(box, Qt::AlignCenter, QStringLiteral("KW"));
        }
        for (int time = 0; time < 2; ++time) {
            QImage withInitials = canvas();
            {
                QPainter painter(&withInitials);
                avatar::paintInitialsDisc(painter, box, QStringLiteral("KW"), colour);
            }
            const Differences lettered = differencesOf(byQt, withInitials);
            EXPECT_LE(lettered.inside, 3) << box.x() << " " << time;
            EXPECT_LE(lettered.rim, 48) << box.x() << " " << time;
        }

        QImage cutByQt = canvas();
        {
            QPainter painter(&cutByQt);
            avatar::paintPicture(painter, box, portrait);
        }
        QImage cutBefore = canvas();
        {
            QPainter painter(&cutBefore);
            // The picture is cut round in advance at a whole size and then painted into the box. A
            // width of 34.4 is cut at 35 and shrunk a little, rim included.
            avatar::paintRoundPicture(painter, box, avatar::roundPicture(portrait, int(std::ceil(box.width()))));
        }
        const Differences cut = differencesOf(cutByQt, cutBefore);
        EXPECT_LE(cut.inside, 3) << box.x();
        EXPECT_LE(cut.rim, 80) << box.x();  // off whole pixels, the cut picture is scaled rim and all
        // Eight pixels in the box of 40 are 12 rows of the portrait. From the middle row 45 that
        // leads to about rows 33 and 57, where the shade reaches plain yellow and plain blue.
        EXPECT_TRUE(near(cutBefore.pixelColor(box.center().toPoint() - QPoint(0, 8)), Qt::yellow, 10)) << box.x();
        EXPECT_TRUE(near(cutBefore.pixelColor(box.center().toPoint() + QPoint(0, 8)), Qt::blue, 10)) << box.x();
    }
}

TEST(AvatarImages, EveryAskedPictureComesThoughOnlyAFewDecodeAtOnce) {
    AvatarImages& images = AvatarImages::instance();
    std::vector<QByteArray> asked;
    // Four times as many as may be decoded at once, so most must wait for a place. Each hue gives
    // other bytes and thus a key of its own.
    for (int i = 0; i < 4 * AvatarImages::kDecodesAtOnce; ++i) asked.push_back(pngOf(QColor::fromHsv(i * 20, 200, 200)));
    asked.push_back(QByteArray("GIF89a-broken"));
    QList<AvatarImages::Key> ready;
    QObject::connect(&images, &AvatarImages::ready, &images, [&](AvatarImages::Key key) { ready.append(key); });
    // The first ask starts the work and returns null at once; the picture is fetched by asking
    // again after ready().
    for (const QByteArray& bytes : asked) EXPECT_EQ(images.image(bytes, 30), nullptr);
    // The count includes the broken one: ready() comes for it too, so nobody is left waiting for a
    // picture that cannot be decoded.
    ASSERT_TRUE(waitUntil([&] { return ready.size() == int(asked.size()); })) << ready.size();
    for (const QByteArray& bytes : asked) EXPECT_EQ(ready.count(AvatarImages::keyOf(bytes, 30)), 1);
    // Stops one short of the end, because the last entry is the broken one.
    for (size_t i = 0; i + 1 < asked.size(); ++i) {
        const QImage* image = images.image(asked[i], 30);
        ASSERT_TRUE(image) << i;
        // The 64-pixel source comes back at the side that was asked for.
        EXPECT_EQ(image->width(), 30);
    }
    // Null here means a failed decode, not one under way, since its ready() has already been
    // counted.
    EXPECT_EQ(images.image(asked.back(), 30), nullptr);
}

}  // namespace
}  // namespace velto
