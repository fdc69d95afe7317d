/*
 * Renders palettes of made-up colours to PNG, decodes the bytes again and checks the picture's
 * size and single pixels. The sample points are worked out from a fixed grid of five discs to a
 * row, so a change to the layout has to be matched here.
 */
#include "device_contacts/src/contact_palette_picture.h"

#include "toolkit_core/src/tasks.h"

#include <QImage>
#include <cstdlib>
#include <utility>
#include <gtest/gtest.h>

namespace velto {
namespace {

// Colours far apart from each other and from white, so that each sample says whose it is.
ContactPalette pictured(int colours) {
    ContactPalette palette;
    palette.name = QStringLiteral("Sampled");
    // The hues are spread evenly round the circle and each outline sits opposite its fill. With 24
    // colours the step is 15 degrees: colour 5 has fill hue 75 and outline hue 255.
    for (int i = 0; i < colours; ++i) {
        const QColor fill = QColor::fromHsv(i * 360 / colours, 200, 230);
        const QColor outline = QColor::fromHsv((i * 360 / colours + 180) % 360, 255, 90);
        palette.colours.append({QStringLiteral("Colour %1").arg(i), {fill.toRgb(), outline.toRgb()}});
    }
    return palette;
}

void expectColour(const QImage& picture, int x, int y, const QColor& expected, const QString& what) {
    const QColor actual = picture.pixelColor(x, y);
    // The three channel differences are summed, so an error of 2 in each still passes and 7 in one
    // does not.
    EXPECT_LE(std::abs(actual.red() - expected.red()) + std::abs(actual.green() - expected.green()) +
                  std::abs(actual.blue() - expected.blue()),
              6)
        << what.toStdString() << " at " << x << "," << y << ": " << actual.name().toStdString() << " for "
        << expected.name().toStdString();
}

TEST(ContactPalettePicture, SizesFollowTheRowsOfFive) {
    // Each started row adds 200 to a base of 150: 11 colours need three rows, so 750, and 24 need
    // five, so 1150.
    for (auto [colours, height] : {std::pair{11, 750}, {20, 950}, {24, 1150}}) {
        const QImage picture = QImage::fromData(waitForTask(contactPalettePicture(pictured(colours))), "PNG");
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), QSize(1040, height)) << colours;
    }
}

TEST(ContactPalettePicture, EachDiscShowsItsFillInsideItsOutlineRing) {
    const ContactPalette palette = pictured(24);
    const QImage picture = QImage::fromData(waitForTask(contactPalettePicture(palette)), "PNG");
    ASSERT_EQ(picture.size(), QSize(1040, 1150));
    for (int i = 0; i < palette.colours.size(); ++i) {
        // Colour 7 is in column 2 of row 1, so its centre is at 520, 400.
        const int x = 120 + 200 * (i % 5);
        const int y = 200 + 200 * (i / 5);
        const ContactColour& colour = palette.colours[i].colour;
        const QString what = QStringLiteral("colour %1").arg(i);
        expectColour(picture, x, y, colour.fill, what + " centre");
        expectColour(picture, x + 40, y, colour.fill, what + " inside the ring");
        // The offsets lie 50 to 56 pixels from the centre; -39, -39 is about 55 away on the
        // diagonal. With the samples at 40 and 70 they pin down the ring from both sides.
        for (auto [dx, dy] : {std::pair{56, 0}, {-56, 0}, {0, -56}, {0, 50}, {-39, -39}})
            expectColour(picture, x + dx, y + dy, colour.outline, what + " ring");
        expectColour(picture, x + 70, y, Qt::white, what + " outside");
    }
    // Nothing but white where no disc or name stands.
    expectColour(picture, 1030, 1140, Qt::white, "corner");
    expectColour(picture, 1030, 60, Qt::white, "right of the title");
}

}  // namespace
}  // namespace velto
