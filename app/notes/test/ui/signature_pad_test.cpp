// The signature pad driven with synthetic pointer events: which actions it offers, what it
// hands back, and the picture's size and transparency.
#include "notes/src/ui/signature_pad.h"

#include "notes_screen.h"
#include "ui/src/bars/velto_app_bar.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

namespace velto {
namespace {

using testing_support::NotesScreen;

struct SignaturePadScreen : NotesScreen {
    std::shared_ptr<testing_support::Answer<QByteArray>> answer;

    SignaturePage* open() {
        answer = start(askSignature(home));
        settle([&] { return shown<SignaturePage>() != nullptr; });
        return shown<SignaturePage>();
    }
    BarAction* action(const QString& label) const {
        for (BarAction* action : shown<SignaturePage>()->findChildren<BarAction*>())
            if (action->label() == label) return action;
        return nullptr;
    }
    std::vector<bool> actionsEnabled() const {
        return {action("Take back the last stroke")->isEnabled(), action("Clear")->isEnabled(),
                action("Accept this signature")->isEnabled()};
    }
    static void send(QWidget* box, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, box->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(box, &event);
    }
    // One press, a move through every further point, and the release.
    static void drag(QWidget* box, const QList<QPointF>& points) {
        send(box, QEvent::MouseButtonPress, points.first(), Qt::LeftButton);
        for (qsizetype i = 1; i < points.size(); ++i) send(box, QEvent::MouseMove, points[i], Qt::LeftButton);
        send(box, QEvent::MouseButtonRelease, points.last(), Qt::NoButton);
    }
    QImage accepted() {
        EXPECT_TRUE(probe.click("Accept", QAccessible::Button));
        settle([&] { return answer->done; });
        return answer->value ? QImage::fromData(*answer->value, "PNG") : QImage();
    }
};

bool transparentCorners(const QImage& image) {
    const int right = image.width() - 1;
    const int bottom = image.height() - 1;
    return qAlpha(image.pixel(0, 0)) == 0 && qAlpha(image.pixel(right, 0)) == 0 &&
           qAlpha(image.pixel(0, bottom)) == 0 && qAlpha(image.pixel(right, bottom)) == 0;
}

TEST_F(SignaturePadScreen, AFreshPadOffersNoActionsAndAcceptAsksToSignFirst) {
    SignaturePage* page = open();
    ASSERT_TRUE(page);
    EXPECT_TRUE(probe.shows("Your signature"));
    EXPECT_EQ(actionsEnabled(), std::vector<bool>({false, false, false}));
    ASSERT_TRUE(probe.click("Accept", QAccessible::Button));
    EXPECT_TRUE(NotificationBar::showing("Sign in the box first."));
    EXPECT_FALSE(answer->done);
    EXPECT_TRUE(probe.find("Signature box"));

    probe.press(Qt::Key_Escape);
    ASSERT_TRUE(settle([&] { return answer->done; }));
    EXPECT_FALSE(answer->value);
}

TEST_F(SignaturePadScreen, ASingleClickIsASignatureOfOneDot) {
    SignaturePage* page = open();
    drag(page->box(), {QPointF(60, 60)});
    EXPECT_EQ(actionsEnabled(), std::vector<bool>({true, true, true}));
    const QImage picture = accepted();
    // 6.4 around the point, widened by 6.4 on each side, three times over.
    EXPECT_EQ(picture.size(), QSize(58, 58));
    EXPECT_TRUE(transparentCorners(picture));
    const QColor middle = picture.pixelColor(29, 29);
    EXPECT_EQ(middle.alpha(), 255);
    EXPECT_EQ(middle.rgb(), SignatureInk::inks[0].rgb());
}

TEST_F(SignaturePadScreen, UndoAfterOneStrokeTakesTheActionsAwayAgain) {
    SignaturePage* page = open();
    drag(page->box(), {QPointF(40, 40), QPointF(80, 60), QPointF(120, 50)});
    drag(page->box(), {QPointF(40, 90), QPointF(90, 90)});
    action("Take back the last stroke")->click();
    EXPECT_EQ(page->box()->strokes().size(), 1);
    action("Take back the last stroke")->click();
    EXPECT_EQ(actionsEnabled(), std::vector<bool>({false, false, false}));
    drag(page->box(), {QPointF(40, 40), QPointF(80, 60)});
    action("Clear")->click();
    EXPECT_TRUE(page->box()->strokes().isEmpty());
    EXPECT_EQ(actionsEnabled(), std::vector<bool>({false, false, false}));
}

TEST_F(SignaturePadScreen, ChangingTheInkRecoloursEveryStroke) {
    SignaturePage* page = open();
    drag(page->box(), {QPointF(40, 40), QPointF(140, 40)});
    drag(page->box(), {QPointF(40, 80), QPointF(140, 80)});
    ASSERT_TRUE(probe.click("Blue", QAccessible::RadioButton));
    const QImage picture = accepted();
    ASSERT_FALSE(picture.isNull());
    int inked = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            if (pixel.alpha() < 255) continue;
            ++inked;
            EXPECT_EQ(pixel.rgb(), SignatureInk::inks[2].rgb()) << x << "," << y;
        }
    }
    EXPECT_GT(inked, 100) << "both strokes in the new ink";
}

TEST(SignatureInk, ThePicturesSizeFollowsTheInkNotThePad) {
    struct Case {
        QList<QPolygonF> strokes;
        QSize size;
    };
    const QList<Case> cases = {
        // 100 by 40: ceil((100 + 6.4 + 12.8) × 3) by ceil((40 + 6.4 + 12.8) × 3).
        {{QPolygonF({QPointF(10, 10), QPointF(60, 50), QPointF(110, 30)})}, QSize(358, 178)},
        {{QPolygonF({QPointF(300, 300), QPointF(310, 300)})}, QSize(88, 58)},
        {{QPolygonF({QPointF(0, 0)}), QPolygonF({QPointF(20, 0), QPointF(20, 5)})}, QSize(118, 73)},
    };
    for (const Case& c : cases) {
        const QImage picture = QImage::fromData(SignatureInk::render(c.strokes, Qt::black), "PNG");
        EXPECT_EQ(picture.size(), c.size);
        EXPECT_TRUE(picture.hasAlphaChannel());
        EXPECT_TRUE(transparentCorners(picture));
    }
}

}  // namespace
}  // namespace velto
