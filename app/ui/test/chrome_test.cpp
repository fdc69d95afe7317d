// What stands around every page: pinned chips and status pills, the unseen-chats filter, the
// map and legal links, scroll bars in menus and dialogs, the full-screen holds and the
// recording indicators.
#include "kit_screen.h"
#include "platform/src/preferences.h"
#include "screen_probe.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/badge.h"
#include "toolkit_core/src/hooks.h"
#include "ui/src/app_theme.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/bars/pinned_chips.h"
#include "ui/src/bars/recording_indicators.h"
#include "ui/src/bars/velto_status_pills.h"
#include "ui/src/controls/velto_label_pill.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/dialogs/velto_legal.h"
#include "ui/src/dialogs/velto_menu.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/open_in_maps.h"
#include "ui/src/scroll_behavior.h"
#include "ui/src/unread_filter.h"
#include "ui/src/url_opener.h"
#include <QDir>
#include <QListWidget>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

using namespace velto;
using namespace velto::testing_kit;
using namespace std::chrono_literals;

namespace {

// The probe searches the whole window, so it also finds panels and banners outside the widget
// under test.
struct Chrome : KitScreen {
    ScreenProbe probe{&window};
    // The banner is reached through static calls and not held by the fixture, so one left up by a
    // test is hidden here before the next test looks for its own. hide() is given the text on
    // show, which is why it is read first.
    ~Chrome() override {
        if (NotificationBar::currentWidget()) NotificationBar::hide(bannerText());
    }
    // Gives the empty text when there is no banner or no label of that name in it, so a missing
    // banner fails a comparison instead of crashing the test.
    static QString bannerText() {
        QWidget* banner = NotificationBar::currentWidget();
        auto* text = banner ? banner->findChild<QLabel*>("bannerText") : nullptr;
        return text ? text->text() : QString();
    }
};

// Builds a source whose chip can come and go. `shown` is kept as a pointer and read each time the
// chip is asked for, so the flag must outlive the chips; null means the chip is there every time.
PinnedChipSource chipSource(Listenable* listenable, QString label, bool withPanel, bool* shown = nullptr) {
    return {listenable, [=](QWidget*) -> std::optional<PinnedChip> {
                if (shown && !*shown) return std::nullopt;
                PinnedChip chip{.icon = "person_add", .label = label, .semanticsLabel = label, .colour = Qt::blue,
                                .ink = Qt::white};
                // The label is captured by value because the panel is built later, when a tap
                // opens it.
                if (withPanel) chip.panel = [label](QWidget* parent) { return new QLabel(label + " panel", parent); };
                return chip;
            }};
}

}  // namespace

// Follows one bar through a chip that appears, panels that replace each other and a chip that
// goes. The page must be the same widget throughout, since building it again would lose its state.
TEST_F(Chrome, OpeningASecondChipsPanelClosesTheFirstAndThePageStaysTheSameWidget) {
    // Declared before the chips, so the sources are still alive when the chips are destroyed.
    Listenable requests, sessions;
    bool sessionShown = false;
    auto* page = new QLabel("The page");
    PinnedChips chips({chipSource(&requests, "2 friend requests", true), chipSource(&sessions, "Sharing", true, &sessionShown)},
                      page, false, home);
    chips.resize(400, 600);
    chips.show();
    ASSERT_EQ(chips.chips().size(), 1u);
    sessionShown = true;
    // Setting the flag alone tells nobody; the signal makes the bar ask the source again, and the
    // second chip appears.
    emit sessions.changed();
    ASSERT_EQ(chips.chips().size(), 2u);
    EXPECT_EQ(chips.child(), page) << "the page is not built again";
    EXPECT_EQ(page->objectName(), "velto-pinned-app");

    probe.click("2 friend requests", QAccessible::Button);
    EXPECT_TRUE(probe.shows("2 friend requests panel"));
    probe.click("Sharing", QAccessible::Button);
    EXPECT_TRUE(probe.shows("Sharing panel"));
    EXPECT_FALSE(probe.shows("2 friend requests panel"));
    probe.click("Sharing", QAccessible::Button);
    EXPECT_FALSE(chips.panel()) << "tapping the open chip closes it";

    sessionShown = false;
    emit sessions.changed();
    // Both sources report, though only one has changed: the chip that stays must not be doubled
    // and the page must not be replaced.
    emit requests.changed();
    EXPECT_EQ(chips.chips().size(), 1u);
    EXPECT_EQ(chips.child(), page);
}

TEST_F(Chrome, NoChipNoBarAndASideActionWithoutALabelHasNoButton) {
    Listenable source;
    bool shown = false;
    PinnedChips none({chipSource(&source, "Hidden", false, &shown)}, new QLabel("Page"), false, home);
    EXPECT_FALSE(none.bar());
    // It has an action for the side but no text to put on a button, so no side button may be made.
    PinnedChip chip{.label = "Offline", .colour = Qt::black, .ink = Qt::white, .sideAction = [] {}};
    PinnedChipView view(chip, false, {}, home);
    EXPECT_FALSE(view.sideButton());
}

// The turn-off waits on `answer`, which holds the pill in its busy state for as long as the test
// needs. Completing it lets the task run on into its exception.
TEST_F(Chrome, AFailingTurnOffShowsTheSentenceAndASecondTapWhileBusyDoesNothing) {
    VeltoStatusPills::Scope pills;
    ValueNotifier<bool> offline(true);
    Completion<> answer;
    int calls = 0;
    VeltoStatusPills::add({.id = "appear_offline.everyone",
                           .listenable = &offline,
                           .isOn = [&] { return offline.value(); },
                           .icon = "visibility_off",
                           .label = [](QWidget*) { return QString("You appear offline"); },
                           .colour = QColor(0xFF455A64),
                           .turnOffLabel = "Appear online",
                           .turnOff = [&](QWidget*) -> QCoro::Task<> {
                               ++calls;
                               co_await answer.wait();
                               throw std::runtime_error("refused");
                           },
                           .onBadge = true});
    // No source is given, so the one chip counted below comes from the status pill.
    PinnedChips chips({}, new QLabel("Page"), true, home);
    chips.resize(400, 600);
    chips.show();
    ASSERT_EQ(chips.chips().size(), 1u);
    EXPECT_EQ(chips.chips()[0]->chip().ink, QColor(Qt::white)) << "white ink on a dark pill";
    EXPECT_FALSE(probe.find("You appear offline", QAccessible::Button)) << "no setting to open: no tap";
    probe.click("Appear online", QAccessible::Button);
    EXPECT_TRUE(VeltoStatusPills::isBusy("appear_offline.everyone"));
    probe.click("Appear online", QAccessible::Button);
    // Called directly, past the button, so the guard against a second run is checked in turnOff()
    // itself and not just in what the button allows.
    startTask("second", VeltoStatusPills::turnOff(home, "appear_offline.everyone"));
    EXPECT_EQ(calls, 1);
    // The waiting task resumes here and throws, after which the pill is no longer busy and the
    // banner is up.
    answer.complete();
    EXPECT_FALSE(VeltoStatusPills::isBusy("appear_offline.everyone"));
    EXPECT_TRUE(bannerText().startsWith("Couldn't turn it off. ")) << bannerText().toStdString();
    // Longer than the fixed opening, so some reason must follow it.
    EXPECT_GT(bannerText().size(), QString("Couldn't turn it off. ").size());
    // Nothing has set `offline` to false, and the pill shows what isOn() says, not that a turn-off
    // was tried.
    EXPECT_EQ(chips.chips().size(), 1u) << "the pill stays on";
}

TEST_F(Chrome, PillsReplaceInPlaceAndTheBadgeTakesTheFirstOnesColour) {
    VeltoStatusPills::Scope pills;
    // The small functions capture their values, not references, because the pill is kept in the
    // list after this call returns.
    auto pill = [](QString id, QColor colour, bool on, bool badge) {
        return VeltoStatusPill{.id = id, .isOn = [on] { return on; }, .icon = "lock",
                               .label = [id](QWidget*) { return id; }, .colour = colour, .onBadge = badge};
    };
    VeltoStatusPills::add(pill("a", Qt::red, true, true));
    VeltoStatusPills::add(pill("b", Qt::blue, true, true));
    VeltoStatusPills::add(pill("c", Qt::green, false, true));
    // The second "a" takes the place of the first. With "c" off, on() gives a, b; had it been
    // appended, "b" would come first and the badge would be blue.
    VeltoStatusPills::add(pill("a", Qt::yellow, true, true));
    ASSERT_EQ(VeltoStatusPills::on().size(), 2u);
    EXPECT_EQ(VeltoStatusPills::on()[0].colour, QColor(Qt::yellow)) << "replaced, in its old place";
    VeltoStatusBadge badge(new QLabel("Me"), home);
    EXPECT_TRUE(badge.showsBadge());
    EXPECT_EQ(badge.badgeColour(), QColor(Qt::yellow));
    EXPECT_EQ(badge.accessibleName(), "a. b");
}

// Three picks of the first row take the filter from off to on, off and on again, so the value read
// back after the restart must be true. The inner block ends the first Preferences before the
// second one opens the same path.
TEST_F(Chrome, TheUnseenFilterIsRememberedAcrossARestartAndItsMenuFollowsTheCount) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("preferences.json");
    {
        Preferences prefs(path);
        UnreadFilter filter(prefs);
        filter.load();
        EXPECT_FALSE(filter.value()) << "nothing stored: off";
        int cleared = 0;
        // The count of 0 is what makes the second row read "Nothing unseen" and refuse to be
        // chosen.
        auto* button = new UnreadFilterButton(0, filter, [&]() -> QCoro::Task<> {
            ++cleared;
            co_return;
        }, "Mark every chat as seen", home);
        button->move(300, 10);
        button->show();
        EXPECT_FALSE(button->badge()->isShown());
        EXPECT_EQ(button->toolTip(), "Unread chats");
        auto menu = button->openMenu();
        auto tiles = modal()->content()->findChildren<VeltoMenuTile*>();
        ASSERT_EQ(tiles.size(), 2);
        EXPECT_EQ(tiles[1]->item().subtitle, "Nothing unseen");
        EXPECT_TRUE(tiles[1]->isFaded());
        tiles[1]->choose();
        EXPECT_TRUE(modal()) << "nothing unseen: the clear row cannot be chosen";
        tiles[0]->choose();
        EXPECT_TRUE(filter.value());
        EXPECT_EQ(button->toolTip(), "Showing unread chats only");
        // The menu is opened anew after each pick, and the rows are looked up again because they
        // belong to the menu just opened.
        auto again = button->openMenu();
        auto now = modal()->content()->findChildren<VeltoMenuTile*>();
        ASSERT_EQ(now.size(), 2);
        EXPECT_EQ(now[0]->item().subtitle, "On: only chats with a badge are listed");
        auto* pill = qobject_cast<VeltoOnOffPill*>(now[0]->trailingWidget());
        ASSERT_TRUE(pill && pill->pill());
        EXPECT_EQ(pill->pill()->label(), "On");
        now[0]->choose();
        EXPECT_FALSE(filter.value()) << "chosen twice: back to the first value";
        auto third = button->openMenu();
        modal()->content()->findChildren<VeltoMenuTile*>()[0]->choose();
        // The faded row was tried once above, and still its action has not run.
        EXPECT_EQ(cleared, 0);
    }
    Preferences reopened(path);
    UnreadFilter filter(reopened);
    // A fresh filter takes up the stored value through load(), as the first one did.
    filter.load();
    EXPECT_TRUE(filter.value());
}

TEST(MapLinks, CoordinatesAreWrittenShortAndBothLinksKeepTheirKeys) {
    // Just the end of the address is compared: the path, the order of the keys and the numbers. A
    // whole number keeps one decimal, so 48 is written "48.0".
    EXPECT_TRUE(mapsUrlOf(48, 11.5).toString().endsWith("/maps/search/?api=1&query=48.0,11.5"));
    EXPECT_TRUE(directionsUrlOf(-33.8688, 151.2093).toString().endsWith(
        "/maps/dir/?api=1&destination=-33.8688,151.2093&travelmode=driving"));
    struct Case {
        double value;
        const char* text;
    };
    // Small values use an exponent without padding, "1e-7" and not the "1e-07" that printf would
    // give.
    for (const Case& c : {Case{48, "48.0"}, Case{0, "0.0"}, Case{1e-7, "1e-7"}, Case{-1.5e-7, "-1.5e-7"},
                          Case{0.1, "0.1"}, Case{52.520008, "52.520008"}})
        EXPECT_EQ(mapsNumber(c.value), c.text) << c.value;
}

TEST_F(Chrome, AnAddressThatCannotBeOpenedShowsTheBannerOnlyWhileThePageIsShown) {
    QStringList asked;
    ScopedRestore opener(UrlOpener::hooks, [&](UrlOpener::Hooks& hooks) {
        hooks.opener = [&](const QUrl& url) {
            asked << url.toString();
            return false;
        };
    });
    openInMaps(home, 1, 2);
    EXPECT_EQ(bannerText(), "Google Maps could not open it.");
    openDirections(home, 1, 2);
    EXPECT_EQ(bannerText(), "Google Maps could not open directions.");
    VeltoLegal::open(home, VeltoLegal::terms());
    EXPECT_EQ(bannerText(), "Could not open https://velto.one/terms/");
    // The banner is cleared so that the check after the page is closed cannot see an old one.
    NotificationBar::hide(bannerText());

    QWidget* page = nullptr;
    nav->open(PageRoute::of([&] { return page = new QWidget; }));
    auto* buttons = new MapsButtons(48, 11.5, page);
    buttons->show();
    nav->pop();
    // The address is still tried, which makes the fourth entry in `asked`, but its failure stays
    // silent because the page has gone.
    openInMaps(buttons, 48, 11.5);
    EXPECT_FALSE(NotificationBar::currentWidget()) << "the page was closed";
    EXPECT_EQ(asked.size(), 4);
    // Refused before the opener is reached: the count stays at 4.
    EXPECT_FALSE(UrlOpener::open(QUrl("file:///etc/passwd"))) << "only web, map, mail, phone and text addresses";
    EXPECT_EQ(asked.size(), 4);
}

TEST_F(Chrome, TheConsentSentenceNamesTheTwoLinks) {
    VeltoAgreeLine line("signing up", home);
    EXPECT_EQ(line.sentence(), "By signing up you agree to the Terms of use and Privacy policy.");
    QStringList asked;
    ScopedRestore opener(UrlOpener::hooks, [&](UrlOpener::Hooks& hooks) {
        hooks.opener = [&](const QUrl& url) {
            asked << url.toString();
            return true;
        };
    });
    // The link is activated by its key, "privacy", and the line turns that key into the address.
    emit line.label()->linkActivated("privacy");
    EXPECT_EQ(asked, QStringList({"https://velto.one/privacy/"}));
}

// The same list is placed in a menu, in a dialog and under a NoScrollbars wrapper; where it stands
// decides its scroll bar, not the list.
TEST_F(Chrome, AListInAPopupMenuHasNoScrollBarWhileInADialogItHasTheKitsOne) {
    AppScrollBehavior::install();
    auto list = [](QWidget* parent) {
        auto* rows = new QListWidget(parent);
        // A hundred rows are far more than the 200 set below can show, so the list really needs to
        // scroll.
        for (int i = 0; i < 100; ++i) rows->addItem(QString("Row %1").arg(i));
        rows->setMinimumHeight(200);
        return rows;
    };
    Answer<std::optional<QVariant>> menu;
    auto a = ask(veltoMenu(home, QRect(nav->mapToGlobal(QPoint(10, 10)), QSize(40, 40)),
                           {VeltoPopupEntry{.build = list, .choosable = false}}),
                 menu);
    auto* inMenu = modal()->content()->findChild<QListWidget*>();
    ASSERT_TRUE(inMenu);
    EXPECT_EQ(inMenu->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // The menu is closed before the dialog opens, so modal() gives the dialog next.
    nav->pop();

    Answer<std::optional<QVariant>> dialog;
    auto b = ask(veltoDialog(home, {.title = "Pick", .content = list}), dialog);
    auto* inDialog = modal()->content()->findChild<QListWidget*>();
    ASSERT_TRUE(inDialog);
    EXPECT_EQ(inDialog->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    // The gap is part of the bar's own width, so the list's rows make room for both.
    EXPECT_EQ(inDialog->verticalScrollBar()->sizeHint().width(),
              AppScrollBehavior::verticalThickness + AppScrollBehavior::gap);
    nav->pop();

    auto* marked = new NoScrollbars(list(nullptr), home);
    marked->show();
    EXPECT_EQ(marked->findChild<QListWidget*>()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(Chrome, ScrollBarsTakeTheNewThemesInkAfterALightOrDarkSwitch) {
    AppScrollBehavior::install();
    // The thumb is the theme's on-surface ink at 45%.
    const auto ink = [](const Theme& theme) {
        QColor thumb = theme.scheme.onSurface;
        thumb.setAlphaF(0.45f);
        return thumb.name(QColor::HexArgb);
    };
    // If both themes gave the same ink, the checks below would pass without any change having
    // happened.
    ASSERT_NE(ink(AppTheme::light()), ink(AppTheme::dark()));
    const auto shownList = [](QWidget* parent) {
        auto* rows = new QListWidget(parent);
        for (int i = 0; i < 100; ++i) rows->addItem(QString("Row %1").arg(i));
        return rows;
    };
    const auto barSheet = [](QListWidget* rows) { return rows->verticalScrollBar()->styleSheet(); };

    // A subtree given the dark theme, as the media viewer is.
    QWidget frame;
    Theme::provide(&frame, AppTheme::light());
    QListWidget* inFrame = shownList(&frame);
    frame.show();
    EXPECT_TRUE(barSheet(inFrame).contains(ink(AppTheme::light())));
    // The list is already on show with the light ink, so this checks that a new theme reaches
    // existing scroll bars and not just new ones.
    Theme::provide(&frame, AppTheme::dark());
    EXPECT_TRUE(barSheet(inFrame).contains(ink(AppTheme::dark()))) << "the dark theme's ink";

    // The app's own switch between its light and dark themes.
    QListWidget* alone = shownList(nullptr);
    alone->show();
    // Flipped from whatever mode the app is in and flipped back below, so the mode is left as it
    // was found.
    Theme::setDarkMode(!Theme::app().isDark());
    EXPECT_TRUE(barSheet(alone).contains(ink(Theme::app())));
    Theme::setDarkMode(!Theme::app().isDark());
    EXPECT_TRUE(barSheet(alone).contains(ink(Theme::app())));
    // It has no parent to delete it.
    delete alone;
}

// The first release comes with no hold taken. Had it counted down to -1, two holds and a release
// would give 0 where 1 is expected.
TEST(FullScreen, ReleasedMoreOftenThanTakenStaysAtZero) {
    FullScreen::release();
    EXPECT_EQ(FullScreen::holds().value(), 0);
    FullScreen::hold();
    FullScreen::hold();
    FullScreen::release();
    EXPECT_EQ(FullScreen::holds().value(), 1);
    FullScreen::release();
    FullScreen::release();
    EXPECT_EQ(FullScreen::holds().value(), 0);
}

// Recording is kept per page: the repeated call for `first` adds nothing, and `second` keeps the
// camera on after `first` stops. Of the five calls, just the first and the last change the value,
// hence 2.
TEST(Recording, TheCameraIsOnWhileAnyPageRecordsAndListenersHearChangesOnly) {
    QObject first, second;
    int told = 0;
    QObject::connect(&RecordingNow::camera(), &Listenable::changed, [&] { ++told; });
    RecordingNow::set(&first, true);
    RecordingNow::set(&first, true);
    RecordingNow::set(&second, true);
    RecordingNow::set(&first, false);
    EXPECT_TRUE(RecordingNow::camera().value());
    RecordingNow::set(&second, false);
    EXPECT_FALSE(RecordingNow::camera().value());
    EXPECT_EQ(told, 2);
    // The camera value outlives this test, while the connected function refers to the local
    // `told`, so it must be cut off before the test ends.
    QObject::disconnect(&RecordingNow::camera(), nullptr, nullptr, nullptr);

    // Part seconds are dropped, so 59900 ms is still "00:59". Minutes run on past the hour: 6005
    // seconds are 100 minutes and 5 seconds, "100:05".
    for (auto [elapsed, text] : {std::pair{59900ms, "00:59"}, std::pair{60000ms, "01:00"},
                                 std::pair{std::chrono::milliseconds(754000), "12:34"},
                                 std::pair{std::chrono::milliseconds(6005000), "100:05"}})
        EXPECT_EQ(recordingClock(elapsed), text);
}

TEST_F(Chrome, ThePillAndTheStopButtonSayWhatIsRecording) {
    RecordingPill idle(false, 7s, home);
    EXPECT_EQ(idle.text(), "NOT RECORDING \u00b7 00:07");
    EXPECT_TRUE(idle.isFlashing());
    // The spoken name is in normal case with a comma, apart from the capitals and the dot that are
    // drawn.
    EXPECT_EQ(idle.accessibleName(), "Not recording, 00:07");
    RecordingPill live(true, 5s, home);
    EXPECT_EQ(live.accessibleName(), "Recording, 00:05");
    EXPECT_FALSE(live.isFlashing());

    // An empty callback means there is nothing to stop, so the button is disabled. Without a
    // caption the text comes from the first argument; a given one, as below, takes its place.
    ReactionStopButton disabled(true, {}, std::nullopt, home);
    EXPECT_FALSE(disabled.button()->isEnabled());
    EXPECT_EQ(disabled.caption(), "Selfie camera recording");
    ReactionStopButton captioned(false, [] {}, "Saving", home);
    EXPECT_EQ(captioned.caption(), "Saving");
}
