#include "ui/src/controls/velto_bevel.h"
#include "toolkit/src/theme.h"
#include "ui/src/velto_colours.h"
#include <QGraphicsDropShadowEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QMoveEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QtMath>

namespace velto {

namespace {
// The brand-gradient rim around the inner shape.
constexpr int rim = 1;
// The shadow: blurred this far, and this far below the surface.
constexpr int blur = 10;
constexpr int drop = 4;
}  // namespace

QColor veltoCardColour(const QWidget* context) {
    const ColorScheme& s = Theme::of(context).scheme;
    return s.surfaceContainerLow.value_or(s.surface);
}

VeltoBevel::VeltoBevel(QWidget* child, double radius, QWidget* parent)
    : QWidget(parent), radius_(radius),
      shadow_(veltoShadow(Theme::of(parent), Theme::of(parent).isDark() ? 0.5 : 0.12)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(rim, rim, rim, rim);
    if (child) layout->addWidget(child);
    watchParent();
}

QColor VeltoBevel::innerTop(const QWidget* context) {
    const bool dark = Theme::of(context).isDark();
    return blendOver(veltoHighlight(dark ? 0.06 : 0.75), veltoCardColour(context));
}

QColor VeltoBevel::innerBottom(const QWidget* context) {
    const bool dark = Theme::of(context).isDark();
    return blendOver(veltoShadow(Theme::of(context), dark ? 0.12 : 0.03), veltoCardColour(context));
}

// The shadow is painted on the parent, beneath the surface, as a picture made once per size: a
// graphics effect would paint the surface and everything on it into a picture of its own and
// blur it again at every repaint.
void VeltoBevel::watchParent() {
    if (watched_ == parentWidget()) return;
    if (watched_) watched_->removeEventFilter(this);
    watched_ = parentWidget();
    if (watched_) watched_->installEventFilter(this);
}

bool VeltoBevel::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentChange:
        watchParent();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        if (watched_) {
            QRect before = geometry();
            if (event->type() == QEvent::Move) before.moveTopLeft(static_cast<QMoveEvent*>(event)->oldPos());
            if (event->type() == QEvent::Resize) before.setSize(static_cast<QResizeEvent*>(event)->oldSize());
            watched_->update(shadowRect(before).united(shadowRect(geometry())));
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool VeltoBevel::eventFilter(QObject* watched, QEvent* event) {
    // The card and the panel that hold a bevel paint nothing of their own, so the shadow drawn
    // before them lies just beneath the surface.
    if (watched == watched_ && event->type() == QEvent::Paint && isVisible() && !size().isEmpty()) {
        QPainter p(watched_);
        p.setClipRegion(static_cast<QPaintEvent*>(event)->region());
        p.drawPixmap(shadowRect(geometry()).topLeft(), shadowPicture());
    }
    return QWidget::eventFilter(watched, event);
}

QRect VeltoBevel::shadowRect(const QRect& geometry) const {
    return geometry.united(geometry.translated(0, drop).adjusted(-blur, -blur, blur, blur));
}

QPixmap VeltoBevel::shadowPicture() const {
    const qreal ratio = devicePixelRatio();
    const QString key = QStringLiteral("velto-bevel-shadow:%1x%2@%3:%4:%5:%6")
                            .arg(width())
                            .arg(height())
                            .arg(ratio)
                            .arg(radius_)
                            .arg(shadow_.rgba(), 0, 16)
                            .arg(Theme::of(this).isDark());
    QPixmap picture;
    if (QPixmapCache::find(key, &picture)) return picture;
    // The shadow is the drop-shadow effect's own, cast from the surface's shape. The effect paints
    // the shape over its shadow, so the shadow is cast a picture's width aside and only it is kept;
    // the picture drawn holds both, as the effect cuts its source at the picture's edge.
    // All in device pixels, the blur's own measure, so any pixel ratio gives the same shadow.
    const QRect box = shadowRect(rect());
    const QSize size = (QSizeF(this->size()) * ratio).toSize();
    QPixmap shape(size);
    shape.fill(Qt::transparent);
    {
        QPainter p(&shape);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(ratio, ratio);
        paintShape(p, QRectF(rect()));
    }
    // An even shift keeps the blur's half-size steps on the same pixels wherever the card lies.
    const int shift = (qCeil(box.width() * ratio) + 1) & ~1;
    const QRect kept(shift + qRound(box.left() * ratio), qRound(box.top() * ratio), qRound(box.width() * ratio),
                     qRound(box.height() * ratio));
    QGraphicsScene scene;
    scene.setItemIndexMethod(QGraphicsScene::NoIndex);
    auto* item = scene.addPixmap(shape);
    auto* effect = new QGraphicsDropShadowEffect;
    effect->setBlurRadius(blur);
    effect->setColor(shadow_);
    effect->setOffset(shift, drop * ratio);
    item->setGraphicsEffect(effect);
    const QRect drawn(0, kept.top(), kept.right() + 1, kept.height());
    QImage blurred(drawn.size(), QImage::Format_ARGB32_Premultiplied);
    blurred.fill(0);
    {
        QPainter p(&blurred);
        scene.render(&p, QRectF(blurred.rect()), QRectF(drawn));
    }
    blurred = blurred.copy(kept.translated(0, -kept.top()));
    blurred.setDevicePixelRatio(ratio);
    picture = QPixmap::fromImage(std::move(blurred));
    QPixmapCache::insert(key, picture);
    return picture;
}

void VeltoBevel::paintShape(QPainter& p, const QRectF& box) const {
    QPainterPath outer;
    outer.addRoundedRect(box, radius_, radius_);
    p.fillPath(outer, VeltoColors::soft(0.24, box));
    const QRectF innerBox = box.adjusted(rim, rim, -rim, -rim);
    QLinearGradient shade(innerBox.topLeft(), innerBox.bottomLeft());
    shade.setColorAt(0, innerTop(this));
    shade.setColorAt(0.35, veltoCardColour(this));
    shade.setColorAt(1, innerBottom(this));
    QPainterPath inner;
    inner.addRoundedRect(innerBox, radius_ - rim, radius_ - rim);
    p.fillPath(inner, shade);
}

void VeltoBevel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintShape(p, QRectF(rect()));
}

}  // namespace velto
