/*
 * Draws a post as a rounded, clickable card and opens its page on a click or key press. The
 * constructor settles whether the post is unseen and builds the child widgets from that;
 * paintEvent() draws only the ground and edge behind them. The width follows the parent through an
 * event filter. The card does not update itself when its post changes: lists replace it with a new
 * one.
 */
#include "broadcast/src/ui/broadcast_bubble.h"

#include "broadcast/src/services/broadcast_helpers.h"
#include "broadcast/src/services/broadcasts.h"
#include "broadcast/src/ui/broadcast_palette_card.h"
#include "broadcast/src/ui/broadcast_route_choice.h"
#include "broadcast/src/ui/broadcast_view_page.h"
#include "broadcast/src/ui/media_thumb.h"
#include "broadcast/src/ui/post_page_pieces.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flow_layout.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/kit_accessible.h"
#include "ui/src/velto_icons.h"
#include "toolkit/src/ui/flush_layouts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace velto {

namespace {

const QString kArea = QStringLiteral("post bubble");
constexpr int kRadius = 16, kThumb = 56, kSavedIcon = 14, kLift = 2, kTextLines = 3;
// Fractions, not pixels, except for kBorder: the opacity of a seen card's ground and the card's
// largest share of its parent's width.
constexpr double kBorder = 1.5, kSeenOpacity = 0.6, kWidthShare = 0.82;


}  // namespace

// An ended, seen post without a creation time gives "Ended · Seen"; an unseen one that has not
// ended gives its age alone.
QString bubbleWords(const Broadcast& post, bool unseen) {
    QStringList words;
    if (post.createdAt) words.append(broadcastAgo(*post.createdAt));
    if (post.ended) words.append(QStringLiteral("Ended"));
    if (!unseen) words.append(QStringLiteral("Seen"));
    // The age text may be empty, and joining it would leave a separator with nothing before it.
    words.removeAll(QString());
    return words.join(QStringLiteral(" · "));
}

QString bubbleReplies(const Broadcast& post) {
    if (post.replyCount < 1) return {};
    return QString::number(post.replyCount) + (post.replyCount == 1 ? QStringLiteral(" reply") : QStringLiteral(" replies"));
}

// When and how long, "Saved" and the replies, in a row that wraps.
QWidget* BroadcastBubble::footerRow(const QString& words, const QString& replies) {
    const Theme& theme = Theme::of(this);
    auto* row = new QWidget(this);
    auto* footer = new FlowLayout(row, theme.metrics.spacing.s, theme.metrics.spacing.xxs);
    footer->setContentsMargins(0, 0, 0, 0);
    // The badge sits in the footer only when there is no title; with a title the constructor puts
    // it in the head row, so it appears once.
    if (unseen_ && post_.title.isEmpty()) footer->addWidget(newBadge(this));
    if (!words.isEmpty()) {
        QLabel* when = plainLabel(words, this);
        when->setObjectName(QStringLiteral("bubbleWords"));
        // The error colour of an ended post covers the whole line, age included, since it is a
        // single label.
        theme.text.bodySmall.withColour(post_.ended ? theme.scheme.error : theme.mutedText()).applyTo(when);
        footer->addWidget(when);
    }
    if (post_.saved) {
        auto* mark = new QWidget(row);
        QHBoxLayout* markRow = flushRow(mark, theme.metrics.spacing.xxs);
        markRow->addWidget(new VeltoIcon(QStringLiteral("bookmark"), kSavedIcon, theme.mutedText(), mark));
        QLabel* saved = plainLabel(QStringLiteral("Saved"), mark);
        theme.text.bodySmall.withColour(theme.mutedText()).applyTo(saved);
        markRow->addWidget(saved);
        footer->addWidget(mark);
    }
    if (!replies.isEmpty()) {
        QLabel* count = plainLabel(replies, this);
        theme.text.bodySmall.withColour(theme.mutedText()).applyTo(count);
        footer->addWidget(count);
    }
    return row;
}

BroadcastBubble::BroadcastBubble(Broadcast post, QString name, QWidget* parent)
    : BroadcastBubble(std::move(post), std::move(name), PostPageServices::app(), parent) {}

// unseen_ is worked out from services_ and post_, so it must stay declared after both: members are
// initialised in the order of declaration. It is not computed again later, so the card keeps its
// look for its whole life.
BroadcastBubble::BroadcastBubble(Broadcast post, QString name, PostPageServices services, QWidget* parent)
    : QWidget(parent), post_(std::move(post)), name_(std::move(name)), services_(std::move(services)),
      unseen_(services_.posts.unseen(post_)) {
    const Theme& theme = Theme::of(parent);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    KitAccessible::markButton(this, true, KitAccessible::Inside::shown);
    auto* column = new QVBoxLayout(this);
    const int pad = theme.metrics.spacing.m;
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(theme.metrics.spacing.xs);
    // The ink has to match the ground chosen in paintEvent(): primary container when unseen,
    // surface when seen. Change the two together.
    const QColor ink = unseen_ ? theme.scheme.onPrimaryContainer.value_or(theme.scheme.onPrimary) : theme.scheme.onSurface;
    if (!post_.title.isEmpty()) {
        auto* head = new QHBoxLayout;
        head->setSpacing(theme.metrics.spacing.s);
        QLabel* title = plainLabel(post_.title, this);
        title->setWordWrap(true);
        theme.text.titleSmall.withWeight(700).withColour(ink).applyTo(title);
        head->addWidget(title, 1);
        // Aligned to the top so that the badge stays beside the first line when a long title
        // wraps.
        if (unseen_) head->addWidget(newBadge(this), 0, Qt::AlignTop);
        column->addLayout(head);
    }
    if (!post_.text.isEmpty()) {
        QLabel* text = clampedLabel(post_.text, kTextLines, this);
        theme.text.bodyMedium.withWeight(unseen_ ? 700 : 400).withColour(ink).applyTo(text);
        text->setObjectName(QStringLiteral("bubbleText"));
        column->addWidget(text);
    }
    // A palette takes the place of the media: a post with both shows only the palette card.
    if (post_.palette) {
        column->addWidget(new BroadcastPaletteCard(*post_.palette, this));
    } else if (!post_.items.isEmpty()) {
        auto* thumbs = new QWidget(this);
        auto* flow = new FlowLayout(thumbs, theme.metrics.spacing.xs, theme.metrics.spacing.xs);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const ViewableMedia& item : viewablesOf(post_, services_.posts)) flow->addWidget(new MediaThumb(item, kThumb, unseen_, thumbs));
        column->addWidget(thumbs);
    }
    const QString words = bubbleWords(post_, unseen_), replies = bubbleReplies(post_);
    column->addWidget(footerRow(words, replies));
    if (post_.routeZavevid) column->addWidget(new BroadcastRouteChoice(post_, services_.posts, this));

    // Room under the card for its raised edge.
    if (unseen_) column->setContentsMargins(pad, pad, pad, pad + kLift);
    // The spoken name holds the full text, not the three lines on show, and puts "New" first for
    // an unseen post. Empty parts are removed so that no bare commas are left.
    QStringList spoken{post_.title, post_.text, words, replies};
    if (unseen_) spoken.prepend(QStringLiteral("New"));
    spoken.removeAll(QString());
    setAccessibleName(spoken.join(QStringLiteral(", ")));
    if (parent) {
        // Resizes of the parent are not delivered to a child, hence the filter. Qt drops it when
        // the bubble is destroyed. The direct fitTo() call covers a parent that already has its
        // size and may send no resize.
        parent->installEventFilter(this);
        fitTo(parent->width());
    }
}

bool BroadcastBubble::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) fitTo(parentWidget()->width());
    // The event is only observed: passing it on to the base class lets the parent handle its own
    // resize.
    return QWidget::eventFilter(watched, event);
}

void BroadcastBubble::fitTo(int width) {
    // A parent 401 wide allows 328, the fraction being cut off. A parent without a width yet gives
    // 0 and sets no limit, which would otherwise squeeze the card to nothing.
    const int widest = int(width * kWidthShare);
    // An unchanged limit is not set again, which spares a needless layout pass during resizes.
    if (widest > 0 && maximumWidth() != widest) setMaximumWidth(widest);
}

void BroadcastBubble::paintEvent(QPaintEvent*) {
    const ColorScheme& s = Theme::of(this).scheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so the box is drawn in by half the border, 0.75 on each side,
    // to keep the stroke inside the widget.
    QRectF box = QRectF(rect()).adjusted(kBorder / 2, kBorder / 2, -kBorder / 2, -kBorder / 2);
    if (unseen_) {
        // The card gives up 2 pixels at the bottom for its shadow. The constructor adds the same
        // kLift to the bottom margin, so the content stays clear of it.
        box.adjust(0, 0, 0, -kLift);
        p.setPen(Qt::NoPen);
        p.setBrush(FixedRoles::menuShadow);
        // The shadow is the card's own shape moved down and must be drawn first; the card then
        // covers all but the strip below.
        p.drawRoundedRect(box.translated(0, kLift), kRadius, kRadius);
    }
    QColor ground = unseen_ ? s.primaryContainer.value_or(s.primary) : s.surfaceContainerHighest.value_or(s.surface);
    // Only the ground turns translucent; the labels are separate widgets and keep their full
    // strength.
    if (!unseen_) ground.setAlphaF(float(kSeenOpacity));
    // An unseen card has its border at all times, while a seen one gets an outline only when it
    // has keyboard focus.
    p.setPen(unseen_ ? QPen(s.primary, kBorder) : (hasFocus() ? QPen(s.primary, 2) : QPen(Qt::NoPen)));
    p.setBrush(ground);
    p.drawRoundedRect(box, kRadius, kRadius);
}

void BroadcastBubble::mouseReleaseEvent(QMouseEvent* event) {
    // Opening happens on release and only inside the card, so a press can still be called off by
    // dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) open();
    QWidget::mouseReleaseEvent(event);
}

void BroadcastBubble::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        open();
        // Returning without the base class keeps the key from travelling on to the parent.
        return;
    }
    QWidget::keyPressEvent(event);
}

void BroadcastBubble::open() {
    // Lists redraw their bubbles while the page is open: the refresh does not wait on this one.
    const auto refreshAfter = [](QCoro::Task<> page, Broadcasts* posts) -> QCoro::Task<> {
        co_await std::move(page);
        startTask(kArea, posts->refresh());
    };
    // The lambda captures nothing and takes the page and the posts service as parameters. Those
    // are kept in the coroutine's frame, whereas captures would end with the lambda object when
    // open() returns, long before the page closes.
    startTask(kArea, refreshAfter(BroadcastViewPage::open(this, post_, name_, services_), &services_.posts));
}

}  // namespace velto
