/*
 * Shows one member's posts in a folding card on their profile, as tappable summary rows for the
 * signed-in member and as bubbles for anyone else. Every change of the posts service leads to a
 * redraw, which asks for the current list and hands it to a keyed row list, so unchanged posts
 * keep their widgets. The first show starts the loading that is needed and begins listening for
 * focus requests. Such a request replaces the fold card with a new one and scrolls the page to it.
 */
#include "broadcast/src/ui/member_broadcasts_card.h"

#include "broadcast/src/services/broadcast_helpers.h"
#include "broadcast/src/services/broadcasts.h"
#include "broadcast/src/ui/broadcast_bubble.h"
#include "broadcast/src/ui/broadcast_view_page.h"
#include "broadcast/src/ui/post_page_pieces.h"
#include "members/src/ui/member_picture.h"
#include "profile/src/ui/member_profile_page.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/keyed_row_list.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/controls/tap_band.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_folds.h"
#include "ui/src/kit_accessible.h"
#include "ui/src/velto_icons.h"
#include "zavevid/src/velto_zavevid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

namespace velto {

namespace {

const QString kMemberPostsArea = QStringLiteral("member posts card");
constexpr std::chrono::milliseconds kScrollStep{16};
// The card's top comes to rest this share of the viewport's height below its upper edge.
constexpr double kScrollPlace = 0.1;
constexpr int kMarkSize = 24;

}  // namespace

QString ownPostWords(const Broadcast& post) {
    QStringList words;
    if (post.createdAt) words.append(broadcastAgo(*post.createdAt));
    if (post.ended) words.append(QStringLiteral("Ended"));
    words.append(bubbleReplies(post));
    // Empty parts go before the join, so no separator is left dangling when one of them has no
    // words.
    words.removeAll(QString());
    return words.join(QStringLiteral(" · "));
}

MemberBroadcastsCard::MemberBroadcastsCard(qint64 userId, QWidget* parent)
    : MemberBroadcastsCard(userId, PostPageServices::app(), VeltoFolds::instance(), parent) {}

MemberBroadcastsCard::MemberBroadcastsCard(qint64 userId, PostPageServices services, VeltoFolds& folds, QWidget* parent)
    : QWidget(parent), userId_(userId), services_(std::move(services)), folds_(folds), column_(new QVBoxLayout(this)) {
    column_->setContentsMargins(0, 0, 0, 0);
    connect(&services_.posts, &Broadcasts::changed, this, [this] { redraw(); });
    redraw();
}

// Each call appends another card builder and another refresh hook, so a second call would put the
// card on the profile twice.
void MemberBroadcastsCard::attach() {
    MemberProfilePage::hooks.cards.push_back(
        [](QWidget* parent, qint64 userId) -> QWidget* { return new MemberBroadcastsCard(userId, parent); });
    MemberPicture::hooks.postsCard = kFoldKey;
    MemberProfilePage::hooks.onRefresh.push_back([] { return Broadcasts::instance().refresh(); });
}

bool MemberBroadcastsCard::own() const {
    const qint64 me = services_.me();
    // An id of 0 counts as nobody signed in, so no card is treated as the member's own then.
    return me != 0 && userId_ == me;
}

QList<Broadcast> MemberBroadcastsCard::shown() const {
    if (own()) return services_.posts.mine();
    QList<Broadcast> posts;
    QSet<qint64> inFeed;
    for (const Broadcast& post : services_.posts.feed()) {
        // Every feed id is noted, and fetched posts with a noted id are skipped below, so the
        // feed's copy wins. With post 5 in the feed and posts 5 and 3 fetched, the result is 5
        // from the feed, then 3.
        inFeed.insert(post.id);
        if (post.userId == userId_) posts.append(post);
    }
    if (fetched_)
        for (const Broadcast& post : *fetched_)
            if (!inFeed.contains(post.id)) posts.append(post);
    return posts;
}

void MemberBroadcastsCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Later shows must not connect the focus signal again, which would run the check several times
    // per request, nor repeat the fetch.
    if (started_) return;
    started_ = true;
    connect(&MemberProfilePage::focusCard(), &MemberCardFocus::changed, this, [this] { focusCheck(); });
    // A request made before this card was connected sends it no signal, so the pending value is
    // also checked once here.
    AppLifecycle::instance().afterFirstFrame(guardedCallback(this, [this] { focusCheck(); }));
    if (services_.posts.feed().isEmpty() && services_.posts.mine().isEmpty()) startTask(kMemberPostsArea, services_.posts.refresh());
    const std::optional<VeltoFriend> friendOf = services_.friends.byId(userId_);
    // For the member's own card and for a mutual friend the service's own lists are enough; for
    // others the posts are asked for separately and kept in fetched_, which stays unset until the
    // answer arrives.
    if (!own() && !(friendOf && friendOf->mutual)) {
        startOwnedTask(this, kMemberPostsArea, [this]() -> QCoro::Task<> {
            auto fetching = guarded(this, services_.posts.ofMember(userId_));
            fetched_ = co_await fetching;
            redraw();
        });
    }
}

void MemberBroadcastsCard::focusCheck() {
    const std::optional<MemberCardFocus::Focus>& focus = MemberProfilePage::focusCard().value();
    if (!focus || focus->userId != userId_ || focus->cardKey != kFoldKey) return;
    // Read as no request by every card.
    MemberProfilePage::focusCard().set({0, QString()});
    // The count goes into the new card's object name, which tells it apart from the old one, still
    // alive until its deferred deletion.
    ++focuses_;
    if (card_) {
        card_->hide();
        card_->deleteLater();
        // A null card_ is what makes redraw build a new card; the same branch also replaces empty_
        // and rows_, which belonged to the old body.
        card_ = nullptr;
    }
    redraw();
    AppLifecycle::instance().afterFirstFrame(guardedCallback(this, [this] { scrollIntoView(); }));
}

void MemberBroadcastsCard::scrollIntoView() {
    QScrollArea* area = nullptr;
    // Walks up the parents to the nearest scroll area; a card placed outside one simply does not
    // scroll.
    for (QWidget* at = parentWidget(); at && !area; at = at->parentWidget()) area = qobject_cast<QScrollArea*>(at);
    if (!area || !area->widget()) return;
    QScrollBar* bar = area->verticalScrollBar();
    const int top = mapTo(area->widget(), QPoint(0, 0)).y();
    // With the card's top at 900 and a viewport 600 high, the target is 840, then held within the
    // bar's range so that a card near the end does not ask for more than the page can scroll.
    const int target = std::clamp(top - int(area->viewport()->height() * kScrollPlace), bar->minimum(), bar->maximum());
    const int from = bar->value();
    const int steps = int(kScroll / kScrollStep);
    auto step = std::make_shared<int>(0);
    // A scroll still running would fight the new one over the same bar.
    scrolling_.cancel();
    scrolling_ = Timer::periodic(
        kScrollStep,
        [this, bar = QPointer<QScrollBar>(bar), from, target, steps, step] {
            // The bar belongs to the page and can go before the timer ends, so it is held by a
            // guarded pointer and tested at each step.
            if (!bar) return scrolling_.cancel();
            const double t = std::min(1.0, double(++*step) / steps);
            // Eases in and out: a quarter of the way through the time an eighth of the distance is
            // done, at three quarters seven eighths. From 100 to 500 that is 150 and 450.
            const double eased = t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
            bar->setValue(from + int(std::lround((target - from) * eased)));
            if (t >= 1.0) scrolling_.cancel();
        },
        this);
}

// The card is made once, and again for a focus request, which unfolds it afresh; a change to
// the posts rewrites its title and empty line and keeps each post's row while the post reads
// the same.
void MemberBroadcastsCard::redraw() {
    const Theme& theme = Theme::of(this);
    if (!card_) {
        auto* body = new QWidget;
        QVBoxLayout* rows = flushColumn(body, theme.metrics.spacing.s);
        empty_ = plainLabel(QString(), body);
        empty_->setWordWrap(true);
        theme.text.bodyMedium.withColour(theme.mutedText()).applyTo(empty_);
        rows->addWidget(empty_);
        rows_ = new KeyedRowList(body);
        rows_->setSpacing(theme.metrics.spacing.s);
        // A post's change can come while its own bubble or row is still handling a tap.
        rows_->setRemovedLater(true);
        rows->addWidget(rows_);
        VeltoPanelContent content{.icon = QStringLiteral("campaign"), .body = body};
        card_ = new VeltoFoldCard(folds_, kFoldKey, std::move(content), std::nullopt, false, this);
        card_->setObjectName(QStringLiteral("postsCard%1").arg(focuses_));
        column_->addWidget(card_);
    }
    const QList<Broadcast> posts = shown();
    card_->panel()->setTitle(QStringLiteral("Posts (") + QString::number(posts.size()) + QStringLiteral(")"));
    card_->panel()->setSubtitle(posts.isEmpty() ? QStringLiteral("Nothing posted right now") : QString());
    const QString name = services_.friends.labelOf(userId_);
    // The text is rewritten only while the list is empty, since the label is hidden otherwise.
    if (posts.isEmpty())
        empty_->setText(services_.posts.busy() ? QStringLiteral("Loading posts…")
                        : own()                ? QStringLiteral("You have nothing posted.")
                                               : QStringLiteral("Nothing from ") + name + QStringLiteral(" you can see right now."));
    empty_->setVisible(posts.isEmpty());
    rows_->setVisible(!posts.isEmpty());
    const bool mine = own();
    rows_->setItems(
        std::vector<Broadcast>(posts.begin(), posts.end()),
        [&](const Broadcast& post) {
            // The key holds all that a row shows: the id, whose row it is and the post's full
            // content. A changed post or name therefore gets a new key and a new row, which is why
            // the update function at the end has nothing to do.
            return QString::number(post.id) + QLatin1Char('\n') + (mine ? QStringLiteral("own") : name) + QLatin1Char('\n') +
                   QString::fromStdString(post.toJson().dump());
        },
        [&](const Broadcast& post) -> QWidget* {
            if (mine) return ownRow(post, rows_);
            // Each in a row of its own that gives it its width before its height is asked: a
            // bubble placed with an alignment would get the height its words need at the card's
            // full width. A bubble takes its width from its row's as it is made, so the row starts
            // as wide as the body the list spans; a row left at a new widget's width would make
            // its bubble narrow and tall until the layout has gone round every level again.
            auto* holder = new QWidget(rows_);
            holder->resize(rows_->parentWidget()->width(), holder->height());
            QHBoxLayout* line = flushRow(holder);
            line->addWidget(new BroadcastBubble(post, name, services_, holder));
            // The stretch takes the width left over, so the bubble stays at the leading edge
            // instead of being pulled across the row.
            line->addStretch(1);
            return holder;
        },
        [](QWidget*, const Broadcast&) {});
}

QWidget* MemberBroadcastsCard::ownRow(const Broadcast& post, QWidget* parent) {
    const Theme& theme = Theme::of(this);
    const QString title = post.title.isEmpty() ? post.summary() : post.title;
    const QString words = ownPostWords(post);
    auto* row = new TapBand(
        [this, post] {
            startOwnedTask(this, kMemberPostsArea, [this, post]() -> QCoro::Task<> {
                Broadcasts& posts = services_.posts;
                auto opening = guarded(this, BroadcastViewPage::open(this, post, QStringLiteral("You"), services_));
                co_await opening;
                // Runs after the opened page's task has finished, so that the list takes in what
                // changed in the meantime.
                startTask(kMemberPostsArea, posts.refresh());
            });
        },
        parent);
    KitAccessible::markButton(row, true, KitAccessible::Inside::shown);
    // The row reads as a single button, so its name joins the title with the age, state and
    // replies that are otherwise separate labels.
    row->setAccessibleName(words.isEmpty() ? title : title + QStringLiteral(", ") + words);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, theme.metrics.spacing.xs, 0, theme.metrics.spacing.xs);
    layout->setSpacing(theme.metrics.spacing.m);
    layout->addWidget(new VeltoIcon(post.items.isEmpty() ? QStringLiteral("notes") : QStringLiteral("perm_media"), kMarkSize,
                                    theme.scheme.primary, row));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(theme.metrics.spacing.xxs);
    QLabel* name = plainLabel(title, row);
    name->setWordWrap(true);
    theme.text.bodyLarge.withWeight(700).applyTo(name);
    texts->addWidget(name);
    if (!words.isEmpty()) {
        QLabel* subtitle = plainLabel(words, row);
        subtitle->setObjectName(QStringLiteral("ownPostWords"));
        theme.text.bodySmall.withColour(theme.mutedText()).applyTo(subtitle);
        texts->addWidget(subtitle);
    }
    // The texts take all the spare width, which keeps the chevron at the trailing edge however
    // short the title is.
    layout->addLayout(texts, 1);
    layout->addWidget(new VeltoIcon(QStringLiteral("chevron_right"), kMarkSize, theme.mutedText(), row));
    return row;
}

}  // namespace velto
