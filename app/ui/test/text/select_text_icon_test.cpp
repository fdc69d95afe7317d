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
