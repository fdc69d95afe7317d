/*
 * Keeps the strip of pages as two numbers, the current position index_ and the pixel shift
 * offset_, which place() turns into geometry while it builds and drops pages. A drag writes
 * offset_ directly; the wheel and the keys go through animateTo(). A slide sets index_ to its
 * target first and then eases offset_ to zero, so index() names the new page while the old one is
 * still in sight. rest() ends the slide and emits settled().
 */
#include "toolkit/src/ui/vertical_pager.h"

#include "toolkit/src/animations.h"
#include "toolkit/src/widget_timer.h"
#include "toolkit_core/src/clock.h"

#include <QEasingCurve>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace velto {

namespace {

constexpr int kSlideMs = 250;
constexpr int kFrameMs = 16;
// One notch of a mouse wheel; a touchpad's pixels count once they add up to a fifth of a page.
constexpr int kWheelNotch = 120;
constexpr double kTouchpadShare = 0.2;
// A drag of a quarter page turns it.
constexpr double kTurnShare = 0.25;
// Past the ends the strip follows the pointer at a third of its way.
constexpr double kEndResistance = 3;

}  // namespace

VerticalPager::VerticalPager(PageBuilder build, QWidget* parent)
    : QWidget(parent), build_(std::move(build)), slide_(new WidgetTimer(this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFocusPolicy(Qt::StrongFocus);
}

// The position is kept, not the page. At index 1 of a, b, c the current page is b; after x is put
// in front, index 1 is a. An empty list gives index 0, for which ensure() builds nothing.
void VerticalPager::setKeys(QStringList keys) {
    keys_ = std::move(keys);
    for (auto it = pages_.begin(); it != pages_.end();) {
        if (keys_.contains(it->first)) {
            ++it;
            continue;
        }
        it->second->hide();
        // The page is hidden now but deleted later, since this call may come from one of that
        // page's own handlers.
        it->second->deleteLater();
        it = pages_.erase(it);
    }
    index_ = std::clamp(index_, 0, std::max(0, count() - 1));
    place();
}

QWidget* VerticalPager::page(int index) const {
    if (index < 0 || index >= count()) return nullptr;
    return page(keys_.at(index));
}

QWidget* VerticalPager::page(const QString& key) const {
    auto found = pages_.find(key);
    return found == pages_.end() ? nullptr : found->second;
}

// The builder is told the index at build time. A later setKeys() may move the widget to another
// index without building it again, so a page should not rely on that number.
QWidget* VerticalPager::ensure(int index) {
    if (index < 0 || index >= count()) return nullptr;
    const QString& key = keys_.at(index);
    if (QWidget* built = page(key)) return built;
    QWidget* made = build_(index, this);
    made->resize(size());
    pages_[key] = made;
    return made;
}

void VerticalPager::place() {
    ensure(index_);
    // A neighbour is built once the strip shows part of it.
    if (offset_ > 0) ensure(index_ + 1);
    if (offset_ < 0) ensure(index_ - 1);
    for (int at = 0; at < count(); ++at) {
        QWidget* shown = page(at);
        if (!shown) continue;
        // With a height of 600, index_ 2 and offset_ 150, page 2 stands at -150, page 3 at 450 and
        // page 4 at 1050, which is out of sight and hidden.
        const int top = int(std::lround((at - index_) * double(height()) - offset_));
        shown->setGeometry(0, top, width(), height());
        shown->setVisible(top < height() && top + height() > 0);
    }
    dropFarPages();
}

void VerticalPager::dropFarPages() {
    for (auto it = pages_.begin(); it != pages_.end();) {
        // setKeys() has already removed pages whose key went, so the key is found here. From
        // position 5, pages 3 to 7 stay.
        const int at = int(keys_.indexOf(it->first));
        if (std::abs(at - index_) <= kKeptAround) {
            ++it;
            continue;
        }
        it->second->hide();
        it->second->deleteLater();
        it = pages_.erase(it);
    }
}

void VerticalPager::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

bool VerticalPager::isMoving() const { return slide_->isActive() || dragFrom_.has_value(); }

void VerticalPager::jumpTo(int index) {
    if (index < 0 || index >= count()) return;
    // A slide left running would write offset_ again at its next tick.
    slide_->cancel();
    offset_ = 0;
    index_ = index;
    place();
}

void VerticalPager::animateTo(int index) {
    // The current index is accepted while the strip moves, so that a strip caught between pages
    // can still be sent to rest on it.
    if (index < 0 || index >= count() || (index == index_ && !isMoving())) return;
    // Restates the present position as seen from the new page. Going from 2 to 3 at a height of
    // 600 gives -600, which with index_ 3 puts page 2 at 0, where it already is, so nothing jumps.
    const double from = offset_ - (index - index_) * double(height());
    index_ = index;
    slideFrom(from);
}

void VerticalPager::slideFrom(double from) {
    // With nothing to animate the page is placed at once, and settled() is still emitted.
    if (!Animations::enabled() || height() == 0 || from == 0) {
        rest();
        return;
    }
    // The strip eases from where it is onto the current page.
    offset_ = from;
    place();
    const qint64 started = Clock::nowUtc().millis();
    slide_->startPeriodic(kFrameMs, [this, from, started] {
        // Progress comes from the clock, not from a count of ticks, so late frames skip ahead and
        // do not lengthen the slide. Halfway, at 125 ms, the curve gives 0.875, and a start of
        // -600 has shrunk to -75.
        const double share = std::min(1.0, double(Clock::nowUtc().millis() - started) / kSlideMs);
        offset_ = from * (1.0 - QEasingCurve(QEasingCurve::OutCubic).valueForProgress(share));
        if (share < 1.0) {
            place();
            return;
        }
        // Cancelled before rest(), so that a listener of settled() can start a new slide without
        // having it stopped here.
        slide_->cancel();
        rest();
    });
}

void VerticalPager::rest() {
    offset_ = 0;
    place();
    emit settled(index_);
}

void VerticalPager::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    setFocus(Qt::MouseFocusReason);
    slide_->cancel();
    // Adding offset_ lets a press catch a running slide without a jump. Caught at -75 with the
    // pointer at 400, the start is 325, and the first move at 400 gives -75 again.
    dragFrom_ = event->position().y() + offset_;
}

void VerticalPager::mouseMoveEvent(QMouseEvent* event) {
    if (!dragFrom_) return;
    offset_ = *dragFrom_ - event->position().y();
    if ((index_ == 0 && offset_ < 0) || (index_ >= count() - 1 && offset_ > 0)) offset_ /= kEndResistance;
    place();
}

void VerticalPager::mouseReleaseEvent(QMouseEvent*) {
    if (!dragFrom_) return;
    dragFrom_.reset();
    const double dragged = offset_;
    // Undoes the resistance to compare the pointer's real way: a pull of 90 pixels moved the strip
    // by 30, and 30 times 3 is past the 80 needed.
    if (index_ == 0 && -dragged * kEndResistance >= kPullToRefresh && refresh_) refresh_();
    int target = index_;
    if (dragged > height() * kTurnShare) target = index_ + 1;
    if (dragged < -height() * kTurnShare) target = index_ - 1;
    // A pull past either end gives a target outside the list, which the clamp turns back into the
    // current page.
    target = std::clamp(target, 0, std::max(0, count() - 1));
    if (target == index_) {
        // Back onto the page it left, with no news of a settle.
        offset_ = 0;
        place();
        return;
    }
    // The same shift as in animateTo(): let go at 200 of 600 towards the next page, the slide
    // starts from -400.
    const double from = dragged - (target - index_) * double(height());
    index_ = target;
    slideFrom(from);
}

void VerticalPager::wheelEvent(QWheelEvent* event) {
    event->accept();
    if (slide_->isActive()) return;  // a touchpad keeps sending while the page turns
    const bool pixels = !event->pixelDelta().isNull();
    const double moved = pixels ? event->pixelDelta().y() : event->angleDelta().y();
    const double step = pixels ? height() * kTouchpadShare : kWheelNotch;
    wheelLeft_ += moved;
    // Small movements add up, so four steps of 30 make one notch. The floor of 1 matters at zero
    // height, where a step of 0 would let an event without movement turn the page.
    if (std::abs(wheelLeft_) < std::max(1.0, step)) return;
    const int towards = wheelLeft_ < 0 ? 1 : -1;
    // What goes beyond the step is dropped, so one strong flick turns a single page.
    wheelLeft_ = 0;
    animateTo(index_ + towards);
}

void VerticalPager::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Down:
        case Qt::Key_PageDown: animateTo(index_ + 1); break;
        case Qt::Key_Up:
        case Qt::Key_PageUp: animateTo(index_ - 1); break;
        case Qt::Key_F5:
            if (refresh_) refresh_();
            break;
        default: QWidget::keyPressEvent(event); return;
    }
    // Taken even at the ends of the list, where animateTo() does nothing.
    event->accept();
}

}  // namespace velto
