/*
 * Shows posts one per page in a vertical pager, newest first, and reports a post as viewed after
 * it has rested on screen. Each new input goes through redraw(), which rebuilds ordered_, finds
 * the current post again by id and updates the pager's keys and pages. Settling on a page leads to
 * shown(), which records the post, activates its page and starts the view timer. ordered_, index_
 * and currentId_ tie these steps together, and an empty list switches to a second pager that holds
 * only a message.
 */
#include "broadcast/src/ui/broadcast_scroll_feed.h"

#include "broadcast/src/services/broadcasts.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/linear_progress.h"
#include "toolkit/src/ui/vertical_pager.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <algorithm>

namespace velto {

namespace {

const QString kScrollFeedArea = QStringLiteral("scroll feed");
const QString kEmptyKey = QStringLiteral("empty");
constexpr int kEmptyTop = 80;

// The key follows the post, not its position: id 42 gives "scroll42" wherever it is sorted.
QString pageKey(const FeedEntry& entry) { return QStringLiteral("scroll") + QString::number(entry.broadcast.id); }

}  // namespace

// Of entries with the same id the first is kept, so the page keys built from the result are
// unique.
QList<FeedEntry> orderedFeedEntries(const QList<FeedEntry>& entries) {
    QList<FeedEntry> kept;
    kept.reserve(entries.size());
    QSet<qint64> seen;
    seen.reserve(entries.size());
    for (const FeedEntry& entry : entries)
        if (!seen.contains(entry.broadcast.id)) {
            seen.insert(entry.broadcast.id);
            kept.append(entry);
        }
    std::stable_sort(kept.begin(), kept.end(), [](const FeedEntry& a, const FeedEntry& b) {
        const std::optional<Timestamp>& x = a.broadcast.createdAt;
        const std::optional<Timestamp>& y = b.broadcast.createdAt;
        // Dated posts come before undated ones. Two undated posts compare as equal, and the stable
        // sort leaves them in input order: dates 5, none, 9 become 9, 5, none.
        if (!x || !y) return x.has_value() && !y.has_value();
        return *y < *x;
    });
    return kept;
}

BroadcastScrollFeed::BroadcastScrollFeed(ScrollFeedInput input, QWidget* parent)
    : BroadcastScrollFeed(std::move(input), ScrollFeedServices::app(), parent) {}

BroadcastScrollFeed::BroadcastScrollFeed(ScrollFeedInput input, ScrollFeedServices services, QWidget* parent)
    : QWidget(parent), input_(std::move(input)), services_(std::move(services)), stack_(new QStackedLayout(this)) {
    stack_->setContentsMargins(0, 0, 0, 0);
    // Made before its page, so redraw() can set the text at any time; the page builder below then
    // moves it into the page.
    emptyText_ = new QLabel;
    emptyText_->setTextFormat(Qt::PlainText);
    emptyText_->setWordWrap(true);
    emptyText_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // A pager with one fixed page, so the refresh gesture has a handler when there are no posts as
    // well.
    empty_ = new VerticalPager([this](int, QWidget* parent) -> QWidget* {
        auto* holder = new QWidget(parent);
        auto* column = new QVBoxLayout(holder);
        const Theme& theme = Theme::of(parent);
        column->setContentsMargins(theme.metrics.spacing.xl, kEmptyTop, theme.metrics.spacing.xl, 0);
        emptyText_->setParent(holder);
        theme.text.bodyLarge.withColour(theme.mutedText()).applyTo(emptyText_);
        column->addWidget(emptyText_);
        column->addStretch();
        return holder;
    }, this);
    empty_->setAccessibleName(QStringLiteral("Posts"));
    empty_->setKeys({kEmptyKey});
    empty_->setOnRefresh([this] { refresh(); });
    // The builder reads ordered_ and index_ when it is called, so both must be current before
    // setKeys().
    pager_ = new VerticalPager([this](int index, QWidget* parent) -> QWidget* {
        auto* page = new ScrollFeedPage(ordered_.at(index), index == index_, services_, parent);
        return page;
    }, this);
    pager_->setAccessibleName(QStringLiteral("Posts"));
    pager_->setOnRefresh([this] { refresh(); });
    connect(pager_, &VerticalPager::settled, this, [this](int index) { shown(index); });
    stack_->addWidget(empty_);
    stack_->addWidget(pager_);
    progress_ = new LinearProgress(std::nullopt, this);
    progress_->hide();
    redraw();
}

void BroadcastScrollFeed::setInput(ScrollFeedInput input) {
    input_ = std::move(input);
    redraw();
}

// The cast holds because this pager's builder makes nothing but ScrollFeedPage. Callers check for
// null, as a post may have no page.
ScrollFeedPage* BroadcastScrollFeed::pageAt(int index) const { return static_cast<ScrollFeedPage*>(pager_->page(index)); }

QString BroadcastScrollFeed::emptyWords() const { return ordered_.isEmpty() ? emptyText_->text() : QString(); }

// isHidden() reads the bar's own flag, so the answer holds even while the feed itself isn't on
// screen.
bool BroadcastScrollFeed::showsProgress() const { return !progress_->isHidden(); }

void BroadcastScrollFeed::redraw() {
    ordered_ = orderedFeedEntries(input_.entries);
    progress_->setVisible(input_.loading);
    // The bar lies over the stack instead of in a layout, so it has to be raised above the pages.
    progress_->raise();
    if (ordered_.isEmpty()) {
        // With no current post, the next filled list counts as newly shown. The cancelled timer
        // keeps a post that has left the list from being reported.
        currentId_.reset();
        viewTimer_.cancel();
        pager_->setKeys({});
        // Loading outranks an error, and an error outranks the plain empty text.
        emptyText_->setText(input_.loading ? kLoadingText : input_.error.value_or(input_.emptyText));
        stack_->setCurrentWidget(empty_);
        return;
    }
    stack_->setCurrentWidget(pager_);
    int at = -1;
    if (currentId_)
        for (int i = 0; i < ordered_.size(); ++i)
            if (ordered_.at(i).broadcast.id == *currentId_) {
                at = i;
                break;
            }
    // If the current post is gone, its position is kept but cut to the new length: index 4 in a
    // list of three becomes 2. If it moved, say from 2 to 3 because a newer post came in, index_
    // follows it.
    if (at == -1 || at == index_) index_ = std::min(index_, int(ordered_.size()) - 1);
    else index_ = at;
    QStringList keys;
    keys.reserve(ordered_.size());
    for (const FeedEntry& entry : ordered_) keys.append(pageKey(entry));
    pager_->setKeys(keys);
    // The current post stays on screen wherever the new list puts it.
    if (pager_->index() != index_) pager_->jumpTo(index_);
    // A page whose key stayed the same may still have new content, so each existing page gets its
    // entry again.
    for (int i = 0; i < ordered_.size(); ++i)
        if (ScrollFeedPage* page = pageAt(i)) page->setEntry(ordered_.at(i));
    // The first post shown, or the one that takes a vanished post's place, is newly shown.
    if (!currentId_ || at == -1) shown(index_);
    else markActive();
}

void BroadcastScrollFeed::shown(int index) {
    if (ordered_.isEmpty()) return;
    index = std::clamp(index, 0, int(ordered_.size()) - 1);
    index_ = index;
    // A copy, because the timer below may fire after redraw() has replaced ordered_.
    const Broadcast post = ordered_.at(index).broadcast;
    currentId_ = post.id;
    markActive();
    viewTimer_ = Timer::singleShot(
        kViewRest,
        [this, index, post] {
            if (index_ != index || viewedIds_.contains(post.id)) return;
            // Noted before sending, so coming back to the post doesn't report it again from this
            // feed.
            viewedIds_.insert(post.id);
            startTask(kScrollFeedArea, services_.page.posts.markViewed(post));
        },
        this);
}

void BroadcastScrollFeed::markActive() {
    for (int i = 0; i < ordered_.size(); ++i)
        if (ScrollFeedPage* page = pageAt(i)) {
            // Read before setActive() changes it, so a redraw with the same page active raises no
            // second screen reader alert.
            const bool becomes = i == index_ && !page->isActive();
            page->setActive(i == index_);
            if (becomes && isVisible()) {
                QAccessibleEvent event(page, QAccessible::Alert);
                QAccessible::updateAccessibility(&event);
            }
        }
}

void BroadcastScrollFeed::refresh() {
    if (!input_.refresh) return;
    startOwnedTask(this, kScrollFeedArea, [this]() -> QCoro::Task<> {
        auto refreshing = guarded(this, input_.refresh());
        co_await refreshing;
    });
}

void BroadcastScrollFeed::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        // Left and right step through the media of the current post. They are accepted even
        // without a page, so they don't travel on to the parent widget.
        if (ScrollFeedPage* page = pageAt(index_)) page->stepMedia(event->key() == Qt::Key_Left ? -1 : 1);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void BroadcastScrollFeed::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No layout places the bar, so it is stretched across the top edge here at each resize.
    progress_->setGeometry(0, 0, width(), progress_->sizeHint().height());
}

}  // namespace velto
