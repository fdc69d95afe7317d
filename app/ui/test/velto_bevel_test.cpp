#include "toolkit/src/theme.h"
#include "ui/src/app_theme.h"
#include "ui/src/controls/velto_card.h"
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace velto;

namespace {

// A patch of a card that counts how often it is painted.
class CountedPatch : public QWidget {
public:
    int paints = 0;
    CountedPatch() { setFixedSize(120, 40); }

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        QPainter(this).fillRect(rect(), Qt::darkCyan);
    }
};

}  // namespace

TEST(VeltoBevel, ACardCastsItsShadowBelowItAndRepaintsOnlyWhatChanged) {
    for (bool dark : {false, true}) {
        QWidget window;
        Theme::provide(&window, dark ? AppTheme::dark() : AppTheme::light());
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        auto* content = new QWidget;
        auto* patches = new QVBoxLayout(content);
        auto* first = new CountedPatch;
        auto* second = new CountedPatch;
        patches->addWidget(first);
        patches->addWidget(second);
        auto* card = new VeltoCard(content, {8, 8, 8, 8}, {20, 20, 20, 20}, &window);
        column->addWidget(card);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(first->paints > 0 && second->paints > 0);

        // The shadow lies in the card's margin below the surface, darker than the open page.
        QImage picture(window.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::white);
        window.render(&picture, {}, {}, QWidget::DrawChildren);
        const int middle = window.width() / 2;
        const int below = window.height() - 20 + 3;  // 3 px below the surface
        EXPECT_LT(qGray(picture.pixel(middle, below)), 250) << "dark: " << dark;
        EXPECT_EQ(picture.pixel(middle, window.height() - 1), QColor(Qt::white).rgb()) << "dark: " << dark;
        EXPECT_EQ(picture.pixel(2, 2), QColor(Qt::white).rgb()) << "dark: " << dark;

        // A change on one patch repaints that patch, not the whole surface with everything on it.
        const int secondBefore = second->paints;
        const int firstBefore = first->paints;
        first->update();
        QTRY_VERIFY(first->paints > firstBefore);
        QCoreApplication::processEvents();
        EXPECT_EQ(second->paints, secondBefore) << "dark: " << dark;
    }
}
