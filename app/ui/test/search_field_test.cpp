// The search field's hint stays readable on its filled field in both themes: the hint the
// member sees before typing had faded to near-invisible on the dark field.
#include "toolkit/src/text_controller.h"
#include "ui/src/app_theme.h"
#include "ui/src/controls/velto_search_field.h"

#include <QLineEdit>
#include <cmath>
#include <gtest/gtest.h>

namespace velto {
namespace {

double luminance(const QColor& colour) {
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

// The hint as painted over the field's fill, against that fill.
double hintContrast(const QColor& hint, const QColor& fill) {
    const double a = hint.alphaF();
    const QColor shown = QColor::fromRgbF(float(hint.redF() * a + fill.redF() * (1 - a)),
                                          float(hint.greenF() * a + fill.greenF() * (1 - a)),
                                          float(hint.blueF() * a + fill.blueF() * (1 - a)));
    const double first = luminance(shown);
    const double second = luminance(fill);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

TEST(VeltoSearchField, TheHintIsReadableOnTheFieldInLightAndDark) {
    for (const auto& [name, theme] : {std::pair{"light", AppTheme::light()}, std::pair{"dark", AppTheme::dark()}}) {
        QWidget page;
        Theme::provide(&page, theme);
        TextController text;
        auto* field = new VeltoSearchField(&text, "Search friends", &page);
        const QColor hint = field->input()->palette().color(QPalette::PlaceholderText);
        EXPECT_EQ(hint, VeltoSearchField::placeholderInk(theme)) << name;
        EXPECT_GE(hintContrast(hint, theme.components.fieldFill), 4.5) << name;
    }
}

}  // namespace
}  // namespace velto
