// The home bottom bar: labels and tooltips by text scale, the count badges, the moving pill and
// the dark colours.
#include "toolkit/src/animations.h"
#include "toolkit/src/screen_settings.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/clock.h"
#include "ui/src/app_theme.h"
#include "ui/src/bars/bottom_bar.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace velto {
namespace {

// Three fixed places, of which only Chat, at index 0, takes counts; the other two serve as places
// without a badge.
std::vector<VeltoBarItem> places(int chatCount = 0, int chatFrom = 0) {
    return {{VeltoBarItem::named("chat_bubble_outline"), "Chat", chatCount, chatFrom},
            {VeltoBarItem::named("campaign"), "Feed", 0, 0},
            {VeltoBarItem::named("map"), "Map", 0, 0}};
}

// A bar under a parent that gives the text scale.
struct Bar {
    explicit Bar(double textScale, std::vector<VeltoBarItem> items = places()) {
        ScreenSettings settings = ScreenSettings::app();
        settings.textScale = textScale;
        // The settings are given to the host before the bar is made, so the bar can find the text
        // scale through its parent from the start.
        ScreenSettings::provide(&host, settings);
        // The callback captures this object, so a Bar must stay where it was built and not be
        // copied.
        bar = new VeltoBottomBar(std::move(items), 0, [this](int i) { chosen.push_back(i); }, &host);
        host.resize(420, 100);
        bar->resize(420, 80);
        host.show();
    }
    // The host is the bar's parent and deletes it, so `bar` is a plain pointer that nobody else
    // frees.
    QWidget host;
    VeltoBottomBar* bar;
    std::vector<int> chosen;
};

// The limit is inclusive: 1.5 still shows labels and 1.6 does not. Above it the tooltip takes over
// the label's text, while the accessible name carries it at either size.
TEST(BottomBar, LabelsShowUpToScaleOneAndAHalfAndAreTooltipsAbove) {
    for (const auto& [scale, shown] : std::vector<std::pair<double, bool>>{{1.0, true}, {1.5, true}, {1.6, false}}) {
        Bar b(scale);
        EXPECT_EQ(b.bar->labelsShown(), shown) << scale;
        for (VeltoBarButton* button : b.bar->buttons()) {
            EXPECT_EQ(button->toolTip(), shown ? QString() : button->item().label) << scale;
            EXPECT_EQ(button->accessibleName(), button->item().label);
        }
        EXPECT_GE(b.bar->minimumHeight(), VeltoBottomBar::minHeight);
    }
}

TEST(BottomBar, CountBadgesShowOnlyForCountsAndTheGreenOneSitsTopStart) {
    Bar none(1.0, places(0, 0));
    EXPECT_TRUE(none.bar->buttons()[0]->countRect().isEmpty());
    EXPECT_TRUE(none.bar->buttons()[0]->fromRect().isEmpty());

    Bar both(1.0, places(3, 2));
    VeltoBarButton* chat = both.bar->buttons()[0];
    const QRectF red = chat->countRect();
    const QRectF green = chat->fromRect();
    ASSERT_FALSE(red.isEmpty());
    ASSERT_FALSE(green.isEmpty());
    // The start side is the left one here, so a smaller x means nearer the start; this holds for a
    // left-to-right layout.
    EXPECT_LT(green.center().x(), red.center().x()) << "the green badge is on the start side";
    EXPECT_LT(green.center().y(), red.center().y()) << "and 4 units higher";
    EXPECT_TRUE(both.bar->buttons()[1]->countRect().isEmpty());
}

// The second number adds the "from" part: 0 leaves it out, 1 says "chat" and 7 says "chats". A
// count of 120 is spoken as "99+".
TEST(BottomBar, AScreenReaderHearsTheCountsAsTheButtonsDescription) {
    for (const auto& [count, from, said] : std::vector<std::tuple<int, int, QString>>{
             {0, 0, ""}, {3, 0, "3 new"}, {3, 1, "3 new from 1 chat"}, {120, 7, "99+ new from 7 chats"}}) {
        Bar b(1.0, places(count, from));
        VeltoBarButton* chat = b.bar->buttons()[0];
        EXPECT_EQ(chat->accessibleName(), "Chat");
        EXPECT_EQ(QAccessible::queryAccessibleInterface(chat)->text(QAccessible::Description), said) << count;
    }
    Bar b(1.0, places(0, 0));
    // Changing the item of a button that already exists must refresh its description too.
    b.bar->buttons()[1]->setItem({VeltoBarItem::named("campaign"), "Feed", 2, 0});
    EXPECT_EQ(QAccessible::queryAccessibleInterface(b.bar->buttons()[1])->text(QAccessible::Description), "2 new");
}

TEST(BottomBar, ATapReportsItsPositionAndTheSelectedPillMovesOver180Ms) {
    // Time moves only through advance(), so the widths can be read at exact moments. It is
    // declared first and so outlives the bar.
    VirtualTime time;
    // On for this test only: later tests in the same program find the switch as it was.
    struct AnimationsOn {
        // Filled in before the constructor body switches animations on, so it holds the earlier
        // value.
        const bool was = Animations::enabled();
        AnimationsOn() { Animations::setEnabled(true); }
        ~AnimationsOn() { Animations::setEnabled(was); }
    } on;
    Bar b(1.0);
    VeltoBarButton* chat = b.bar->buttons()[0];
    VeltoBarButton* map = b.bar->buttons()[2];
    QAccessibleInterface* chatAccess = QAccessible::queryAccessibleInterface(chat);
    EXPECT_EQ(chatAccess->role(), QAccessible::Button);
    EXPECT_TRUE(chatAccess->state().selected) << "announced as selected";
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(map)->state().selected);

    QTest::mouseClick(map, Qt::LeftButton);
    EXPECT_EQ(b.chosen, std::vector<int>{2});
    EXPECT_FALSE(map->isSelected()) << "the shell decides the selection, not the tap";

    // The new selection starts the movement, but no time has passed yet: Chat still has the full
    // 56 and Map the resting 40.
    b.bar->setItems(places(), 2);
    EXPECT_EQ(chat->pillWidth(), 56) << "the same buttons stay, so the pill moves";
    EXPECT_EQ(map->pillWidth(), 40);
    // 96 of the 180 ms are over, so the width lies strictly between both ends. The next 100 make
    // 196, past the end, and the widths have changed places.
    time.advance(std::chrono::milliseconds(96));
    EXPECT_GT(chat->pillWidth(), 40);
    EXPECT_LT(chat->pillWidth(), 56);
    time.advance(std::chrono::milliseconds(100));
    EXPECT_EQ(chat->pillWidth(), 40);
    EXPECT_EQ(map->pillWidth(), 56);
    EXPECT_TRUE(map->isSelected());
}

// The colours are looked up through the widget passed in, so two bare widgets with their own
// themes are enough and no bar is built.
TEST(BottomBar, DarkModeTakesTheDarkGradientLineAndInk) {
    QWidget light;
    Theme::provide(&light, AppTheme::light());
    QWidget dark;
    Theme::provide(&dark, AppTheme::dark());
    // QColor drops the alpha byte of such a number and makes the colour opaque.
    EXPECT_EQ(VeltoBottomBar::barGradient(&light).stops().front().second, QColor(0xFFF6DBE6));
    EXPECT_EQ(VeltoBottomBar::barGradient(&dark).stops().front().second, QColor(0xFF561A34));
    EXPECT_EQ(VeltoBottomBar::barGradient(&dark).stops().back().second, QColor(0xFF371B4A));
    EXPECT_EQ(VeltoBottomBar::barLine(&dark), QColor(0xFF5E3450));
    EXPECT_EQ(VeltoBottomBar::ink(&dark), QColor(0xFFC9C4CF));
    EXPECT_EQ(VeltoBottomBar::ink(&light), QColor(0xFF5E5866));
}

}  // namespace
}  // namespace velto
