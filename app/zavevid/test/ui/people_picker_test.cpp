// The people picker as a member uses it: the order of what is shown, circle rows that tick and
// untick their members, the button that counts the ticks and waits for a change, the search,
// and a single pick that ends the page at once.
#include "account/src/services/blocked_members.h"
#include "account/src/services/member_presences.h"
#include "members/src/member_batteries.h"
#include "members/src/member_pictures.h"
#include "screen_probe.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/deferred.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/app_theme.h"
#include "ui/src/controls/velto_button.h"
#include "zavevid/src/ui/people_picker_page.h"
#include "zavevid/src/ui/pick_row_tile.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QImage>
#include <QListView>
#include <QScopeGuard>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include "tests/support/solid_picture.h"

namespace velto {
namespace {

// The key starts with "circle:", as in "circle:9", so it cannot collide with a person's key such
// as "u9", even when the two ids are equal.
PickRow circle(qint64 id, QString name, QList<qint64> members) {
    PickRow row;
    row.key = QStringLiteral("circle:") + QString::number(id);
    row.name = std::move(name);
    row.members = std::move(members);
    row.circleId = id;
    return row;
}

// The tests address these rows by position: 0 Ann, 1 Bo, 2 Climbing, 3 Cy, 4 the feed. The pinned
// feed stands last, so its first place on the page has to come from the picker. Climbing names
// member 77, who has no row of their own.
QList<PickRow> someRows() {
    PickRow feed;
    feed.key = "feed";
    feed.name = "Your Feed";
    feed.top = true;
    return {PickRow::person(1, QStringLiteral("Ann"), QStringLiteral("T1001")),
            PickRow::person(2, QStringLiteral("Bo"), QStringLiteral("T2002")),
            circle(9, "Climbing", {1, 2, 77}),
            PickRow::person(3, QStringLiteral("Cy"), QStringLiteral("T3003")),
            feed};
}

// A picture of one colour, as a member's picture is stored.
QByteArray pngOf(const QColor& colour) { return testing_support::solidPicture(colour, QSize(64, 64)); }

// shown() gives positions in rows(), mixed with kSeparator, which is no position and has to be
// sorted out before rows() is indexed with it.
QStringList namesShown(const PeoplePicker& picker) {
    QStringList names;
    for (int index : picker.shown()) names.append(index == PeoplePicker::kSeparator ? "—" : picker.rows()[index].name);
    return names;
}

// Cy starts ticked through "u3" and so comes before Ann and Bo, although the rows were given in
// another order. The dashes stand between groups, and none is shown among the results of a search.
TEST(PeoplePicker, ShowsPinnedRowsThenCirclesThenTheInitiallyTickedThenTheRestAndSearchesNameAndPin) {
    PeoplePicker picker(someRows(), {"u3"});
    EXPECT_EQ(namesShown(picker), (QStringList{"Your Feed", "—", "Climbing", "—", "Cy", "Ann", "Bo"}));
    // The line counts all three members, 77 included, although a tick on the circle can reach only
    // the two who have rows.
    EXPECT_EQ(picker.rows()[2].line(), "Circle · picks each of its 3 people");

    // The typed text is trimmed, matched in any case, and looked for as one piece: "imb" is found
    // inside Climbing, but "ann t1001" finds nobody, as neither the name nor the pin holds all of
    // it. The last case reads the full order while the list is built, before anything is typed, so
    // clearing the search must bring back exactly that.
    const std::vector<std::pair<QString, QStringList>> searches = {
        {"  BO ", {"Bo"}}, {"t100", {"Ann"}}, {"imb", {"Climbing"}}, {"ann t1001", {}}, {"", namesShown(picker)}};
    for (const auto& [typed, names] : searches) {
        picker.search().setText(typed);
        EXPECT_EQ(namesShown(picker), names) << typed.toStdString();
    }

    // The third argument asks for a single pick, which a circle, standing for several people,
    // cannot answer.
    PeoplePicker single(someRows(), {}, true);
    EXPECT_FALSE(namesShown(single).contains("Climbing"));
}

// A circle's tick is worked out from its members: nothing when only some are ticked, true when all
// those with rows are, false when none is. Ann alone gives nothing, the first toggle adds Bo and
// makes 2, and the second takes both away and makes 0. The circle itself never adds to the count.
TEST(PeoplePicker, ACircleTicksAllItsMembersUnlessAllAreTickedAndIsNeverPickedItself) {
    PeoplePicker picker(someRows());
    const PickRow climbing = picker.rows()[2];
    picker.toggle(picker.rows()[0]);
    EXPECT_EQ(picker.ticked(climbing), std::nullopt);  // partly: Ann of Ann and Bo (77 has no row)
    picker.toggle(climbing);
    EXPECT_EQ(picker.ticked(climbing), std::optional<bool>(true));
    EXPECT_EQ(picker.count(), 2);
    picker.toggle(climbing);
    EXPECT_EQ(picker.ticked(climbing), std::optional<bool>(false));
    EXPECT_EQ(picker.count(), 0);
    // No member of this circle has a row. All of nobody could pass for ticked, so the answer for
    // that case is pinned to false.
    EXPECT_EQ(picker.ticked(circle(5, "Strangers", {77})), std::optional<bool>(false));
}

TEST(PeoplePicker, WithInitialTicksItCanFinishOnlyOnceTheTicksDiffer) {
    PeoplePicker fresh(someRows());
    EXPECT_FALSE(fresh.canFinish());
    fresh.toggle(fresh.rows()[0]);
    EXPECT_TRUE(fresh.canFinish());

    // The ticks are compared with those at the start, whatever was touched in between: from Ann to
    // Ann and Bo is a change, back to Ann is none, and down to nobody is one again.
    PeoplePicker edit(someRows(), {"u1"});
    EXPECT_FALSE(edit.canFinish());
    edit.toggle(edit.rows()[1]);
    EXPECT_TRUE(edit.canFinish());
    edit.toggle(edit.rows()[1]);
    EXPECT_FALSE(edit.canFinish());
    edit.toggle(edit.rows()[0]);
    EXPECT_TRUE(edit.canFinish());  // nothing ticked, but no longer what it was

    PeoplePicker send(someRows(), {"u1"});
    // With this set, the starting ticks are enough to finish, and the only thing that still holds
    // the button back is having no ticks at all.
    send.setTakesInitial(true);
    EXPECT_TRUE(send.canFinish()) << "a send takes what it starts with";
    send.toggle(send.rows()[0]);
    EXPECT_FALSE(send.canFinish()) << "but not nothing";

    // An added person goes to the front and is ticked at once. The edit had no ticks left, so Di
    // is also the first one picked, and every older row has moved one position down.
    edit.add(PickRow::person(8, QStringLiteral("Di")));
    EXPECT_EQ(edit.rows().first().name, "Di");
    EXPECT_EQ(edit.picked().first().key, "u8");
}

// What a picking page gave back. The answer is written before done is set, so a test that has
// waited for done can read it.
struct PickOutcome {
    bool done = false;
    std::optional<QList<PickRow>> answer;
};

// Opens the picker from a widget inside a real navigator and works it through the probe, by the
// words and roles on the screen.
class PeoplePickerPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        nav.resize(420, 700);
        nav.show();
        // The builder also keeps the widget it makes, because pickPeople needs one inside the
        // navigator to open its page from.
        nav.open(PageRoute::of([this] { return context = new QWidget; }));
    }
    void TearDown() override {
        // The pages close first, and the deferred work is drained afterwards, while the navigator
        // and the clock still exist: the fixture's members are destroyed only after this method.
        nav.popUntilFirst();
        Deferred::drain();
    }
    std::shared_ptr<PickOutcome> start(PickPeopleOptions options) {
        auto outcome = std::make_shared<PickOutcome>();
        // The lambda captures nothing and takes all it needs as parameters. Parameters are copied
        // into the coroutine's frame, whereas captures would live in the lambda object, which is
        // gone at the end of this statement while the page is still open. The shared outcome
        // likewise stays alive for whichever side ends last.
        [](QWidget* at, PickPeopleOptions given, std::shared_ptr<PickOutcome> into) -> QCoro::Task<> {
            auto picking = pickPeople(at, QStringLiteral("Done"), someRows(), QStringLiteral("Pick"), given);
            into->answer = co_await picking;
            into->done = true;
        }(context, std::move(options), outcome);
        // Returns with the page's title on screen, so the tests can look for rows straight away.
        probe.waitFor([&] { return probe.shows("Pick"); });
        return outcome;
    }

    VirtualTime time;
    Navigator nav;
    QWidget* context = nullptr;
    // Stands after nav because it is built with its address, and members are built in the order
    // they are declared.
    ScreenProbe probe{&nav};
};

TEST_F(PeoplePickerPageTest, TheCircleRowTicksItsMembersTheButtonCountsAndClosesWithThePeople) {
    auto outcome = start({});
    // Looked up while the label is still the bare "Done", since the count becomes part of the name
    // with the first tick.
    auto* done = qobject_cast<QPushButton*>(probe.widget("Done", QAccessible::Button));
    ASSERT_NE(done, nullptr);
    EXPECT_FALSE(done->isEnabled());

    // Climbing ticks Ann and Bo, which makes 2, and Cy makes 3. All of the circle is ticked by
    // then, so a second tap on it takes Ann and Bo away again and leaves Cy alone.
    probe.click("Climbing");
    EXPECT_TRUE(probe.shows("Done (2)"));
    probe.click("Cy");
    EXPECT_TRUE(probe.shows("Done (3)"));
    probe.click("Climbing");
    EXPECT_TRUE(probe.shows("Done (1)"));

    // A search that hides every row must not drop the ticks: after it is cleared, the button still
    // reads 1, and the answer is Cy, not the circle that was tapped on the way.
    probe.type("Search by name or pin", "zed");
    EXPECT_TRUE(probe.shows("Nobody matches \"zed\"."));
    probe.click("Clear", QAccessible::Button);
    probe.click("Done (1)", QAccessible::Button);
    ASSERT_TRUE(probe.waitFor([&] { return outcome->done; }));
    ASSERT_TRUE(outcome->answer.has_value());
    ASSERT_EQ(outcome->answer->size(), 1);
    EXPECT_EQ(outcome->answer->first().userId, 3);
}

// With a single pick there is nothing to count or confirm, so no Done button is shown and the tap
// itself finishes the page.
TEST_F(PeoplePickerPageTest, ASinglePickShowsNoCirclesAndEndsWithTheTappedRow) {
    PickPeopleOptions options;
    options.single = true;
    auto outcome = start(options);
    EXPECT_FALSE(probe.shows("Climbing"));
    EXPECT_FALSE(probe.shows("Done"));
    probe.click("Bo");
    ASSERT_TRUE(probe.waitFor([&] { return outcome->done; }));
    ASSERT_TRUE(outcome->answer && outcome->answer->size() == 1);
    EXPECT_EQ(outcome->answer->first().key, "u2");
}

TEST_F(PeoplePickerPageTest, APersonWithAPictureShowsItAndABlockedOneCarriesThePill) {
    // The picture is fully stored before the page opens, so the wait further down is only for its
    // decoding.
    waitForTask(MemberPictures::instance().remember(1, pngOf(QColor(0x00C000))));
    BlockedMembers::instance().remember(2, std::nullopt);
    // A failed ASSERT returns from the test at once. The guard takes the picture out of the shared
    // store on that path too.
    const auto guard = qScopeGuard([] { MemberPictures::instance().forget(1); });
    auto outcome = start({});
    auto* list = nav.findChild<PeoplePickerList*>();
    ASSERT_NE(list, nullptr);
    // Finds a row by its shown name, which stays "Bo" for the blocked member as well. With no such
    // row it gives a null rectangle, which the check on Ann's row catches.
    const auto rowRect = [&](const QString& name) {
        for (int i = 0; i < list->view()->model()->rowCount(); ++i) {
            const QModelIndex index = list->view()->model()->index(i, 0);
            if (index.data(Qt::DisplayRole).toString() == name) return list->view()->visualRect(index);
        }
        return QRect();
    };
    const QRect ann = rowRect(QStringLiteral("Ann"));
    ASSERT_FALSE(ann.isNull());
    // The picture starts 16 pixels into the row and is 40 wide, so its centre is 16 + 20 = 36
    // pixels from the left.
    const QPoint middle(ann.left() + 16 + 20, ann.center().y());
    const auto pixel = [&](QPoint at) { return list->view()->viewport()->grab().toImage().pixelColor(at); };
    // Decoded off the UI loop at the drawn size: the picture shows once it is ready.
    EXPECT_TRUE(probe.waitFor([&] { return pixel(middle) == QColor(0x00C000); })) << pixel(middle).name().toStdString();

    const QRect bo = rowRect(QStringLiteral("Bo"));
    const QImage shot = list->view()->viewport()->grab().toImage();
    // The count starts 72 pixels in, well past the picture's right edge at 16 + 40 = 56, so red on
    // the picture itself would not be taken for the pill.
    int red = 0;
    for (int x = bo.left() + 72; x < bo.right(); ++x)
        for (int y = bo.top(); y <= bo.bottom(); ++y)
            if (shot.pixelColor(x, y) == QColor(0xD32F2F)) ++red;
    EXPECT_GT(red, 50) << "the blocked pill follows the name";

    // Read out, the pill is said with the name; the picture adds no name of its own.
    EXPECT_NE(probe.find(QStringLiteral("Bo, Blocked")), nullptr) << probe.texts().join(" | ").toStdString();
    EXPECT_NE(probe.find(QStringLiteral("Ann")), nullptr);
}

// A person's row shows their presence in the half rings and their shared battery, says both,
// and a presence notice repaints the rows without building the list again.
TEST_F(PeoplePickerPageTest, APersonsRowShowsTheirPresenceAndBattery) {
    const QString day = Clock::nowUtc().plusSeconds(-3600).toUtc().toString(Qt::ISODate);
    MemberPresences::instance().set(1, "now", day);
    MemberBatteries::instance().set(1, MemberBattery{40, std::nullopt, std::nullopt});
    // Clears both shared stores however the test ends, as other tests here show the same member 1.
    const auto guard = qScopeGuard([] {
        MemberPresences::instance().set(1, std::nullopt, std::nullopt);
        MemberBatteries::instance().set(1, std::nullopt);
    });
    auto outcome = start({});
    auto* list = nav.findChild<PeoplePickerList*>();
    ASSERT_NE(list, nullptr);
    QAbstractItemModel* model = list->view()->model();
    QModelIndex ann;
    for (int i = 0; i < model->rowCount(); ++i)
        if (model->index(i, 0).data(Qt::DisplayRole).toString() == "Ann") ann = model->index(i, 0);
    ASSERT_TRUE(ann.isValid());
    const QRect row = list->view()->visualRect(ann);
    // One pixel inside the top of the picture, and the next point lies near its bottom edge: with
    // the row's centre at y 26 they are at y 7 and y 44, one in each half of the ring.
    const QPoint top(row.left() + 16 + 20, row.center().y() - 20 + 1);
    const QPoint bottom(top.x(), row.center().y() + 20 - 2);
    const auto pixel = [&](QPoint at) { return list->view()->viewport()->grab().toImage().pixelColor(at); };
    EXPECT_EQ(pixel(top), QColor(0xFF9800)) << pixel(top).name().toStdString();
    EXPECT_EQ(pixel(bottom), QColor(0x2ECC40)) << pixel(bottom).name().toStdString();
    // The searched patch runs from the picture's centre at 36 to 8 pixels beyond its right edge,
    // and stays above the middle of the row, away from the lower half ring.
    int green = 0;
    const QImage shot = list->view()->viewport()->grab().toImage();
    for (int x = row.left() + 36; x < row.left() + 64; ++x)
        for (int y = row.top(); y < row.center().y() - 8; ++y) green += shot.pixelColor(x, y) == QColor(0x43A047);
    EXPECT_GT(green, 4) << "the battery badge at the picture's top right";
    // The spoken order is fixed: the name, the last day, now, then the battery. A comma follows
    // the name, and semicolons part the rest.
    EXPECT_NE(probe.find(QStringLiteral("Ann, A device reached the server in the last day; Online now; Battery 40%")), nullptr)
        << probe.texts().join(" | ").toStdString();

    // Watches from before the notice. Once the upper half has turned to the colour of now, a count
    // of 0 means the rows were repainted in place.
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    MemberPresences::instance().set(1, "now", "now");
    EXPECT_TRUE(probe.waitFor([&] { return pixel(top) == QColor(0x2ECC40); })) << pixel(top).name().toStdString();
    EXPECT_EQ(reset.count(), 0);
}

TEST_F(PeoplePickerPageTest, ARowTileShowsThePersonsPictureOnceDecoded) {
    waitForTask(MemberPictures::instance().remember(4, pngOf(QColor(0x0000C0))));
    const auto guard = qScopeGuard([] { MemberPictures::instance().forget(4); });
    // The parent given last owns the tile, so it needs no delete here.
    auto* tile = new PickRowTile(PickRow::person(4, QStringLiteral("Di"), QStringLiteral("T4004")), false, false, {}, context);
    tile->resize(320, 52);
    tile->show();
    // The picture's widget is told apart only by its 40 by 40 size, so a change of that size has
    // to be made here too, as well as to the middle point at 20, 20.
    QWidget* avatar = nullptr;
    for (QWidget* child : tile->findChildren<QWidget*>())
        if (child->size() == QSize(40, 40)) avatar = child;
    ASSERT_NE(avatar, nullptr);
    const auto middle = [&] { return avatar->grab().toImage().pixelColor(20, 20); };
    EXPECT_TRUE(probe.waitFor([&] { return middle() == QColor(0x0000C0); })) << middle().name().toStdString();
}

}  // namespace
}  // namespace velto

namespace velto {
namespace {

// On a wide window the count button stands whole at the end of the bar, off the window's edge,
// also while it has the focus, whose ring is wider than the resting border.
TEST(PeoplePickerPageLook, TheCountButtonShowsItsWholeLabelWithTheFocus) {
    VirtualTime time;
    Navigator nav;
    Theme::provide(&nav, AppTheme::light());
    nav.resize(1280, 700);
    nav.show();
    auto* picker = new PeoplePicker(someRows(), {QStringLiteral("feed"), QStringLiteral("u3")});
    // The feed and Cy start ticked and this adds Bo, which makes the 3 on the button: a pinned row
    // counts like a person.
    picker->toggle(picker->rows()[1]);
    nav.open(PageRoute::of([&] { return new PeoplePickerPage(picker, PickPageParts{QStringLiteral("Send to…"), QStringLiteral("Send")}, &nav); }));
    ScreenProbe probe{&nav};
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Send (3)"); }));
    auto* send = qobject_cast<VeltoButton*>(probe.widget("Send (3)", QAccessible::Button));
    ASSERT_NE(send, nullptr);
    // The focus ring has to be drawn before anything is measured, so the event loop is settled
    // first and the focus is checked.
    send->setFocus();
    settleEventLoop();
    ASSERT_TRUE(send->hasFocus());
    EXPECT_EQ(send->shownLabel().toStdString(), "Send (3)");
    // Maps the button's right edge into the window's coordinates. It must come out below the width
    // of 1280, so that touching the edge fails too.
    EXPECT_LT(send->mapTo(&nav, QPoint(send->width(), 0)).x(), nav.width()) << "it keeps off the window's edge";
    nav.popUntilFirst();
}

}  // namespace
}  // namespace velto

namespace velto {
namespace {

// A row of the members panel on a narrow window: the person's words give way to the answer
// buttons beside them instead of widening the card, and are still read out whole.
TEST(PickRowTileLook, ItsWordsGiveWayOnANarrowRow) {
    VirtualTime time;
    QWidget row;
    auto* line = new QHBoxLayout(&row);
    const QString words = QStringLiteral("T4201 · Wants to be your friend, and a few more words that run on");
    auto* tile = new PickRowTile(PickRow::person(4201, QStringLiteral("Dan Park of the long name"), QStringLiteral("T4201"), words),
                                 false, false, {}, &row);
    // The stretch of 1 hands the tile whatever width the buttons leave over, so it is the tile
    // that has to give way.
    line->addWidget(tile, 1);
    line->addWidget(new QPushButton(QStringLiteral("Decline"), &row));
    line->addWidget(new QPushButton(QStringLiteral("Accept"), &row));
    row.resize(300, 60);
    row.show();
    settleEventLoop();
    // A tile that insisted on its full text would raise the row's minimum above 300, and the
    // layout would then widen the window past the size asked for.
    EXPECT_LE(row.minimumSizeHint().width(), 300);
    EXPECT_LE(tile->geometry().right(), 300);
    ScreenProbe probe(&row);
    // The probe still finds the whole sentence, so the shortening touches only what is drawn.
    EXPECT_TRUE(probe.shows(words)) << probe.texts().join(" | ").toStdString();
}

}  // namespace
}  // namespace velto
