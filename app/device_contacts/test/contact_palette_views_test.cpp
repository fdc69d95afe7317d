/*
 * Puts the palette strip and the palette swatches on screen as real widgets and finds their parts
 * through a ScreenProbe, by accessible name. The strip is checked for dot size, wrapping and
 * tooltip text, the swatches for role and look. Two tests rename a colour to HTML-like text, so
 * that a name read as markup anywhere on the way would no longer match.
 */
#include "device_contacts/src/ui/contact_palette_views.h"

#include "screen_probe.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/ui/tooltip.h"
#include "toolkit_core/src/clock.h"
#include "ui/src/overlays/velto_colour_sliders.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(ContactPaletteViews, StripDotsAreNamedByTheirColoursAndSizedByTheCaller) {
    ContactPaletteStrip strip(ContactPalette::pastel(), 20);
    strip.resize(400, strip.heightForWidth(400));
    strip.show();
    ScreenProbe probe(&strip);
    for (const PaletteColour& colour : ContactPalette::pastel().colours) {
        QWidget* dot = probe.widget(colour.name);
        ASSERT_TRUE(dot) << colour.name.toStdString();
        EXPECT_EQ(dot->size(), QSize(20, 20));
    }
    // The row wraps rather than running past a narrow width: eleven dots of 20 and gaps of 3.
    strip.resize(100, strip.heightForWidth(100));
    // Four dots fit into 100 (4 * 20 + 3 * 3 = 89, a fifth would need 112), so eleven dots take
    // three rows and two gaps: 66 high.
    EXPECT_GE(strip.heightForWidth(100), 3 * 20 + 2 * 3);
}

TEST(ContactPaletteViews, StripTooltipsShowColourNamesAsPlainText) {
    VirtualTime time;
    Navigator nav;
    nav.resize(400, 600);
    nav.show();
    ContactPalette palette = ContactPalette::bright();
    palette.colours[0].name = QStringLiteral("<b>Bold</b> grey");
    // Created before the page so that the test keeps its pointer; the builder below hands it to
    // the page, which owns it from setParent on.
    auto* strip = new ContactPaletteStrip(palette, 20);
    nav.open(PageRoute::of([=] {
        auto* page = new QWidget;
        strip->setParent(page);
        strip->setGeometry(20, 200, 360, 80);
        return page;
    }));
    ScreenProbe probe(strip);
    QWidget* dot = probe.widget("<b>Bold</b> grey");
    ASSERT_TRUE(dot);
    Tooltip* tip = dot->findChild<Tooltip*>();
    ASSERT_TRUE(tip);
    tip->show();
    ASSERT_TRUE(tip->isShown());
    const QLabel* label = tip->bubble()->findChild<QLabel*>();
    EXPECT_EQ(label->text(), "<b>Bold</b> grey");
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    tip->hide();
}

TEST(ContactPaletteViews, SwatchesAreButtonsNamedByTheirLabels) {
    ContactPalette palette = ContactPalette::ocean();
    palette.colours[1].name = QStringLiteral("<b>Lagoon</b>");
    ContactPaletteSwatches swatches(palette);
    swatches.resize(600, swatches.heightForWidth(600));
    swatches.show();
    ScreenProbe probe(&swatches);
    ASSERT_TRUE(probe.find("<b>Lagoon</b>", QAccessible::Button));
    auto* surf = qobject_cast<VeltoColourSwatch*>(probe.widget("Surf", QAccessible::Button));
    ASSERT_TRUE(surf);
    // Index 3 is the colour found as "Surf": its fill paints the swatch and its outline becomes
    // the ring.
    EXPECT_EQ(surf->look().colour, palette.colours[3].colour.fill);
    EXPECT_EQ(surf->look().ring, palette.colours[3].colour.outline);
    EXPECT_EQ(surf->look().size, 36);
    EXPECT_FALSE(surf->look().chosen);
    EXPECT_FALSE(surf->look().onTap);
}

}  // namespace
}  // namespace velto
