// The select-text icon: bars below 48 across, words from 48, and a word that shrinks to fit.
#include "ui/src/text/velto_select_text_icon.h"
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace velto;

namespace {
// How many pixels of the icon are drawn at all.
int inkedPixels(double size, bool all) {
    QImage image(qCeil(size), qCeil(size), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    VeltoSelectTextIcon::paint(p, QRectF(0, 0, size, size), all, Qt::black, QFont().family());
    p.end();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) > 0;
    return n;
}
}  // namespace

TEST(SelectTextIcon, WordsFromFortyEightAndAWordThatShrinksToFit) {
    EXPECT_FALSE(VeltoSelectTextIcon::showsWords(24));
    EXPECT_FALSE(VeltoSelectTextIcon::showsWords(32));
    EXPECT_TRUE(VeltoSelectTextIcon::showsWords(48));

    const QString family = QFont().family();
    const QRectF roomy(0, 0, 400, 20), narrow(0, 0, 20, 20);
    EXPECT_DOUBLE_EQ(VeltoSelectTextIcon::wordSize("ALL", roomy, family), 14);
    const double shrunk = VeltoSelectTextIcon::wordSize("SOME", narrow, family);
    EXPECT_LT(shrunk, 14);
    QFont font(family);
    font.setPixelSize(100);
    font.setWeight(QFont::ExtraBold);
    EXPECT_NEAR(QFontMetricsF(font).horizontalAdvance("SOME") * shrunk / 100, 20 * 0.94, 0.01);
}

TEST(SelectTextIcon, TinyIconsKeepTheirLinesVisible) {
    EXPECT_GT(inkedPixels(6, false), 12) << "lines keep at least 1.5 px (bars 1.25 px)";
    EXPECT_GT(inkedPixels(48, true), inkedPixels(24, true));
}

namespace {
QImage iconAt(double ratio) {
    QImage image(qCeil(24 * ratio), qCeil(24 * ratio), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    VeltoSelectTextIcon::paint(p, QRectF(0, 0, 24, 24), false, Qt::black, QFont().family());
    return image;
}

// Pixels neither clear nor solid down one column, from the top to `below`.
int halfTones(const QImage& image, int x, int below) {
    int n = 0;
    for (int y = 0; y < below; ++y) {
        const int a = qAlpha(image.pixel(x, y));
        n += a > 25 && a < 230;
    }
    return n;
}
}  // namespace

TEST(SelectTextIcon, ItsOutlineIsSharpAtTwiceTheDensity) {
    const QImage once = iconAt(1), twice = iconAt(2);
    // Down the outline's top line right of the caret, where no highlight lies under it.
    const int onceHalf = halfTones(once, 19, 12);
    ASSERT_GT(onceHalf, 0);
    EXPECT_LE(halfTones(twice, 38, 24), onceHalf) << "the line's edges are one pixel soft, not two";
    EXPECT_GT(qAlpha(twice.pixel(38, 12)), 200) << "the line itself is solid";
    // And otherwise the same picture: each square of four pixels averages to the single-density one.
    double difference = 0;
    for (int y = 0; y < once.height(); ++y)
        for (int x = 0; x < once.width(); ++x) {
            const int four = qAlpha(twice.pixel(2 * x, 2 * y)) + qAlpha(twice.pixel(2 * x + 1, 2 * y)) +
                             qAlpha(twice.pixel(2 * x, 2 * y + 1)) + qAlpha(twice.pixel(2 * x + 1, 2 * y + 1));
            difference += std::abs(four / 4.0 - qAlpha(once.pixel(x, y)));
        }
    EXPECT_LT(difference / (once.width() * once.height()), 6);
}
