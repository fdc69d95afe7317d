/*
 * Checks the kit's colours, the theme's field lines and how fold cards keep their open state, then
 * draws a page of sample controls in both themes. Fold cards with the same key meet only through
 * the VeltoFolds they are given, which keeps its state in a Preferences file. For the pictures,
 * samplePage builds the page with rowOf, addKitMarks and addControls. The test asserts only that
 * each PNG is saved and has the right size, so a changed look has to be judged by eye.
 */
#include "platform/src/preferences.h"
#include "toolkit/src/animations.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/ui/badge.h"
#include "toolkit/src/ui/chip.h"
#include "toolkit/src/ui/linear_progress.h"
#include "toolkit/src/ui/list_row.h"
#include "toolkit/src/ui/segmented_buttons.h"
#include "toolkit/src/ui/text_field.h"
#include "toolkit/src/ui/toggle_switch.h"
#include "ui/src/app_theme.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/neon_icon.h"
#include "ui/src/controls/pop_button.h"
#include "ui/src/controls/text_size_card.h"
#include "ui/src/controls/velto_badge.h"
#include "ui/src/controls/velto_card.h"
#include "ui/src/controls/velto_composer_icons.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_folds.h"
#include "ui/src/controls/velto_label_pill.h"
#include "ui/src/controls/velto_row_mark.h"
#include "ui/src/controls/velto_status_tile.h"
#include "ui/src/controls/velto_tool_button.h"
#include "ui/src/velto_colours.h"
#include "ui/src/velto_icons.h"
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace velto;

TEST(VeltoColours, TintsFillsAndInks) {
    Theme light = AppTheme::light(), dark = AppTheme::dark();
    // The expected value is a 0.62 grey laid at 30% over the dark surface, compared on the red
    // channel with room for rounding.
    QColor grey30 = blendOver(QColor::fromRgbF(0.62f, 0.62f, 0.62f, 0.30f), dark.scheme.surface);
    QColor blackTint = veltoTint(dark, Qt::black);
    EXPECT_NEAR(blackTint.redF(), grey30.redF(), 0.01) << "near black turns grey in dark mode";
    EXPECT_EQ(veltoTint(light, QColor(0xFFD32F2F), 0).rgba(), light.scheme.surface.rgba());
    EXPECT_EQ(VeltoTint::inkOn(dark, QColor(0xFF0288D1)).rgba(), 0xFF0288D1u);
    EXPECT_NE(VeltoTint::inkOn(light, QColor(0xFF0288D1)).rgba(), 0xFF0288D1u);
    // Valid indexes run from 0 to 16; one past the end, a negative one and a missing one fall back
    // to grey, which is lighter in dark mode (0x9E against 0x75).
    for (std::optional<int> bad : {std::optional<int>(17), std::optional<int>(-1), std::optional<int>()}) {
        EXPECT_EQ(VeltoFriendPalette::of(bad, false).rgba(), 0xFF757575u);
        EXPECT_EQ(VeltoFriendPalette::of(bad, true).rgba(), 0xFF9E9E9Eu);
    }
    EXPECT_EQ(VeltoFriendPalette::of(8, true).rgba(), 0xFF7C9BFFu);
    TextStyle red = TextStyle(14).withColour(Qt::red);
    EXPECT_EQ(veltoNameStyle(red).colour, QColor(Qt::red));
    EXPECT_EQ(veltoNameStyle(red).weight, 700);
    EXPECT_EQ(VeltoChatLook{}.channelColour().rgba(), 0xFFD81B60u);
}

TEST(AppTheme, FieldLinesByState) {
    Theme t = AppTheme::light();
    // Of the three flags, the last one alone moves the width between 1.6 and 1.0, and clearing the
    // first takes the error colour away.
    EXPECT_EQ(AppTheme::fieldLine(t, true, true, true).width, 1.6);
    EXPECT_EQ(AppTheme::fieldLine(t, true, true, false).width, 1.0);
    EXPECT_EQ(AppTheme::fieldLine(t, true, true, true).colour, t.scheme.error);
    EXPECT_NE(AppTheme::fieldLine(t, false, true, true).colour, t.scheme.error);
    EXPECT_EQ(AppTheme::fieldBorder(), 16);
}

TEST(VeltoFoldCard, RemembersItsStateAcrossARestart) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("preferences.json");
    {
        // These objects are destroyed at the end of the block, before the same path is opened
        // again, so the state found below comes from the file.
        Preferences prefs(path);
        VeltoFolds folds(prefs);
        VeltoFoldCard card(folds, "chat.settings.message_sound", {.title = "Message sound", .subtitle = "Chime", .body = new QLabel("body")});
        EXPECT_FALSE(card.isOpen());
        QTest::mouseClick(card.header(), Qt::LeftButton);
        EXPECT_TRUE(card.isOpen());
        VeltoFoldCard given(folds, "chat.settings.message_sound", {.title = "Message sound", .body = new QLabel("b")}, false);
        EXPECT_FALSE(given.isOpen()) << "a given open value wins";
    }
    Preferences prefs(path);
    VeltoFolds folds(prefs);
    VeltoFoldCard card(folds, "chat.settings.message_sound", {.title = "Message sound", .subtitle = "Chime", .body = new QLabel("body")});
    EXPECT_TRUE(card.isOpen());
    // An unstored key reads as open here, although the card above started closed on its unstored
    // key, so the card does not depend on this default.
    EXPECT_TRUE(folds.isOpen("unknown"));
}

TEST(VeltoFoldCard, SharedKeysAndGivenOpenValues) {
    AnimationsOff still;
    QTemporaryDir dir;
    Preferences prefs(QDir(dir.path()).filePath("preferences.json"));
    VeltoFolds folds(prefs);
    VeltoFoldCard first(folds, "chat.settings.pace", {.title = "Pace", .body = new QLabel("b")});
    VeltoFoldCard second(folds, "chat.settings.pace", {.title = "Pace", .body = new QLabel("b")});
    // This stores open under the shared key. The second card read the key when it was built and
    // does not follow the change; the third, built below, finds it.
    first.toggle();
    EXPECT_FALSE(second.isOpen()) << "a card already shown keeps its state";
    VeltoFoldCard later(folds, "chat.settings.pace", {.title = "Pace", .body = new QLabel("b")});
    EXPECT_TRUE(later.isOpen());
    later.setGivenOpen(false);
    EXPECT_FALSE(later.isOpen());
    EXPECT_TRUE(folds.isOpen("chat.settings.pace")) << "a given value is not remembered";
    // The toggle opens the card while its last given value is still false. Giving false again is
    // no change and is ignored, so a parent that repeats its value does not undo the user's tap.
    later.toggle();
    later.setGivenOpen(false);
    EXPECT_TRUE(later.isOpen()) << "the same given value again changes nothing";
    EXPECT_TRUE(later.panel()->bodyShown());
}

namespace {
// The returned layout has no parent, so the caller must hand it to addLayout, which takes
// ownership. The stretch at the end takes the spare width and keeps the widgets at the left.
QHBoxLayout* rowOf(std::initializer_list<QWidget*> widgets) {
    auto* row = new QHBoxLayout;
    for (QWidget* w : widgets) row->addWidget(w, 0, Qt::AlignVCenter);
    row->addStretch();
    return row;
}

void addControls(QVBoxLayout* column, const Theme& theme, QWidget* page) {
    auto* chip = new Chip("Unread", true, page);
    chip->setSelected(true);
    column->addLayout(rowOf({new ToggleSwitch(true, page), new ToggleSwitch(false, page), chip,
                             new Chip("Groups", true, page), new Badge(new VeltoIcon("chat", 24, theme.scheme.primary),
                                                                       QString("3"), page)}));
    column->addWidget(new SegmentedButtons({"Day", "Week", "Month"}, 1, page));
    auto* progress = new LinearProgress(0.6, page);
    column->addWidget(progress);
    // The field needs the controller at construction, so the controller is made first without a
    // parent and then given to the field, which deletes it along with itself. Its four characters
    // fill maxLength exactly.
    auto* pin = new TextController("1234");
    auto* field = new TextField(pin, {.label = "PIN", .hint = "Four digits", .error = "The PIN is wrong.",
                                      .maxLength = 4, .obscure = true}, page);
    pin->setParent(field);
    column->addWidget(field);
}

void addKitMarks(QVBoxLayout* column, const Theme& theme, QWidget* page) {
    column->addLayout(rowOf({new VeltoPlusIcon(34, page), new VeltoSendIcon(44, std::nullopt, std::nullopt, page),
                             new VeltoSendIcon(44, QString("mic"), QColor(0xFF0288D1), page),
                             new NeonIcon("star", 28, page), new VeltoBadge("bolt", 38, page),
                             new SelectTick(true, 24, page), new SelectTick(false, 24, page),
                             new VeltoToolButton("brush", "Draw", [] {}, page)}));
    column->addLayout(rowOf({new VeltoLabelPill("Beta", QColor(0xFF6A1B9A), std::nullopt, QString("bolt"), page),
                             new VeltoOnOffPill(true, page),
                             new VeltoRowMark("check", QColor(0xFF43A047), nullptr, page),
                             veltoBusyDot(16, theme.scheme.primary, page)}));
    column->addWidget(new VeltoStatusTile("lock", "Encryption", VeltoStatus::partly, "Partly", "2 of 3 devices",
                                          [] {}, page));
    column->addWidget(new ListRow({.leading = new VeltoIcon("person_add", 24, theme.scheme.primary),
                                   .title = "Invite a friend",
                                   .subtitle = "Share a link that opens a chat with you, on any device they use.",
                                   .trailing = new VeltoRowMark("open_in_new", theme.scheme.primary)},
                                  page));
}

// Returns a page without a parent, for a route's builder to hand on. The theme is provided before
// any child is made, so a control that looks up its parent's theme while being built finds this
// one.
QWidget* samplePage(const Theme& theme, VeltoFolds& folds) {
    auto* page = new QWidget;
    Theme::provide(page, theme);
    // A child widget does not paint its background by default; this makes Qt fill it with the
    // palette's Window colour set below.
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, theme.scheme.surface);
    pal.setColor(QPalette::WindowText, theme.scheme.onSurface);
    page->setPalette(pal);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 80, 16, 16);
    auto* title = new QLabel("Velto kit", page);
    theme.text.titleLarge.withWeight(700).withColour(theme.scheme.onSurface).applyTo(title);
    column->addWidget(title);
    auto* swatches = new QHBoxLayout;
    // The 17 swatches cover indexes 0 to 16, the palette's whole range; index 17 would give the
    // fallback grey. The radius of 7 is half of 14, which makes each square a circle.
    for (int i = 0; i < 17; ++i) {
        auto* dot = new QLabel;
        dot->setFixedSize(14, 14);
        dot->setStyleSheet(QString("background: %1; border-radius: 7px;")
                               .arg(VeltoFriendPalette::of(i, theme.isDark()).name()));
        swatches->addWidget(dot);
    }
    swatches->addStretch();
    column->addLayout(swatches);
    addKitMarks(column, theme, page);
    addControls(column, theme, page);
    column->addLayout(rowOf({new PopButton("Send", [] {}, {}, page),
                             new PopButton("Busy", [] {}, {.small = true, .busy = true}, page)}));
    column->addWidget(new TextSizeCard("sample.text_size", folds, page));
    // The given open value, true here and false for the next card, outranks a stored one, so the
    // picture shows one open and one closed card whatever folds holds.
    column->addWidget(new VeltoFoldCard(folds, "sample.open",
                                        {.icon = "notifications", .title = "Message sound", .subtitle = "Chime",
                                         .warning = true, .body = new QLabel("Body")},
                                        true, false, page));
    column->addWidget(new VeltoFoldCard(folds, "sample.closed",
                                        {.icon = "lock", .title = "Privacy", .subtitle = "Friends only",
                                         .checks = {{"PIN", true}, {"Backup", false}}, .body = new QLabel("Body")},
                                        false, false, page));
    column->addWidget(new VeltoCard(new QLabel("A card on the bevel"), {16, 12, 16, 12}, {0, 4, 0, 4}, page));
    column->addStretch();
    return page;
}
}  // namespace

TEST(KitScreenshot, RendersTheSamplePageInLightAndDark) {
    AnimationsOff still;
    QTemporaryDir dir;
    Preferences prefs(QDir(dir.path()).filePath("p.json"));
    VeltoFolds folds(prefs);
    // The pictures go under the working directory, not the temporary one, so they outlast the
    // test.
    const QString out = QDir::current().filePath("kit_screenshots");
    QDir().mkpath(out);
    for (bool dark : {false, true}) {
        Theme theme = dark ? AppTheme::dark() : AppTheme::light();
        // nav is declared after theme, so it is destroyed first, and the builder's references to
        // theme and folds stay valid for as long as nav lives.
        Navigator nav;
        Navigator::setRoot(&nav);
        Theme::provide(&nav, theme);
        nav.resize(440, 1280);
        nav.show();
        nav.open(PageRoute::of([&] { return samplePage(theme, folds); }));
        NotificationBar::show(nav.current()->widget(), "Saved to your notes.",
                              {.action = BannerAction{"Undo", [] {}}});
        QImage image = nav.grab().toImage();
        NotificationBar::hide("Saved to your notes.");
        const QString file = QDir(out).filePath(dark ? "kit_dark.png" : "kit_light.png");
        EXPECT_TRUE(image.save(file)) << file.toStdString();
        // grab() returns device pixels, so this size holds at a device pixel ratio of 1.
        EXPECT_EQ(image.size(), QSize(440, 1280));
    }
}
