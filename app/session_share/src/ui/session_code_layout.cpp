/*
 * Lays out a session's QR code with its caption and buttons, and opens the code enlarged in a
 * dialog when the image is clicked. A click on the QR button starts a task that sizes the enlarged
 * code against the screen and the root navigator, pushes a dialog route and waits for it to
 * finish. The layout builds its widgets once and afterwards moves them between a row and a column
 * by changing the same box layout. The text scale is read at construction and the width on each
 * resize, and either can call for the column.
 */
#include "session_share/src/ui/session_code_layout.h"

#include "pin_qr/src/ui/qr_code_view.h"
#include "session_share/src/ui/session_code_actions.h"
#include "session_share/src/ui/session_texts.h"
#include "toolkit/src/dialog_route.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/dialogs/velto_dialog.h"

#include <QApplication>
#include <QBoxLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace velto {

namespace {

const QString pageArea = QStringLiteral("connect page");
// As wide as the QR button above it, 90 + 2 * 8 = 106, so the caption wraps within the image's
// edges.
constexpr int captionWidth = SessionQrButton::imageSide + 2 * SessionQrButton::margin;
constexpr int buttonsMinHeight = 140;
// Counted on both sides in three places that have to agree: the view in the dialog, the room left
// in the window, and the dialog's full width.
constexpr int enlargedMargin = 16;
constexpr double paperRadius = 12;

// The enlarged code: a click anywhere, Enter or Escape closes it.
class EnlargedCode : public QWidget {
public:
    EnlargedCode(const QString& code, int side, QWidget* parent) : QWidget(parent) {
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(QStringLiteral("Session code"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        auto* view = new QrCodeView(code, side + 2 * enlargedMargin, enlargedMargin, this);
        // Clicks fall through the picture to this widget, so the release handler below gets them
        // whatever the view does with the mouse.
        view->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(view);
        setCursor(Qt::PointingHandCursor);
    }
    QrCodeView* view() const { return findChild<QrCodeView*>(); }

protected:
    void mouseReleaseEvent(QMouseEvent*) override { Navigator::close(this); }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
            Navigator::close(this);
            return;
        }
        QWidget::keyPressEvent(event);
    }
    // Takes the keyboard as soon as it appears, so Enter and Escape work without a click first.
    void showEvent(QShowEvent*) override { setFocus(); }
};

}  // namespace

// A shorter side of 400 gives 320; 1080 gives 864, cut to 520; 200 gives 160, raised to 200. An
// invalid size, which is -1 by -1, also ends at 200.
int enlargedCodeSide(QSize screen) {
    const int shorter = std::min(screen.width(), screen.height());
    return std::clamp(int(shorter * 0.8), 200, 520);
}

// `context` is read only before the wait, to find the screen, so it need not outlive the dialog.
// `code` is taken by value because the coroutine and the route's builder use it after the caller
// has moved on. Without a root navigator nothing is shown.
QCoro::Task<> enlargeSessionCode(QWidget* context, QString code) {
    QScreen* screen = context && context->screen() ? context->screen() : QApplication::primaryScreen();
    Navigator* root = Navigator::root();
    if (!root) co_return;
    // Within the screen's bounds, and within a window narrower than the screen.
    const int room = std::min(root->width(), root->height()) - 2 * (VeltoDialogFrame::edgeMargin + enlargedMargin);
    // The 200 minimum is applied last and wins over `room`: in a small window the code keeps a
    // readable size rather than shrinking to fit.
    const int side = std::max(200, std::min(enlargedCodeSide(screen ? screen->size() : QSize()), room));
    // The kit's dialogs are at most 460 wide; the code takes its own width, on the same barrier.
    const int full = side + 2 * enlargedMargin;
    auto route = std::make_unique<DialogRoute>(
        [code, side] { return new EnlargedCode(code, side, nullptr); }, true,
        RouteSettings{QStringLiteral("enlarged session code"), {}},
        DialogLook{.framed = false, .edgeMargin = VeltoDialogFrame::edgeMargin, .minWidth = full, .maxWidth = full});
    auto showing = root->push(std::move(route));
    co_await showing;
}

// ---- The QR image

SessionQrButton::SessionQrButton(const QString& code, QWidget* parent)
    : QAbstractButton(parent), code_(code), qr_(QrCode::of(code)) {
    setFixedSize(imageSide + 2 * margin, imageSide + 2 * margin);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(name);
    setToolTip(name);
    connect(this, &QAbstractButton::clicked, this,
            [this] { startOwnedTask(this, pageArea, [this] { return enlargeSessionCode(this, code_); }); });
}

QSize SessionQrButton::sizeHint() const { return size(); }

void SessionQrButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A long code has more modules than the image has pixels to spare: each module is drawn a
    // whole number of the screen's pixels, so that no module eats its neighbour and a camera
    // (or a screenshot) still reads it. The code's own picture gives the paper it lies on.
    const qreal ratio = devicePixelRatioF();
    const int box = int(imageSide * ratio);
    // Rounding down keeps the picture within the box. At a ratio of 1.5 the box is 135 pixels, so
    // a code 33 modules wide gets 4 pixels a module: 132 pixels, shown 88 wide. Centred in 106
    // that starts at 9, which is 13.5 screen pixels, rounded to 14. The minimum of 1 covers a code
    // with more modules than the box has pixels, and an empty code skips the division.
    const int module = qr_.isEmpty() ? 1 : std::max(1, box / qr_.size());
    QImage picture = qr_.image(module, 0);
    const QImage paperSample = qr_.image(1, 1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(paperSample.pixel(0, 0)));
    painter.drawRoundedRect(QRectF(rect()), paperRadius, paperRadius);
    if (hasFocus()) {
        painter.setPen(QPen(Theme::of(this).scheme.primary, 2));
        painter.setBrush(Qt::NoBrush);
        // Pulled in by 1 because the pen is 2 wide and centred on the outline; otherwise half the
        // ring would fall outside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), paperRadius, paperRadius);
    }
    if (qr_.isEmpty()) return;
    // Makes the painter map one picture pixel to one screen pixel instead of scaling it up by the
    // ratio.
    picture.setDevicePixelRatio(ratio);
    const QSizeF shown = QSizeF(picture.size()) / ratio;
    // Whole screen pixels, so the modules stay crisp.
    const QPointF at(std::round((width() - shown.width()) / 2 * ratio) / ratio,
                     std::round((height() - shown.height()) / 2 * ratio) / ratio);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(at, picture);
}

// ---- The code layout

SessionCodeLayout::SessionCodeLayout(const QString& code, bool host, std::function<void()> scan, QWidget* parent)
    : QWidget(parent), largeText_(sessionCodeStacked(parent)) {
    const Theme& theme = Theme::of(parent);
    qrBlock_ = new QWidget(this);
    QVBoxLayout* qrColumn = flushColumn(qrBlock_, theme.metrics.spacing.xs);
    qr_ = new SessionQrButton(code, qrBlock_);
    qrColumn->addWidget(qr_, 0, Qt::AlignHCenter);
    QLabel* caption = sessionText(QStringLiteral("Click QR code to enlarge"), theme.text.bodySmall.withColour(theme.mutedText()),
                           qrBlock_, Qt::AlignHCenter);
    caption->setFixedWidth(captionWidth);
    // A wrapped caption's height depends on its width, so it is fixed from the width just set,
    // which keeps the second line from being cut off.
    caption->setFixedHeight(caption->heightForWidth(captionWidth));
    qrColumn->addWidget(caption, 0, Qt::AlignHCenter);

    buttons_ = new QWidget(this);
    QVBoxLayout* buttonColumn = flushColumn(buttons_, theme.metrics.spacing.s);
    buttonColumn->addStretch(1);
    if (host) {
        auto* scanButton = new SessionCodeButton(SessionCodeButton::Kind::outlined, QStringLiteral("Scan theirs"),
                                                 QStringLiteral("qr_code_scanner"), buttons_);
        connect(scanButton, &QPushButton::clicked, this, [scan] {
            if (scan) scan();
        });
        // Beside the code: half the column less 8, in its middle; stacked: the full width.
        scanHolder_ = new QWidget(buttons_);
        QHBoxLayout* centred = flushRow(scanHolder_, theme.metrics.spacing.s);
        centred->addStretch(1);
        centred->addWidget(scanButton, 2);
        centred->addStretch(1);
        buttonColumn->addWidget(scanHolder_);
    }
    buttonColumn->addWidget(new SessionCodeActions(code, nullptr, buttons_));
    buttonColumn->addStretch(1);

    box_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    box_->setContentsMargins(0, 0, 0, 0);
    box_->addWidget(qrBlock_);
    box_->addWidget(buttons_, 1);
    // Called whatever the value, because `resizeEvent` arranges only on a change and `stacked_`
    // starts as false: without this call a row would lack its spacing, alignment and minimum
    // height. It needs `box_` and both blocks in place.
    arrange(largeText_);
}

// Switches between row and column without rebuilding widgets, so it can run any number of times.
// The minimum height applies only to the row, where the stretches above and below centre the
// buttons in it.
void SessionCodeLayout::arrange(bool stacked) {
    stacked_ = stacked;
    const Theme& theme = Theme::of(this);
    box_->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    box_->setSpacing(stacked ? theme.metrics.spacing.m : theme.metrics.spacing.l);
    box_->setAlignment(qrBlock_, stacked ? Qt::AlignHCenter : Qt::AlignTop);
    buttons_->setMinimumHeight(stacked ? 0 : buttonsMinHeight);
    // Set only for a host. Items 0 and 2 are the stretches around the scan button: 1, 2, 1 gives
    // it the middle half, while 0, 2, 0 lets it fill the row. Adding an item to that row in the
    // constructor would shift these positions.
    if (scanHolder_) {
        auto* centred = static_cast<QHBoxLayout*>(scanHolder_->layout());
        centred->setStretch(0, stacked ? 0 : 1);
        centred->setStretch(2, stacked ? 0 : 1);
    }
}

void SessionCodeLayout::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A window too narrow for the buttons beside the code stacks them too.
    const bool stacked = largeText_ || width() < narrowWidth;
    // At 439 wide it stacks and at 440 it does not, unless the text is large, which stacks at any
    // width. Comparing first avoids invalidating the layout on every resize step.
    if (stacked != stacked_) arrange(stacked);
}

}  // namespace velto
