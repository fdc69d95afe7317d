/*
 * Exercises the kit's small elements: pills, ticks, tiles, badges, panels, fold arrows and
 * pressable areas. Many tests build a widget in a themed window, drive it with clicks or keys and
 * read back what it reports. Fades and turns run on a virtual clock moved by hand, so that a value
 * can be checked at an exact moment. The round pieces are also rendered to images, both to see
 * that a change of state reaches the picture and to hold their repaint time near that of a plain
 * pixmap.
 */
#include "tests/support/least_time.h"
#include "toolkit/src/animations.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/ui/list_row.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/hooks.h"
#include "ui/src/app_theme.h"
#include "ui/src/controls/pressable.h"
#include "ui/src/controls/velto_badge.h"
#include "ui/src/controls/velto_composer_icons.h"
#include "ui/src/controls/velto_fold_arrow.h"
#include "ui/src/controls/velto_label_pill.h"
#include "ui/src/controls/velto_loading.h"
#include "ui/src/controls/velto_no_zavevid_yet.h"
#include "ui/src/controls/velto_panel.h"
#include "ui/src/controls/velto_pulse.h"
#include "ui/src/controls/velto_row_mark.h"
#include "ui/src/controls/velto_status_tile.h"
#include "ui/src/controls/velto_tool_button.h"
#include "ui/src/dark_media_page.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace velto;
using namespace std::chrono_literals;

namespace {
// A window in the app's light theme for elements that read it.
struct Themed : ::testing::Test {
    QWidget window;
    Themed() {
        Theme::provide(&window, AppTheme::light());
        // The layout needs no field: built on &window it becomes window.layout(), where add()
        // finds it, and the window deletes it.
        new QHBoxLayout(&window);
    }
    template <typename W>
    W* add(W* widget) {
        window.layout()->addWidget(widget);
        return widget;
    }
};
}  // namespace

TEST_F(Themed, PillsTakeTheirInkAndAnOffPillTakesNoSpace) {
    auto* pill = add(new VeltoLabelPill("Beta", Qt::darkBlue, std::nullopt, QString("bolt"), &window));
    EXPECT_EQ(pill->ink(), QColor(Qt::white));
    auto* off = add(new VeltoOnOffPill(false, &window));
    auto* on = add(new VeltoOnOffPill(true, &window));
    window.show();
    // Read only after show(), when the layout has sized its widgets. The off pill must still be 0
    // by 0, so a row keeps no gap for it.
    EXPECT_EQ(off->size(), QSize(0, 0));
    ASSERT_TRUE(on->pill());
    EXPECT_EQ(on->pill()->label(), "On");
    EXPECT_EQ(on->pill()->ink(), AppTheme::light().scheme.onPrimary);
}

TEST_F(Themed, TicksMarksAndStatusColours) {
    // Locals with &window as parent are fine here: they are destroyed at the end of the test,
    // before the fixture's window, and take themselves off its list of children.
    SelectTick selected(true, 24, &window), plain(false, 24, &window);
    // The check is 0.7 of the tick's size, 16.8 for 24, and drops to 0 when the tick is not
    // selected.
    EXPECT_DOUBLE_EQ(selected.checkSize(), 24 * 0.7);
    EXPECT_EQ(plain.checkSize(), 0);
    EXPECT_EQ(plain.fill(), QColor::fromRgbF(0, 0, 0, 0.38f));
    auto* child = new QLabel("3");
    VeltoRowMark mark("star", Qt::red, child, &window);
    EXPECT_EQ(child->parentWidget(), &mark) << "the child stands in for the icon";
    const Theme theme = AppTheme::light();
    EXPECT_EQ(VeltoStatusTile::colourOf(theme, VeltoStatus::partly).rgba(), 0xFFF57C00u);
    EXPECT_EQ(VeltoStatusTile::colourOf(theme, VeltoStatus::fine).rgba(), 0xFF43A047u);
    EXPECT_EQ(VeltoStatusTile::colourOf(theme, VeltoStatus::wrong), theme.scheme.error);
    EXPECT_EQ(VeltoStatusTile::glyphOf(VeltoStatus::partly), "remove_circle_outline");
    int taps = 0;
    VeltoStatusTile tile("lock", "Encryption", VeltoStatus::partly, "Partly", "2 of 3 devices", [&] { ++taps; },
                         &window);
    EXPECT_EQ(tile.subtitleText(), "Partly · 2 of 3 devices");
    EXPECT_TRUE(tile.hasOpenMark());
    // The tile is in no layout, so it needs a size of its own before the click at (150, 30), near
    // its middle, can land on the row.
    tile.resize(300, 64);
    tile.show();
    QTest::mouseClick(tile.row(), Qt::LeftButton, {}, QPoint(150, 30));
    EXPECT_EQ(taps, 1);
    VeltoStatusTile still("lock", "Encryption", VeltoStatus::fine, "Fine", "all", {}, &window);
    EXPECT_FALSE(still.hasOpenMark());
}

TEST_F(Themed, SendIconWithAColourHasAPlainFace) {
    VeltoSendIcon coloured(44, std::nullopt, QColor(Qt::darkGreen)), warm(44);
    EXPECT_TRUE(coloured.paintsArrow());
    EXPECT_FALSE(coloured.usesGradient());
    EXPECT_TRUE(warm.usesGradient());
    // Without a parent no layout sizes the icon, so it takes its size hint before it is grabbed.
    coloured.resize(coloured.sizeHint());
    const QImage face = coloured.grab().toImage();
    EXPECT_EQ(face.pixelColor(face.width() / 2, face.height() - 10).rgb(), QColor(Qt::darkGreen).rgb())
        << "the lower middle of the face is the plain colour";
    EXPECT_EQ(VeltoPlusIcon().sizeHint(), QSize(34, 34));
}

TEST_F(Themed, NoFriendsShowsTheButtonOnlyWithTheAction) {
    // The hooks are static and shared with the other tests in the program. The one set below
    // refers to a local variable, so it must not stay in place when this test ends.
    ScopedRestore noAction(VeltoNoZavevidYet::hooks, {});
    VeltoNoZavevidYet before(true, {}, &window);
    EXPECT_EQ(before.addButton(), nullptr);
    EXPECT_EQ(before.findChild<QLabel*>()->text(), "No friends yet.");
    QWidget* asked = nullptr;
    // Set between the two constructions: the widget built before has no button, and the one built
    // after has. Asking for no button, as unwanted does, holds even with the action there.
    VeltoNoZavevidYet::hooks.onAddFriend = [&](QWidget* context) { asked = context; };
    VeltoNoZavevidYet after(true, {}, &window), unwanted(false, {}, &window);
    EXPECT_EQ(unwanted.addButton(), nullptr);
    ASSERT_TRUE(after.addButton());
    EXPECT_EQ(after.addButton()->text(), "Add a friend");
    after.show();
    QTest::mouseClick(after.addButton(), Qt::LeftButton);
    // The action receives the widget that holds the button, not the button or the window.
    EXPECT_EQ(asked, &after);
}

TEST_F(Themed, LoadingAndToolButtonSpeakAsOne) {
    VeltoLoading loading("chats", &window);
    // The text on screen ends in an ellipsis character, which the accessible name leaves out.
    EXPECT_EQ(loading.shownText(), QString("Loading chats") + QChar(0x2026));
    EXPECT_EQ(loading.accessibleName(), "Loading chats");
    int taps = 0;
    VeltoToolButton tool("brush", "Draw", [&] { ++taps; }, &window);
    EXPECT_EQ(tool.accessibleName(), "Draw");
    EXPECT_GE(tool.minimumWidth(), 56);
    tool.show();
    QTest::mouseClick(&tool, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
}

TEST_F(Themed, PulseAndFlashingFadeOnTheClock) {
    // Comes before the animated widgets, so that they start on the virtual clock.
    VirtualTime time;
    VeltoPulse pulse(new QLabel("live"), 1200ms, &window);
    VeltoFlashing flashing(new QLabel("rec"), &window);
    window.show();
    pulse.show();
    flashing.show();
    EXPECT_DOUBLE_EQ(pulse.opacity(), 1.0);
    EXPECT_DOUBLE_EQ(flashing.opacity(), 0.25);
    time.advance(600ms);
    EXPECT_NEAR(pulse.opacity(), 0.35, 0.02) << "half the period down";
    // The steps add up: 600 ms is the low point of the 1200 ms pulse, 700 ms is the top of the
    // flashing, and the next step reaches 1300 ms. The pulse is then 100 ms into its second round,
    // hence the wider tolerance.
    time.advance(100ms);
    EXPECT_NEAR(flashing.opacity(), 1.0, 0.03) << "700 ms up";
    time.advance(600ms);
    EXPECT_NEAR(pulse.opacity(), 1.0, 0.05) << "and back";
    pulse.hide();
    AnimationsOff still;
    VeltoPulse off(new QLabel("x"), 900ms, &window);
    off.show();
    // Half of the 900 ms period, where a running pulse would be at its faintest, so a full opacity
    // shows that it stands still.
    time.advance(450ms);
    EXPECT_DOUBLE_EQ(off.opacity(), 1.0);
}

TEST_F(Themed, PanelShowsChecksWarningOrSubtitle) {
    AnimationsOff still;
    struct Case {
        bool open, warning, checks;
        QString status;
        bool warningLine;
    };
    // A plain open panel shows no status, while a closed one shows its subtitle. Closed with
    // checks, it lists their names and leaves out the warning line even though the warning is set.
    // With a warning and no such list on show, the subtitle stays and the warning line appears.
    const std::vector<Case> cases = {
        {false, false, false, "Chime", false},
        {true, false, false, "", false},
        {false, true, true, "Sound · Vibrate", false},
        {true, true, true, "Chime", true},
        {false, true, false, "Chime", true},
    };
    for (const Case& c : cases) {
        VeltoPanelContent content{.icon = "notifications", .title = "Message sound", .subtitle = "Chime",
                                  .warning = c.warning, .body = new QLabel("body")};
        if (c.checks) content.checks = {{"Sound", true}, {"Vibrate", false}};
        VeltoPanel panel(content, c.open, {}, &window);
        EXPECT_EQ(panel.statusText(), c.status) << c.open << c.warning << c.checks;
        EXPECT_EQ(panel.showsWarningLine(), c.warningLine) << c.open << c.warning << c.checks;
        EXPECT_EQ(panel.bodyShown(), c.open);
        EXPECT_EQ(panel.arrow()->turn(), c.open ? 180 : 0);
    }
}

TEST_F(Themed, FoldArrowTurnsOverTwoHundredMilliseconds) {
    VirtualTime time;
    VeltoFoldArrow arrow(false, 34, &window);
    arrow.setOpen(true);
    time.advance(100ms);
    EXPECT_GT(arrow.turn(), 0);
    EXPECT_LT(arrow.turn(), 180);
    // Now 250 ms in, past the end of the turn, so the angle must be exactly 180 and not run on.
    time.advance(150ms);
    EXPECT_EQ(arrow.turn(), 180);
}

namespace {

QImage drawn(QWidget& widget) {
    QImage picture(widget.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. Without the fill, see-through corners would blend with
    // them and two equal widgets could compare as different.
    picture.fill(Qt::white);
    widget.render(&picture);
    return picture;
}

// A widget that shows a picture of its size, the cheapest repaint a round piece could have.
class PictureOnly : public QWidget {
public:
    explicit PictureOnly(QSize size) : picture_(size) {
        picture_.fill(Qt::darkCyan);
        setFixedSize(size);
    }

protected:
    // The painter is a temporary that ends with this statement, as it must before paintEvent
    // returns.
    void paintEvent(QPaintEvent*) override { QPainter(this).drawPixmap(0, 0, picture_); }

private:
    QPixmap picture_;
};

// The least time of 200 repaints of the widget, in microseconds, over five tries.
double repaintMicros(QWidget& widget) {
    // The result is the time of a single repaint: a best try of 2,000,000 ns is 2000 µs, and
    // divided by 200 repaints that makes 10 µs.
    constexpr int repaints = 200;
    QImage picture(widget.size(), QImage::Format_ARGB32_Premultiplied);
    return leastNanos(5, [&] {
        for (int i = 0; i < repaints; ++i) widget.render(&picture);
    }) / 1e3 / repaints;
}

}  // namespace

TEST(KitRoundPieces, ThePictureFollowsTheThemeTheTurnAndTheWarning) {
    for (bool dark : {false, true}) {
        // Despite its name, light carries the dark theme in the second round; other always has the
        // opposite one.
        QWidget light, other;
        Theme::provide(&light, dark ? AppTheme::dark() : AppTheme::light());
        Theme::provide(&other, dark ? AppTheme::light() : AppTheme::dark());
        VeltoBadge badge("bolt", 38, &light);
        VeltoBadge otherBadge("bolt", 38, &other);
        VeltoBadge otherIcon("star", 38, &light);
        const QImage plain = drawn(badge);
        EXPECT_NE(plain, drawn(otherBadge)) << "the other theme's face, dark: " << dark;
        EXPECT_NE(plain, drawn(otherIcon)) << "another icon, dark: " << dark;
        badge.setWarning(true);
        EXPECT_NE(plain, drawn(badge)) << "the warning dot, dark: " << dark;
        // Switching the warning off again must bring back the first picture pixel for pixel, so a
        // picture kept from the warning state would fail here.
        badge.setWarning(false);
        EXPECT_EQ(plain, drawn(badge)) << "dark: " << dark;

        VeltoFoldArrow closed(false, 34, &light);
        VeltoFoldArrow open(true, 34, &light);
        VeltoFoldArrow otherArrow(false, 34, &other);
        EXPECT_NE(drawn(closed), drawn(open)) << "dark: " << dark;
        EXPECT_NE(drawn(closed), drawn(otherArrow)) << "dark: " << dark;
    }
}

TEST_F(Themed, ABadgeOrAFoldArrowRepaintsAboutAsFastAsAPicture) {
    VeltoBadge badge("verified_user", 38, &window);
    VeltoFoldArrow arrow(true, 34, &window);
    PictureOnly picture(badge.size());
    // The limit is relative, so it moves with the speed of the machine: if the picture takes 4 µs,
    // a piece must stay below 20 µs. The arrow is measured against the badge's size too.
    const double floor = repaintMicros(picture);
    for (QWidget* piece : std::initializer_list<QWidget*>{&badge, &arrow}) {
        const double took = repaintMicros(*piece);
        EXPECT_LT(took, 5 * floor) << piece->metaObject()->className() << ": " << took << " µs against " << floor;
    }
}

TEST_F(Themed, APressableAnswersTheMainButtonAndOneKeyPressOnly) {
    int presses = 0;
    auto* control = add(new Pressable(&window, [&] { ++presses; }));
    control->setFixedSize(40, 40);
    window.show();
    QTest::mouseClick(control, Qt::LeftButton);
    QTest::mouseClick(control, Qt::RightButton);
    EXPECT_EQ(presses, 1) << "only the main button presses";
    // Each of the three keys presses once, which takes the count from 1 to 4.
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) QTest::keyClick(control, Qt::Key(key));
    EXPECT_EQ(presses, 4);
    // The last argument marks the event as an auto-repeat. keyClick sends a fresh press each time,
    // so a held key has to be built and sent by hand.
    QKeyEvent held(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QString(" "), true);
    QApplication::sendEvent(control, &held);
    EXPECT_EQ(presses, 4) << "a held key presses once";

    // Taking the callback away at run time must also take the control out of the focus order, and
    // a click afterwards leaves the count at 4.
    control->setOnPress({});
    EXPECT_EQ(control->focusPolicy(), Qt::NoFocus) << "without a press it is not a control";
    QTest::mouseClick(control, Qt::LeftButton);
    EXPECT_EQ(presses, 4);
}

TEST(DarkMediaPage, DrawsOnTheMediaSurfaceInTheDarkThemeWhateverTheMode) {
    // No theme is provided here, so the dark one has to come from the page itself.
    DarkMediaPage page;
    EXPECT_TRUE(Theme::of(&page).isDark());
    EXPECT_EQ(page.palette().color(QPalette::Window), FixedRoles::media.background);
    // Default margins are all zero; with no spacing either, the column lets media reach the edges
    // of the page.
    EXPECT_EQ(page.column()->contentsMargins(), QMargins());
    EXPECT_EQ(page.column()->spacing(), 0);
}
