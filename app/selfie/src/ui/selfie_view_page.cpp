/*
 * Shows one received selfie, or two pictures when the member's own is given, with a hint and a
 * full-width "Close" beneath. The static show pushes a full-screen route and waits until it is
 * closed. The constructor decodes the bytes through pictureWith and places the results in
 * pictures_, whose direction resizeEvent then sets from the page's shape. Screen capture is held
 * off from the constructor to the destructor.
 */
#include "selfie/src/ui/selfie_view_page.h"

#include "camera/src/ui/camera_colours.h"
#include "camera/src/ui/capture_parts.h"
#include "media/src/ui/zoom_picture.h"
#include "selfie/src/no_capture.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "ui/src/velto_icons.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace velto {

namespace {

constexpr int kCloseHeight = 64;
constexpr int kCloseIcon = 32;
constexpr double kHintOpacity = 0.7;

// One picture drawn whole, fitted and centred in the widget.
class FittedPicture : public QWidget {
public:
    // QImage shares its pixels between copies, so passing the picture by value does not duplicate
    // them.
    FittedPicture(QImage picture, QWidget* parent) : QWidget(parent), picture_(std::move(picture)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        // Bytes that could not be decoded give a null image; the widget then stays empty while the
        // rest of the page works.
        if (picture_.isNull()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The whole picture stays visible and the spare room is split evenly. A picture of 1000 by
        // 500 in a widget of 400 by 400 becomes 400 by 200 and is drawn from y = 100.
        const QSize fitted = picture_.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        painter.drawImage(target, picture_);
    }

private:
    QImage picture_;
};

// An empty label means the picture stands alone: it gets no pill, and screen readers hear "Their
// selfie" instead. Otherwise the label is both the pill's text and the accessible name.
QWidget* pictureWith(const QByteArray& bytes, const QString& label, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* holder = new QWidget(parent);
    // Picture and pill go into the same grid cell, so they overlap. The pill is made later and
    // therefore lies on top.
    auto* layers = new QGridLayout(holder);
    layers->setContentsMargins(0, 0, 0, 0);
    const QImage picture = QImage::fromData(bytes);
    auto* zoom = new ZoomPicture([picture](QWidget* inside) { return new FittedPicture(picture, inside); }, {}, SelfieViewPage::mostZoom, holder);
    zoom->setAccessibleName(label.isEmpty() ? QStringLiteral("Their selfie") : label);
    layers->addWidget(zoom, 0, 0);
    if (!label.isEmpty()) {
        auto* pill = new QLabel(label, holder);
        pill->setObjectName("selfieLabel");
        theme.text.titleMedium.withWeight(QFont::Bold).withColour(FixedRoles::media.ink).applyTo(pill);
        pill->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: %2px; padding: %3px %4px; }")
                                .arg(QColor::fromRgba(cameraColours::recordingPill).name(QColor::HexArgb))
                                .arg(theme.metrics.radius.small)
                                .arg(theme.metrics.spacing.s)
                                .arg(theme.metrics.spacing.m));
        // The wrapper gives the pill its distance from the left edge. Being aligned, it takes only
        // the size it needs and leaves the rest of the picture uncovered.
        auto* room = new QWidget(holder);
        auto* roomLayout = new QHBoxLayout(room);
        roomLayout->setContentsMargins(theme.metrics.spacing.s, 0, 0, 0);
        roomLayout->addWidget(pill);
        layers->addWidget(room, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    }
    return holder;
}

}  // namespace

SelfieViewPage::SelfieViewPage(QByteArray theirs, std::optional<QByteArray> yours, QWidget* parent) : QWidget(parent) {
    setObjectName("selfieViewPage");
    onMediaBackground(this);
    const Theme& theme = Theme::of(this);
    // Taken before any picture is decoded or laid out, and given back once in the destructor.
    NoCapture::hold();

    QVBoxLayout* column = flushColumn(this);
    auto* area = new QWidget(this);
    pictures_ = new QBoxLayout(QBoxLayout::TopToBottom, area);
    pictures_->setContentsMargins(0, 0, 0, 0);
    pictures_->setSpacing(theme.metrics.spacing.xs);
    const bool both = yours.has_value();
    // Equal stretch gives both pictures the same share of the area, whichever way they are
    // arranged. The label is left empty without a second picture, as there is nothing to tell
    // apart.
    pictures_->addWidget(pictureWith(theirs, both ? QStringLiteral("Them") : QString(), area), 1);
    if (both) pictures_->addWidget(pictureWith(*yours, QStringLiteral("You"), area), 1);
    column->addWidget(area, 1);

    auto* hint = new QLabel(both ? QStringLiteral("Theirs is gone from this device when you close it; yours stays.")
                                 : QStringLiteral("Seen once: gone from this device when you close it."),
                            this);
    hint->setObjectName("selfieHint");
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    QColor faint = FixedRoles::media.ink;
    faint.setAlphaF(kHintOpacity);
    theme.text.bodyMedium.withColour(faint).applyTo(hint);
    auto* hintRoom = new QWidget(this);
    auto* hintLayout = new QVBoxLayout(hintRoom);
    hintLayout->setContentsMargins(theme.metrics.spacing.l, theme.metrics.spacing.m, theme.metrics.spacing.l,
                                   theme.metrics.spacing.m);
    hintLayout->addWidget(hint);
    column->addWidget(hintRoom);

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setAccessibleName(QStringLiteral("Close"));
    close->setIcon(VeltoIcons::pixmap(QStringLiteral("close"), kCloseIcon, FixedRoles::media.ink));
    close->setIconSize(QSize(kCloseIcon, kCloseIcon));
    close->setMinimumHeight(kCloseHeight);
    close->setCursor(Qt::PointingHandCursor);
    theme.text.titleLarge.withWeight(QFont::Bold).applyTo(close);
    close->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; }")
                             .arg(FixedRoles::actions.remove.name(), FixedRoles::media.ink.name()));
    connect(close, &QPushButton::clicked, this, [this] { Navigator::close(this); });
    column->addWidget(close);
}

SelfieViewPage::~SelfieViewPage() { NoCapture::release(); }

void SelfieViewPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Decided by the size of the whole page, not of the picture area. At 800 by 600 the pictures
    // stand side by side; at 600 by 800, or at an exact square, one is above the other.
    pictures_->setDirection(sideBySide(size()) ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void SelfieViewPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        Navigator::close(this);
        return;
    }
    QWidget::keyPressEvent(event);
}

// Without a navigator around the context it completes at once and nothing is shown.
QCoro::Task<> SelfieViewPage::show(QWidget* context, QByteArray theirs, std::optional<QByteArray> yours) {
    Navigator* navigator = Navigator::of(context);
    if (!navigator) co_return;
    auto route = PageRoute::of(
        [theirs = std::move(theirs), yours = std::move(yours)] {
            // Each page built by the route gets its own copies of the byte arrays; the captured
            // ones stay intact for another build.
            return RouteRegistry::wrap([theirs, yours](QWidget*) -> QWidget* { return new SelfieViewPage(theirs, yours); });
        },
        RouteSettings{QStringLiteral("selfie view once"), {}});
    route->setFullScreen(true);
    auto pushing = navigator->push(std::move(route));
    // Resumes when the route is closed, so code after a co_await on show runs once the page has
    // been left.
    co_await pushing;
}

}  // namespace velto
