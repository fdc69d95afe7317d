/*
 * Lays pages side by side as a strip and moves that strip by arrow, key or drag. The current index
 * and a pixel offset describe its whole position, and place() turns the two into page geometry.
 * Every page change goes through settle(), which switches the index at once with a zero offset;
 * slideFrom() then puts the old offset back and lets it run down to zero. So the index already
 * names the new page while the strip is still moving.
 */
#include "media/src/ui/pager_arrows.h"

#include "toolkit/src/animations.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/widget_timer.h"
#include "toolkit_core/src/clock.h"
#include "ui/src/velto_icons.h"

#include <QEasingCurve>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolButton>
#include <cmath>

namespace velto {

namespace {

constexpr int arrowSize = 40;
constexpr int edgeGap = 6;
constexpr int slideMs = 250;
constexpr int frameMs = 16;

QToolButton* makeArrow(QWidget* parent, const QString& icon, const QString& name) {
    const MediaSurface& media = FixedRoles::media;
    auto* arrow = new QToolButton(parent);
    arrow->setFixedSize(arrowSize, arrowSize);
    arrow->setIcon(QIcon(VeltoIcons::pixmap(icon, 24, media.ink)));
    arrow->setIconSize(QSize(24, 24));
    arrow->setAccessibleName(name);
    arrow->setToolTip(name);
    arrow->setCursor(Qt::PointingHandCursor);
    // The first arg fills %1, which leaves %2 and %3 for the pair of colours; HexArgb keeps their
    // alpha.
    arrow->setStyleSheet(QStringLiteral("QToolButton { background: %2; border: none; border-radius: %1px; }"
                                        "QToolButton:disabled { background: %3; }")
                             .arg(arrowSize / 2)
                             .arg(media.arrowBackdrop.name(QColor::HexArgb), media.arrowBackdropAtEnd.name(QColor::HexArgb)));
    return arrow;
}

}  // namespace

PagerArrows::PagerArrows(int count, int index, PageBuilder build, QWidget* parent)
    : QWidget(parent), count_(count), index_(index), build_(std::move(build)), slide_(new WidgetTimer(this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFocusPolicy(Qt::StrongFocus);
    previous_ = makeArrow(this, QStringLiteral("chevron_left"), QStringLiteral("Previous"));
    next_ = makeArrow(this, QStringLiteral("chevron_right"), QStringLiteral("Next"));
    connect(previous_, &QToolButton::clicked, this, [this] { animateTo(index_ - 1); });
    connect(next_, &QToolButton::clicked, this, [this] { animateTo(index_ + 1); });
    updateArrows();
}

// Returns the kept page or builds it, and gives null outside the list. The builder runs before the
// page is stored, so page(index) is still null during that call.
QWidget* PagerArrows::ensure(int index) {
    if (index < 0 || index >= count_) return nullptr;
    auto found = pages_.find(index);
    if (found != pages_.end()) return found->second;
    QWidget* page = build_(index, this);
    page->resize(size());
    page->show();
    // A new child stacks above its older siblings and would cover the arrows.
    previous_->raise();
    next_->raise();
    pages_[index] = page;
    return page;
}

QWidget* PagerArrows::page(int index) const {
    auto found = pages_.find(index);
    return found == pages_.end() ? nullptr : found->second;
}

void PagerArrows::rebuild(int index) {
    auto found = pages_.find(index);
    if (found != pages_.end()) {
        // Deletion waits for the event loop, so the page may ask for its own rebuild; hiding it
        // takes the old one off the screen meanwhile. place() builds the replacement now if the
        // strip shows it, otherwise when it is next reached.
        found->second->deleteLater();
        found->second->hide();
        pages_.erase(found);
    }
    place();
}

void PagerArrows::place() {
    for (int near : {index_ - 1, index_, index_ + 1}) {
        // Neighbours are built only while the strip shows part of them.
        if (near == index_ || (near < index_ && offset_ < 0) || (near > index_ && offset_ > 0)) ensure(near);
    }
    for (auto& [at, page] : pages_) {
        // With a width of 400, index 2 and offset 150, page 2 sits at -150 and page 3 at 250.
        page->setGeometry(int(std::lround((at - index_) * width() - offset_)), 0, width(), height());
        page->setVisible(std::abs(at - index_) <= 1);
    }
    const int y = (height() - arrowSize) / 2;
    previous_->move(edgeGap, y);
    next_->move(width() - edgeGap - arrowSize, y);
}

void PagerArrows::setArrowsShown(bool shown) {
    arrowsShown_ = shown;
    updateArrows();
}

void PagerArrows::updateArrows() {
    previous_->setVisible(arrowsShown_ && count_ > 1);
    next_->setVisible(arrowsShown_ && count_ > 1);
    previous_->setEnabled(index_ >= 1);
    next_->setEnabled(index_ < count_ - 1);
}

void PagerArrows::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

// Listeners hear of the change last, when index(), the pages and the arrows already agree on it.
// Settling on the same page emits nothing.
void PagerArrows::settle(int index) {
    offset_ = 0;
    const bool moved = index != index_;
    index_ = index;
    place();
    updateArrows();
    if (moved) emit pageChanged(index_);
}

void PagerArrows::animateTo(int index) {
    if (index < 0 || index >= count_ || index == index_) return;
    // The offset is restated relative to the new page so that nothing jumps. Going from page 0 to
    // 1 at width 400 gives -400, which draws page 1 at 400 and page 0 still at 0.
    const double from = offset_ - (index - index_) * width();
    settle(index);
    slideFrom(from);
}

void PagerArrows::slideFrom(double from) {
    // Without animation the zero offset set by settle() stands, and the page is simply there.
    if (!Animations::enabled() || width() == 0) return;
    // The strip slides from where it is onto the current page, easing out.
    offset_ = from;
    place();
    const qint64 started = Clock::nowUtc().millis();
    slide_->startPeriodic(frameMs, [this, from, started] {
        // Progress comes from the clock rather than from counting ticks, so late ticks do not
        // lengthen the slide.
        const double share = std::min(1.0, double(Clock::nowUtc().millis() - started) / slideMs);
        offset_ = from * (1.0 - QEasingCurve(QEasingCurve::OutCubic).valueForProgress(share));
        if (share >= 1.0) {
            slide_->cancel();
            offset_ = 0;
        }
        place();
    });
}

void PagerArrows::mousePressEvent(QMouseEvent* event) {
    if (dragLocked_ || count_ < 2) return;
    slide_->cancel();
    // Adding the offset lets a drag catch a strip in mid-slide: pressed at 300 with offset -120,
    // this holds 180, and the first move at 300 gives -120 again.
    dragFrom_ = event->position().x() + offset_;
}

void PagerArrows::mouseMoveEvent(QMouseEvent* event) {
    if (!dragFrom_ || dragLocked_) return;
    offset_ = *dragFrom_ - event->position().x();
    if ((index_ == 0 && offset_ < 0) || (index_ == count_ - 1 && offset_ > 0)) offset_ /= 3;  // resists at the ends
    place();
}

void PagerArrows::mouseReleaseEvent(QMouseEvent*) {
    if (!dragFrom_) return;
    dragFrom_.reset();
    const double dragged = offset_;
    int target = index_;
    // A swipe must pass a quarter of the width, so at 400 pixels a drag of 100 springs back and
    // 101 turns the page.
    if (dragged > width() / 4.0) target = index_ + 1;
    if (dragged < -width() / 4.0) target = index_ - 1;
    if (target < 0 || target >= count_) target = index_;
    if (target == index_) {
        offset_ = 0;
        place();
        return;
    }
    // Finish the swipe from where the pointer left it.
    const int from = index_;
    settle(target);
    // A drag of 150 from page 2 to 3 at width 400 continues from -250, which leaves page 3 at 250,
    // where the pointer let it go.
    slideFrom(dragged - (target - from) * width());
}

void PagerArrows::keyPressEvent(QKeyEvent* event) {
    const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    // Some platforms report the arrow keys with the keypad modifier, so that one is ignored.
    // Combinations such as Alt+Left go to the base class, which lets a parent handle them.
    if (step == 0 || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    animateTo(index_ + step);
}

}  // namespace velto
