/*
 * Puts the state of a slow job into words and draws those words as one line with an optional mark,
 * buttons and bar. The word functions are pure: they choose a sentence from what is known, so an
 * absent total or time changes the wording. The widget takes all its parts when it is made and has
 * no way to change them, so a caller shows new progress by making a new one. It first settles on
 * an ink that reads well on its background, and the label, mark, buttons and bar then share that
 * ink. The delayed note builds on both halves, from a chat line's held state and send time.
 */
#include "chat_ui/src/page/sending/chat_status_line.h"

#include "chat_services/src/transcripts/transcript_status_words.h"
#include "chat_ui/src/page/chat_page_colours.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flow_layout.h"
#include "ui/src/velto_icons.h"
#include "words/src/velto_when.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace velto {

namespace ChatStatusWords {

namespace {

const QString dot = QStringLiteral(" \u00B7 ");
const QString ellipsis = QStringLiteral("\u2026");
const QString lowBattery = QStringLiteral("battery below 10%");

// Without a total this is the time done alone, so callers with an optional total need no branch
// for it.
QString of(qint64 done, std::optional<qint64> total) {
    return total ? time(done) + QStringLiteral(" of ") + time(*total) : time(done);
}

}  // namespace

QString time(qint64 seconds) { return statusTime(seconds); }

// Rounds to the nearest, so 0.996 already reads 100%. An absent share leaves the percentage out,
// while a share of 0 shows 0%.
QString sending(const QString& kind, std::optional<double> progress) {
    const QString words = QStringLiteral("Sending ") + kind + ellipsis;
    if (!progress) return words;
    return words + ' ' + QString::number(qint64(std::lround(*progress * 100))) + '%';
}

QString delayed(const QString& when) { return QStringLiteral("Delayed") + dot + QStringLiteral("sends ") + when; }

// A detail wins over the time: when both are given, the time is not shown.
QString waiting(const QString& detail, std::optional<QString> when) {
    if (!detail.isEmpty()) return QStringLiteral("Waiting") + dot + detail;
    if (!when) return QStringLiteral("Waiting") + dot + QStringLiteral("sends when they open the chat");
    return QStringLiteral("Waiting") + dot + QStringLiteral("sends ") + *when;
}

QString notSent(const QString& reason) {
    const QString again = QStringLiteral("tap to try again");
    if (reason.isEmpty()) return QStringLiteral("Not sent") + dot + again;
    return QStringLiteral("Not sent") + dot + reason + dot + again;
}

QString transcribing(qint64 done, std::optional<qint64> total) {
    if (!total) return QStringLiteral("Transcribing ") + time(done) + QStringLiteral(" so far") + ellipsis;
    return QStringLiteral("Transcribing ") + of(done, total) + ellipsis;
}

QString transcribed(qint64 done, qint64 total) { return QStringLiteral("Transcribed ") + of(done, total); }

// With nothing done yet the total is left out as well. Later, "after" goes with a lone time and
// "at" with a time of a total.
QString batteryPaused(qint64 done, std::optional<qint64> total) {
    if (done == 0) return QStringLiteral("Transcribing paused") + dot + lowBattery;
    if (!total) return QStringLiteral("Transcribing paused after ") + time(done) + dot + lowBattery;
    return QStringLiteral("Transcribing paused at ") + of(done, total) + dot + lowBattery;
}

QString stopped(qint64 done, std::optional<qint64> total) {
    if (done == 0) return QStringLiteral("Transcribing stopped");
    return QStringLiteral("Transcribing stopped at ") + of(done, total);
}

// Busy words tell of work going on; otherwise they tell how far the captions reach.
QString captioning(qint64 done, qint64 total, bool busy) {
    if (busy) return QStringLiteral("Adding captions ") + of(done, total) + ellipsis;
    return QStringLiteral("Captions to ") + of(done, total);
}

}  // namespace ChatStatusWords

namespace {

// Turns an sRGB channel of 0 to 255 into linear light from 0 to 1, as the WCAG contrast formula
// needs it.
double channel(double value) {
    value /= 255.0;
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour) {
    return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green()) + 0.0722 * channel(colour.blue());
}

// The WCAG contrast ratio, from 1 for equal colours to 21 for black and white (1.05 / 0.05). The
// order of the arguments makes no difference.
double contrast(const QColor& a, const QColor& b) {
    const double first = luminance(a);
    const double second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// Gives the opaque colour seen when top lies over under. The alpha of under is ignored, so under
// should be opaque: white at half alpha over black gives middle grey.
QColor blend(const QColor& top, const QColor& under) {
    const double alpha = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * alpha + under.redF() * (1 - alpha)),
                            float(top.greenF() * alpha + under.greenF() * (1 - alpha)),
                            float(top.blueF() * alpha + under.blueF() * (1 - alpha)));
}

// A 12-point ring: a spinning arc while the share is unknown, else the share done over a
// faint track.
class StatusSpinner : public QWidget {
public:
    StatusSpinner(QColor ink, std::optional<double> share, QWidget* parent)
        : QWidget(parent), ink_(ink), share_(share), turn_(new QVariantAnimation(this)) {
        setFixedSize(12, 12);
        // The share is fixed for the widget's life, so the animation is set up only when there is
        // none; a known share needs no repaints.
        if (!share_) {
            turn_->setStartValue(0.0);
            turn_->setEndValue(360.0);
            turn_->setDuration(1000);
            turn_->setLoopCount(-1);
            connect(turn_, &QVariantAnimation::valueChanged, this, [this] { update(); });
            turn_->start();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset by 1 so that the 1.5 wide pen, which reaches 0.75 beyond the ellipse, stays inside
        // the 12 points.
        const QRectF ring = QRectF(rect()).adjusted(1, 1, -1, -1);
        QColor track = ink_;
        track.setAlphaF(0.25f);
        painter.setPen(QPen(track, 1.5));
        if (share_) painter.drawEllipse(ring);
        painter.setPen(QPen(ink_, 1.5, Qt::SolidLine, Qt::RoundCap));
        if (share_)
            painter.drawArc(ring, 90 * 16, -int(*share_ * 360 * 16));
        else
            painter.drawArc(ring, int(-turn_->currentValue().toDouble() * 16), 270 * 16);
    }

private:
    QColor ink_;
    std::optional<double> share_;
    QVariantAnimation* turn_;
};

}  // namespace

// Keeps the wanted ink if it reads well enough on the background, else gives the better of the
// page's dark and light inks. Translucent colours are flattened first, as contrast() ignores
// alpha: the background over the surface, then the ink over that result.
QColor ChatStatusLine::inkOn(const QColor& surface, QColor background, QColor ink) {
    if (background.alpha() < 255) background = blend(background, surface);
    const QColor tested = ink.alpha() < 255 ? blend(ink, background) : ink;
    // The flattened colour is only for the test, and the ink itself is returned with its alpha.
    // Grey 128 on white reaches about 3.95, below 4.5, and is replaced.
    if (contrast(tested, background) >= 4.5) return ink;
    const QColor& dark = chat_page_colours::darkInk;
    const QColor& light = chat_page_colours::lightInk;
    return contrast(dark, background) >= contrast(light, background) ? dark : light;
}

ChatStatusLine::ChatStatusLine(Parts parts, QWidget* parent) : QWidget(parent), parts_(std::move(parts)) {
    const Theme& theme = Theme::of(parent);
    // Has to come before the widgets are made, since mark(), the label, the buttons and the bar
    // all take their colour from ink_.
    ink_ = inkOn(theme.scheme.surface, parts_.background.value_or(theme.scheme.surface),
                 parts_.ink.value_or(theme.scheme.onSurface));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(parts_.outer);
    column->setSpacing(theme.metrics.spacing.s);

    auto* label = new QLabel(parts_.text, this);
    label->setWordWrap(true);
    theme.text.bodySmall.withColour(ink_).applyTo(label);
    if (parts_.actions.empty()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(theme.metrics.spacing.s);
        if (QWidget* before = mark()) row->addWidget(before, 0, Qt::AlignVCenter);
        row->addWidget(label, 1);
        column->addLayout(row);
    } else {
        auto* flow = new QWidget(this);
        auto* layout = new FlowLayout(flow, 6, 6);
        layout->setContentsMargins(0, 0, 0, 0);
        if (QWidget* before = mark()) layout->addWidget(before);
        layout->addWidget(label);
        // In the flow layout the label keeps to one line, so that the buttons follow it and move
        // to the next row when the width runs out. The plain row above lets the label wrap
        // instead.
        label->setWordWrap(false);
        for (const ChatStatusAction& action : parts_.actions) {
            auto* button = new QPushButton(action.label, flow);
            button->setFlat(true);
            button->setCursor(Qt::PointingHandCursor);
            button->setAccessibleName(action.label);
            theme.text.labelMedium.withColour(ink_).applyTo(button);
            connect(button, &QPushButton::clicked, this, [press = action.press] {
                // An action may come without a handler; calling an empty std::function would
                // throw.
                if (press) press();
            });
            layout->addWidget(button);
        }
        column->addWidget(flow);
    }
    if (parts_.bar) {
        auto* bar = new QProgressBar(this);
        bar->setFixedSize(220, 4);
        bar->setTextVisible(false);
        // Qt shows a range of 0 to 0 as a moving busy bar, which serves for an unknown share. A
        // known one counts in thousandths, so 0.456 sets 456.
        bar->setRange(0, parts_.progress ? 1000 : 0);
        if (parts_.progress) bar->setValue(int(*parts_.progress * 1000));
        QColor track = ink_;
        track.setAlphaF(0.2f);
        bar->setStyleSheet(QStringLiteral("QProgressBar{border:0;border-radius:2px;background:%1}"
                                          "QProgressBar::chunk{border-radius:2px;background:%2}")
                               .arg(track.name(QColor::HexArgb), ink_.name(QColor::HexArgb)));
        bar->setAccessibleName(QString());
        column->addWidget(bar);
    }
    setAccessibleName(parts_.text);
}

// Picks what stands before the words, or null for nothing, which both callers check. A busy line
// with a bar skips the spinner, as the bar already shows the activity, and falls back to its icon.
QWidget* ChatStatusLine::mark() {
    if (parts_.busy && !parts_.bar) return new StatusSpinner(ink_, parts_.progress, this);
    if (!parts_.icon.isEmpty()) return new VeltoIcon(parts_.icon, 14, ink_, this);
    return nullptr;
}

QString ChatStatusLine::text() const { return parts_.text; }

// A line that is not held is described by its send time alone. A held one goes through waiting(),
// where its detail, if it has one, replaces any time.
QString delayedNoteWords(const ChatLine& line) {
    if (!line.extras().held) {
        if (!line.extras().sendAt) return QStringLiteral("Waiting to send");
        return ChatStatusWords::delayed(velto_when::sendsIn(*line.extras().sendAt));
    }
    std::optional<QString> when;
    // A line held as "unread" passes on no time even when it has one, so without a detail it reads
    // that it sends when they open the chat.
    if (*line.extras().held != QLatin1String("unread") && line.extras().sendAt) when = velto_when::sendsIn(*line.extras().sendAt);
    return ChatStatusWords::waiting(line.extras().heldDetail, when);
}

ChatStatusLine* chatDelayedNote(const ChatLine& line, QColor ink, QColor background, ChatDelayedActions actions,
                                QWidget* parent) {
    ChatStatusLine::Parts parts;
    parts.text = delayedNoteWords(line);
    parts.icon = line.extras().held ? QStringLiteral("hourglass_empty") : QStringLiteral("schedule_send");
    parts.ink = ink;
    parts.background = background;
    // A button appears just for the actions the caller supplied. With none at all the status line
    // uses its plain wrapping row.
    if (actions.edit) parts.actions.push_back({QStringLiteral("Edit"), actions.edit});
    if (actions.sendNow) parts.actions.push_back({QStringLiteral("Send now"), actions.sendNow});
    if (actions.cancel) parts.actions.push_back({QStringLiteral("Cancel"), actions.cancel});
    parts.outer = QMargins(0, Theme::of(parent).metrics.spacing.xs, 0, 0);
    return new ChatStatusLine(std::move(parts), parent);
}

}  // namespace velto
