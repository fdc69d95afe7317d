#include "platform/src/preferences.h"
#include "toolkit/src/animations.h"
#include "toolkit/src/navigator.h"
#include "ui/src/app_theme.h"
#include "ui/src/notification_bar.h"
#include "ui/src/pop_button.h"
#include "ui/src/velto_colours.h"
#include "ui/src/velto_fold_card.h"
#include "ui/src/velto_folds.h"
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
    QColor grey30 = blendOver(QColor::fromRgbF(0.62f, 0.62f, 0.62f, 0.30f), dark.scheme.surface);
    QColor blackTint = veltoTint(dark, Qt::black);
    EXPECT_NEAR(blackTint.redF(), grey30.redF(), 0.01) << "near black turns grey in dark mode";
    EXPECT_EQ(veltoTint(light, QColor(0xFFD32F2F), 0).rgba(), light.scheme.surface.rgba());
    EXPECT_EQ(VeltoTint::inkOn(dark, QColor(0xFF0288D1)).rgba(), 0xFF0288D1u);
    EXPECT_NE(VeltoTint::inkOn(light, QColor(0xFF0288D1)).rgba(), 0xFF0288D1u);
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
        Preferences prefs(path);
        VeltoFolds folds(prefs);
        VeltoFoldCard card(folds, "chat.settings.message_sound", "Message sound", "Chime", new QLabel("body"));
        EXPECT_FALSE(card.isOpen());
        QTest::mouseClick(card.header(), Qt::LeftButton);
        EXPECT_TRUE(card.isOpen());
        VeltoFoldCard given(folds, "chat.settings.message_sound", "Message sound", "", new QLabel("b"), false);
        EXPECT_FALSE(given.isOpen()) << "a given open value wins";
    }
    Preferences prefs(path);
    VeltoFolds folds(prefs);
    VeltoFoldCard card(folds, "chat.settings.message_sound", "Message sound", "Chime", new QLabel("body"));
    EXPECT_TRUE(card.isOpen());
    EXPECT_TRUE(folds.isOpen("unknown"));
}

namespace {
QWidget* samplePage(const Theme& theme, VeltoFolds& folds) {
    auto* page = new QWidget;
    Theme::provide(page, theme);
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
    auto* icons = new QHBoxLayout;
    for (QString name : {"settings", "chat", "photo_camera", "mic", "location_on", "check_circle_outline"})
        icons->addWidget(new VeltoIcon(name, 28, theme.scheme.primary));
    icons->addStretch();
    column->addLayout(icons);
    auto* swatches = new QHBoxLayout;
    for (int i = 0; i < 17; ++i) {
        auto* dot = new QLabel;
        dot->setFixedSize(18, 18);
        dot->setStyleSheet(QString("background: %1; border-radius: 9px;")
                               .arg(VeltoFriendPalette::of(i, theme.isDark()).name()));
        swatches->addWidget(dot);
    }
    swatches->addStretch();
    column->addLayout(swatches);
    column->addWidget(new PopButton("Send", [] {}, {}, page));
    column->addWidget(new PopButton("Busy", [] {}, {.small = true, .busy = true}, page));
    column->addWidget(new VeltoFoldCard(folds, "sample.open", "Text size", "Standard", new QLabel("Body"), true,
                                        false, page));
    column->addWidget(new VeltoFoldCard(folds, "sample.closed", "Message sound", "Chime", new QLabel("Body"), false,
                                        false, page));
    column->addStretch();
    return page;
}
}  // namespace

TEST(KitScreenshot, RendersTheSamplePageInLightAndDark) {
    AnimationsOff still;
    QTemporaryDir dir;
    Preferences prefs(QDir(dir.path()).filePath("p.json"));
    VeltoFolds folds(prefs);
    const QString out = QDir::current().filePath("kit_screenshots");
    QDir().mkpath(out);
    for (bool dark : {false, true}) {
        Theme theme = dark ? AppTheme::dark() : AppTheme::light();
        Navigator nav;
        Navigator::setRoot(&nav);
        Theme::provide(&nav, theme);
        nav.resize(420, 720);
        nav.show();
        nav.open(PageRoute::of([&] { return samplePage(theme, folds); }));
        NotificationBar::show(nav.current()->widget(), "Saved to your notes.",
                              {.action = BannerAction{"Undo", [] {}}});
        QImage image = nav.grab().toImage();
        NotificationBar::hide("Saved to your notes.");
        const QString file = QDir(out).filePath(dark ? "kit_dark.png" : "kit_light.png");
        EXPECT_TRUE(image.save(file)) << file.toStdString();
        EXPECT_EQ(image.size(), QSize(420, 720));
    }
}
