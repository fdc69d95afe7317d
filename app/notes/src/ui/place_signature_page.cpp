/*
 * Shows a page picture with a signature lying on it, lets the user move and size that signature,
 * and closes with the bytes of the signed page. The page object holds the two decoded images, the
 * centre and the size, while the placement widget draws them and turns mouse, touch and key input
 * into moveBy() and setSize() calls. Centre and size are fractions of the page, not pixels, so a
 * resized window leaves the placement unchanged and save() can hand the same numbers to burnIn()
 * for the full-size image. Decoding must finish before there is anything to paint or sign.
 */
#include "notes/src/ui/place_signature_page.h"

#include "notes/src/ui/document_pages.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/still_shown.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/velto_colours.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineF>
#include <QPainter>
#include <QApplication>
#include <QShortcut>
#include <QSlider>
#include <QTouchEvent>

namespace velto {

namespace {

// Fractions of the page, like the centre: on a page shown 400 by 600 pixels, one arrow press moves
// the box 4 pixels sideways or 6 up or down.
constexpr double keyStep = 0.01;
constexpr double sizeStep = 0.02;
// QSlider holds whole numbers, so it counts thousandths of the page's width: a size of 0.35 is
// position 350.
constexpr int sliderScale = 1000;

}  // namespace

PlaceSignaturePage::PlaceSignaturePage(QByteArray page, QByteArray signature, Redraw redraw, QWidget* parent)
    : PageFrame(QString(), parent), redraw_(std::move(redraw)) {
    const Theme& theme = Theme::of(parent);
    redrawAction_ = new BarAction(QStringLiteral("edit"), QStringLiteral("Draw the signature again"), [this] {
        startTask(QStringLiteral("place signature: redraw"), redrawSignature());
    });
    signAction_ = new BarAction(QStringLiteral("check"), QStringLiteral("Sign the page here"), [this] {
        startTask(QStringLiteral("place signature: save"), save());
    });
    setTitleBar(new VeltoAppBar({.title = QStringLiteral("Place your signature"), .actions = {redrawAction_, signAction_}},
                                this));
    setFillsHeight(true);
    const int margin = theme.metrics.spacing.l;
    bodyLayout()->setContentsMargins(margin, margin, margin, margin);
    bodyLayout()->setSpacing(theme.metrics.spacing.s);

    auto* caption = new QLabel(
        QStringLiteral("Drag your signature (in the box) into place. Pinch or use the slider to size it, then tap Sign."),
        body());
    caption->setWordWrap(true);
    VeltoText::captionOf(this).applyTo(caption);
    bodyLayout()->addWidget(caption);
    placement_ = new SignaturePlacement(this);
    bodyLayout()->addWidget(placement_, 1);

    auto* row = new QHBoxLayout;
    row->setSpacing(theme.metrics.spacing.s);
    auto* sizeIcon = new VeltoIcon(QStringLiteral("photo_size_select_small"), 24, theme.mutedText(), body());
    sizeIcon->setToolTip(QStringLiteral("The signature's size"));
    row->addWidget(sizeIcon);
    slider_ = new QSlider(Qt::Horizontal, body());
    slider_->setRange(int(smallest * sliderScale), int(largest * sliderScale));
    // Range and value are set before the connect below, so building the slider does not call
    // setSize().
    slider_->setValue(int(size_ * sliderScale));
    slider_->setAccessibleName(QStringLiteral("The signature's size"));
    connect(slider_, &QSlider::valueChanged, this, [this](int value) { setSize(double(value) / sliderScale); });
    row->addWidget(slider_, 1);
    sign_ = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Sign"), QStringLiteral("check"), body());
    connect(sign_, &QPushButton::clicked, this, [this] { startTask(QStringLiteral("place signature: save"), save()); });
    row->addWidget(sign_);
    bodyLayout()->addLayout(row);

    auto* leave = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // These shortcuts fire while focus is on this page or a child of it, which is why showEvent()
    // brings the focus in.
    leave->setContext(Qt::WidgetWithChildrenShortcut);
    connect(leave, &QShortcut::activated, this, [this] { Navigator::close(this); });
    // Qt has separate codes for the main Return key and the keypad's Enter.
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto* enter = new QShortcut(QKeySequence(key), this);
    enter->setContext(Qt::WidgetWithChildrenShortcut);
        connect(enter, &QShortcut::activated, this, [this] { startTask(QStringLiteral("place signature: save"), save()); });
    }
    // The loading state and the first follow() come before decode() starts, since decode() ends by
    // showing the content and calling follow() again. follow() also needs the bar action, button
    // and slider made above.
    showLoading(QStringLiteral("the page"));
    follow();
    startTask(QStringLiteral("place signature: decode"), decode(std::move(page), std::move(signature)));
}

QCoro::Task<std::optional<QByteArray>> PlaceSignaturePage::open(QWidget* context, QByteArray page,
                                                                QByteArray signature, Redraw redraw) {
    // The lambda keeps its own copies of the arguments, so the page can be built whenever the
    // route asks for it. The value save() passes to Navigator::close() is the QByteArray awaited
    // here; Escape closes without one.
    auto route = PageRoute::of([page, signature, redraw] { return new PlaceSignaturePage(page, signature, redraw); });
    co_return co_await Navigator::of(context)->push<QByteArray>(std::move(route));
}

QCoro::Task<> PlaceSignaturePage::decode(QByteArray page, QByteArray signature) {
    auto waiting = guarded(this, document_pages::offLoop([page, signature] {
                               return std::make_pair(QImage::fromData(page), QImage::fromData(signature));
                           }));
    const auto [pageImage, signatureImage] = co_await waiting;
    pageImage_ = pageImage;
    signatureImage_ = signatureImage;
    if (ready()) showContent();
    follow();
    placement_->update();
}

// No bytes, or bytes that do not decode, leave the present signature in place. A new one keeps the
// centre and the width, and its box takes the height that its own proportions give.
QCoro::Task<> PlaceSignaturePage::redrawSignature() {
    auto asking = guarded(this, redraw_());
    const std::optional<QByteArray> drawn = co_await asking;
    if (!drawn) co_return;
    const QImage decoded = QImage::fromData(*drawn);
    if (decoded.isNull()) co_return;
    signatureImage_ = decoded;
    placement_->update();
}

QCoro::Task<> PlaceSignaturePage::save() {
    if (saving_ || !ready()) co_return;
    // Set before the first wait, so a second tap or Enter during the encoding returns at the check
    // above.
    saving_ = true;
    follow();
    // The user can leave with Escape while the page is being encoded; the result is then dropped
    // instead of closing again.
    StillShown shown(this);
    // Images, centre and size are captured by value, so the placement signed is the one at the
    // moment of the tap.
    auto waiting = guarded(this, document_pages::offLoop([page = pageImage_, signature = signatureImage_,
                                                          centre = centre_, size = size_] {
                               return document_pages::encodeSigned(document_pages::burnIn(page, signature, centre, size));
                           }));
    const QByteArray signedPage = co_await waiting;
    if (shown) Navigator::close(this, QVariant(signedPage));
}

// Must run after a change to saving_ or to what ready() depends on, as nothing else here switches
// these controls.
void PlaceSignaturePage::follow() {
    const bool canSign = ready() && !saving_;
    signAction_->setEnabled(canSign);
    sign_->setEnabled(canSign);
    slider_->setEnabled(!saving_);
}

void PlaceSignaturePage::moveBy(QPointF fractions) {
    // The centre is what stays on the page, not the whole box: at 0 or 1 half of the box hangs
    // over the edge.
    centre_ = QPointF(std::clamp(centre_.x() + fractions.x(), 0.0, 1.0), std::clamp(centre_.y() + fractions.y(), 0.0, 1.0));
    placement_->update();
}

void PlaceSignaturePage::setSize(double size) {
    size_ = std::clamp(size, smallest, largest);
    // Without the blocker, setValue() would call back here with the rounded position: a pinch to
    // 0.3456 sets the slider to 346, which would turn the size into 0.346.
    const QSignalBlocker quiet(slider_);
    slider_->setValue(int(std::lround(size_ * sliderScale)));
    placement_->update();
}

QRectF PlaceSignaturePage::boxOnScreen() const {
    const QRectF shownPage = placement_->pageRect();
    if (signatureImage_.isNull() || shownPage.isEmpty()) return {};
    // Size is a share of the page's width, and the height follows from the signature's shape. With
    // size 0.3 on a page shown 400 wide, a 300 by 100 signature gets a box of 120 by 40.
    const double width = size_ * shownPage.width();
    const double height = width * signatureImage_.height() / std::max(1, signatureImage_.width());
    const QPointF middle(shownPage.left() + centre_.x() * shownPage.width(),
                         shownPage.top() + centre_.y() * shownPage.height());
    return QRectF(middle.x() - width / 2, middle.y() - height / 2, width, height);
}

SignaturePlacement::SignaturePlacement(PlaceSignaturePage* page) : QWidget(page->body()), page_(page) {
    setAccessibleName(QStringLiteral("The signature's place"));
    setAccessibleDescription(QStringLiteral("Arrow keys move the signature, plus and minus size it, Enter signs."));
    setFocusPolicy(Qt::StrongFocus);
    // Without this attribute Qt sends touches as mouse events, and a pinch would never reach
    // event().
    setAttribute(Qt::WA_AcceptTouchEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumHeight(200);
    setCursor(Qt::OpenHandCursor);
}

QRectF SignaturePlacement::pageRect() const {
    const QImage& picture = page_->pageImage_;
    if (picture.isNull()) return {};
    // The page is fitted whole and centred: a 1000 by 1400 picture in a 500 by 500 widget is about
    // 357 wide, with some 71 pixels free on either side. With no picture the rectangle is empty,
    // which callers check before dividing by its sides.
    const QSizeF fitted = QSizeF(picture.size()).scaled(size(), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void SignaturePlacement::paintEvent(QPaintEvent*) {
    if (!page_->ready()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(pageRect(), page_->pageImage_);
    const QRectF box = page_->boxOnScreen();
    QColor tint = Theme::of(this).scheme.primary;
    tint.setAlphaF(0.1);
    // The tint goes under the signature so that it does not colour the ink. Tint and frame exist
    // on screen alone; save() passes on neither.
    painter.fillRect(box, tint);
    painter.drawImage(box, page_->signatureImage_);
    painter.setPen(QPen(Theme::of(this).scheme.primary, 2));
    painter.drawRect(box);
}

// Gives the drag its starting point; otherwise the first move would be measured from where the
// previous drag ended.
void SignaturePlacement::mousePressEvent(QMouseEvent* event) { last_ = event->position(); }

void SignaturePlacement::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    const QRectF shownPage = pageRect();
    if (shownPage.isEmpty()) return;
    const QPointF moved = event->position() - last_;
    last_ = event->position();
    // Pixels become fractions of the shown page: 40 pixels on a page shown 400 wide is 0.1.
    page_->moveBy(QPointF(moved.x() / shownPage.width(), moved.y() / shownPage.height()));
}

void SignaturePlacement::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left: page_->moveBy(QPointF(-keyStep, 0)); break;
    case Qt::Key_Right: page_->moveBy(QPointF(keyStep, 0)); break;
    case Qt::Key_Up: page_->moveBy(QPointF(0, -keyStep)); break;
    case Qt::Key_Down: page_->moveBy(QPointF(0, keyStep)); break;
    case Qt::Key_Plus:
    // On many keyboards plus is Shift with the equals key, so the unshifted key counts too.
    case Qt::Key_Equal: page_->setSize(page_->size() + sizeStep); break;
    case Qt::Key_Minus: page_->setSize(page_->size() - sizeStep); break;
    // Other keys go to QWidget and skip the accept() below, so they can travel on to the parent.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

bool SignaturePlacement::event(QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::TouchBegin && type != QEvent::TouchUpdate && type != QEvent::TouchEnd)
        return QWidget::event(event);
    // One finger moves the box; two move it by their focal point and size it by their spread.
    const auto* touch = static_cast<QTouchEvent*>(event);
    const QList<QEventPoint>& points = touch->points();
    const QRectF shownPage = pageRect();
    if (points.isEmpty() || shownPage.isEmpty()) return true;
    QPointF focal;
    for (const QEventPoint& point : points) focal += point.position();
    focal /= double(points.size());
    const double spread = points.size() >= 2 ? QLineF(points[0].position(), points[1].position()).length() : 0;
    // A finger that lands shifts the focal point without any movement: one at x 100 joined by one
    // at 300 takes it from 100 to 200. Such an event just records new starting values, so the box
    // does not jump.
    const bool starting = type == QEvent::TouchBegin ||
                          std::any_of(points.begin(), points.end(), [](const QEventPoint& point) {
                              return point.state() == QEventPoint::Pressed || point.state() == QEventPoint::Released;
                          });
    if (starting) {
        sizeAtStart_ = page_->size();
        distanceAtStart_ = spread;
    } else {
        // Scaled from the size at the start of the pinch, so clamped steps do not add up: from
        // 0.3, a spread going from 100 to 150 asks for 0.45. One finger has a spread of 0 and
        // leaves the size alone.
        if (distanceAtStart_ > 0 && spread > 0) page_->setSize(sizeAtStart_ * spread / distanceAtStart_);
        const QPointF moved = focal - focal_;
        page_->moveBy(QPointF(moved.x() / shownPage.width(), moved.y() / shownPage.height()));
    }
    focal_ = focal;
    // Qt sends the rest of a touch to the widget that accepted its beginning, and makes no mouse
    // events from an accepted one, which would move the box a second time.
    event->accept();
    return true;
}

void PlaceSignaturePage::showEvent(QShowEvent* event) {
    // Focus already on a child, such as the slider, is left there when the page is shown again.
    PageFrame::showEvent(event);
    // Escape and the page's keys reach it from the start.
    if (!isAncestorOf(QApplication::focusWidget())) placement_->setFocus();
}

}  // namespace velto
