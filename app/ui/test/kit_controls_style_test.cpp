/*
 * Measures on rendered pixels whether tick boxes and radio buttons stand out from the page. For
 * each scheme and tick state it grabs the button, compares the pixels of its indicator with the
 * scheme's surface colour, and wants the best contrast ratio to reach 3.
 */
#include "toolkit/src/theme.h"
#include "ui/src/app_theme.h"
#include "ui/src/kit_controls_style.h"
#include <QAbstractButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

using namespace velto;

namespace {

// Channels run from 0 to 1 and are made linear before they are weighted. The weights add up to 1,
// so black gives 0 and white gives 1.
double relativeLuminance(const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The lighter colour goes on top, so the order of arguments does not matter. Equal colours give 1,
// and black on white gives 1.05 / 0.05 = 21.
double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest contrast any pixel of the button's indicator has against the page behind it.
double indicatorContrast(QAbstractButton* button, bool radio, const QColor& page) {
    QStyleOptionButton option;
    // Gives the option the button's own rectangle and state; without it the style would have no
    // size to place the indicator in.
    option.initFrom(button);
    const QRect box = button->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, button);
    const QImage shot = button->grab().toImage();
    // No ratio is lower than 1, so this start cannot raise the result.
    double best = 1;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) best = std::max(best, contrastRatio(shot.pixelColor(x, y), page));
    return best;
}

}  // namespace

// Unticked boxes and radio buttons were nearly black on a dark page; a control's edge should
// stand out at 3:1 at least, ticked or not, on either scheme.
TEST(KitControlsStyle, TickBoxesAndRadioButtonsStandOutOnEitherScheme) {
    KitControlsStyle::install();
    for (const bool dark : {false, true}) {
        const Theme theme = dark ? AppTheme::dark() : AppTheme::light();
        QWidget page;
        Theme::provide(&page, theme);
        page.setAutoFillBackground(true);
        auto* column = new QVBoxLayout(&page);
        auto* radio = new QRadioButton(&page);
        auto* box = new QCheckBox(&page);
        column->addWidget(radio);
        column->addWidget(box);
        page.resize(120, 80);
        page.show();
        for (const bool ticked : {false, true}) {
            radio->setChecked(ticked);
            box->setChecked(ticked);
            SCOPED_TRACE(testing::Message() << (dark ? "dark" : "light") << (ticked ? ", ticked" : ", unticked"));
            EXPECT_GE(indicatorContrast(radio, true, theme.scheme.surface), 3.0);
            EXPECT_GE(indicatorContrast(box, false, theme.scheme.surface), 3.0);
        }
    }
}
