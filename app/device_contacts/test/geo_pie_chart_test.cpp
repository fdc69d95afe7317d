// The pie chart's rules without widgets (the fold to eight, the percent words, the tap test and
// when the disc repaints), and which legend rows a member can pick.
#include "device_contacts/src/ui/geo_pie_chart.h"

#include "navigator_window.h"
#include "screen_probe.h"

#include "ui/src/app_theme.h"

#include <QApplication>
#include <QImage>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace velto {

namespace {

// Feeds made-up places to the chart's plain functions and then to the widget. The first eight
// counts fall from 10 to 3 and any further ones take laterCounts, so places(10, 2) ends in two
// places of 2. The functions fold the entries into coloured slices, word the shares and find the
// slice under a point; the widget tests check that legend, disc and accessible names agree with
// them. The total is passed to the chart separately and need not be the sum of the counts.
QList<PieSlice> places(int count, int laterCounts = 1) {
    QList<PieSlice> entries;
    for (int i = 0; i < count; ++i) entries.append({i < 8 ? 10 - i : laterCounts, QStringLiteral("P%1").arg(i + 1)});
    return entries;
}

QStringList labelsOf(const QList<GeoSlice>& slices) {
    QStringList labels;
    for (const GeoSlice& slice : slices) labels << slice.label;
    return labels;
}

}  // namespace

TEST(GeoPieRules, TheFirstEightGetTheirColoursAndTheRestIsOther) {
    const QList<QColor> light = geoSliceColours(Brightness::light);
    const QColor other = geoOtherColour(Brightness::light);
    // Exactly eight places fill the eight colours and leave nothing to fold.
    EXPECT_EQ(foldToTopEight(places(8), light, other).size(), 8);
    const QList<GeoSlice> nine = foldToTopEight(places(10, 2), light, other);
    ASSERT_EQ(nine.size(), 9);
    // The ninth and tenth place have 2 each, so Other is 4 and comes last in its own colour.
    EXPECT_EQ(nine.last(), (GeoSlice{"Other", 4, other}));
    EXPECT_EQ(nine[7].colour, light[7]);
    EXPECT_EQ(labelsOf(foldToTopEight(places(11, 0), light, other)).last(), "P8") << "later counts of zero add no Other";
    // The two brightnesses have separate columns of colours, which differ in the first and agree
    // in the sixth.
    EXPECT_NE(geoSliceColours(Brightness::dark)[0], light[0]);
    EXPECT_EQ(geoSliceColours(Brightness::dark)[5], light[5]);
}

TEST(GeoPieRules, PercentWords) {
    // A share above zero but under one percent is never rounded: 1 of 200 is 0.5% and reads "<1%".
    // From there on it rounds to the nearest, so 1 of 40, or 2.5%, gives 3%. A total of zero
    // counts as one, which makes 3 of 0 read 300%.
    const struct {
        int count;
        int total;
        const char* words;
    } cases[] = {{0, 5, "0%"}, {1, 200, "<1%"}, {1, 250, "<1%"}, {1, 40, "3%"}, {1, 3, "33%"},
                 {2, 3, "67%"}, {5, 5, "100%"}, {3, 0, "300%"}};
    for (const auto& c : cases) EXPECT_EQ(geoPercent(c.count, c.total), c.words) << c.count << " of " << c.total;
}

TEST(GeoPieRules, TheTapTestGoesClockwiseFromTheTop) {
    // Of four parts, A takes the first quarter from the top, B the half from 90 to 270 degrees,
    // and C the last quarter. With a side of 168 the centre is (84, 84) and the radius 84.
    const QList<GeoSlice> slices = {{"A", 1, Qt::red}, {"B", 2, Qt::green}, {"C", 1, Qt::blue}};
    const double side = 168;
    EXPECT_EQ(geoSliceAt({85, 10}, slices, side), "A") << "just right of the top";
    EXPECT_EQ(geoSliceAt({83, 10}, slices, side), "C") << "just left of the top";
    EXPECT_EQ(geoSliceAt({84, 0}, slices, side), "A") << "the rim counts as inside";
    // This point lies at exactly 90 degrees, where A ends and B begins.
    EXPECT_EQ(geoSliceAt({168, 84}, slices, side), "A") << "a boundary belongs to the earlier slice";
    EXPECT_EQ(geoSliceAt({84, 160}, slices, side), "B");
    // The corner is about 116 from the centre, beyond the radius.
    EXPECT_EQ(geoSliceAt({2, 2}, slices, side), std::nullopt) << "outside the disc";
    // Slices that add up to nothing have no angles, so even a point within the disc finds none.
    const QList<GeoSlice> empty = {{"A", 0, Qt::red}, {"B", 0, Qt::green}};
    EXPECT_EQ(geoSliceAt({85, 10}, empty, side), std::nullopt);
}

TEST(GeoPieRules, TheDiscRepaintsOnlyForOtherSlicesOrSeparator) {
    const QList<GeoSlice> slices = {{"A", 1, Qt::red}, {"B", 2, Qt::green}};
    QList<GeoSlice> recoloured = slices;
    recoloured[1].colour = Qt::blue;
    // The slices are compared by value: an equal list asks for no repaint, while one changed
    // colour or a missing slice does.
    EXPECT_FALSE(GeoPie::shouldRepaint(slices, Qt::white, QList<GeoSlice>(slices), Qt::white));
    EXPECT_TRUE(GeoPie::shouldRepaint(slices, Qt::white, slices, Qt::black));
    EXPECT_TRUE(GeoPie::shouldRepaint(slices, Qt::white, recoloured, Qt::white));
    EXPECT_TRUE(GeoPie::shouldRepaint(slices, Qt::white, slices.mid(0, 1), Qt::white));
}

// The window comes from a base, which is constructed before the probe that takes its address.
struct GeoChartScreen : ::testing::Test, testing_support::NavigatorWindow {
    ScreenProbe probe{&window};
};

TEST_F(GeoChartScreen, OnlyPlacesOfAChartWithATapCanBePickedAndOtherNever) {
    QStringList picked;
    // The shares are of 60: P1 has 10, or 17%, and the ninth place alone becomes Other with 1, or
    // 2%.
    auto* chart = new GeoPieChart(places(9), 60, 168, [&](const QString& label) { picked << label; }, home);
    chart->resize(500, 400);
    chart->show();
    ASSERT_TRUE(probe.click("P1, 10, 17%", QAccessible::Button));
    EXPECT_FALSE(probe.widget("Other, 1, 2%", QAccessible::Button));
    // The disc is read as a picture of its shares.
    EXPECT_TRUE(probe.widget("P1 17%, P2 15%, P3 13%, P4 12%, P5 10%, P6 8%, P7 7%, P8 5%, Other 2%",
                             QAccessible::Graphic));
    EXPECT_TRUE(probe.shows("Other"));
    QTest::mouseClick(chart->pie(), Qt::LeftButton, {}, QPoint(85, 10));
    // One pixel left of the top lies in the last slice, which is Other. The two picks of P1 are
    // from its legend row and from the tap to the right.
    QTest::mouseClick(chart->pie(), Qt::LeftButton, {}, QPoint(83, 10));
    EXPECT_EQ(picked, QStringList({"P1", "P1"})) << "a tap on Other picks nothing";
    EXPECT_TRUE(chart->sideBySide());
    chart->resize(300, 600);
    EXPECT_FALSE(chart->sideBySide());

    // In a column, the chart is as tall as its arrangement at the column's width.
    QWidget column;
    auto* rows = new QVBoxLayout(&column);
    auto* laidOut = new GeoPieChart(places(3), 27, 168, {}, &column);
    rows->addWidget(laidOut);
    // The stretch takes the spare height, so the chart gets the height it asks for and no more.
    rows->addStretch();
    column.resize(600, 900);
    column.show();
    // The layout works on posted events, so the sizes are read after these have run.
    QApplication::processEvents();
    EXPECT_TRUE(laidOut->sideBySide());
    // Side by side, the legend of three rows is no taller than the disc, and the height is the
    // disc's side.
    EXPECT_EQ(laidOut->height(), 168);
    column.resize(340, 900);
    QApplication::processEvents();
    EXPECT_FALSE(laidOut->sideBySide());
    EXPECT_GT(laidOut->height(), 168 + 16) << "the legend under the pie";

    // An empty callback makes the chart one to read: its rows are not offered as buttons.
    auto* still = new GeoPieChart(places(2), 19, 168, {}, home);
    still->show();
    EXPECT_FALSE(probe.widget("P2, 9, 47%", QAccessible::Button));
}

// "Switching the theme repaints the pie": the slices and the separators take the other column.
TEST_F(GeoChartScreen, SwitchingTheThemeRepaintsThePieInTheOtherColumn) {
    QStringList picked;
    auto* chart = new GeoPieChart(places(3), 27, 168, [&](const QString& label) { picked << label; }, home);
    chart->resize(500, 400);
    chart->show();
    // P1 (10 of 27) from the top clockwise, P3 (8 of 27) last, a separator straight up.
    const QPoint first(127, 59), last(41, 59), separator(83, 30);
    // Grabs the disc anew for each reading, so a colour from before the switch cannot linger.
    const auto colourAt = [&](QPoint at) { return chart->pie()->grab().toImage().pixelColor(at).rgb(); };
    const auto expectColumn = [&](Brightness brightness, const Theme& theme) {
        const QList<QColor> colours = geoSliceColours(brightness);
        EXPECT_EQ(colourAt(first), colours[0].rgb());
        EXPECT_EQ(colourAt(last), colours[2].rgb());
        // The separators take the colour of the surface behind the chart, with the plain surface
        // when the theme gives no low container.
        EXPECT_EQ(colourAt(separator), theme.scheme.surfaceContainerLow.value_or(theme.scheme.surface).rgb());
        EXPECT_EQ(chart->slices()[0].colour.rgb(), colours[0].rgb());
    };
    {
        SCOPED_TRACE("light");
        expectColumn(Brightness::light, AppTheme::light());
    }
    // The theme is changed on the window alone. The chart is neither rebuilt nor told, so it has
    // to notice by itself.
    Theme::provide(&window, AppTheme::dark());
    {
        SCOPED_TRACE("dark");
        expectColumn(Brightness::dark, AppTheme::dark());
    }
    // The slices, their names and their shares stay, and so does the tap test.
    EXPECT_TRUE(probe.widget("P1 37%, P2 33%, P3 30%", QAccessible::Graphic));
    EXPECT_TRUE(probe.widget("P1, 10, 37%", QAccessible::Button));
    // The same two points are tapped after the switch and still find P1 and P3.
    QTest::mouseClick(chart->pie(), Qt::LeftButton, {}, first);
    QTest::mouseClick(chart->pie(), Qt::LeftButton, {}, last);
    EXPECT_EQ(picked, QStringList({"P1", "P3"}));
    Theme::provide(&window, AppTheme::light());
    {
        SCOPED_TRACE("light again");
        expectColumn(Brightness::light, AppTheme::light());
    }
}

}  // namespace velto
