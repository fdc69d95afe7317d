#include "toolkit/src/theme.h"
#include "ui/src/app_theme.h"
#include "ui/src/controls/velto_form_controls.h"
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>
#include <QVector3D>
#include <gtest/gtest.h>

using namespace velto;

namespace {

// How far a pixel lies from every blend of two colours, in 0–255 channel steps.
float offTheBlend(const QColor& pixel, const QColor& from, const QColor& to) {
    const QVector3D p(pixel.red(), pixel.green(), pixel.blue());
    const QVector3D a(from.red(), from.green(), from.blue());
    const QVector3D b(to.red(), to.green(), to.blue());
    const QVector3D ab = b - a;
    const float t = std::clamp(QVector3D::dotProduct(p - a, ab) / std::max(1.0f, ab.lengthSquared()), 0.0f, 1.0f);
    return (p - (a + t * ab)).length();
}

}  // namespace

// The arrow of a drop-down is the kit's own glyph on the field's fill: the platform's square
// arrow button, drawn inside the rounded field with its own frame, cut the field's line.
TEST(VeltoDropdownLook, TheArrowIsAGlyphOnTheFieldsFill) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const Theme theme = dark ? AppTheme::dark() : AppTheme::light();
        QWidget page;
        Theme::provide(&page, theme);
        auto* column = new QVBoxLayout(&page);
        auto* dropdown = new VeltoDropdown(QVariant(1), {{QStringLiteral("This phone (all places)"), 1}},
                                           [](const QVariant&) {}, QStringLiteral("A"), &page);
        column->addWidget(dropdown);
        page.resize(240, 80);
        page.show();
        QComboBox* box = dropdown->box();
        QStyleOptionComboBox option;
        option.initFrom(box);
        const QRect arrow = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box);
        ASSERT_GT(arrow.width(), 0);
        const QImage shot = box->grab().toImage();
        const QColor fill = theme.components.fieldFill;
        const QColor ink = theme.scheme.onSurface;
        int glyph = 0;
        int strays = 0;
        // The rows inside the field's line, where only fill and arrow belong.
        for (int y = arrow.top() + 3; y <= arrow.bottom() - 3; ++y) {
            for (int x = arrow.left(); x <= std::min(arrow.right(), shot.width() - 4); ++x) {
                const QColor pixel = shot.pixelColor(x, y);
                if (offTheBlend(pixel, fill, ink) > 24) ++strays;
                else if (offTheBlend(pixel, ink, ink) < 60) ++glyph;
            }
        }
        EXPECT_EQ(strays, 0);
        EXPECT_GT(glyph, 4);

    }
}
