// The page frame: back by button and Alt+Left, never from the first page; the first field
// focused on open; the loading, empty and error states.
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "ui/src/friendly_error.h"
#include "ui/src/page_frame.h"
#include "ui/src/velto_icons.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace velto;

namespace {

// Finds the button by the name a screen reader gets, at any depth below the frame. It returns null
// if there is none, so a caller has to check before using it.
QToolButton* backOf(PageFrame* frame) {
    for (auto* button : frame->findChildren<QToolButton*>()) {
        if (button->accessibleName() == "Back") return button;
    }
    return nullptr;
}

// Each test starts with one open page, the first, at depth 1. The page pointers are borrowed: a
// page that is closed must not be used through them afterwards.
struct FrameTest : ::testing::Test {
    Navigator nav;
    PageFrame* first = nullptr;
    FrameTest() {
        nav.resize(400, 700);
        // Shown before anything opens, because a widget only counts as visible when its ancestors
        // are shown too, and the tests ask for visibility.
        nav.show();
        // The assignment both keeps the pointer for the tests and hands the page to the route.
        nav.open(PageRoute::of([this] { return first = new PageFrame("Chats"); }));
    }
    // A page with a title, a note and two fields.
    PageFrame* push(QLineEdit** field = nullptr) {
        PageFrame* page = nullptr;
        // The builder refers to local variables, so it has to run before open returns; the page
        // returned below relies on that as well.
        nav.open(PageRoute::of([&] {
            page = new PageFrame("Name");
            page->bodyLayout()->addWidget(new QLabel("Your name", page->body()));
            auto* name = new QLineEdit(page->body());
            page->bodyLayout()->addWidget(name);
            page->bodyLayout()->addWidget(new QLineEdit(page->body()));
            // Hands out the first of the two fields, the one that should take the focus.
            if (field) *field = name;
            return page;
        }));
        return page;
    }
};

}  // namespace

TEST_F(FrameTest, BackClosesAPushedPageButNotTheFirst) {
    ASSERT_NE(backOf(first), nullptr);
    // The first page has the button too, but hidden, and goBack tells by its false that nothing
    // was closed.
    EXPECT_FALSE(backOf(first)->isVisible());
    EXPECT_FALSE(first->goBack());

    PageFrame* page = push();
    ASSERT_TRUE(backOf(page)->isVisible());
    QTest::mouseClick(backOf(page), Qt::LeftButton);
    EXPECT_EQ(nav.depth(), 1);

    // Shortcuts answer only in the active window.
    nav.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&nav));
    push();
    // The refusal is set on the route and the key goes to its widget, so the same press is tried
    // with the refusal and without it. The depth of 2 and then 1 shows that only the refusal held
    // it.
    nav.current()->setRefusesBack(true);
    QTest::keyClick(nav.current()->widget(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(nav.depth(), 2) << "a route that refuses back stays";
    nav.current()->setRefusesBack(false);
    QTest::keyClick(nav.current()->widget(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(nav.depth(), 1);
}

// A first page inside a screen that answers Alt+Left itself (the home's places) leaves the
// key to that screen every time: a key two shortcuts shared went to each of them in turn.
TEST(FrameInAScreen, AFirstPageLeavesAltLeftToTheScreenItIsIn) {
    Navigator nav;
    nav.resize(400, 700);
    PageFrame* place = nullptr;
    // Counts the presses that reach the screen's own shortcut, by either signal.
    int screenBacks = 0;
    nav.open(PageRoute::of([&] {
        auto* screen = new QWidget;
        auto* layout = new QVBoxLayout(screen);
        // The frame sits inside the screen, so the route's widget is the screen and not the frame.
        layout->addWidget(place = new PageFrame("Map", screen));
        auto* key = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), screen);
        // With this context the shortcut answers while the focus is on the screen or on anything
        // inside it, such as the page.
        key->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(key, &QShortcut::activated, [&] { ++screenBacks; });
        // Qt sends this signal instead of activated when several shortcuts match the same key, and
        // it picks them in turn. Counting both leaves only the presses that went to another
        // shortcut uncounted.
        QObject::connect(key, &QShortcut::activatedAmbiguously, [&] { ++screenBacks; });
        return screen;
    }));
    nav.show();
    nav.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&nav));
    // The focus has to be inside the screen for the shortcut's context to match.
    place->setFocus();
    // One press could reach the screen by luck of the turn. Of three, at least one would go to a
    // second shortcut and the count would stay below 3.
    for (int i = 0; i < 3; ++i) QTest::keyClick(place, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(screenBacks, 3);
}

TEST_F(FrameTest, TheFirstFieldHasFocusWhenThePageOpens) {
    nav.activateWindow();
    QLineEdit* name = nullptr;
    push(&name);
    // Asks the window for its own focus widget, which it keeps even when it is not the active
    // window.
    EXPECT_EQ(nav.window()->focusWidget(), name);
}

TEST_F(FrameTest, StatesStandInForTheBodyAndTheErrorIsTheKitsSentence) {
    PageFrame* page = push();
    page->addAction(new QPushButton("Save"));
    auto* save = page->findChild<QPushButton*>();
    EXPECT_TRUE(save->isVisible());

    page->showLoading("friends");
    EXPECT_EQ(page->state(), PageFrame::State::loading);
    // The text ends in the single ellipsis character, not in three full stops.
    EXPECT_EQ(page->stateText(), QString("Loading friends") + QChar(0x2026));
    // The page's actions go away together with the body, so nothing can be saved while it loads.
    EXPECT_FALSE(save->isVisible());

    page->showEmpty("No friends yet.");
    EXPECT_EQ(page->findChild<QLabel*>("pageEmpty")->text(), "No friends yet.");

    int retries = 0;
    // The exception carries a technical message. The page has to show the general sentence instead
    // of that text.
    page->showError(std::make_exception_ptr(std::runtime_error("socket closed: ECONNRESET")), [&] { ++retries; });
    QLabel* error = page->findChild<QLabel*>("pageError");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text(), friendly_error::fallback);
    QPushButton* again = nullptr;
    // Save is a push button as well, so the search goes by text, and by visibility to take the one
    // that can be clicked.
    for (auto* button : page->findChildren<QPushButton*>()) {
        if (button->text() == "Try again" && button->isVisible()) again = button;
    }
    ASSERT_NE(again, nullptr);
    QTest::mouseClick(again, Qt::LeftButton);
    EXPECT_EQ(retries, 1);

    // Going back to the content clears the state text and brings back the body's action.
    page->showContent();
    EXPECT_EQ(page->state(), PageFrame::State::content);
    EXPECT_TRUE(page->stateText().isEmpty());
    EXPECT_TRUE(save->isVisible());
}

// What a screen reader (and the window tests) reads: the page is busy while it loads, and ready
// in each other state.
TEST_F(FrameTest, APageIsBusyOnlyWhileItLoads) {
    PageFrame* page = push();
    // The interface is fetched once and kept through all steps, so its state must be worked out at
    // each question and not stored when it was made.
    QAccessibleInterface* pageRead = QAccessible::queryAccessibleInterface(page);
    ASSERT_NE(pageRead, nullptr);
    EXPECT_FALSE(pageRead->state().busy);

    // Loading comes before each of the other states, so each false shows that this very state
    // ended the busy one.
    const std::vector<std::pair<std::function<void()>, bool>> steps{
        {[&] { page->showLoading("friends"); }, true},
        {[&] { page->showEmpty("No friends yet."); }, false},
        {[&] { page->showLoading("friends"); }, true},
        {[&] { page->showError(std::make_exception_ptr(std::runtime_error("down")), {}); }, false},
        {[&] { page->showLoading("friends"); }, true},
        {[&] { page->showContent(); }, false},
    };
    for (const auto& [step, busy] : steps) {
        step();
        // The number of the page's state goes into the message to tell the steps apart.
        EXPECT_EQ(pageRead->state().busy, busy) << int(page->state());
    }
    // Its role and name stay Qt's own.
    EXPECT_EQ(pageRead->role(), QAccessible::Client);
}

TEST(PageFrameLook, KeepsItsColumnToTheReadableWidthOnAWideWindow) {
    PageFrame page;
    page.setReadableWidth(true);
    page.bodyLayout()->addWidget(new QLabel("Welcome", page.body()));
    page.resize(1200, 700);
    page.show();
    // Runs the pending layout, without which the widths below would not be settled.
    QCoreApplication::processEvents();
    // The limit is read from the theme, so the test holds for another readable width too.
    const int readable = Theme::of(&page).metrics.readableWidth;
    EXPECT_LE(page.body()->width(), readable);
    // The narrow column must also stand in the middle: half of 1200 is 600, with 20 px allowed to
    // either side.
    const QPoint centre = page.body()->mapTo(&page, page.body()->rect().center());
    EXPECT_NEAR(centre.x(), 600, 20);
}

// A title may be a name another member chose: it shows with its tags, and a long word is cut
// inside the bar instead of widening the page.
TEST(PageFrameLook, AnOutsideTitleIsPlainAndNeverWidensThePage) {
    // The markup is there to catch a label that reads its text as rich text, the 300 wide letters
    // to catch one that asks for its full width.
    const QString name = QStringLiteral(R"(<b>x</b> <img src=file:///etc/hostname> )") + QString(300, QChar('W'));
    PageFrame page(name);
    page.resize(360, 700);
    page.show();
    QCoreApplication::processEvents();
    auto* title = page.findChild<QLabel*>("pageTitle");
    ASSERT_TRUE(title);
    // With Qt's automatic format, text that looks like HTML would be drawn as HTML and its image
    // looked up.
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    // The label keeps the whole name: the cut is a matter of drawing and does not change the text.
    EXPECT_EQ(title->text(), name);
    // The minimum width counts, because a window cannot be made narrower than that. An uncut title
    // would push it far past 360.
    EXPECT_LE(page.minimumSizeHint().width(), 360);
    // The title's right edge, measured in the page's coordinates, stays inside the page.
    EXPECT_LE(title->mapTo(&page, QPoint(title->width(), 0)).x(), 360);
}

TEST(KitIcons, TheWelcomeIconsAreInTheFont) {
    // Without the font there is nothing to look up, so the test is skipped rather than failed.
    if (!VeltoIcons::available()) GTEST_SKIP() << "icon font not installed";
    QFontMetrics metrics(VeltoIcons::font(24));
    for (const char* name : {"groups", "login", "person_add", "arrow_back"}) {
        // Has to stop here when the glyph is empty, since the next line takes its first character.
        ASSERT_FALSE(VeltoIcons::glyph(name).isEmpty()) << name;
        EXPECT_TRUE(metrics.inFont(VeltoIcons::glyph(name).at(0))) << name;
    }
}

TEST(KitIcons, AButtonIconGivesThePictureOfEachStateAtMostAtItsOwnSize) {
    if (!VeltoIcons::available()) GTEST_SKIP() << "icon font not installed";
    const QColor ink(20, 90, 200);
    const QColor faded(10, 10, 10, 97);
    const QIcon icon = VeltoIcons::icon("login", 18, ink, faded);
    const QImage normal = VeltoIcons::pixmap("login", 18, ink).toImage();
    const QImage disabled = VeltoIcons::pixmap("login", 18, faded).toImage();
    // If both pictures were alike, the cases below could not tell which one the icon had picked.
    ASSERT_NE(normal, disabled);
    struct Case {
        QSize asked;
        QIcon::Mode mode;
        QImage expected;
    };
    // An icon made at 18 px stays at 18 when asked for 48, is scaled down smoothly to 9, and uses
    // the normal picture for the active mode.
    for (const Case& c : {Case{{18, 18}, QIcon::Normal, normal}, Case{{18, 18}, QIcon::Disabled, disabled},
                          Case{{48, 48}, QIcon::Normal, normal}, Case{{18, 18}, QIcon::Active, normal},
                          Case{{9, 9}, QIcon::Normal, normal.scaled(9, 9, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)}}) {
        EXPECT_EQ(icon.actualSize(c.asked, c.mode), c.expected.size()) << c.asked.width() << " mode " << c.mode;
        // The ratio of 1.0 keeps the picture free of the screen's scaling. The format is matched
        // first because QImage counts pictures in different formats as unequal.
        EXPECT_EQ(icon.pixmap(c.asked, 1.0, c.mode).toImage().convertToFormat(c.expected.format()), c.expected)
            << c.asked.width() << " mode " << c.mode;
    }
    // Without a colour of its own, the disabled picture is Qt's tint of the normal one, as for an
    // icon made of that picture.
    const QIcon plain = VeltoIcons::icon("arrow_back", 24, ink);
    // An icon made from the ready picture lets Qt do its own disabled tint, which gives the
    // picture to compare with.
    const QIcon ofPicture(VeltoIcons::pixmap("arrow_back", 24, ink));
    EXPECT_EQ(plain.pixmap(QSize(24, 24), 1.0, QIcon::Disabled).toImage(),
              ofPicture.pixmap(QSize(24, 24), 1.0, QIcon::Disabled).toImage());
}
