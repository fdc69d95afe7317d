/*
 * Puts a page inside a coloured frame with a lens while a camera is on, and asks the platform to
 * hide its status bar meanwhile. Changes of the camera count, the fixed setting, the display
 * features or the size all lead to rebuild, which makes a fresh plan and passes it to the page's
 * insets, the painter and the lens. The camera count and the status bar state are shared by all
 * frames, so several may be on at once and the bar stays hidden until the last lets go.
 */
#include "ui/src/overlays/velto_selfie_frame.h"
#include "toolkit/src/screen_settings.h"
#include "toolkit/src/theme.h"
#include "ui/src/overlays/electric_hole.h"
#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace velto {

namespace {

// How many holds are on, the newest wish, its running number and what the platform was last told.
// The wish and the last differ while a queued request waits. No lock guards them, so they have to
// be used from one thread.
int heldFrames = 0;
bool lastAskedHidden = false;
quint64 askedCount = 0;
bool platformHidden = false;

constexpr double windowRadius = 14;

QFont wordFont(const SelfiePlan& plan) {
    QFont font(plan.fontFamily);
    font.setPixelSize(qMax(1, qRound(plan.wordSize)));
    font.setWeight(QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return font;
}

// The frame colour around the inner window, the black strip and the product words.
class FramePainter : public QWidget {
public:
    FramePainter(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
    void set(std::optional<SelfiePlan> plan, QColor colour, double bottomInset) {
        plan_ = std::move(plan);
        colour_ = colour;
        bottomInset_ = bottomInset;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!plan_) return;
        const SelfiePlan& plan = *plan_;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double w = width(), h = height();
        const double top = plan.insets.top();
        // The bottom edge never rises above the top one, so a very low widget gives an empty
        // window and not an inverted one.
        const QRectF window(QPointF(plan.insets.left(), top),
                            QPointF(w - plan.insets.right(), std::max(top, h - bottomInset_ - 12)));
        QPainterPath outside;
        // The inner window lies inside both shapes, and the odd-even rule leaves such areas
        // unpainted, so the page shows through.
        outside.setFillRule(Qt::OddEvenFill);
        outside.addRect(rect());
        outside.addRoundedRect(window, windowRadius, windowRadius);
        p.fillPath(outside, colour_);
        if (plan.blackBar > 0) {
            QPainterPath bar;
            const double b = plan.blackBar, r = windowRadius;
            bar.moveTo(0, 0);
            bar.lineTo(w, 0);
            bar.lineTo(w, b - r);
            bar.quadTo(w, b, w - r, b);
            bar.lineTo(r, b);
            bar.quadTo(0, b, 0, b - r);
            bar.closeSubpath();
            p.fillPath(bar, overlayColours::selfieStrip);
        }
        // The words stand to the left and right of the lens, a layout that needs the camera on the
        // top edge.
        if (plan.edge == SelfiePlan::Edge::top) paintWords(p, plan);
    }

private:
    void paintWords(QPainter& p, const SelfiePlan& plan) {
        const QFont font = wordFont(plan);
        const QFontMetricsF metrics(font);
        const double lineHeight = metrics.height();
        const double top = plan.centre.y() - lineHeight / 2;
        auto draw = [&](const QString& word, double centreX) {
            const double width = metrics.horizontalAdvance(word);
            const QRectF box(centreX - width / 2, top, width, lineHeight);
            QLinearGradient ink(box.topLeft(), box.topRight());
            ink.setColorAt(0, QColor::fromRgba(overlayColours::selfieWords[0]));
            ink.setColorAt(0.5, QColor::fromRgba(overlayColours::selfieWords[1]));
            ink.setColorAt(1, QColor::fromRgba(overlayColours::selfieWords[2]));
            QPainterPath text;
            // addText places text by its baseline, hence the ascent on top of the box.
            text.addText(box.left(), box.top() + metrics.ascent(), font, word);
            p.fillPath(text, ink);
            return box;
        };
        const double leftWidth = metrics.horizontalAdvance("Velto"), rightWidth = metrics.horizontalAdvance("Rorid");
        // Each word starts 1.05 times the glow from the lens centre: with a glow of 22.4, about
        // 23.5 px.
        const double leftCentre = plan.centre.x() - 1.05 * plan.glow - leftWidth / 2;
        const double rightCentre = plan.centre.x() + 1.05 * plan.glow + rightWidth / 2;
        // A word that would come within 8 px of the screen's edge is left out.
        if (leftCentre - leftWidth / 2 > 8) draw("Velto", leftCentre);
        if (rightCentre + rightWidth / 2 < width() - 8) draw("Rorid", rightCentre);
    }

    std::optional<SelfiePlan> plan_;
    QColor colour_;
    double bottomInset_ = 0;
};

}  // namespace

int SelfieStatusBar::held() { return heldFrames; }

bool SelfieStatusBar::hidden() { return lastAskedHidden; }

void SelfieStatusBar::Hold::apply(bool on) {
    // Each hold counts at most once, so rebuild can call this on every resize without upsetting
    // the shared count.
    if (on == counted_) return;
    counted_ = on;
    heldFrames += on ? 1 : -1;
    ask(heldFrames > 0);
}

void SelfieStatusBar::ask(bool hide) {
    if (hide == lastAskedHidden) return;
    lastAskedHidden = hide;
    // After the frame, and only the newest request: a frame that switches on and off within
    // one never reaches the platform.
    const quint64 request = ++askedCount;
    // Queued on the application object and not on a frame, so the request still runs when the
    // frame that caused it is gone. Hide followed by show before the event loop turns leaves the
    // first outdated and the second equal to what the platform already has.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [hide, request] {
        if (request != askedCount || hide == platformHidden) return;
        platformHidden = hide;
        if (hooks.setHidden) hooks.setHidden(hide);
    }, Qt::QueuedConnection);
}

ValueNotifier<int>& VeltoSelfieFrame::camerasOn() {
    static ValueNotifier<int> count(0);
    return count;
}

void VeltoSelfieFrame::cameraOpened() { camerasOn().setValue(camerasOn().value() + 1); }

// Stops at 0, so a surplus close cannot cancel out a later open.
void VeltoSelfieFrame::cameraClosed() { camerasOn().setValue(std::max(camerasOn().value() - 1, 0)); }

VeltoSelfieFrame::VeltoSelfieFrame(QWidget* page, std::optional<bool> frameOn, std::optional<QColor> colour,
                                   QWidget* parent)
    : QWidget(parent), page_(page), frameOn_(frameOn), colour_(colour.value_or(QColor::fromRgba(defaultColour))) {
    room_ = new QWidget(this);
    auto* layout = new QVBoxLayout(room_);
    layout->setContentsMargins(0, 0, 0, 0);
    // The page becomes a child of room_ and is destroyed with this frame.
    page_->setParent(room_);
    layout->addWidget(page_);
    painter_ = new FramePainter(this);
    // 7 and 22.4 are the plan's values without a cut-out, 3.2 times 7 being 22.4; rebuild sets the
    // current ones before the lens is shown.
    hole_ = new ElectricHole(7, 22.4, false, this);
    if (!frameOn_) connect(&camerasOn(), &Listenable::changed, this, &VeltoSelfieFrame::rebuild);
    rebuild();
}

// The page inside may close a camera while it is destroyed with this frame: no rebuild then.
VeltoSelfieFrame::~VeltoSelfieFrame() { disconnect(&camerasOn(), nullptr, this, nullptr); }

// A fixed setting wins over the camera count.
bool VeltoSelfieFrame::isOn() const { return frameOn_.value_or(camerasOn().value() > 0); }

void VeltoSelfieFrame::setFrameOn(std::optional<bool> frameOn) {
    if (frameOn == frameOn_) return;
    // Frames listen to the count only while they have no fixed setting. Dropping the connection on
    // the way in and making it on the way out keeps it single.
    if (!frameOn_) disconnect(&camerasOn(), nullptr, this, nullptr);
    frameOn_ = frameOn;
    if (!frameOn_) connect(&camerasOn(), &Listenable::changed, this, &VeltoSelfieFrame::rebuild);
    rebuild();
}

void VeltoSelfieFrame::setDisplayFeatures(std::vector<DisplayFeature> features) {
    features_ = std::move(features);
    rebuild();
}

void VeltoSelfieFrame::resizeEvent(QResizeEvent*) { rebuild(); }

void VeltoSelfieFrame::rebuild() {
    const bool on = isOn();
    // Taken from the parent and not from the page, whose settings are replaced below; otherwise
    // the insets could grow with each rebuild.
    const ScreenSettings outer = ScreenSettings::of(parentWidget() ? parentWidget() : this);
    const QMargins safe = outer.insets;
    plan_.reset();
    if (on)
        plan_ = SelfiePlan::make(QSizeF(size()), QMarginsF(safe), features_,
                                 Theme::of(this).text.bodyMedium.fontFor(this).family());
    // The page lays itself out inside the window, with the enlarged insets as its own.
    ScreenSettings inner = outer;
    QMargins room;
    if (plan_) {
        // Rounded up so that the page does not reach under the frame: a band of 56.4 takes 57 px.
        // The 12 at the bottom matches the one in the painter.
        room = QMargins(qCeil(plan_->insets.left()), qCeil(plan_->insets.top()), qCeil(plan_->insets.right()),
                        safe.bottom() + 12);
        inner.insets = QMargins(std::max(safe.left(), room.left()), std::max(safe.top(), room.top()),
                                std::max(safe.right(), room.right()), room.bottom());
    }
    ScreenSettings::provide(page_, inner);
    room_->setGeometry(rect());
    room_->layout()->setContentsMargins(room);
    painter_->setGeometry(rect());
    static_cast<FramePainter*>(painter_)->set(plan_, colour_, safe.bottom());
    // The order matters: the painter goes above the page, and the lens is then raised above the
    // painter.
    painter_->raise();
    if (plan_) {
        // The lens widget is a square 2.6 times the glow wide, centred on the lens; a glow of 22.4
        // gives about 58 px, which toAlignedRect widens to whole pixels.
        const double side = 2.6 * plan_->glow;
        hole_->setShape(plan_->cutout, plan_->glow, plan_->hasCutout);
        hole_->setGeometry(QRectF(plan_->centre.x() - side / 2, plan_->centre.y() - side / 2, side, side).toAlignedRect());
        hole_->show();
        hole_->raise();
    } else {
        hole_->hide();
    }
    // Also called when the frame is off, which is how its hold on the status bar is released.
    hold_.apply(on);
}

}  // namespace velto
