// Placing a signature: dragging, the keys, the slider and a two-finger pinch move and size the
// box, a redraw keeps its place, and signing burns it in at the page's pixel size.
#include "notes/src/ui/place_signature_page.h"

#include "notes/src/ui/signature_pad.h"
#include "notes_screen.h"
#include "ui/src/bars/velto_app_bar.h"

#include <QApplication>
#include <QBuffer>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QSlider>

namespace velto {
namespace {

using testing_support::NotesScreen;

// The signing test expects its result at exactly this size, 400 by 600.
QByteArray whitePage() {
    QImage page(400, 600, QImage::Format_RGB32);
    page.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    page.save(&buffer, "PNG");
    return bytes;
}

// A flat V, 100 across and 20 down, so its box is wider than it is tall. The redraw test relies on
// that shape.
QByteArray wideSignature() {
    return SignatureInk::render({QPolygonF({QPointF(0, 0), QPointF(50, 20), QPointF(100, 0)})}, Qt::black);
}

struct PlaceScreen : NotesScreen {
    std::shared_ptr<testing_support::Answer<QByteArray>> answer;
    // What the page gets when it asks for a new drawing. The callback reads it when it runs, so a
    // test can set it after open(); left empty, the redraw yields nothing.
    std::optional<QByteArray> redrawn;

    PlaceSignaturePage* open() {
        answer = start(PlaceSignaturePage::open(home, whitePage(), wideSignature(),
                                                [this]() -> QCoro::Task<std::optional<QByteArray>> { co_return redrawn; }));
        // The pictures are not ready at once, so a visible page alone is not enough. A timeout is
        // not reported here: the caller may get null or a page that is not ready.
        settle([&] { return shown<PlaceSignaturePage>() && shown<PlaceSignaturePage>()->ready(); });
        return shown<PlaceSignaturePage>();
    }
    // The event is delivered before the call returns, so the page's state can be checked on the
    // next line. `at` is in the view's own coordinates.
    static void mouse(QWidget* view, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, view->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    }
};

TEST_F(PlaceScreen, TheSignControlsWaitForBothPictures) {
    // Built directly, without the navigator, so that it can be checked before the event loop has
    // had a chance to finish the pictures.
    PlaceSignaturePage page(whitePage(), wideSignature(), {});
    EXPECT_FALSE(page.ready());
    for (BarAction* action : page.findChildren<BarAction*>()) {
        if (action->label() == "Sign the page here") {
            EXPECT_FALSE(action->isEnabled());
        }
    }
    ASSERT_TRUE(settle([&] { return page.ready(); }));
}

TEST_F(PlaceScreen, DragKeysSliderAndPinchMoveAndSizeTheBoxWithinThePage) {
    PlaceSignaturePage* page = open();
    ASSERT_TRUE(page);
    // The centre is in fractions of the page, across and down, and the size is a fraction of its
    // width.
    EXPECT_EQ(page->centre(), QPointF(0.7, 0.85));
    EXPECT_DOUBLE_EQ(page->size(), 0.3);
    QWidget* view = page->placement();
    const QRectF shownPage = page->placement()->pageRect();

    // A drag of a tenth of the page to the left.
    const QPointF start = page->boxOnScreen().center();
    mouse(view, QEvent::MouseButtonPress, start, Qt::LeftButton);
    // A tenth of the shown width to the left takes the centre from 0.7 to 0.6.
    mouse(view, QEvent::MouseMove, start - QPointF(shownPage.width() / 10, 0), Qt::LeftButton);
    // Released back at the starting point, yet the centre must stay at 0.6: only moves shift the
    // box.
    mouse(view, QEvent::MouseButtonRelease, start, Qt::NoButton);
    EXPECT_NEAR(page->centre().x(), 0.6, 1e-6);
    // Pushed far past the corner, the centre stops at it.
    mouse(view, QEvent::MouseButtonPress, start, Qt::LeftButton);
    mouse(view, QEvent::MouseMove, start + QPointF(5000, 5000), Qt::LeftButton);
    EXPECT_EQ(page->centre(), QPointF(1, 1));

    view->setFocus();
    // Each arrow key moves the centre by 0.01, here from the corner (1, 1) to (0.99, 0.99).
    QTest::keyClick(view, Qt::Key_Left);
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_NEAR(page->centre().x(), 0.99, 1e-6);
    EXPECT_NEAR(page->centre().y(), 0.99, 1e-6);
    // One plus adds 0.02 to the size, 0.3 to 0.32.
    QTest::keyClick(view, Qt::Key_Plus);
    EXPECT_NEAR(page->size(), 0.32, 1e-6);

    auto* slider = page->findChild<QSlider*>();
    ASSERT_EQ(slider->accessibleName(), "The signature's size");
    // QSlider cuts a value above its maximum down to it, so the size ends at the largest allowed.
    slider->setValue(slider->maximum() + 100);
    EXPECT_NEAR(page->size(), PlaceSignaturePage::largest, 1e-6);
    // The slider counts in thousandths, so 500 is a size of 0.5, which is also where the pinch
    // below starts.
    slider->setValue(500);
    EXPECT_NEAR(page->size(), 0.5, 1e-6);

    // Two fingers spreading to twice their distance double the size, up to the largest.
    QPointingDevice* touch = QTest::createTouchDevice();
    const QPoint middle = shownPage.center().toPoint();
    // The fingers start 40 apart. Moving them to 60 apart scales 0.5 by 1.5 to 0.75; 160 apart
    // would give 0.5 * 4 = 2, which is held at the largest size.
    QTest::touchEvent(view, touch).press(0, middle - QPoint(20, 0)).press(1, middle + QPoint(20, 0));
    QTest::touchEvent(view, touch).move(0, middle - QPoint(30, 0)).move(1, middle + QPoint(30, 0));
    EXPECT_NEAR(page->size(), 0.75, 1e-3);
    QTest::touchEvent(view, touch).move(0, middle - QPoint(80, 0)).move(1, middle + QPoint(80, 0));
    EXPECT_NEAR(page->size(), PlaceSignaturePage::largest, 1e-6);
    QTest::touchEvent(view, touch).release(0, middle - QPoint(80, 0)).release(1, middle + QPoint(80, 0));
}

TEST_F(PlaceScreen, ARedrawKeepsThePlaceAndSigningBurnsInAtThePagesSize) {
    PlaceSignaturePage* page = open();
    page->setSize(0.5);
    // From the opening centre (0.7, 0.85). A box in the middle lets the pixel count below use a
    // simple range of columns.
    page->moveBy(QPointF(-0.2, -0.35));  // centre at 0.5 across and down
    const double wideHeight = page->boxOnScreen().height();
    // A stroke 10 across and 60 down. The width stays at half the page, so the box must grow
    // taller, and that growth is the sign that the new drawing has arrived.
    redrawn = SignatureInk::render({QPolygonF({QPointF(0, 0), QPointF(10, 60)})}, Qt::black);
    ASSERT_TRUE(probe.click("Draw the signature again"));
    ASSERT_TRUE(settle([&] { return page->boxOnScreen().height() > wideHeight; }));
    EXPECT_NEAR(page->centre().x(), 0.5, 1e-6);
    EXPECT_NEAR(page->size(), 0.5, 1e-6);

    page->placement()->setFocus();
    // Return on the focused view signs the page and ends the task with the finished picture.
    QTest::keyClick(page->placement(), Qt::Key_Return);
    ASSERT_TRUE(settle([&] { return answer->done; }));
    ASSERT_TRUE(answer->value);
    const QImage signedPage = QImage::fromData(*answer->value, "PNG");
    EXPECT_EQ(signedPage.size(), QSize(400, 600));
    // The box is 200 wide around the middle; the corners stay white.
    EXPECT_EQ(signedPage.pixelColor(5, 5).rgb(), QColor(Qt::white).rgb());
    int inked = 0;
    // The box spans 0.5 * 400 = 200 pixels around x = 200, so columns 100 to 299. Every row is
    // scanned because the box's height depends on the stroke's shape.
    for (int y = 0; y < 600; ++y)
        for (int x = 100; x < 300; ++x)
            if (qGray(signedPage.pixel(x, y)) < 128) ++inked;
    EXPECT_GT(inked, 200);
}

// Escape ends the task as well, so `done` turns true; the empty value is what sets leaving apart
// from signing.
TEST_F(PlaceScreen, LeavingStoresNothing) {
    open();
    probe.press(Qt::Key_Escape);
    ASSERT_TRUE(settle([&] { return answer->done; }));
    EXPECT_FALSE(answer->value);
}

}  // namespace
}  // namespace velto
