/*
 * Builds the widgets of a running call on a page owned by someone else and redraws them from the
 * call state. The constructor puts heading and picture into the page's column, while the two video
 * views stay outside the layout and are placed by fill(). redraw() takes the state, sets up the
 * videos and then the heading, the status lines and the muted pills. An event filter on the self
 * view calls fitHeading(), which moves the information column aside when the self view covers part
 * of it. The small classes at the top paint the parts that plain labels and box layouts do not
 * offer.
 */
#include "chat_advanced/src/calls/ui/call_screen.h"

#include "chat_advanced/src/calls/ui/call_colours.h"
#include "chat_advanced/src/calls/ui/call_label.h"
#include "chat_advanced/src/calls/ui/call_more_sheet.h"
#include "chat_advanced/src/calls/ui/call_round.h"
#include "chat_advanced/src/calls/ui/call_route_line.h"
#include "chat_advanced/src/calls/ui/call_screens.h"
#include "chat_advanced/src/calls/ui/call_self_view.h"
#include "chat_advanced/src/calls/ui/call_video_view.h"
#include "chat_advanced/src/calls/ui/call_words.h"
#include "chat_advanced/src/calls/velto_calls.h"
#include "members/src/ui/member_picture.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "ui/src/controls/velto_pulse.h"
#include "ui/src/velto_icons.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QEvent>
#include <QFocusEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace velto {

namespace {

// The white-bordered red bar that says who records.
class RecordingBar : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // Paints the bar first and lets QLabel put its words on top. The inner braces end this painter
    // before QLabel opens its own, because a widget can have only one active painter at a time.
    void paintEvent(QPaintEvent* event) override {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(FixedRoles::media.ink, 2));
            painter.setBrush(QColor::fromRgba(callColours::recordingBar));
            // The pen is 2 wide and centred on the edge, so an inset of 1 keeps the whole border
            // inside the widget.
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
            painter.setPen(Qt::NoPen);
            painter.setBrush(FixedRoles::media.ink);
            const int side = 10;
            // The dot sits in the label's left margin, from 16 to 6 pixels before the text, so
            // that margin must be at least 16 wide; makeHeading() sets it.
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
        // Half of the 1.5 pen width, so the edge is not cut off.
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
    // Deletes the layout items only; the pill widgets belong to their parent widget.
    ~PillRuns() override {
        while (QLayoutItem* item = takeAt(0)) delete item;
    }
    void addItem(QLayoutItem* item) override { items_.append(item); }
    int count() const override { return int(items_.size()); }
    // value() gives null for an index out of range, which is how QLayout's callers find the end.
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override { return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr; }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // Measures with the same code that places the pills, so the height asked for and the runs
    // drawn agree.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override {
        int width = 0;
        // The preferred width is a single run: pills of 100 and 60 ask for 100 + 8 + 60 = 168.
        for (const QLayoutItem* item : items_) width += item->sizeHint().width() + (width > 0 ? apart : 0);
        return QSize(width + contentsMargins().left() + contentsMargins().right(), heightForWidth(width));
    }
    QSize minimumSize() const override {
        int width = 0;
        // Each pill can have a run to itself, so the widest one alone sets the minimum.
        for (const QLayoutItem* item : items_) width = std::max(width, item->minimumSize().width());
        const int wide = width + contentsMargins().left() + contentsMargins().right();
        return QSize(wide, heightForWidth(wide));
    }
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

private:
    // Splits the pills into runs, then centres each run, and returns the height used with margins;
    // `apply` decides whether the pills are really moved. In an area 200 wide, pills of 90, 80 and
    // 60 give 90 + 8 + 80 = 178, which fits, while 178 + 8 + 60 = 246 does not, so the third
    // starts a new run. The first run then begins at (200 - 178) / 2 = 11 and the second at 70.
    int arrange(const QRect& rect, bool apply) const {
        const QMargins margins = contentsMargins();
        const QRect area = rect.marginsRemoved(margins);
        std::vector<std::vector<QLayoutItem*>> runs;
        int runWidth = 0;
        // A pill as wide as the column at most, as tall as its words then need.
        const auto sizeOf = [&area](const QLayoutItem* item) {
            // The lower bound of 1 keeps the width positive when the margins leave no room.
            const int width = std::min(item->sizeHint().width(), std::max(area.width(), 1));
            return QSize(width, item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height());
        };
        for (QLayoutItem* item : items_) {
            const int width = sizeOf(item).width();
            // The first pill opens a run even when it fills the whole width, so no run is ever
            // empty.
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
            // Starts one gap below zero, because the loop adds a gap before every pill, the first
            // included.
            int width = -apart;
            int height = 0;
            for (const QLayoutItem* item : run) {
                width += apart + sizeOf(item).width();
                height = std::max(height, sizeOf(item).height());
            }
            int x = area.left() + std::max(0, (area.width() - width) / 2);
            for (QLayoutItem* item : run) {
                const QSize size = sizeOf(item);
                // Pills of different heights are centred on the middle of their run.
                if (apply) item->setGeometry(QRect(QPoint(x, y + (height - size.height()) / 2), size));
                x += size.width() + apart;
            }
            y += height + betweenRuns;
        }
        // Takes back the gap added after the last run; without pills the result is just the top
        // and bottom margins.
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
    // The words double as the accessible name, since the line is painted by hand; the tooltip says
    // what a press is about.
    void setWords(const QString& words) {
        setText(words);
        setAccessibleName(words);
        setToolTip(QStringLiteral("Video quality"));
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
        // With enough room, icon and words are centred together as one block; with less, the icon
        // starts at the left edge and the words are elided.
        const int wide = std::min(sizeHint().width(), width());
        const QRectF icon((width() - wide) / 2.0, (height() - iconSide) / 2.0, iconSide, iconSide);
        const QRectF words(icon.right() + gap, 0, width() - icon.right() - gap, height());
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, int(words.width()));
        // Icon and words are each painted twice, first as a shadow one pixel lower, to stay
        // readable over a moving picture.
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
        // As in CallRound, only focus that came by Tab or Backtab draws the frame.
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

}  // namespace

CallScreen::CallScreen(VeltoCalls& calls, QWidget* page, QVBoxLayout* column)
    : QObject(page), calls_(calls), page_(page) {
    // The member's id and picture are read once here, and redraw() renews only the name, so a
    // CallScreen serves one call partner for its whole life.
    const CallState& state = calls_.state();
    // Over video the other party's picture fills the page behind everything.
    far_ = new CallVideoView(false, page);
    connect(far_, &CallVideoView::tapped, this, &CallScreen::picturePressed);
    far_->hide();
    self_ = new CallSelfView(page);
    self_->hide();

    column->addLayout(makeHeading());
    // Installed after makeHeading(), because the filter leads to fitHeading(), which reads the
    // widgets made there.
    self_->installEventFilter(this);

    // This stretch and the equal one below the picture hold it in the middle of the space left
    // under the heading.
    column->addStretch(1);
    picture_ = new MemberPicture({.userId = state.peerUserId, .name = state.peerName, .radius = 100}, page);
    column->addWidget(picture_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // Also read once; a nickname changed during the call does not reach the recording bar.
    nickname_ = CallScreens::host().nickname();
}

QHBoxLayout* CallScreen::makeHeading() {
    const Theme& theme = Theme::of(page_);
    const CallState& state = calls_.state();
    auto* heading = heading_ = new QHBoxLayout;
    auto* shrink = new CallRound({.icon = QStringLiteral("fullscreen_exit"),
                                  .label = QString(),
                                  .action = [this] { emit shrinkPressed(); },
                                  .colour = QColor::fromRgba(callColours::roundDisabled),
                                  .small = true,
                                  .tooltip = QStringLiteral("Shrink the call")},
                                 page_);
    shrink_ = shrink;
    heading->addWidget(shrink, 0, Qt::AlignTop);
    infoBox_ = new QWidget(page_);
    QVBoxLayout* info = flushColumn(infoBox_, theme.metrics.spacing.xs);
    name_ = callLabel(theme.text.headlineSmall.withWeight(700), FixedRoles::media.ink.rgba(), page_);
    info->addWidget(name_);
    route_ = new CallRouteLine(state.peerUserId, true, false, page_);
    info->addWidget(route_);
    status_ = callLabel(theme.text.bodyLarge, callColours::dimInk, page_);
    info->addWidget(status_);
    // Two labels carry the status: this one inside the flashing widget and status_ as the steady
    // one. redrawStatus() gives both the same text and shows at most one of them.
    flashingStatus_ = callLabel(theme.text.bodyLarge, callColours::dimInk, nullptr);
    flashing_ = new VeltoFlashing(flashingStatus_, page_);
    info->addWidget(flashing_);
    recording_ = new RecordingBar(page_);
    recording_->setWordWrap(true);
    // The left margin is wider than the right one to hold the dot that RecordingBar paints there.
    recording_->setContentsMargins(theme.metrics.spacing.xl + theme.metrics.spacing.s, theme.metrics.spacing.s,
                                   theme.metrics.spacing.m, theme.metrics.spacing.s);
    theme.text.labelLarge.withWeight(700).withColour(FixedRoles::media.ink).applyTo(recording_);
    info->addWidget(recording_);
    pills_ = new QWidget(page_);
    auto* pillRuns = new PillRuns(pills_);
    pillRuns->setContentsMargins(0, theme.metrics.spacing.s, 0, 0);
    info->addWidget(pills_);
    quality_ = new QualityLine(page_);
    connect(quality_, &QAbstractButton::clicked, this, &CallScreen::qualityPressed);
    info->addWidget(quality_, 0, Qt::AlignHCenter);
    heading->addWidget(infoBox_, 1);
    // An empty widget as wide as the shrink button, 52 + 8 = 60, on the other side, so the
    // information column is centred on the page. The two must be shown and hidden together.
    auto* balance = new QWidget(page_);
    balance->setFixedWidth(shrink->sizeHint().width());
    balance_ = balance;
    heading->addWidget(balance);
    return heading;
}

// Neither video view is in the page's layout, so the owner has to call this whenever the room
// changes.
void CallScreen::fill(const QRect& room) {
    far_->setGeometry(room);
    self_->place();
}

void CallScreen::redraw(const CallState& state, bool overVideo) {
    // Stored before anything else, because showing or hiding self_ below sends events to the
    // filter, and fitHeading() reads this flag.
    overVideo_ = overVideo;
    const std::shared_ptr<MediaStream>& theirs = calls_.connection().theirStream();
    // `overVideo` may be true only when the other side's stream exists and has a video track,
    // since both are used here without a check.
    far_->showTrack(overVideo ? theirs->getVideoTracks().first() : nullptr);
    far_->setVisible(overVideo);
    // Puts the picture behind the heading and the other widgets of the page, which share its
    // parent.
    far_->lower();
    picture_->setVisible(!overVideo);
    // The camera can be on before the call connects; the self view waits for the connected phase.
    const bool cameraOn = calls_.connection().videoOn() && state.phase == CallPhase::connected;
    self_->showTrack(cameraOn ? calls_.connection().videoTrack() : nullptr);
    self_->setVisible(cameraOn);
    if (cameraOn) self_->raise();
    redrawHeading(state, overVideo);
    redrawStatus(state);
    redrawPills(state);
}

void CallScreen::redrawHeading(const CallState& state, bool overVideo) {
    name_->setText(state.peerName);
    // Over video the heading is the information column alone, the name smaller and shadowed.
    shrink_->setVisible(!overVideo);
    balance_->setVisible(!overVideo);
    const Theme& theme = Theme::of(page_);
    (overVideo ? theme.text.titleLarge : theme.text.headlineSmall).withWeight(700).withColour(FixedRoles::media.ink).applyTo(name_);
    // redraw() runs many times in a call, so the shadow is made once and kept until the video
    // ends.
    if (overVideo && !name_->graphicsEffect()) {
        auto* shade = new QGraphicsDropShadowEffect(name_);
        shade->setBlurRadius(8);
        shade->setOffset(0, 1);
        shade->setColor(QColor::fromRgba(callColours::shadow));
        name_->setGraphicsEffect(shade);
    } else if (!overVideo && name_->graphicsEffect()) {
        // Setting null makes Qt delete the old effect, so nothing else may hold on to it.
        name_->setGraphicsEffect(nullptr);
    }
    // Hidden first, as refresh() shows the row again when it has words. Once connected it stays
    // hidden, and with the own video on the quality line names the route instead.
    route_->setVisible(false);
    if (state.phase != CallPhase::connected) route_->refresh();
}

void CallScreen::redrawStatus(const CallState& state) {
    const bool over = !state.inProgress();
    QString status = state.status.value_or(QString());
    if (state.phase == CallPhase::connected) {
        // The cast cuts off fractions, so 59.9 seconds count as 59.
        const QString time = callTalkTime(std::chrono::duration_cast<std::chrono::seconds>(state.length()).count());
        status = status.isEmpty() ? time : time + QStringLiteral(" · ") + status;
    }
    // An empty status never blinks, so the flashing widget takes no room without words.
    const bool blinks = !status.isEmpty() && (state.phase == CallPhase::calling || state.phase == CallPhase::ringing ||
                                              state.phase == CallPhase::connecting);
    status_->setText(status);
    flashingStatus_->setText(status);
    status_->setVisible(!blinks && !status.isEmpty());
    flashing_->setVisible(blinks);
    // Screen readers are told only when the text differs from the last one, and on the label that
    // is shown. While connected the talk time is part of the text, so a new time counts as a
    // change.
    if (status != lastStatus_) {
        lastStatus_ = status;
        QAccessibleEvent event(blinks ? flashingStatus_ : status_, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }

    const QStringList recording = recordingBarLines(state.peerName, state.theyRecord, calls_.recorder().recordingHere(),
                                                    calls_.recorder().recordingVideo(), nickname_.value_or(QString()));
    recording_->setText(recording.join(u'\n'));
    // When the call is over the bar goes, even if the recorder still reports a recording.
    recording_->setVisible(!over && !recording.isEmpty());

    const bool qualityShown = state.phase == CallPhase::connected && calls_.connection().videoOn();
    if (qualityShown) {
        // The cast holds because makeHeading() puts nothing but a QualityLine here; the class is
        // local to this file's unnamed namespace.
        static_cast<QualityLine*>(quality_)->setWords(shownVideoLabel(state) + QStringLiteral(" · ") +
                                                      (state.direct ? QStringLiteral("direct") : QStringLiteral("through the server")));
    }
    quality_->setVisible(qualityShown);
}

void CallScreen::redrawPills(const CallState& state) {
    const QStringList muted = mutedPillWords(state.peerName, state.muted, state.theyMuted);
    // The pills are rebuilt only when their words change, so the frequent redraws leave the
    // widgets alone.
    if (muted != pillWords_) {
        pillWords_ = muted;
        QLayout* pillRuns = pills_->layout();
        while (QLayoutItem* item = pillRuns->takeAt(0)) {
            // A layout item does not own its widget, so both are deleted; otherwise the old pill
            // would stay on the page outside any layout.
            delete item->widget();
            delete item;
        }
        for (const QString& words : muted) pillRuns->addWidget(new MutedPill(words, pills_));
    }
    // Outside the comparison above, because a call can end while the words stay the same.
    pills_->setVisible(state.inProgress() && !muted.isEmpty());
}

// Before the page is on screen isVisible() is false, and status_ answers with the same text.
QString CallScreen::statusText() const { return flashing_->isVisible() ? flashingStatus_->text() : status_->text(); }

// isVisibleTo() looks only at the hide flags up to the page, so this also works while the page
// itself is not shown.
QString CallScreen::qualityText() const { return quality_->isVisibleTo(page_) ? quality_->text() : QString(); }

bool CallScreen::eventFilter(QObject* watched, QEvent* event) {
    // The filter only watches: the base class's answer is returned, so self_ still gets its
    // events.
    if (watched == self_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                             event->type() == QEvent::Show || event->type() == QEvent::Hide))
        fitHeading();
    return QObject::eventFilter(watched, event);
}

// Works in three steps: it finds how far the self view pushes the column to one side, sets that as
// the heading's margin, and fixes the column's height for the width that is left.
void CallScreen::fitHeading() {
    if (!heading_) return;
    // Over video the information column stands alone; where the self view reaches into the
    // heading's band, the column is centred in the room beside it.
    int right = 0;
    int left = 0;
    const int width = page_->width();
    if (overVideo_ && self_->isVisibleTo(page_)) {
        const QRect self = self_->geometry();
        const int edge = page_->layout()->contentsMargins().left();
        const int bandBottom = infoBox_->geometry().bottom();
        // The widest line of the column, centred on the page.
        int widest = quality_->isVisibleTo(page_) ? quality_->sizeHint().width() : 0;
        for (const QLabel* line : {name_, status_, flashingStatus_})
            widest = std::max(widest, line->fontMetrics().horizontalAdvance(line->text()));
        const int gap = Theme::of(page_).metrics.spacing.s;
        // Tests whether the self view, widened by the gap, overlaps the centred text. On a page
        // 400 wide with a widest line of 200 the text spans 100 to 300; a self view starting at
        // 290 with a gap of 8 reaches 282, so they meet.
        const bool meets = self.left() - gap < (width + widest) / 2 && self.right() + gap > (width - widest) / 2;
        if (self.top() <= bandBottom && meets) {
            // The page's own margin is already part of the distance, so it is subtracted. With a
            // page margin of 16, a self view at 290 gives 400 - 290 - 16 + 8 = 102, and the column
            // ends at 384 - 102 = 282, one gap before it. On the left, QRect::right() is the last
            // pixel inside, hence the + 1.
            if (self.center().x() >= width / 2) right = std::max(0, width - self.left() - edge + gap);
            else left = std::max(0, self.right() + 1 - edge + gap);
        }
    }
    const QMargins now = heading_->contentsMargins();
    // Setting margins invalidates the layout, so equal values are skipped.
    if (now.left() != left || now.right() != right) heading_->setContentsMargins(left, 0, right, 0);
    // The column's lines wrap at the width left to them; its height follows them at once.
    const int inset = page_->layout()->contentsMargins().left() + page_->layout()->contentsMargins().right();
    // What remains for the column after the page's margins, the shift and, when shown, the shrink
    // button with its counterpart: 400 - 32 - 102 = 266 over video in the example above. It never
    // falls below 1.
    const int infoWidth = std::max(1, width - inset - left - right -
                                          (shrink_->isVisibleTo(page_) ? shrink_->width() + balance_->width() : 0));
    const int tall = infoBox_->layout()->heightForWidth(infoWidth);
    // heightForWidth() is negative when nothing in the layout depends on the width, and the
    // minimum is then left as it was.
    if (tall > 0 && infoBox_->minimumHeight() != tall) infoBox_->setMinimumHeight(tall);
    // Lays the page out now instead of at the next layout event. self_ is outside this layout, so
    // this does not set off the filter again.
    page_->layout()->activate();
}

}  // namespace velto
