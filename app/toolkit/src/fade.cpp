/*
 * Fades widgets by driving an opacity effect from the clock. An appearing widget carries the
 * effect itself; a leaving one is copied into a picture laid over it, so the fade does not need
 * the widget to stay. A Fader steps itself from timer to timer until the time is up, then clears
 * up after itself.
 */
#include "toolkit/src/fade.h"

#include "toolkit/src/animations.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/timers.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <functional>

namespace velto::fade {

namespace {

constexpr std::chrono::milliseconds kFrame{16};

// Steps the widget's opacity from the start of the fade until it is over, then calls `done`.
class Fader : public QObject {
public:
    Fader(QWidget* widget, std::chrono::milliseconds duration, bool appearing, std::function<void()> done)
        : QObject(widget), widget_(widget), effect_(new QGraphicsOpacityEffect(widget)), start_(Clock::nowUtc()),
          duration_(duration), appearing_(appearing), done_(std::move(done)) {
        widget->setGraphicsEffect(effect_);  // the widget owns the effect from here on
        // The first step runs at once, so the fade starts from its first opacity without waiting a
        // frame.
        step();
    }

private:
    void step() {
        const double elapsed = double(Clock::nowUtc().micros() - start_.micros()) / 1000.0;
        const double t = std::clamp(elapsed / double(duration_.count()), 0.0, 1.0);
        const double shown = easeOutCubic(t);
        effect_->setOpacity(appearing_ ? shown : 1.0 - shown);
        if (t < 1.0) {
            // One frame on, and the last one exactly at the end.
            const auto left = std::chrono::milliseconds(qint64(std::ceil(double(duration_.count()) - elapsed)));
            // At 144.2 of 150 ms, 5.8 are left, which round up to 6, so the timer waits 6 and not
            // 16. Rounding up also keeps the wait above 0 until the end.
            frames_ = Timer::singleShot(std::min(kFrame, left), [this] { step(); }, this);
            return;
        }
        auto done = std::move(done_);
        // A picture that has faded out keeps its effect at 0; without it, it would be drawn in
        // full again until its deferred deletion.
        if (appearing_) widget_->setGraphicsEffect(nullptr);  // drawn plainly again; deletes the effect
        deleteLater();
        if (done) done();
    }

    QWidget* widget_;
    QGraphicsOpacityEffect* effect_;
    Timestamp start_;
    std::chrono::milliseconds duration_;
    bool appearing_;
    std::function<void()> done_;
    Timer frames_;
};

// A still picture of a route on its way out.
class Picture : public QWidget {
public:
    Picture(QPixmap picture, QWidget* parent) : QWidget(parent), picture_(std::move(picture)) {
        setObjectName("fadingPicture");
        // Clicks reach what lies beneath while the picture is still fading.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawPixmap(0, 0, picture_); }

private:
    QPixmap picture_;
};

}  // namespace

// Fast at first, slow at the end: at t = 0.5 the result is already 1 - 0.125 = 0.875.
double easeOutCubic(double t) { return 1.0 - std::pow(1.0 - t, 3.0); }

void in(QWidget* widget, std::chrono::milliseconds duration) {
    if (!widget || !Animations::enabled() || duration.count() <= 0) return;
    new Fader(widget, duration, true, nullptr);
}

void outPicture(QWidget* widget, std::chrono::milliseconds duration) {
    if (!widget || !widget->parentWidget() || !widget->isVisible() || !Animations::enabled() || duration.count() <= 0)
        return;
    auto* picture = new Picture(widget->grab(), widget->parentWidget());
    picture->setGeometry(widget->geometry());
    picture->show();
    picture->raise();
    // The Fader is a child of the picture and calls this from its own step, so the picture is
    // deleted later and not on the spot.
    new Fader(picture, duration, false, [picture] { picture->deleteLater(); });
}

double opacityOf(const QWidget* widget) {
    const auto* effect = widget ? qobject_cast<const QGraphicsOpacityEffect*>(widget->graphicsEffect()) : nullptr;
    return effect ? effect->opacity() : 1.0;
}

}  // namespace velto::fade
