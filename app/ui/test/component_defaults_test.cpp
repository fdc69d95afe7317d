#include "toolkit/src/navigator.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/ui/segmented_buttons.h"
#include "toolkit/src/ui/toggle_switch.h"
#include "toolkit/src/ui/tooltip.h"
#include "ui/src/app_theme.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_search_field.h"
#include "ui/src/kit_controls_style.h"
#include "ui/src/page_frame.h"
#include <QCheckBox>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace velto;

namespace {

// A window in the app's light theme, as the app's pages are.
struct AppThemed : ::testing::Test {
    Theme theme = AppTheme::light();
    QWidget window;
    QVBoxLayout* column = new QVBoxLayout(&window);
    AppThemed() {
        Theme::setAppThemes(AppTheme::light(), AppTheme::dark());
        Theme::setDarkMode(false);
        Theme::provide(&window, theme);
        window.resize(360, 400);
    }
    ~AppThemed() override { Theme::setAppThemes(fallbackTheme(false), fallbackTheme(true)); }
};

// How many pixels of the picture are near that colour.
int pixelsNear(const QImage& picture, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) + qAbs(c.green() - colour.green()) + qAbs(c.blue() - colour.blue()) < 40)
                ++count;
        }
    return count;
}

}  // namespace

TEST_F(AppThemed, FilledAndOutlinedButtonsSpanTheWidthAt52WithRoundEnds) {
    auto* filled = new VeltoButton(VeltoButton::Kind::filled, "Log in", {}, &window);
    auto* outlined = new VeltoButton(VeltoButton::Kind::outlined, "Sign up", {}, &window);
    column->addWidget(filled);
    column->addWidget(outlined);
    window.show();
    for (VeltoButton* button : {filled, outlined}) {
        EXPECT_EQ(button->height(), 52);
        EXPECT_EQ(button->width(), window.contentsRect().width() - column->contentsMargins().left() -
                                       column->contentsMargins().right());
        EXPECT_EQ(button->font().pixelSize(), int(theme.text.titleMedium.size));
        EXPECT_EQ(button->font().weight(), QFont::DemiBold);
    }
    // Drawn in place, over the window's background.
    const QImage picture = window.grab(filled->geometry()).toImage();
    EXPECT_EQ(picture.pixelColor(picture.width() / 2, 4).rgb(), theme.scheme.primary.rgb());
    EXPECT_NE(picture.pixelColor(3, 3).rgb(), theme.scheme.primary.rgb()) << "the ends are round";
    const QImage side = window.grab(outlined->geometry()).toImage();
    EXPECT_GT(pixelsNear(side.copy(side.width() / 2 - 10, 0, 20, 2), *theme.scheme.outlineVariant), 0)
        << "the outline is in the outline variant";
}

TEST_F(AppThemed, ATonalButtonHasTheFilledShapeOnTheSecondaryContainer) {
    auto* tonal = new VeltoButton(VeltoButton::Kind::tonal, "Add people", "person_add", &window);
    column->addWidget(tonal);
    window.show();
    EXPECT_EQ(tonal->height(), 52);
    const QImage picture = window.grab(tonal->geometry()).toImage();
    EXPECT_EQ(picture.pixelColor(picture.width() / 2, 4).rgb(), theme.scheme.secondaryContainer->rgb());
    EXPECT_NE(picture.pixelColor(3, 3).rgb(), theme.scheme.secondaryContainer->rgb()) << "the ends are round";
    EXPECT_GT(pixelsNear(picture, *theme.scheme.onSecondaryContainer), 0) << "the label and icon are in its ink";
}

TEST_F(AppThemed, ALabelTooLongForTheButtonIsCutWithItsWholeTextAsTooltip) {
    const QString label = "Someone else, by ID #, pin or @handle, or a friend of a friend";
    auto* button = new VeltoButton(VeltoButton::Kind::outlined, label, "add", &window);
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    column->addWidget(button);
    window.show();
    EXPECT_EQ(button->toolTip(), label);
    EXPECT_EQ(button->accessibleName(), label);
    // The label keeps within the padding instead of running off both ends.
    const QImage picture = button->grab().toImage();
    const int edge = 12;
    EXPECT_EQ(pixelsNear(picture.copy(0, 8, edge, picture.height() - 16), theme.scheme.primary), 0);
    EXPECT_EQ(pixelsNear(picture.copy(picture.width() - edge, 8, edge, picture.height() - 16), theme.scheme.primary), 0);

    window.resize(1600, 400);
    QCoreApplication::processEvents();
    EXPECT_TRUE(button->toolTip().isEmpty()) << "the whole label shows";
}

TEST_F(AppThemed, TheSwitchShowsACheckOnlyWhileOn) {
    auto* on = new ToggleSwitch(true, &window);
    auto* off = new ToggleSwitch(false, &window);
    column->addWidget(on);
    column->addWidget(off);
    window.show();
    const QColor mark = *theme.scheme.onPrimaryContainer;
    EXPECT_GT(pixelsNear(on->grab().toImage(), mark), 6);
    EXPECT_EQ(pixelsNear(off->grab().toImage(), mark), 0);

    Theme noCheck = theme;
    noCheck.components.switchCheckSize = 0;
    Theme::provide(on, noCheck);
    EXPECT_EQ(pixelsNear(on->grab().toImage(), mark), 0);
}

TEST_F(AppThemed, TooltipsCastTheirShadowAndKeepOffTheSides) {
    Navigator nav;
    Theme::provide(&nav, theme);
    nav.resize(400, 600);
    nav.show();
    auto* corner = new QPushButton("Menu");
    nav.open(PageRoute::of([=] {
        auto* page = new QWidget;
        corner->setParent(page);
        corner->setGeometry(0, 300, 40, 40);
        return page;
    }));
    Tooltip* tip = Tooltip::attach(corner, "Open the menu of this chat");
    tip->show();
    ASSERT_TRUE(tip->isShown());
    EXPECT_EQ(tip->bubble()->geometry().left(), 16);
    auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(tip->bubble()->graphicsEffect());
    ASSERT_TRUE(shadow);
    EXPECT_EQ(shadow->blurRadius(), 8);
    EXPECT_EQ(shadow->color().rgba(), 0x40000000u);
    tip->hide();
}

TEST_F(AppThemed, ThePageTitleIsTheLargeTitleAtWeight600) {
    auto* page = new PageFrame("Friends", &window);
    column->addWidget(page);
    window.show();
    auto* title = page->findChild<QLabel*>("pageTitle");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->font().weight(), QFont::DemiBold);
    EXPECT_EQ(title->font().pixelSize(), int(theme.text.titleLarge.size));
    EXPECT_EQ(title->palette().color(QPalette::WindowText), theme.scheme.onSurface);
}

TEST_F(AppThemed, TheSearchFieldTakesTheSearchBarsLookFromTheTheme) {
    TextController text;
    auto* standard = new VeltoSearchField(&text, "Search friends", &window);
    column->addWidget(standard);
    QWidget own;
    Theme look = theme;
    look.components.searchBarHeight = 60;
    look.components.searchBarRadius = 2;
    look.components.searchBarSide = {QColor(Qt::red), 2};
    look.components.searchBarBackground = QColor(Qt::blue);
    look.components.searchBarPadding = QMargins(30, 0, 30, 0);
    Theme::provide(&own, look);
    own.resize(360, 100);
    auto* field = new VeltoSearchField(&text, "Search friends", &own);
    field->resize(300, field->height());
    window.show();
    own.show();

    EXPECT_EQ(standard->height(), 44);
    const QImage rounded = standard->grab().toImage();
    EXPECT_EQ(pixelsNear(rounded.copy(0, 0, 3, 3), *theme.scheme.outlineVariant), 0) << "corners of radius 24";

    EXPECT_EQ(field->height(), 60);
    const QImage drawn = field->grab().toImage();
    EXPECT_GT(pixelsNear(drawn.copy(drawn.width() / 2, 0, 1, 2), Qt::red), 0) << "its side";
    EXPECT_GT(pixelsNear(drawn.copy(0, 0, 3, 3), Qt::red), 0) << "corners of its small radius";
    EXPECT_GT(pixelsNear(drawn.copy(drawn.width() - 20, drawn.height() / 2, 1, 1), Qt::blue), 0) << "its background";
    EXPECT_GE(field->input()->mapTo(field, QPoint(0, 0)).x(), 30 + 24) << "its padding before the search icon";
}

TEST_F(AppThemed, TickBoxCornersAndSegmentEndsFollowTheTheme) {
    KitControlsStyle::install();
    const auto ticked = [this](double radius) {
        Theme look = theme;
        look.components.checkboxRadius = radius;
        auto* holder = new QWidget(&window);
        Theme::provide(holder, look);
        auto* box = new QCheckBox(holder);
        box->setChecked(true);
        holder->show();
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        // The box's own corner, just inside its outer edge.
        return box->grab().toImage().pixelColor(indicator.topLeft() + QPoint(2, 2));
    };
    window.show();
    EXPECT_EQ(ticked(0).rgb(), theme.scheme.primary.rgb()) << "square corners";
    EXPECT_NE(ticked(6).rgb(), theme.scheme.primary.rgb()) << "round corners of radius 6";

    const auto firstEnd = [this](bool stadium) {
        Theme look = theme;
        look.components.segmentedButtonStadium = stadium;
        auto* holder = new QWidget(&window);
        Theme::provide(holder, look);
        auto* segments = new SegmentedButtons({"Day", "Week"}, 0, holder);
        segments->resize(240, 40);
        holder->show();
        QPushButton* first = segments->segment(0);
        const QRect drawn(first->mapTo(holder, QPoint(0, 0)), first->size());
        return holder->grab(drawn).toImage().pixelColor(2, 2);
    };
    const QColor chosen = theme.scheme.primaryContainer.value_or(theme.scheme.secondary);
    EXPECT_NE(firstEnd(true).rgb(), chosen.rgb()) << "a round end";
    EXPECT_EQ(firstEnd(false).rgb(), chosen.rgb()) << "a square end";
}
