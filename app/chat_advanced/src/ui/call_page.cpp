/*
 * Draws the call page and turns presses on it into orders to the call engine. The widgets are
 * built once in the constructor; after that each change of the engine or of picture-in-picture
 * runs changed(), which handles timers and one-time notices and then calls redraw() to show, hide
 * and fill them from the call's state. The page has three forms, normal, their shared screen and
 * compact, and the last two put the normal widgets away. Over the other party's video the controls
 * tuck into a drawer handle, with one number from 0 (out) to 1 (tucked) driving the flight.
 * Questions and sheets run as coroutines, so they check the call's state again after waiting.
 * showCallPage() lets one page be up at a time and offers a way back if the call outlives it.
 */
#include "chat_advanced/src/ui/call_page.h"

#include "chat_advanced/src/services/calls/velto_calls.h"
#include "chat_advanced/src/ui/call_colours.h"
#include "chat_advanced/src/ui/call_drawer_handle.h"
#include "chat_advanced/src/ui/call_more_sheet.h"
#include "chat_advanced/src/ui/call_route_line.h"
#include "chat_advanced/src/ui/call_screens.h"
#include "chat_advanced/src/ui/call_self_view.h"
#include "chat_advanced/src/ui/call_video_view.h"
#include "chat_advanced/src/ui/call_words.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "members/src/ui/member_picture.h"
#include "toolkit/src/animations.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/page_task.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/notification_bar.h"
#include "ui/src/overlays/velto_selfie_frame.h"
#include "ui/src/velto_icons.h"
#include "ui/src/velto_dialog.h"
#include "ui/src/velto_menu_sheet.h"
#include "ui/src/velto_pulse.h"
#include "toolkit/src/ui/fill_painter.h"
#include "toolkit/src/ui/flush_layouts.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QFocusEvent>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace velto {

namespace {

// True from the start of showCallPage() until its page has gone, so a second request meanwhile
// does nothing.
bool pushed = false;

const QString closeWord = QStringLiteral("Close");
const QString leaveVoicemailWords = QStringLiteral("Leave a voicemail");

// The rounded box the call controls stand in.
class ControlsBox : public QWidget {
public:
    // Its corners, and those of its picture while the controls fly to the drawer.
    static constexpr double cornerRadius = 24;

    using QWidget::QWidget;
    // Over their picture the box darkens it; otherwise it lightens the black page.
    void setOverVideo(bool over) {
        if (over == overVideo_) return;
        overVideo_ = over;
        update();
    }
    QColor fill() const { return QColor::fromRgba(overVideo_ ? callColours::controlsBoxOverVideo : callColours::controlsBox); }

protected:
    void paintEvent(QPaintEvent*) override {
        FillPainter painter(this, fill());
        painter.drawRoundedRect(rect(), cornerRadius, cornerRadius);
    }

private:
    bool overVideo_ = false;
};

// The white-bordered red bar that says who records.
class RecordingBar : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            // This painter lives in a block of its own because QLabel::paintEvent opens another
            // one on the same widget, and two may not be active at once.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(FixedRoles::media.ink, 2));
            painter.setBrush(QColor::fromRgba(callColours::recordingBar));
            // A pen is centred on its outline, so the 2 wide border needs the box drawn in by 1 or
            // its outer half would be cut off.
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
            painter.setPen(Qt::NoPen);
            painter.setBrush(FixedRoles::media.ink);
            const int side = 10;
            // The dot stands in the left contents margin and ends 6 before the words. The margin
            // must therefore be at least 16 wide, or the dot runs off the bar.
            painter.drawEllipse(QRectF(contentsMargins().left() - side - 6, (height() - side) / 2.0, side, side));
        }
        QLabel::paintEvent(event);
    }
};

// A "You are muted" pill: black, deep red edge, a crossed microphone and bold white words.
class MutedPill : public QWidget {
public:
    MutedPill(const QString& words, QWidget* parent) : QWidget(parent) {
        const Theme& theme = Theme::of(parent);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(theme.metrics.spacing.m, theme.metrics.spacing.xs, theme.metrics.spacing.m,
                                theme.metrics.spacing.xs);
        row->setSpacing(theme.metrics.spacing.xs);
        row->addWidget(new VeltoIcon(QStringLiteral("mic_off"), 18, FixedRoles::media.ink, this));
        auto* text = new QLabel(words, this);
        theme.text.labelLarge.withWeight(700).withColour(FixedRoles::media.ink).applyTo(text);
        // A long name wraps inside a pill wider than the column, so every word shows.
        text->setWordWrap(true);
        row->addWidget(text, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor::fromRgba(callColours::mutedEdge), 1.5));
        painter.setBrush(QColor::fromRgba(callColours::mutedPill));
        // Half of the 1.5 wide edge on each side, so the whole edge falls inside the widget. A
        // radius of half the height then gives round ends.
        const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    }
};

// The muted pills in centred runs, each at its own width, 8 apart and 4 between runs: a pill
// that no longer fits beside the one before starts the next run.
class PillRuns : public QLayout {
public:
    static constexpr int apart = 8;
    static constexpr int betweenRuns = 4;

    explicit PillRuns(QWidget* parent) : QLayout(parent) {}
    // The layout owns its items, and QLayout doesn't delete those of a subclass, so they are freed
    // here.
    ~PillRuns() override {
        while (QLayoutItem* item = takeAt(0)) delete item;
    }
    void addItem(QLayoutItem* item) override { items_.append(item); }
    int count() const override { return int(items_.size()); }
    // An index out of range gives null, which is how Qt's walks over a layout find its end.
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    // QList::takeAt needs a valid index, so the range is checked first; null tells the loops that
    // empty the layout to stop.
    QLayoutItem* takeAt(int index) override { return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr; }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // A dry run of arrange() with no item moved. The height passed in plays no part in the result.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override {
        int width = 0;
        // The preferred width puts all pills in one run: pills of 100 and 80 ask for 100 + 8 + 80
        // = 188, before the margins.
        for (const QLayoutItem* item : items_) width += item->sizeHint().width() + (width > 0 ? apart : 0);
        return QSize(width + contentsMargins().left() + contentsMargins().right(), heightForWidth(width));
    }
    QSize minimumSize() const override {
        int width = 0;
        // At its narrowest each pill has a run to itself, so the widest single pill sets the
        // minimum.
        for (const QLayoutItem* item : items_) width = std::max(width, item->minimumSize().width());
        const int wide = width + contentsMargins().left() + contentsMargins().right();
        return QSize(wide, heightForWidth(wide));
    }
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

private:
    // Measuring and placing share this one method, so the height promised and the places given
    // can't differ. It first splits the pills into runs, then centres each run and each pill
    // within its run's height, and returns the height used with the margins.
    int arrange(const QRect& rect, bool apply) const {
        const QMargins margins = contentsMargins();
        const QRect area = rect.marginsRemoved(margins);
        std::vector<std::vector<QLayoutItem*>> runs;
        int runWidth = 0;
        // A pill as wide as the column at most, as tall as its words then need.
        const auto sizeOf = [&area](const QLayoutItem* item) {
            const int width = std::min(item->sizeHint().width(), std::max(area.width(), 1));
            return QSize(width, item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height());
        };
        for (QLayoutItem* item : items_) {
            const int width = sizeOf(item).width();
            // In a width of 300, pills of 160 and 120 need 160 + 8 + 120 = 288 and share a run;
            // with 160 and 150 it is 318, so the second starts a new one. A run's first pill
            // always goes in, since sizeOf has cut it to the width.
            if (runs.empty() || runWidth + apart + width > area.width()) {
                runs.push_back({});
                runWidth = width;
            } else {
                runWidth += apart + width;
            }
            runs.back().push_back(item);
        }
        int y = area.top();
        for (const auto& run : runs) {
            // Starts one gap below zero because each pill adds a gap before its width; the first
            // one cancels it.
            int width = -apart;
            int height = 0;
            for (const QLayoutItem* item : run) {
                width += apart + sizeOf(item).width();
                height = std::max(height, sizeOf(item).height());
            }
            int x = area.left() + std::max(0, (area.width() - width) / 2);
            for (QLayoutItem* item : run) {
                const QSize size = sizeOf(item);
                if (apply) item->setGeometry(QRect(QPoint(x, y + (height - size.height()) / 2), size));
                x += size.width() + apart;
            }
            y += height + betweenRuns;
        }
        // The loop leaves a gap after the last run too, which must not count towards the height.
        if (!runs.empty()) y -= betweenRuns;
        return y - rect.top() + margins.bottom();
    }

    QList<QLayoutItem*> items_;
};

// The quality line under the heading: a quality icon and the video quality as it goes, with
// the route; a tap opens the video quality chooser.
class QualityLine : public QAbstractButton {
public:
    explicit QualityLine(QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        Theme::of(parent).text.labelMedium.applyTo(this);
    }
    void setWords(const QString& words) {
        setText(words);
        setAccessibleName(words);
        setToolTip(QStringLiteral("Video quality"));
        // sizeHint() is measured from the text, so the layout has to ask for it again when the
        // words change.
        updateGeometry();
        update();
    }
    QSize sizeHint() const override {
        const int gap = Theme::of(this).metrics.spacing.xs;
        return {iconSide + gap + fontMetrics().horizontalAdvance(text()) + 2, std::max(iconSide, fontMetrics().height()) + 2};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const int gap = Theme::of(this).metrics.spacing.xs;
        // The icon and words are centred as one block at their natural width, or at the widget's
        // width when that is less; the words are then cut with an ellipsis.
        const int wide = std::min(sizeHint().width(), width());
        const QRectF icon((width() - wide) / 2.0, (height() - iconSide) / 2.0, iconSide, iconSide);
        const QRectF words(icon.right() + gap, 0, width() - icon.right() - gap, height());
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, int(words.width()));
        // The icon and the words are each drawn twice, first in the shadow colour one pixel lower,
        // then in ink, so they can be read over a video.
        VeltoIcons::paint(painter, icon.translated(0, 1), QStringLiteral("high_quality"), QColor::fromRgba(callColours::shadow));
        VeltoIcons::paint(painter, icon, QStringLiteral("high_quality"), QColor::fromRgba(callColours::dimInk));
        painter.setPen(QColor::fromRgba(callColours::shadow));
        painter.drawText(words.translated(0, 1), Qt::AlignLeft | Qt::AlignVCenter, shown);
        painter.setPen(QColor::fromRgba(callColours::dimInk));
        painter.drawText(words, Qt::AlignLeft | Qt::AlignVCenter, shown);
        if (hasFocus() && keyboardFocus_) {
            painter.setPen(QPen(QColor::fromRgba(callColours::dimInk), 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF((width() - wide) / 2.0, 0, wide, height()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        }
    }
    void focusInEvent(QFocusEvent* event) override {
        // The focus ring is for those who came by Tab or Shift+Tab; focus from a click draws none.
        keyboardFocus_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
        QAbstractButton::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override {
        keyboardFocus_ = false;
        QAbstractButton::focusOutEvent(event);
    }

private:
    static constexpr int iconSide = 16;
    bool keyboardFocus_ = false;
};

// The controls in flight between their place and the drawer handle: pictures of them taken as
// the flight starts, drawn along their curves over the page, and the box behind them fading.
class DrawerFlight : public QWidget {
public:
    // Functions are taken in place of values because they are asked again at each capture or
    // paint: the drawer's value, the order of the controls and the handle's place all change after
    // this is built.
    DrawerFlight(QWidget* page, std::function<double()> value, std::function<ControlsBox*()> box,
                 std::function<std::vector<QWidget*>()> controls, std::function<QWidget*()> handle)
        : QWidget(page), value_(std::move(value)), box_(std::move(box)), controls_(std::move(controls)),
          handle_(std::move(handle)) {
        // The flight lies over the whole page, so presses must pass through it to what is
        // underneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }
    // Takes the pictures of the controls where they stand (laid out even while hidden).
    void capture(bool shown) {
        // Old pictures go first, so a phase without controls doesn't fly those of an earlier one.
        shots_.clear();
        if (!shown) return;
        QWidget* page = parentWidget();
        for (QWidget* control : controls_()) {
            // Places are kept in page coordinates, which are also this widget's own, as
            // drawerMoved() gives it the page's full rectangle.
            const QRect place(control->mapTo(page, QPoint(0, 0)), control->size());
            shots_.push_back({control->grab(), place});
        }
        ControlsBox* box = box_();
        boxPlace_ = QRect(box->mapTo(page, QPoint(0, 0)), box->size());
        boxFill_ = box->fill();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const double value = value_();
        QColor fill = boxFill_;
        // The box keeps its full colour for the first half and then fades evenly: at 0.75 it has
        // half its opacity, at 1 none.
        fill.setAlphaF(float(fill.alphaF() * (1 - std::clamp((value - 0.5) / 0.5, 0.0, 1.0))));
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(boxPlace_, ControlsBox::cornerRadius, ControlsBox::cornerRadius);
        QWidget* handle = handle_();
        const QPointF handleCentre = QRectF(handle->mapTo(parentWidget(), QPoint(0, 0)), handle->size()).center();
        for (size_t i = 0; i < shots_.size(); ++i) {
            const QPointF centre = QRectF(shots_[i].place).center();
            // With no visible handle to aim at, the controls fly 120 straight down.
            const DrawerPose pose = drawerPose(int(i), value, handle->isVisible() ? handleCentre - centre : QPointF(0, 120));
            if (pose.opacity <= 0) continue;
            painter.save();
            painter.setOpacity(pose.opacity);
            // The order matters: the origin moves to the control's centre first, so that turning
            // and scaling happen about that centre and not about the page's corner.
            painter.translate(centre + pose.offset);
            // The pose holds radians, while QPainter turns in degrees.
            painter.rotate(pose.turn * 180.0 / M_PI);
            painter.scale(pose.scale, pose.scale);
            const QSizeF size = shots_[i].place.size();
            // The target is in the widget's units and the source in the picture's own pixels,
            // which are more on a high-density screen; giving both keeps the control at its true
            // size.
            painter.drawPixmap(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size), shots_[i].picture,
                               QRectF(shots_[i].picture.rect()));
            painter.restore();
        }
    }

private:
    struct Shot {
        QPixmap picture;
        QRect place;
    };
    std::function<double()> value_;
    std::function<ControlsBox*()> box_;
    std::function<std::vector<QWidget*>()> controls_;
    std::function<QWidget*()> handle_;
    std::vector<Shot> shots_;
    QRect boxPlace_;
    QColor boxFill_;
};

// Slow at both ends and symmetric: 0.25 gives 4 × 0.25³ = 0.0625, 0.5 gives 0.5 and 0.75 gives
// 0.9375.
double easeInOutCubic(double t) { return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2; }

QLabel* whiteLabel(const TextStyle& style, QRgb ink, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    style.withColour(QColor::fromRgba(ink)).applyTo(label);
    return label;
}

}  // namespace

// Gives the place, size, turn and opacity of one control at a given point of the flight. The same
// value gives the same pose in either direction, so flying back out is the same path in reverse.
// Before its start a control has the default pose.
DrawerPose drawerPose(int index, double value, QPointF toHandle) {
    // Each control leaves 80 ms after the one before it and flies for 580 ms of the 900.
    const double from = index * 80.0 / 900.0;
    // The cap matters for the sixth control: it leaves at 400 ms and would land at 980, so it gets
    // 500 ms instead. The fifth, leaving at 320, lands exactly at 900.
    const double to = std::min((index * 80.0 + 580.0) / 900.0, 1.0);
    const double progress = easeInOutCubic(std::clamp((value - from) / (to - from), 0.0, 1.0));
    if (progress <= 0) return {};
    // The middle point of a quadratic curve that starts at the control's own place. It lies 90
    // above the higher of start and handle, so the control rises before it falls: for a handle at
    // (0, 120), half way gives 0.5 × -90 + 0.25 × 120 = -15.
    const QPointF control(0.35 * toHandle.x(), std::min(toHandle.y(), 0.0) - 90);
    DrawerPose pose;
    pose.offset = 2 * (1 - progress) * progress * control + progress * progress * toHandle;
    pose.scale = 1 - 0.8 * progress;
    // A control turns towards the side its handle lies on. One straight above or below has no
    // side, so the vertical direction decides.
    const bool positive = toHandle.x() > 0 || (toHandle.x() == 0 && toHandle.y() > 0);
    pose.turn = (positive ? 0.6 : -0.6) * progress;
    // Fully opaque up to 0.55 of the way, then fading evenly: at 0.775 half is left, at the handle
    // nothing. With the scale falling to 0.2, the control seems to go into the handle.
    pose.opacity = 1 - std::clamp((progress - 0.55) / 0.45, 0.0, 1.0);
    return pose;
}

double handleSwell(double value) {
    if (value <= 0.75 || value >= 1) return 1;
    // Half a sine wave over the last quarter of the way: 1 at 0.75, its peak of 1.18 at 0.875, and
    // back to 1 at the end, so the swell starts and stops without a jump.
    return 1 + 0.18 * std::sin(M_PI * (value - 0.75) / 0.25);
}

void registerCallPages() {
    RouteRegistry::add(callPages::call, [](const RouteSettings&, QWidget* parent) { return makeFramedCallPage(parent); });
}

QWidget* makeFramedCallPage(QWidget* parent) {
    auto* page = new CallPage(parent);
    // The frame starts from the page's present state and follows its signal from then on; the page
    // itself doesn't know the frame.
    auto* frame = new VeltoSelfieFrame(page, page->framed(), std::nullopt, parent);
    QObject::connect(page, &CallPage::framedChanged, frame, [frame](bool on) { frame->setFrameOn(on); });
    return frame;
}

ValueNotifier<bool>& CallPage::showing() {
    static ValueNotifier<bool> notifier(false);
    return notifier;
}

ValueNotifier<bool>& CallPage::pictureInPicture() {
    static ValueNotifier<bool> notifier(false);
    return notifier;
}

// Ends when the page has gone, not when it is up, so what follows the wait is the tidying after
// the page.
QCoro::Task<> showCallPage(const QWidget* context) {
    if (pushed) co_return;
    // The navigator is watched because it can be destroyed while the page is up, which may be as
    // long as the call.
    QPointer<Navigator> navigator = context ? Navigator::of(context) : Navigator::root();
    if (!navigator) co_return;
    VeltoCalls& calls = CallScreens::calls();
    // Set before the first wait, so a second call that comes while the route is being pushed finds
    // it.
    pushed = true;
    CallPage::showing().setValue(true);
    // Runs after a normal end and after a failed push alike; otherwise pushed would stay true and
    // no call page could open again.
    const auto gone = [&calls] {
        pushed = false;
        CallPage::showing().setValue(false);
        calls.reset();
    };
    try {
        auto pushing = RouteRegistry::push(navigator, callPages::call);
        co_await pushing;
    } catch (...) {
        gone();
        throw;
    }
    gone();
    // The page can be closed while the call goes on, as the shrink button does. The bar then keeps
    // a way back and a way to hang up.
    if (!calls.inProgress() || !navigator) co_return;
    const QString words = QStringLiteral("Still on the call with ") + calls.state().peerName + u'.';
    // Return opens the page without a context, since the widget that first asked for it may be
    // gone by the time it is pressed.
    NotificationBar::show(navigator, words,
                          {.actions = {{QStringLiteral("Return"), [] { startTask(QStringLiteral("call page"), showCallPage()); }},
                                       {QStringLiteral("Hang up"), [&calls] { calls.hangUp(); }}}});
}

// Nothing is declined or sent until a line is chosen and appearOnlineFirst has agreed; leaving
// either one keeps the call ringing.
QCoro::Task<> declineWithMessage(const QWidget* context) {
    QPointer<const QWidget> still(context);
    VeltoCalls& calls = CallScreens::calls();
    // A copy, so the message goes to the member who was calling when the sheet opened, whatever
    // call the engine has by then.
    const CallState state = calls.state();
    const QString name = nameOr(state.peerName, QStringLiteral("them"));
    const QColor primary = Theme::of(context).scheme.primary;
    std::vector<VeltoMenuItem> rows;
    for (const QString& line : {QStringLiteral("Please call back in a few minutes."), QStringLiteral("I'll call you.")})
        rows.push_back({.icon = QStringLiteral("chat_bubble"), .colour = primary, .title = line, .value = line});
    auto choosing = showVeltoMenuSheet<QString>(context, {.items = std::move(rows),
                                                          .title = QStringLiteral("Decline and tell ") + name});
    const std::optional<QString> chosen = co_await choosing;
    if (!chosen || !still) co_return;
    auto asking = CallScreens::sources().appearOnlineFirst(still, state.peerUserId, QStringLiteral("reply"), name);
    if (!co_await asking) co_return;
    // The call may have ended, been answered or been replaced during the questions, so it is
    // declined only if the same one still rings. The message is sent in either case.
    if (state.callId && calls.state().still(*state.callId, CallPhase::ringing) && calls.state().peerUserId == state.peerUserId)
        calls.decline();
    auto sending = CallScreens::sources().sendText(state.peerUserId, *chosen);
    co_await sending;
}

CallPage::CallPage(QWidget* parent) : QWidget(parent), calls_(CallScreens::calls()) {
    const Theme& theme = Theme::of(parent);
    setAccessibleName(QStringLiteral("Velto call"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, FixedRoles::media.background);
    setPalette(palette);

    const CallState& state = calls_.state();
    // Over video the other party's picture fills the page behind everything.
    far_ = new CallVideoView(false, this);
    // A tap on the picture works the drawer just as the handle does.
    far_->onTap = [this] { toggleDrawer(); };
    far_->hide();
    self_ = new CallSelfView(this);
    self_->hide();
    compact_ = new QWidget(this);
    // The compact and screen forms lie over the page as children outside its layout, so they need
    // a filled background to cover it; resizeEvent() sizes them.
    compact_->setAutoFillBackground(true);
    compact_->setPalette(palette);
    auto* compactFill = new QVBoxLayout(compact_);
    compactFill->setContentsMargins(0, 0, 0, 0);
    compactPicture_ = new CallVideoView(false, compact_);
    compactFill->addWidget(compactPicture_);
    compactWords_ = whiteLabel(theme.text.bodySmall, FixedRoles::media.ink.rgba(), compact_);
    compactFill->addWidget(compactWords_);
    compact_->hide();
    // Their screen: a heading, the screen fitted whole, and three small controls.
    screen_ = new QWidget(this);
    screen_->setAutoFillBackground(true);
    screen_->setPalette(palette);
    auto* screenColumn = new QVBoxLayout(screen_);
    screenColumn->setContentsMargins(theme.metrics.spacing.l, theme.metrics.spacing.l, theme.metrics.spacing.l,
                                     theme.metrics.spacing.l);
    screenColumn->setSpacing(0);
    screenHeading_ = whiteLabel(theme.text.titleMedium, FixedRoles::media.ink.rgba(), screen_);
    screenHeading_->setWordWrap(true);
    screenColumn->addWidget(screenHeading_);
    screenColumn->addSpacing(theme.metrics.spacing.s);
    screenPicture_ = new CallVideoView(false, screen_);
    screenPicture_->setLook(false, true);
    screenPicture_->setRounding(12);
    screenPicture_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    screenColumn->addWidget(screenPicture_, 1);
    screenColumn->addSpacing(theme.metrics.spacing.m);
    auto* screenRow = new QHBoxLayout;
    screenMute_ = new CallRound({.icon = QStringLiteral("mic"), .label = QStringLiteral("Mute"), .small = true}, screen_);
    screenSpeaker_ = new CallRound({.icon = QStringLiteral("hearing"), .label = QStringLiteral("Speaker"), .small = true}, screen_);
    auto* screenHangUp = new CallRound({.icon = QStringLiteral("call_end"),
                                        .label = QStringLiteral("Hang up"),
                                        .action = [this] { hangUp(); },
                                        .colour = QColor::fromRgba(callColours::hangUp),
                                        .small = true},
                                       screen_);
    for (CallRound* round : {screenMute_, screenSpeaker_, screenHangUp}) {
        screenRow->addStretch();
        screenRow->addWidget(round);
    }
    screenRow->addStretch();
    screenColumn->addLayout(screenRow);
    screen_->hide();
    auto* column = new QVBoxLayout(this);
    const int inset = theme.metrics.spacing.l;
    column->setContentsMargins(inset, inset, inset, 0);
    column->setSpacing(theme.metrics.spacing.s);

    auto* heading = new QHBoxLayout;
    heading_ = heading;
    auto* shrink = new CallRound({.icon = QStringLiteral("fullscreen_exit"),
                                  .label = QString(),
                                  .action = [this] { close(); },
                                  .colour = QColor::fromRgba(callColours::roundDisabled),
                                  .small = true,
                                  .tooltip = QStringLiteral("Shrink the call")},
                                 this);
    shrink_ = shrink;
    heading->addWidget(shrink, 0, Qt::AlignTop);
    infoBox_ = new QWidget(this);
    QVBoxLayout* info = flushColumn(infoBox_, theme.metrics.spacing.xs);
    name_ = whiteLabel(theme.text.headlineSmall.withWeight(700), FixedRoles::media.ink.rgba(), this);
    info->addWidget(name_);
    route_ = new CallRouteLine(state.peerUserId, true, false, this);
    info->addWidget(route_);
    status_ = whiteLabel(theme.text.bodyLarge, callColours::dimInk, this);
    info->addWidget(status_);
    // The status has two labels with the same text, one still and one inside a flashing holder;
    // redraw() shows at most one of them.
    flashingStatus_ = whiteLabel(theme.text.bodyLarge, callColours::dimInk, nullptr);
    flashing_ = new VeltoFlashing(flashingStatus_, this);
    info->addWidget(flashing_);
    recording_ = new RecordingBar(this);
    recording_->setWordWrap(true);
    recording_->setContentsMargins(theme.metrics.spacing.xl + theme.metrics.spacing.s, theme.metrics.spacing.s,
                                   theme.metrics.spacing.m, theme.metrics.spacing.s);
    theme.text.labelLarge.withWeight(700).withColour(FixedRoles::media.ink).applyTo(recording_);
    info->addWidget(recording_);
    pills_ = new QWidget(this);
    auto* pillRuns = new PillRuns(pills_);
    pillRuns->setContentsMargins(0, theme.metrics.spacing.s, 0, 0);
    info->addWidget(pills_);
    quality_ = new QualityLine(this);
    qualityTask_ = new PageTask(this, QStringLiteral("call video quality"), [this] { return chooseQuality(); });
    connect(quality_, &QAbstractButton::clicked, this, [this] { qualityTask_->start(); });
    info->addWidget(quality_, 0, Qt::AlignHCenter);
    heading->addWidget(infoBox_, 1);
    auto* balance = new QWidget(this);
    // An empty widget as wide as the shrink button stands on the other side, so the information
    // column is centred on the page and not on the room left over.
    balance->setFixedWidth(shrink->sizeHint().width());
    balance_ = balance;
    heading->addWidget(balance);
    column->addLayout(heading);
    // The self view moves freely over the page, so the heading must hear of each move, resize,
    // show and hide to keep clear of it.
    self_->installEventFilter(this);
    // Presses on any of the page's widgets, also those that take them themselves.
    qApp->installEventFilter(this);
    showVideoTask_ = new PageTask(this, QStringLiteral("call show my video"), [this] { return askShowVideo(); });
    // Takes over the present count, so a camera that was on before the page opened doesn't raise
    // the question about showing one's own.
    videoStartsSeen_ = state.theirVideoStarts;

    column->addStretch(1);
    picture_ = new MemberPicture({.userId = state.peerUserId, .name = state.peerName, .radius = 100}, this);
    column->addWidget(picture_, 0, Qt::AlignHCenter);
    column->addStretch(1);

    ringing_ = makeRingingControls();
    column->addWidget(ringing_);
    voicemail_ = makeVoicemailControls();
    column->addWidget(voicemail_);
    // The controls with their drawer handle, whose pill stands 12 under them.
    auto* drawer = new QWidget(this);
    QVBoxLayout* drawerColumn = flushColumn(drawer);
    controls_ = makeCallControls();
    controls_->setParent(drawer);
    drawerColumn->addWidget(controls_);
    handle_ = new CallDrawerHandle(drawer);
    handle_->onToggle = [this] { toggleDrawer(); };
    handle_->onTuck = [this] { tuck(); };
    handle_->onUntuck = [this] { untuck(); };
    handle_->hide();
    // The handle is taller than the pill drawn in it, so the pill's own offset is taken off the
    // gap to make the visible distance come out right.
    drawerColumn->addSpacing(theme.metrics.spacing.m - handle_->pill().top());
    drawerColumn->addWidget(handle_, 0, Qt::AlignHCenter);
    column->addWidget(drawer);
    flight_ = new DrawerFlight(
        this, [this] { return drawer_; }, [this] { return controls_->findChild<ControlsBox*>(); },
        // In display order, which is the order they leave in.
        [this]() -> std::vector<QWidget*> {
            // These two lists must match the orders in placeControls(), or the controls would
            // leave in an order other than the one they are seen in.
            if (controlsInRow_.value_or(false)) return {mute_, speaker_, video_, flip_, more_, hangUpRound_};
            return {speaker_, video_, mute_, more_, flip_, hangUpRound_};
        },
        [this]() -> QWidget* { return handle_; });
    bottomGap_ = new QWidget(this);
    column->addWidget(bottomGap_);

    nickname_ = CallScreens::sources().nickname();
    connect(&calls_, &VeltoCalls::changed, this, &CallPage::changed);
    connect(&pictureInPicture(), &Listenable::changed, this, &CallPage::changed);
    // The first drawing is done by hand, since the engine signals changes only. As opened_ is
    // still false here, a page that opens over video starts with its drawer tucked and no flight.
    changed();
}

CallPage::~CallPage() {
    buzz_.cancel();
    autoClose_.cancel();
}

QWidget* CallPage::makeRingingControls() {
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    accept_ = new PageTask(this, QStringLiteral("call answer"), [this]() -> QCoro::Task<> {
        const CallState state = calls_.state();
        auto asking = guarded(this, CallScreens::sources().appearOnlineFirst(this, state.peerUserId, QStringLiteral("answer"),
                                                                              nameOr(state.peerName, QStringLiteral("them"))));
        if (!co_await asking) co_return;
        // The question may have taken a while, so the call is accepted only if the very one that
        // was asked about is still ringing.
        if (!state.callId || !calls_.state().still(*state.callId, CallPhase::ringing)) co_return;
        auto accepting = guarded(this, calls_.accept());
        co_await accepting;
    });
    message_ = new PageTask(this, QStringLiteral("call decline with a message"), [this]() -> QCoro::Task<> {
        auto declining = guarded(this, declineWithMessage(this));
        co_await declining;
    });
    row->addStretch();
    row->addWidget(new CallRound({.icon = QStringLiteral("call_end"),
                                  .label = QStringLiteral("Decline"),
                                  .action = [this] { decline(); },
                                  .colour = QColor::fromRgba(callColours::hangUp)},
                                 box));
    row->addStretch();
    row->addWidget(new CallRound({.icon = QStringLiteral("message"),
                                  .label = QStringLiteral("Message"),
                                  .action = [this] { message_->start(); },
                                  .colour = QColor::fromRgba(callColours::message),
                                  .tooltip = QStringLiteral("Decline with a message")},
                                 box));
    row->addStretch();
    row->addWidget(new CallRound({.icon = QStringLiteral("call"),
                                  .label = QStringLiteral("Accept"),
                                  .action = [this] { accept_->start(); },
                                  .colour = QColor::fromRgba(callColours::accept)},
                                 box));
    row->addStretch();
    return box;
}

QWidget* CallPage::makeVoicemailControls() {
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    voicemailTask_ = new PageTask(this, QStringLiteral("call voicemail"), [this] { return leaveVoicemail(); });
    row->addStretch();
    row->addWidget(new CallRound({.icon = QStringLiteral("close"), .label = closeWord, .action = [this] { close(); }}, box));
    row->addStretch();
    row->addWidget(new CallRound({.icon = QStringLiteral("voicemail"),
                                  .label = leaveVoicemailWords,
                                  .action = [this] { voicemailTask_->start(); },
                                  .colour = QColor::fromRgba(callColours::accept)},
                                 box));
    row->addStretch();
    return box;
}

QWidget* CallPage::makeCallControls() {
    const Theme& theme = Theme::of(this);
    auto* holder = new QWidget(this);
    auto* centred = new QHBoxLayout(holder);
    centred->setContentsMargins(0, 0, 0, 0);
    auto* box = new ControlsBox(holder);
    box->setMaximumWidth(440);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    centred->addWidget(box);
    auto* grid = controlsGrid_ = new QGridLayout(box);
    grid->setContentsMargins(theme.metrics.spacing.l, theme.metrics.spacing.l, theme.metrics.spacing.l,
                             theme.metrics.spacing.l);
    grid->setVerticalSpacing(theme.metrics.spacing.xl);
    // Their looks follow the engine (redraw).
    speaker_ = new CallRound({.icon = QStringLiteral("hearing"), .label = QStringLiteral("Speaker")}, box);
    video_ = new CallRound({.icon = QStringLiteral("videocam_off"), .label = QStringLiteral("Video")}, box);
    mute_ = new CallRound({.icon = QStringLiteral("mic"), .label = QStringLiteral("Mute")}, box);
    more_ = new CallRound({.icon = QStringLiteral("more_vert"), .label = QStringLiteral("More")}, box);
    flip_ = new CallRound({.icon = QStringLiteral("switch_camera"), .label = QStringLiteral("Flip")}, box);
    videoTask_ = new PageTask(this, QStringLiteral("call video"), [this] { return toggleVideo(); });
    moreTask_ = new PageTask(this, QStringLiteral("call more"), [this]() -> QCoro::Task<> {
        // The sheet runs inside withControlsOut(), so the controls don't fly away under it while
        // the member chooses.
        auto showing = withControlsOut(showCallMore(this));
        co_await showing;
    });
    hangingUp_ = new PageTask(this, QStringLiteral("call hang up"), [this] { return askVoicemail(); });
    hangUpRound_ = new CallRound({.icon = QStringLiteral("call_end"),
                               .label = QStringLiteral("End"),
                               .action = [this] { hangUp(); },
                               .colour = QColor::fromRgba(callColours::hangUp),
                               .tooltip = QStringLiteral("Hang up")},
                              box);
    // Gives the grid its first arrangement; until then the rounds are children of the box without
    // a cell.
    placeControls(false);
    return holder;
}

void CallPage::placeControls(bool inRow) {
    // controlsInRow_ is empty before the first call, and an empty optional equals neither true nor
    // false, so that call always lays out. Later ones act on a change alone, which lets redraw()
    // call this each time.
    if (controlsInRow_ == inRow) return;
    controlsInRow_ = inRow;
    const std::vector<CallRound*> order = inRow ? std::vector<CallRound*>{mute_, speaker_, video_, flip_, more_, hangUpRound_}
                                                : std::vector<CallRound*>{speaker_, video_, mute_, more_, flip_, hangUpRound_};
    for (CallRound* control : order) controlsGrid_->removeWidget(control);
    const int perRow = inRow ? 6 : 3;
    // In rows of three, control 4 goes to row 1, column 1; in the single row it goes to row 0,
    // column 4. The loop below has to set the stretch of columns 3 to 5 back to 0 for three per
    // row, or they would go on taking width with nothing in them.
    for (int i = 0; i < int(order.size()); ++i) controlsGrid_->addWidget(order[size_t(i)], i / perRow, i % perRow);
    // The columns share the box's width equally in either form.
    for (int column = 0; column < 6; ++column) controlsGrid_->setColumnStretch(column, column < perRow ? 1 : 0);
    // The cast holds because makeCallControls() creates the grid on a ControlsBox.
    static_cast<ControlsBox*>(controlsGrid_->parentWidget())->setOverVideo(inRow);
    const Theme& theme = Theme::of(this);
    const int margin = inRow ? theme.metrics.spacing.s : theme.metrics.spacing.l;
    controlsGrid_->setContentsMargins(margin, theme.metrics.spacing.l, margin, theme.metrics.spacing.l);
    controlsGrid_->setHorizontalSpacing(inRow ? 0 : theme.metrics.spacing.s);
    // The tab order follows the reading order.
    for (size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

QString CallPage::statusText() const { return flashing_->isVisible() ? flashingStatus_->text() : status_->text(); }

// Hears the engine and picture-in-picture. What must happen once, such as starting a timer,
// showing a notice or asking a question, is done here, and the drawing is left to redraw().
void CallPage::changed() {
    const CallState& state = calls_.state();
    if (state.phase == CallPhase::ringing && !state.outgoing) {
        // Changes also come during the ringing; a timer that already runs is left alone, or each
        // of them would put off the next beep.
        if (!buzz_.isActive())
            buzz_ = Timer::periodic(
                buzzEvery,
                [this] {
                    ++buzzes_;
                    QApplication::beep();
                },
                this);
    } else {
        buzz_.cancel();
    }
    const bool over = !state.inProgress();
    const bool offers = offersVoicemail(state) && bool(CallScreens::hooks.leaveVoicemail);
    // An ended call closes its page after a while, unless voicemail is on offer or askVoicemail()
    // is still asking, which closes the page itself. The running timer is not restarted by later
    // changes.
    if (over && !offers && !prompting_ && !autoClose_.isActive())
        autoClose_ = Timer::singleShot(closesAfter, [this] { close(); }, this);
    if (state.qualityNotice) {
        // Copied out before it is cleared, and cleared so that the next change doesn't show it
        // again.
        const QString notice = *state.qualityNotice;
        calls_.clearQualityNotice();
        NotificationBar::show(this, notice);
    }
    if (state.theirVideoStarts != videoStartsSeen_) {
        // Noted even when no question follows, so a start that came at an unsuitable moment isn't
        // asked about later.
        videoStartsSeen_ = state.theirVideoStarts;
        if (!askingVideo_ && !calls_.connection().videoOn() && state.phase == CallPhase::connected && !state.switchingVideo)
            showVideoTask_->start();
    }
    redraw();
}

QCoro::Task<> CallPage::askShowVideo() {
    // Keeps a second start of their camera from opening another question over this one.
    askingVideo_ = true;
    const QString who = nameOr(calls_.state().peerName, QStringLiteral("They"));
    auto asking = guarded(this, veltoConfirm(this, who + QStringLiteral(" turned their camera on"),
                                             {.words = QStringLiteral("Show your video too?"),
                                              .icon = QStringLiteral("videocam"),
                                              .cancelLabel = QStringLiteral("Not now"),
                                              .confirmLabel = QStringLiteral("Show my video")}));
    const bool yes = co_await asking;
    askingVideo_ = false;
    // Their own video may have come on during the question, and toggleVideo() turns over whatever
    // it finds, so without this check a yes could switch the camera off.
    if (!yes || calls_.connection().videoOn() || calls_.state().phase != CallPhase::connected) co_return;
    auto turning = guarded(this, toggleVideo());
    co_await turning;
}

QCoro::Task<> CallPage::chooseQuality() {
    auto choosing = withControlsOut(chooseVideoQuality(this));
    co_await choosing;
}

QCoro::Task<> CallPage::withControlsOut(QCoro::Task<> sheet) {
    // The controls stay out while a sheet of the page is up.
    sheetOpen_ = true;
    // The running timer stops now, and sheetOpen_ covers one that a press on the page starts while
    // the sheet is up.
    keepOpen_.cancel();
    auto showing = guarded(this, std::move(sheet));
    try {
        co_await showing;
    } catch (const OwnerGone&) {
        // The page no longer exists, so none of its fields may be touched on this way out.
        throw;
    } catch (...) {
        sheetOpen_ = false;
        // The time starts afresh when the sheet goes, after a failure as well, so the controls
        // don't vanish the moment it closes.
        keepOpen();
        throw;
    }
    sheetOpen_ = false;
    keepOpen();
}

QString CallPage::qualityText() const { return quality_->isVisibleTo(this) ? quality_->text() : QString(); }

// Watches and doesn't consume: every event goes on to its widget. The filter sits on the whole
// application, so presses in other windows come through too and have to be sorted out.
bool CallPage::eventFilter(QObject* watched, QEvent* event) {
    // A press anywhere on the page is a touch: the controls stay out for their time again.
    if (event->type() == QEvent::MouseButtonPress && !tucked_) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // isAncestorOf() is false for widgets in another window, so a press in a separate popup or
        // dialog doesn't count as one on the page.
        if (widget && (widget == this || isAncestorOf(widget))) keepOpen();
    }
    if (watched == self_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                             event->type() == QEvent::Show || event->type() == QEvent::Hide))
        fitHeading();
    return QWidget::eventFilter(watched, event);
}

// Keeps the heading clear of the self view and sets the column's height. It measures texts and
// visibility, so redraw() calls it after setting both, and eventFilter() when the self view
// changes.
void CallPage::fitHeading() {
    if (!heading_) return;
    // Over video the information column stands alone; where the self view reaches into the
    // heading's band, the column is centred in the room beside it.
    int right = 0;
    int left = 0;
    if (lastOverVideo_ && self_->isVisibleTo(this)) {
        const QRect self = self_->geometry();
        const int edge = layout()->contentsMargins().left();
        const int bandBottom = infoBox_->geometry().bottom();
        // The widest line of the column, centred on the page.
        int widest = quality_->isVisibleTo(this) ? quality_->sizeHint().width() : 0;
        for (const QLabel* line : {name_, status_, flashingStatus_})
            widest = std::max(widest, line->fontMetrics().horizontalAdvance(line->text()));
        const int gap = Theme::of(this).metrics.spacing.s;
        // Tests whether the self view, widened by the gap, overlaps the widest line centred on the
        // page. On a page 400 wide with a line of 200, the line spans 100 to 300; with a gap of 8,
        // a self view starting at 280 meets it (272 < 300) and one at 320 doesn't.
        const bool meets = self.left() - gap < (width() + widest) / 2 && self.right() + gap > (width() - widest) / 2;
        if (self.top() <= bandBottom && meets) {
            // The page's own margin already keeps part of the room, so it is taken off. With a
            // margin of 16 and a gap of 8, a self view starting at 280 of 400 gives 400 - 280 - 16
            // + 8 = 112 on the right.
            if (self.center().x() >= width() / 2) right = std::max(0, width() - self.left() - edge + gap);
            else left = std::max(0, self.right() + 1 - edge + gap);
        }
    }
    const QMargins now = heading_->contentsMargins();
    // Set only on a difference, since new margins ask for another layout pass.
    if (now.left() != left || now.right() != right) heading_->setContentsMargins(left, 0, right, 0);
    // The column's lines wrap at the width left to them; its height follows them at once.
    const int inset = layout()->contentsMargins().left() + layout()->contentsMargins().right();
    const int infoWidth = std::max(1, width() - inset - left - right -
                                          (shrink_->isVisibleTo(this) ? shrink_->width() + balance_->width() : 0));
    const int tall = infoBox_->layout()->heightForWidth(infoWidth);
    // Wrapped labels have a height that depends on their width; fixing it as a minimum keeps the
    // layout from squeezing the last lines.
    if (tall > 0 && infoBox_->minimumHeight() != tall) infoBox_->setMinimumHeight(tall);
    // Lays out now and not at the next event, so positions read right afterwards, such as those
    // for the flight, are the new ones.
    layout()->activate();
}

// setParts gets the full set of parts each time, so what is left out is meant to be absent: the
// actions of Video and Flip are.
void CallPage::redrawControls(const CallState& state) {
    const bool connected = state.phase == CallPhase::connected;
    const bool videoOn = calls_.connection().videoOn();
    // In one row the six share the width of a phone: the smaller circles.
    const bool small = controlsInRow_.value_or(false);
    mute_->setParts({.icon = state.muted ? QStringLiteral("mic_off") : QStringLiteral("mic"),
                     .label = state.muted ? QStringLiteral("Unmute") : QStringLiteral("Mute"),
                     .action = [this] { calls_.setMuted(!calls_.state().muted); },
                     .on = state.muted,
                     .small = small,
                     .tooltip = state.muted ? QStringLiteral("Unmute your microphone") : QStringLiteral("Mute your microphone"),
                     .toggled = state.muted});
    speaker_->setParts({.icon = state.speakerOn ? QStringLiteral("volume_up") : QStringLiteral("hearing"),
                        .label = QStringLiteral("Speaker"),
                        .action = [this] { calls_.setSpeaker(!calls_.state().speakerOn); },
                        .on = state.speakerOn,
                        .small = small,
                        .tooltip = state.speakerOn ? QStringLiteral("Switch to the earpiece") : QStringLiteral("Switch to speaker"),
                        .toggled = state.speakerOn});
    CallRoundParts video{.icon = videoOn ? QStringLiteral("videocam") : QStringLiteral("videocam_off"),
                         .label = QStringLiteral("Video"),
                         .on = videoOn,
                         .small = small,
                         .tooltip = videoOn ? QStringLiteral("Turn your camera off") : QStringLiteral("Turn your camera on"),
                         .toggled = videoOn};
    // Without a connection, or while a switch is still going on, Video gets no action, so a second
    // switch can't start on top of the first.
    if (connected && !state.switchingVideo) video.action = [this] { videoTask_->start(); };
    video_->setParts(video);
    CallRoundParts flip{.icon = QStringLiteral("switch_camera"),
                        .label = QStringLiteral("Flip"),
                        .small = small,
                        .tooltip = QStringLiteral("Switch camera")};
    // There is a camera to change only while one's own video is on.
    if (videoOn) flip.action = [this] { calls_.switchCamera(); };
    flip_->setParts(flip);
    more_->setParts({.icon = QStringLiteral("more_vert"),
                     .label = QStringLiteral("More"),
                     .action = [this] { moreTask_->start(); },
                     .small = small,
                     .redDot = calls_.recordingHere()});
    hangUpRound_->setParts({.icon = QStringLiteral("call_end"),
                            .label = controlsInRow_.value_or(false) ? QStringLiteral("Hang up") : QStringLiteral("End"),
                            .action = [this] { hangUp(); },
                            .colour = QColor::fromRgba(callColours::hangUp),
                            .small = small,
                            .tooltip = QStringLiteral("Hang up")});
}

QCoro::Task<> CallPage::toggleVideo() {
    // The direction is fixed before the wait, so what follows knows which way this press went even
    // if the video state has changed since.
    const bool turningOn = !calls_.connection().videoOn();
    auto turning = guarded(this, calls_.setVideo(turningOn));
    const std::optional<QString> answer = co_await turning;
    // The permission sentence comes with the way to the app's settings.
    if (answer == VeltoCalls::cameraNotAllowed) VeltoChatHooks::sayBlocked(this, *answer);
    else if (answer) NotificationBar::show(this, *answer);
    // An answer is a sentence saying why it failed. The question below comes only after the camera
    // was turned on, with a recording running that has no picture yet.
    if (answer || !turningOn || !calls_.recordingHere() || calls_.recordingVideo()) co_return;
    // A recording of the sound alone runs here: the picture joins it only if the member says so.
    auto asking = guarded(this, veltoConfirm(this, QStringLiteral("Record video too?"),
                                             {.words = QStringLiteral("Record video too, from now?"),
                                              .icon = QStringLiteral("videocam"),
                                              .cancelLabel = QStringLiteral("Sound only"),
                                              .confirmLabel = QStringLiteral("Record video")}));
    if (!co_await asking) co_return;
    auto adding = guarded(this, calls_.recordVideoToo());
    if (const std::optional<QString> refused = co_await adding) NotificationBar::show(this, *refused);
}

void CallPage::toggleDrawer() {
    if (tucked_) untuck();
    else tuck();
}

void CallPage::tuck(bool animated) {
    keepOpen_.cancel();
    // Set before the drawer moves, because drawerMoved() and redraw() decide from it whether the
    // real controls may show.
    tucked_ = true;
    if (animated) {
        animateDrawer(1);
    } else {
        drawerTick_.cancel();
        // Value and target jump together and the tick stops, so no flight that was under way
        // carries on from an old position.
        drawer_ = drawerTarget_ = 1;
    }
    redraw();
}

void CallPage::untuck() {
    tucked_ = false;
    animateDrawer(0);
    redraw();
    // Comes last, since keepOpen() does nothing while tucked_ is set.
    keepOpen();
}

void CallPage::keepOpen() {
    keepOpen_.cancel();
    // Only over video do the controls leave by themselves; without it, or when already tucked, no
    // timer is started.
    if (!lastOverVideo_ || tucked_) return;
    keepOpen_ = Timer::singleShot(keepOpenFor, [this] {
        // The conditions may have changed while the timer ran, so they are checked again as it
        // fires.
        if (sheetOpen_ || !lastOverVideo_ || tucked_) return;
        tuck();
    }, this);
}

void CallPage::animateDrawer(double target) {
    drawerTarget_ = target;
    // The target is stored even when the drawer already stands there, so a later reader of
    // drawerTarget_ finds the right one.
    if (drawer_ == target) return;
    if (!Animations::enabled()) {
        // Without animations the drawer jumps.
        drawerTick_.cancel();
        drawer_ = target;
        drawerMoved();
        return;
    }
    // The flight takes the drawer's whole way in 900 ms; a reversal half way goes back from there.
    static_cast<DrawerFlight*>(flight_)->capture(controlsShown());
    drawerAt_ = Clock::nowUtc().millis();
    drawerFrom_ = drawer_;
    // A running tick reads start, time and target from the fields just set, so it takes up the new
    // direction by itself and no second timer is needed.
    if (drawerTick_.isActive()) return;
    // 60 steps a flight, so a whole one ends on its 900 ms.
    drawerTick_ = Timer::periodic(drawerFlight / 60, [this] {
        // Progress comes from the clock and not from counted ticks, so late ticks don't make the
        // flight longer. A reversal at 0.4 has 0.4 of the way to go and takes 360 ms of the 900.
        const double moved = double(Clock::nowUtc().millis() - drawerAt_) / double(drawerFlight.count());
        drawer_ = drawerTarget_ > drawerFrom_ ? std::min(drawerTarget_, drawerFrom_ + moved)
                                              : std::max(drawerTarget_, drawerFrom_ - moved);
        // The equality is exact because min and max return the target itself once it is reached or
        // passed.
        if (drawer_ == drawerTarget_) drawerTick_.cancel();
        drawerMoved();
    }, this);
    drawerMoved();
}

// Brings everything that hangs on the drawer's value into line: the swell of the handle, the
// flying pictures and the real controls. Each tick calls it, and redraw() at its end.
void CallPage::drawerMoved() {
    handle_->setSwell(handleSwell(drawer_));
    // In the other forms the normal widgets are put away; showing the flight or the controls here
    // would bring them up over the form.
    if (form_ != Form::normal) return;
    // At either end nothing flies: at 0 the real controls take over from their pictures, at 1 the
    // handle stands alone.
    const bool flying = drawer_ > 0 && drawer_ < 1;
    flight_->setGeometry(rect());
    flight_->setVisible(flying);
    if (flying) flight_->raise();
    // The real controls take touches only while fully out.
    controls_->setVisible(controlsShown() && !tucked_ && !flying);
    flight_->update();
}

void CallPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // These lie outside the page's layout, so they are fitted to it by hand.
    far_->setGeometry(rect());
    compact_->setGeometry(rect());
    screen_->setGeometry(rect());
    self_->place();
}

// Brings every widget in line with the call's state and can be called at any time. It first
// settles the form; outside the normal one it stops early, so the normal widgets keep their last
// contents until the form comes back and they are filled again.
void CallPage::redraw() {
    const CallState& state = calls_.state();
    const bool compact = pictureInPicture().value();
    // Compact wins over a shared screen, and a shared screen over the normal form.
    const Form form = compact ? Form::compact
                      : state.phase == CallPhase::connected && state.theirScreen ? Form::screen
                                                                                 : Form::normal;
    if (form != form_) {
        form_ = form;
        // The widgets hidden for the former form come back first, even on the way from the screen
        // form to the compact one, so the list made next is complete. The pointers are guarded
        // because a widget may have been deleted while put away.
        for (const QPointer<QWidget>& child : std::exchange(putAway_, {}))
            if (child) child->show();
        if (form != Form::normal) {
            for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                // Only what is showing is hidden and listed; a widget that was hidden for its own
                // reasons must not appear when the form is left.
                if (child == compact_ || child == screen_ || !child->isVisibleTo(this)) continue;
                putAway_.append(child);
                child->hide();
            }
        }
    }
    const bool framed = form != Form::compact && calls_.connection().videoOn() && state.inProgress();
    if (framed != framed_) {
        framed_ = framed;
        emit framedChanged(framed);
    }
    // Runs in every form, because it also hides the screen and lets its track go when the form is
    // another.
    redrawScreen(state);
    if (form != Form::normal) {
        redrawCompact(state);
        return;
    }
    const bool over = !state.inProgress();
    const std::shared_ptr<MediaStream>& theirs = calls_.connection().theirStream();
    // Their word that video is on isn't enough: until a video track is there, the member's picture
    // stays and the page isn't left black.
    const bool overVideo = state.theirVideoOn && state.phase == CallPhase::connected && theirs &&
                           !theirs->getVideoTracks().isEmpty();
    // Acts on the change alone, so later redraws leave the drawer as the member has put it.
    if (overVideo != lastOverVideo_) {
        lastOverVideo_ = overVideo;
        // Over video the controls fly into the handle (already there when the page opens over
        // video); without it they are out for good, at once.
        keepOpen_.cancel();
        if (overVideo) {
            tucked_ = true;
            if (opened_) {
                animateDrawer(1);
            } else {
                drawer_ = drawerTarget_ = 1;
            }
        } else {
            tucked_ = false;
            drawerTick_.cancel();
            drawer_ = drawerTarget_ = 0;
        }
    }
    // The view is given null when there is no video, so it doesn't hold on to a track that has
    // ended its use.
    far_->showTrack(overVideo ? theirs->getVideoTracks().first() : nullptr);
    far_->setVisible(overVideo);
    far_->lower();
    picture_->setVisible(!overVideo);
    const bool cameraOn = calls_.connection().videoOn() && state.phase == CallPhase::connected;
    self_->showTrack(cameraOn ? calls_.connection().videoTrack() : nullptr);
    self_->setVisible(cameraOn);
    if (cameraOn) self_->raise();
    name_->setText(state.peerName);
    // Over video the heading is the information column alone, the name smaller and shadowed.
    shrink_->setVisible(!overVideo);
    balance_->setVisible(!overVideo);
    const Theme& theme = Theme::of(this);
    (overVideo ? theme.text.titleLarge : theme.text.headlineSmall).withWeight(700).withColour(FixedRoles::media.ink).applyTo(name_);
    if (overVideo && !name_->graphicsEffect()) {
        auto* shade = new QGraphicsDropShadowEffect(name_);
        shade->setBlurRadius(8);
        shade->setOffset(0, 1);
        shade->setColor(QColor::fromRgba(callColours::shadow));
        name_->setGraphicsEffect(shade);
    } else if (!overVideo && name_->graphicsEffect()) {
        // The widget owns its effect, so setting null also deletes it; the next time over video a
        // new one is made.
        name_->setGraphicsEffect(nullptr);
    }
    route_->setVisible(false);
    if (state.phase != CallPhase::connected) route_->refresh();

    QString status = state.status.value_or(QString());
    if (state.phase == CallPhase::connected) {
        const QString time = callTalkTime(std::chrono::duration_cast<std::chrono::seconds>(state.length()).count());
        // In a connected call the talk time leads and a status, if there is one, follows it.
        status = status.isEmpty() ? time : time + QStringLiteral(" · ") + status;
    }
    // While the call is still being set up the status flashes; an empty one shows neither label.
    const bool blinks = !status.isEmpty() && (state.phase == CallPhase::calling || state.phase == CallPhase::ringing ||
                                              state.phase == CallPhase::connecting);
    status_->setText(status);
    flashingStatus_->setText(status);
    status_->setVisible(!blinks && !status.isEmpty());
    flashing_->setVisible(blinks);
    if (status != lastStatus_) {
        lastStatus_ = status;
        // Screen readers are told of the label that is in use now, and only when the words differ
        // from the last ones.
        QAccessibleEvent event(blinks ? flashingStatus_ : status_, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }

    const QStringList recording = recordingBarLines(state.peerName, state.theyRecord, calls_.recordingHere(),
                                                    calls_.recordingVideo(), nickname_.value_or(QString()));
    recording_->setText(recording.join(u'\n'));
    recording_->setVisible(!over && !recording.isEmpty());

    const bool qualityShown = state.phase == CallPhase::connected && calls_.connection().videoOn();
    if (qualityShown) {
        static_cast<QualityLine*>(quality_)->setWords(shownVideoLabel(state) + QStringLiteral(" · ") +
                                                      (state.direct ? QStringLiteral("direct") : QStringLiteral("through the server")));
    }
    quality_->setVisible(qualityShown);

    // Comes before redrawControls(), which takes the size of the circles and the label of the last
    // one from the arrangement.
    placeControls(lastOverVideo_);
    redrawControls(state);
    const QStringList muted = mutedPillWords(state.peerName, state.muted, state.theyMuted);
    // The pills are rebuilt only when their words change, and not at each redraw.
    if (muted != pillWords_) {
        pillWords_ = muted;
        QLayout* pillRuns = pills_->layout();
        while (QLayoutItem* item = pillRuns->takeAt(0)) {
            // Taking an item out of the layout leaves its widget alive under pills_, so both have
            // to be deleted.
            delete item->widget();
            delete item;
        }
        for (const QString& words : muted) pillRuns->addWidget(new MutedPill(words, pills_));
    }
    pills_->setVisible(!over && !muted.isEmpty());

    const bool offers = offersVoicemail(state) && bool(CallScreens::hooks.leaveVoicemail);
    ringing_->setVisible(state.phase == CallPhase::ringing && !state.outgoing);
    voicemail_->setVisible(over && offers);
    const bool shown = controlsShown();
    // The controls keep their room while tucked, so the handle stays where they fly to; a phase
    // without them gives their room to the page.
    if (controls_->sizePolicy().retainSizeWhenHidden() != shown) {
        QSizePolicy room = controls_->sizePolicy();
        room.setRetainSizeWhenHidden(shown);
        controls_->setSizePolicy(room);
    }
    // While the drawer is anywhere but fully out, the controls stay hidden, either behind their
    // flying pictures or in the handle.
    controls_->setVisible(shown && !tucked_ && drawer_ == 0);
    handle_->setVisible(shown);
    handle_->setTucked(tucked_);
    bottomGap_->setFixedHeight(over ? 40 : 10);
    fitHeading();
    redrawCompact(state);
    drawerMoved();
    // From now on a start of their video flies the controls away. Before this line it counts as
    // the opening of the page, where they are tucked at once.
    opened_ = true;
}

// An incoming call that still rings has the ringing buttons instead; an outgoing one has these
// controls from the start, so it can be hung up while it rings.
bool CallPage::controlsShown() const {
    const CallState& state = calls_.state();
    return state.inProgress() && !(state.phase == CallPhase::ringing && !state.outgoing);
}

void CallPage::redrawScreen(const CallState& state) {
    const bool shown = form_ == Form::screen;
    screen_->setVisible(shown);
    const std::shared_ptr<MediaStream>& theirs = calls_.connection().theirStream();
    screenPicture_->showTrack(shown && theirs && !theirs->getVideoTracks().isEmpty() ? theirs->getVideoTracks().first()
                                                                                      : nullptr);
    // The track has been let go above; nothing else of a hidden screen needs filling.
    if (!shown) return;
    screen_->raise();
    // The self view forgets its pointers in this form.
    self_->hide();
    const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(state.length()).count();
    screenHeading_->setText(state.peerName + QStringLiteral(" is sharing their screen · ") + callTalkTime(seconds));
    screenMute_->setParts({.icon = state.muted ? QStringLiteral("mic_off") : QStringLiteral("mic"),
                           .label = state.muted ? QStringLiteral("Unmute") : QStringLiteral("Mute"),
                           .action = [this] { calls_.setMuted(!calls_.state().muted); },
                           .on = state.muted,
                           .small = true,
                           .tooltip = state.muted ? QStringLiteral("Unmute your microphone") : QStringLiteral("Mute your microphone"),
                           .toggled = state.muted});
    screenSpeaker_->setParts({.icon = state.speakerOn ? QStringLiteral("volume_up") : QStringLiteral("hearing"),
                              .label = QStringLiteral("Speaker"),
                              .action = [this] { calls_.setSpeaker(!calls_.state().speakerOn); },
                              .on = state.speakerOn,
                              .small = true,
                              .tooltip = state.speakerOn ? QStringLiteral("Switch to the earpiece") : QStringLiteral("Switch to speaker"),
                              .toggled = state.speakerOn});
}

void CallPage::redrawCompact(const CallState& state) {
    const bool compact = pictureInPicture().value();
    compact_->setVisible(compact);
    if (!compact) {
        // Without this the small picture would go on holding a track while it is hidden.
        compactPicture_->showTrack(nullptr);
        return;
    }
    compact_->raise();
    // The self view forgets its pointers, and nothing of the normal form takes input below.
    self_->hide();
    const bool connected = state.phase == CallPhase::connected;
    const std::shared_ptr<MediaStream>& theirs = calls_.connection().theirStream();
    std::shared_ptr<MediaStreamTrack> track;
    // Their picture comes first, then one's own camera, and without either the words take the
    // place.
    if (connected && state.theirVideoOn && theirs && !theirs->getVideoTracks().isEmpty()) {
        track = theirs->getVideoTracks().first();
        compactPicture_->setLook(false, state.theirScreen);
    } else if (connected && calls_.connection().videoOn() && calls_.connection().videoTrack()) {
        track = calls_.connection().videoTrack();
        compactPicture_->setLook(state.frontCamera, false);
    }
    compactPicture_->showTrack(track);
    compactPicture_->setVisible(bool(track));
    // Exactly one of picture and words shows, so the compact form isn't empty.
    compactWords_->setVisible(!track);
    if (track) return;
    QString words;
    if (connected) {
        words = state.peerName + u'\n' + callTalkTime(std::chrono::duration_cast<std::chrono::seconds>(state.length()).count());
    } else {
        words = state.status.value_or(state.peerName);
        // A missing status falls back to the name at once, but a status may also be there and
        // empty, which needs this second check.
        if (words.isEmpty()) words = state.peerName;
    }
    // At most three lines, the last ended with an ellipsis when more would follow.
    const QStringList lines = words.split(u'\n');
    // Of five lines the first three are kept and "…" is put right after the third; three or fewer
    // stay as they are.
    compactWords_->setText(lines.size() > 3 ? QStringList(lines.mid(0, 3)).join(u'\n') + QStringLiteral("…") : words);
}

QString CallPage::compactText() const {
    return compact_->isVisibleTo(this) && compactWords_->isVisibleTo(this) ? compactWords_->text() : QString();
}

void CallPage::close() { Navigator::close(this); }

void CallPage::decline() {
    // The call may have stopped ringing just before the press, and then there is nothing to
    // decline.
    if (calls_.state().phase != CallPhase::ringing) return;
    calls_.decline();
}

void CallPage::hangUp() {
    const CallState& state = calls_.state();
    if (!state.inProgress()) return;
    // Voicemail is offered for an outgoing call that nobody has answered, to a member with a valid
    // id, when the hook is there. All others hang up at once, and changed() sees to the closing.
    if (!state.outgoing || state.peerUserId < 1 || state.phase == CallPhase::connected || !CallScreens::hooks.leaveVoicemail) {
        calls_.hangUp();
        return;
    }
    hangingUp_->start();
}

QCoro::Task<> CallPage::askVoicemail() {
    // A copy, because the call is ended two lines on while the name and the member's id are still
    // needed.
    const CallState state = calls_.state();
    // Set before hanging up: the change that follows runs changed(), which would otherwise start
    // the timer that closes the page under the question.
    prompting_ = true;
    calls_.hangUp();
    const QString name = nameOr(state.peerName, QStringLiteral("them"));
    auto asking = guarded(this, veltoDialog<bool>(this, {.icon = DialogIcon{.glyph = QStringLiteral("voicemail")},
                                                         .title = QStringLiteral("Leave ") + name + QStringLiteral(" a voicemail?"),
                                                         .content = [](QWidget* parent) {
                                                             return new QLabel(QStringLiteral("No answer. Leave a voice note?"), parent);
                                                         },
                                                         .actions = {DialogAction::closing(QStringLiteral("No, thanks"),
                                                                                           DialogButtonKind::text, false),
                                                                     DialogAction::closing(leaveVoicemailWords,
                                                                                           DialogButtonKind::filled, true)}}));
    const std::optional<bool> yes = co_await asking;
    // A dialog dismissed without an answer gives no value and counts as no. The hook is checked
    // again because it could have been taken away during the question.
    if (yes.value_or(false) && CallScreens::hooks.leaveVoicemail) {
        auto leaving = guarded(this, CallScreens::hooks.leaveVoicemail(this, state.peerUserId));
        co_await leaving;
    }
    prompting_ = false;
    close();
}

QCoro::Task<> CallPage::leaveVoicemail() {
    // Read before the wait, so the voicemail and its member stay together whatever the engine does
    // next. The page closes afterwards whether or not the hook was there.
    const qint64 peer = calls_.state().peerUserId;
    if (CallScreens::hooks.leaveVoicemail) {
        auto leaving = guarded(this, CallScreens::hooks.leaveVoicemail(this, peer));
        co_await leaving;
    }
    close();
}

}  // namespace velto
