/*
 * Keeps a small draggable window of the running call above the app while the call page is not
 * showing. A layer wraps the app's page and listens to the call, the call page, picture in picture
 * and a one-second clock; each change ends in refresh(), which shows or hides the window. While it
 * is wanted, redraw() reads the call's state afresh, updates picture, texts and buttons, and ends
 * by placing the window. A press without a drag opens the call page, and a drag ends at the nearer
 * side. The clock and the remembered place are static, so they outlast the window.
 */
#include "chat_advanced/src/calls/ui/call_float.h"

#include "chat_advanced/src/calls/ui/call_colours.h"
#include "chat_advanced/src/calls/ui/call_page.h"
#include "chat_advanced/src/calls/ui/call_screens.h"
#include "chat_advanced/src/calls/ui/call_words.h"
#include "chat_advanced/src/calls/velto_calls.h"
#include "members/src/ui/member_picture.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/listenable.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"
#include "ui/src/velto_icons.h"

#include <QAbstractButton>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace velto {

namespace {

constexpr int dragThreshold = 6;
constexpr int buttonSize = 36;
constexpr int glyphSize = 22;
constexpr int corner = 16;
constexpr int videoTop = 6;  // where the state text stands over their video

// A small round button of the window: an icon on a colour, named for screen readers.
class FloatButton : public QAbstractButton {
public:
    FloatButton(const QString& icon, const QString& name, QColor colour, std::function<void()> action, QWidget* parent)
        : QAbstractButton(parent), icon_(icon), colour_(colour) {
        setFixedSize(buttonSize, buttonSize);
        setAccessibleName(name);
        setToolTip(name);
        setCursor(Qt::PointingHandCursor);
        // Reachable with the Tab key, while a click leaves the focus where it was.
        setFocusPolicy(Qt::TabFocus);
        connect(this, &QAbstractButton::clicked, this, std::move(action));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(hasFocus() ? QPen(FixedRoles::media.ink, 2) : Qt::NoPen);
        painter.setBrush(colour_);
        // One pixel inwards leaves room for the outer half of the two-pixel focus ring.
        painter.drawEllipse(rect().adjusted(1, 1, -1, -1));
        const QRectF box((width() - glyphSize) / 2.0, (height() - glyphSize) / 2.0, glyphSize, glyphSize);
        VeltoIcons::paint(painter, box, icon_, FixedRoles::media.ink);
    }

private:
    QString icon_;
    QColor colour_;
};

// The process-wide clock of the talk time.
class CallClock : public Listenable {
public:
    void keepTicking() {
        // refresh() calls this on each change, the clock's own ticks included, so a running timer
        // must be left alone.
        if (timer_.isActive()) return;
        timer_ = Timer::periodic(std::chrono::seconds(1), [this] {
            // Once the call is over the timer stops, but changed() still goes out one last time.
            // The layer then finds no call, hides the window and doesn't start the clock again.
            if (!CallScreens::calls().inProgress()) timer_.cancel();
            Q_EMIT changed();
        });
    }

private:
    Timer timer_;
};

CallClock& theClock() {
    // Made on first use and never deleted, so no destructor runs for it as the process ends.
    static CallClock* clock = new CallClock;
    return *clock;
}

// The page under it fills the layer; the window floats above while it is wanted.
class CallFloatLayer : public QWidget {
public:
    CallFloatLayer(QWidget* child, QWidget* parent) : QWidget(parent), child_(child) {
        // The layer becomes the page's parent and so its owner. The window is made after it and
        // starts above it among the children.
        child_->setParent(this);
        window_ = new FloatingCall(this);
        window_->hide();
        connect(&CallScreens::calls(), &VeltoCalls::changed, this, [this] { refresh(); });
        connect(&CallPage::showing(), &Listenable::changed, this, [this] { refresh(); });
        connect(&CallPage::pictureInPicture(), &Listenable::changed, this, [this] { refresh(); });
        connect(&theClock(), &Listenable::changed, this, [this] { refresh(); });
        // A call may already be running when the layer is made, and no signal would tell of that.
        refresh();
    }
    // The layer has no layout, so it passes on the page's size wishes here and sizes the page by
    // hand in resizeEvent.
    QSize sizeHint() const override { return child_->sizeHint(); }
    QSize minimumSizeHint() const override { return child_->minimumSizeHint(); }

protected:
    void resizeEvent(QResizeEvent*) override {
        child_->setGeometry(rect());
        // redraw() ends in place(), which brings the window back inside an area that has become
        // smaller.
        window_->redraw();
    }

private:
    void refresh() {
        // Not over the small picture of the app, which shows the call page's compact form.
        const bool wanted =
            CallScreens::calls().inProgress() && !CallPage::showing().value() && !CallPage::pictureInPicture().value();
        if (wanted) {
            CallFloat::keepTicking();
            // Brought up to date before setVisible() below, so the window doesn't come up with the
            // state of an earlier moment.
            window_->redraw();
            window_->raise();
        }
        window_->setVisible(wanted);
    }

    QWidget* child_;
    FloatingCall* window_;
};

// Answers the call that was ringing when the member tapped, once they appear online. The state is
// the coroutine's own argument: it is still read after the question has been answered.
QCoro::Task<> answerRinging(CallState state) {
    // Without a root there is nowhere to ask, and the call is accepted without the question.
    if (QWidget* root = Navigator::root()) {
        auto asking = CallScreens::host().appearOnlineFirst(root, state.peerUserId, QStringLiteral("answer"),
                                                               state.peerName.isEmpty() ? QStringLiteral("Velto call") : state.peerName);
        if (!co_await asking) co_return;
    }
    // The question may have stood for a while. The live state is checked for the same call, still
    // ringing, so one that has ended or been answered meanwhile is left alone.
    if (!state.callId || !CallScreens::calls().state().still(*state.callId, CallPhase::ringing)) co_return;
    auto accepting = CallScreens::calls().accept();
    co_await accepting;
}

}  // namespace

QWidget* CallFloat::wrap(QWidget* child, QWidget* parent) { return new CallFloatLayer(child, parent); }

// Empty until a drag has ended. It is returned by reference because mouseReleaseEvent writes the
// new place through it.
std::optional<QPoint>& CallFloat::rememberedPlace() {
    static std::optional<QPoint> place;
    return place;
}

QPoint CallFloat::clamp(QPoint place, QSize area) {
    // In an area too small for the window the upper bound would fall below edge, which std::clamp
    // doesn't allow. The max lifts it to edge, and the window then stands at the left or top
    // margin.
    const int right = std::max(edge, area.width() - width - edge);
    const int bottom = std::max(edge, area.height() - height - bottomKept);
    return QPoint(std::clamp(place.x(), edge, right), std::clamp(place.y(), edge, bottom));
}

QPoint CallFloat::snapped(QPoint place, QSize area) {
    // Compares the window's middle with the area's; a window exactly in the middle goes right.
    const bool right = place.x() + width / 2 >= area.width() / 2;
    return clamp(QPoint(right ? area.width() - width - sideGap : sideGap, place.y()), area);
}

Listenable& CallFloat::clock() { return theClock(); }

void CallFloat::keepTicking() { theClock().keepTicking(); }

FloatingCall::FloatingCall(QWidget* parent) : QWidget(parent) {
    setFixedSize(CallFloat::width, CallFloat::height);
    setAccessibleName(QStringLiteral("Return to the call"));
    setCursor(Qt::PointingHandCursor);
    // Elevation 10: a soft shadow a little below the card.
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(20);
    shadow->setOffset(0, 5);
    shadow->setColor(FixedRoles::raisedShadow);
    setGraphicsEffect(shadow);
    const Theme& theme = Theme::of(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(theme.metrics.spacing.s, theme.metrics.spacing.l, theme.metrics.spacing.s, theme.metrics.spacing.s);
    column->setSpacing(theme.metrics.spacing.s);
    const CallState& state = CallScreens::calls().state();
    // Remembers whose picture is up, so redraw() makes a new one only when the peer changes.
    pictureOf_ = state.peerUserId;
    picture_ = new MemberPicture({.userId = state.peerUserId, .name = state.peerName, .radius = 28}, this);
    column->addWidget(picture_, 0, Qt::AlignHCenter);
    name_ = new QLabel(this);
    theme.text.labelLarge.withWeight(700).withColour(FixedRoles::media.ink).applyTo(name_);
    name_->setAlignment(Qt::AlignHCenter);
    column->addWidget(name_);
    column->addStretch(1);
    state_ = new QLabel(this);
    theme.text.labelMedium.withWeight(600).withColour(FixedRoles::media.ink).applyTo(state_);
    state_->setAlignment(Qt::AlignHCenter);
    column->addWidget(state_);
    column->addStretch(0);  // takes the room over their video, where the state text stands at the top
    buttons_ = new QWidget(this);
    // The row starts empty. The first redraw() finds no shape stored on buttons_ and fills it.
    auto* row = new QHBoxLayout(buttons_);
    row->setContentsMargins(0, 0, 0, 0);
    column->addWidget(buttons_);
}

QString FloatingCall::stateText() const { return state_->text(); }

void FloatingCall::showTheirVideo(std::shared_ptr<MediaStreamTrack> track) {
    // redraw() passes the track every second; for the same one, the picture and its listener stay
    // as they are.
    if (track == theirTrack_) return;
    theirTrack_ = std::move(track);
    // The last frame of the old track must not stand for the new one. Until a frame arrives,
    // paintEvent falls back to the gradient.
    theirPicture_ = QImage();
    const bool over = bool(theirTrack_);
    picture_->setVisible(!over);
    name_->setVisible(!over);
    auto* column = static_cast<QVBoxLayout*>(layout());
    const QMargins margins = column->contentsMargins();
    const Theme& theme = Theme::of(this);
    column->setContentsMargins(margins.left(), over ? videoTop : theme.metrics.spacing.l, margins.right(), margins.bottom());
    // Items are addressed by their place in the column: 0 picture, 1 name, 2 stretch, 3 state
    // text, 4 stretch, 5 buttons. An item added in the constructor before the second stretch
    // shifts these numbers. Over video the free room moves below the text, which lifts it to the
    // top.
    column->setStretch(2, over ? 0 : 1);
    column->setStretch(4, over ? 1 : 0);
    if (theirTrack_) {
        // Held weakly, so the listener given to the track doesn't itself keep that track alive.
        std::weak_ptr<MediaStreamTrack> shown = theirTrack_;
        theirTrack_->listenFrames(guardedCallback(this, [this, shown](const VideoFrame& frame) {
            // A listener of an earlier track may still be called; its frames are dropped because
            // theirTrack_ has moved on.
            if (theirTrack_ != shown.lock() || !frame.valid()) return;
            theirPicture_ = frame.picture;
            update();
        }));
    }
    update();
}

void FloatingCall::redraw() {
    VeltoCalls& calls = CallScreens::calls();
    const CallState& state = calls.state();
    if (state.peerUserId != pictureOf_) {
        pictureOf_ = state.peerUserId;
        auto* fresh = new MemberPicture({.userId = state.peerUserId, .name = state.peerName, .radius = 28}, this);
        // Swapped in before the old picture is deleted, so the new one takes over its place in the
        // column and the numbers used in showTheirVideo() stay right.
        layout()->replaceWidget(picture_, fresh);
        delete picture_;
        picture_ = fresh;
    }
    const std::shared_ptr<MediaStream>& theirs = calls.connection().theirStream();
    // The card turns to video only when the call is connected, their video is on and the stream
    // has a video track; if one of these is missing, null brings back picture and name.
    const bool overVideo = state.phase == CallPhase::connected && state.theirVideoOn && theirs && !theirs->getVideoTracks().isEmpty();
    showTheirVideo(overVideo ? theirs->getVideoTracks().first() : nullptr);
    const QString name = state.peerName.trimmed().isEmpty() ? QStringLiteral("Velto call") : state.peerName;
    name_->setText(name_->fontMetrics().elidedText(name, Qt::ElideRight, width() - 2 * CallFloat::edge));
    const bool ringing = state.phase == CallPhase::ringing && !state.outgoing;
    // A connected call without a connectedAt has no talk time to count and falls through to the
    // texts below.
    if (state.phase == CallPhase::connected && state.connectedAt)
        state_->setText(callTalkTime(std::chrono::duration_cast<std::chrono::seconds>(state.length()).count()));
    else
        state_->setText(ringing ? QStringLiteral("Incoming") : QStringLiteral("Calling…"));

    // The buttons follow what the call allows now.
    const QString shape = ringing ? QStringLiteral("ringing") : state.muted ? QStringLiteral("muted") : QStringLiteral("talking");
    // redraw() runs at least once a second while the window shows. Rebuilding only on a new shape
    // keeps a button that is being pressed or has the focus in place.
    if (buttons_->property("shape").toString() != shape) {
        buttons_->setProperty("shape", shape);
        auto* row = static_cast<QHBoxLayout*>(buttons_->layout());
        while (QLayoutItem* item = row->takeAt(0)) {
            // The pressed button may be the one going: it goes once its press is over.
            if (QWidget* button = item->widget()) {
                button->hide();
                button->deleteLater();
            }
            // takeAt() hands the item over to the caller. Deleting it frees the item or the
            // stretch, not the button it held.
            delete item;
        }
        const auto add = [&](const QString& icon, const QString& label, QRgb colour, std::function<void()> action) {
            // One stretch before each button and one after the last spread two or three buttons
            // evenly.
            row->addStretch();
            auto* button = new FloatButton(icon, label, QColor::fromRgba(colour), std::move(action), buttons_);
            row->addWidget(button);
            button->show();
        };
        if (ringing) {
            add(QStringLiteral("call_end"), QStringLiteral("Decline"), callColours::hangUp, [] { CallScreens::calls().decline(); });
            add(QStringLiteral("message"), QStringLiteral("Decline with a message"), callColours::message, [] {
                if (QWidget* root = Navigator::root()) startTask(QStringLiteral("call decline"), declineWithMessage(root));
            });
            add(state.videoCall ? QStringLiteral("videocam") : QStringLiteral("call"), QStringLiteral("Answer"), callColours::accept,
                [this] { answer(); });
        } else {
            const bool muted = state.muted;
            add(muted ? QStringLiteral("mic_off") : QStringLiteral("mic"), muted ? QStringLiteral("Unmute") : QStringLiteral("Mute"),
                muted ? callColours::roundMuted : callColours::roundOff,
                [] { CallScreens::calls().media().setMuted(!CallScreens::calls().state().muted); });
            // The mute action above reads the state when it is pressed; the local muted decides
            // only the button's look.
            add(QStringLiteral("call_end"), QStringLiteral("Hang up"), callColours::hangUp, [] { CallScreens::calls().hangUp(); });
        }
        row->addStretch();
    }
    place();
}

void FloatingCall::answer() {
    // Passes the state as it is at the tap, whose call id answerRinging() later compares with the
    // live one.
    startTask(QStringLiteral("call answer"), answerRinging(CallScreens::calls().state()));
}

void FloatingCall::place() {
    if (!parentWidget()) return;
    const QSize area = parentWidget()->size();
    const QPoint fallback(area.width() - CallFloat::width - CallFloat::sideGap, CallFloat::topGap);
    // A drag under way comes first, then the remembered place, then the top right corner. Only the
    // shown place is clamped, so a remembered one takes effect again when the area grows back.
    move(CallFloat::clamp(dragPlace_.value_or(CallFloat::rememberedPlace().value_or(fallback)), area));
}

void FloatingCall::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(rect(), corner, corner);
    if (theirTrack_ && !theirPicture_.isNull()) {
        // Their picture covers the card; its overflow is cut off evenly.
        painter.setClipPath(card);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Fills the card and keeps the picture's proportions. In a card of 120 by 180, a 640 by
        // 480 picture becomes 240 by 180 and loses 60 at each side.
        const QSizeF scaled = QSizeF(theirPicture_.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(QRectF((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(), scaled.height()),
                          theirPicture_);
        return;
    }
    QLinearGradient fill(rect().topLeft(), rect().bottomRight());
    fill.setColorAt(0, QColor::fromRgba(callColours::floatTop));
    fill.setColorAt(1, QColor::fromRgba(callColours::floatBottom));
    painter.fillPath(card, fill);
}

void FloatingCall::mousePressEvent(QMouseEvent* event) {
    // Global, because the window moves under the pointer and local positions would shift with it.
    pressedAt_ = event->globalPosition().toPoint();
    moved_ = false;
    event->accept();
}

void FloatingCall::mouseMoveEvent(QMouseEvent* event) {
    const QPoint now = event->globalPosition().toPoint();
    // The threshold adds the way across and the way down, so 3 and 3 already make a drag. Once
    // moved_ is set, smaller steps count too.
    if (!moved_ && (now - pressedAt_).manhattanLength() < dragThreshold) return;
    moved_ = true;
    // Starts from the clamped pos(), so pushing past an edge builds up no surplus and the window
    // follows as soon as the pointer turns back. Kept in dragPlace_, it also holds through a
    // redraw() by the clock in the middle of a drag.
    dragPlace_ = pos() + (now - pressedAt_);
    pressedAt_ = now;
    place();
}

void FloatingCall::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (!moved_) {
        startTask(QStringLiteral("call page"), showCallPage());
        return;
    }
    moved_ = false;
    const QPoint let = dragPlace_.value_or(pos());
    // Has to be cleared before place(), which would otherwise prefer it to the snapped place.
    dragPlace_.reset();
    CallFloat::rememberedPlace() = CallFloat::snapped(let, parentWidget()->size());
    place();
}

}  // namespace velto
