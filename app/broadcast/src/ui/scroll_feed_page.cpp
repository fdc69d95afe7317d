/*
 * Builds one screen of the feed as overlapping layers: a background chosen by what the post holds,
 * the sender band at the top, a counter for several media, and a shaded bottom with words,
 * reactions and buttons. rebuild() makes all layers anew when the entry, the colour or the active
 * state changes. rebuildBottom() alone runs when a newer copy of the post arrives, so the pictures
 * and a playing video stay as they are. No layout holds the layers, so place() sets their geometry
 * and stacking after each build and resize. The builders read the post through post(), from the
 * object the side buttons share.
 */
#include "broadcast/src/ui/scroll_feed_page.h"

#include "broadcast/src/services/broadcast_helpers.h"
#include "broadcast/src/services/broadcasts.h"
#include "broadcast/src/ui/broadcast_actions.h"
#include "broadcast/src/ui/broadcast_hooks.h"
#include "broadcast/src/ui/broadcast_palette_card.h"
#include "broadcast/src/ui/broadcast_reactions.h"
#include "broadcast/src/ui/broadcast_view_page.h"
#include "broadcast/src/ui/post_page_pieces.h"
#include "broadcast/src/ui/posts_colours.h"
#include "broadcast/src/ui/scroll_feed_actions.h"
#include "media/src/ui/inline_video.h"
#include "media/src/ui/media_viewer_page.h"
#include "media/src/ui/pager_arrows.h"
#include "media/src/ui/picture_view.h"
#include "toolkit/src/app_routes.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/elided_text.h"
#include "toolkit/src/ui/flow_layout.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/controls/tap_band.h"
#include "ui/src/controls/velto_name_text.h"
#include "ui/src/velto_icons.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace velto {

namespace colours = posts_colours;

namespace {

const QString kFeedPageArea = QStringLiteral("scroll feed");
constexpr int kCoverIcon = 48, kPlayIcon = 56, kTagIcon = 14, kCaptionSize = 12;
// Distances in pixels. The top and bottom ones keep the background's content clear of the sender
// band and the bottom band, which lie over it; if either band grows, these have to follow.
constexpr int kCounterTop = 64, kActionsClear = 72, kVideoTop = 64, kVideoBottom = 104;
constexpr int kWordsTop = 72, kWordsBottom = 96, kPaletteWidth = 360, kTitleLines = 3, kTextLines = 10;
constexpr int kTagGap = 10;
constexpr double kWashDarkening = 0.55;

// The wash of a colour: from the colour at the top left to it mixed 55 % toward black.
void paintWash(QPainter& p, const QRect& rect, const QColor& colour) {
    QLinearGradient wash(rect.topLeft(), rect.bottomRight());
    wash.setColorAt(0, colour);
    // Each channel moves 55 % of the way to the dark end: with a dark end of 0, a channel of 0.8
    // becomes 0.8 - 0.8 * 0.55 = 0.36.
    const QColor dark = colours::washDark;
    wash.setColorAt(1, QColor::fromRgbF(colour.redF() + (dark.redF() - colour.redF()) * kWashDarkening,
                                        colour.greenF() + (dark.greenF() - colour.greenF()) * kWashDarkening,
                                        colour.blueF() + (dark.blueF() - colour.blueF()) * kWashDarkening));
    p.fillRect(rect, wash);
}

// A layer over the picture that darkens toward its top or its bottom.
class ShadeBand : public QWidget {
public:
    ShadeBand(bool towardTop, QWidget* parent) : QWidget(parent), towardTop_(towardTop) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient shade(0, 0, 0, height());
        // Stop 0 is the top edge and stop 1 the bottom, so either kind of band fades to clear on
        // the side that faces the middle of the page.
        shade.setColorAt(0, towardTop_ ? colours::topShade : colours::clear);
        shade.setColorAt(1, towardTop_ ? colours::clear : colours::bottomShade);
        p.fillRect(rect(), shade);
    }

private:
    bool towardTop_;
};

// The wash with a centred icon and the post's summary under it.
class Cover : public QWidget {
public:
    Cover(QColor colour, bool media, QString summary, QWidget* parent)
        : QWidget(parent), colour_(colour), icon_(media ? QStringLiteral("perm_media") : QStringLiteral("notes")),
          summary_(std::move(summary)) {
        // The summary names only kinds and counts, such as "2 photos · Text", so a screen reader
        // learns no more of a covered post than the screen shows.
        setAccessibleName(summary_);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const Theme& theme = Theme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintWash(p, rect(), colour_);
        const QFont font = theme.text.titleMedium.fontFor(this);
        const int line = QFontMetrics(font).height();
        const int gap = theme.metrics.spacing.s;
        // Centres icon, gap and text line as one block: at a height of 600 with a gap of 8 and a
        // line of 24, the icon starts at (600 - 48 - 8 - 24) / 2 = 260 and the words at 316.
        const double top = (height() - kCoverIcon - gap - line) / 2.0;
        VeltoIcons::paint(p, QRectF((width() - kCoverIcon) / 2.0, top, kCoverIcon, kCoverIcon), icon_, colours::ink);
        p.setFont(font);
        p.setPen(colours::ink);
        const QRect words(0, int(top) + kCoverIcon + gap, width(), line);
        p.drawText(words, Qt::AlignCenter, QFontMetrics(font).elidedText(summary_, Qt::ElideRight, width()));
    }

private:
    QColor colour_;
    QString icon_;
    QString summary_;
};

// Paints the wash under whatever it holds.
class WashPanel : public QWidget {
public:
    WashPanel(QColor colour, QWidget* parent) : QWidget(parent), colour_(colour) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintWash(p, rect(), colour_);
    }

private:
    QColor colour_;
};

// A video that is not playing: a play circle on black.
class PlayStill : public QWidget {
public:
    explicit PlayStill(QWidget* parent) : QWidget(parent) { setAccessibleName(QStringLiteral("Video")); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), FixedRoles::media.background);
        VeltoIcons::paint(p, QRectF((width() - kPlayIcon) / 2.0, (height() - kPlayIcon) / 2.0, kPlayIcon, kPlayIcon),
                          QStringLiteral("play_circle"), colours::dimmedInk);
    }
};

// The backing behind pictures and the player, seen wherever a picture or video of another shape
// leaves space free.
class BlackPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), FixedRoles::media.background); }
};

QLabel* whiteLabel(const QString& text, const TextStyle& style, const QColor& ink, QWidget* parent) {
    auto* label = new QLabel(parent);
    // A QLabel guesses the format by default, so words typed by a member, such as a place name,
    // could otherwise be drawn as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    style.withColour(ink).applyTo(label);
    return label;
}

ElidedText* clampedText(const QString& text, int lines, const TextStyle& style, QWidget* parent) {
    auto* label = new ElidedText(text, lines, parent);
    style.applyTo(label);
    label->setColour(colours::ink);
    return label;
}

}  // namespace

// shown_ is a QObject child but no widget, so rebuild(), which removes only child widgets, leaves
// it standing. The first rebuild() comes last because it reads the post, the active state and the
// services.
ScrollFeedPage::ScrollFeedPage(FeedEntry entry, bool active, ScrollFeedServices services, QWidget* parent)
    : QWidget(parent), shown_(new ScrollFeedShown(std::move(entry), this)), active_(active), services_(std::move(services)) {
    // This tells Qt not to clear the page before painting, so paintEvent() must go on filling the
    // whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(shown_, &ScrollFeedShown::copyTaken, this, &ScrollFeedPage::rebuildBottom);
    rebuild();
}

bool ScrollFeedPage::unseen() const { return services_.page.posts.unseen(post()); }

bool ScrollFeedPage::mine() const {
    const qint64 me = services_.page.me();
    // 0 stands for no member: without that check, a post whose userId is 0 would count as one's
    // own.
    return me != 0 && post().userId == me;
}

// mediaItem() makes a player only for the current item of the active page, so this is null on a
// still, a picture, a palette, words or a cover.
InlineVideo* ScrollFeedPage::video() const { return media_ ? media_->findChild<InlineVideo*>() : nullptr; }

void ScrollFeedPage::setEntry(FeedEntry entry) {
    const FeedEntry& shown = shown_->entry();
    // The distance is compared apart because toJson() leaves it out; a post that only moved from
    // 2.0 to 3.0 miles would otherwise pass as unchanged and keep its old line.
    const bool same = entry.name == shown.name && entry.broadcast.toJson() == shown.broadcast.toJson() &&
                      entry.broadcast.distanceMiles == shown.broadcast.distanceMiles;
    // The same post after its author's colour moved is drawn again in the new one.
    if (same && colour() == builtColour_) return;
    // A refresh brought a copy of its own: the one the reactions row handed back is older.
    shown_->setEntry(std::move(entry));
    rebuild();
}

// Being active decides both whether an unseen post is covered and whether its video gets a player,
// so a change needs a full rebuild. The early return keeps a repeated call from restarting the
// video.
void ScrollFeedPage::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    rebuild();
}

// Falls back when the service is not set as well as when it has no colour for this sender.
QColor ScrollFeedPage::colour() const {
    std::optional<QColor> chosen;
    if (services_.colourOf) chosen = services_.colourOf(this, post().userId);
    return chosen.value_or(colours::fallback);
}

void ScrollFeedPage::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), FixedRoles::media.background); }

// Throws away every layer and builds the page from the present state. pictureIndex_ survives, so a
// refresh of the same post stays at the picture the member was looking at.
void ScrollFeedPage::rebuild() {
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Deletion waits for the event loop, since a rebuild can start from a signal of one of
        // these widgets; until then they are hidden so that they don't show among the new ones.
        child->hide();
        child->deleteLater();
    }
    // Cleared before anything is built, because updateCounter() and rebuildBottom() call place()
    // midway and it must not touch widgets that are about to go.
    media_ = nullptr;
    counter_ = nullptr;
    bottom_ = nullptr;
    reactions_ = nullptr;
    builtColour_ = colour();
    // The background comes before the counter: pictures() clamps pictureIndex_, and the counter
    // shows that index.
    background_ = background();
    top_ = senderRow();
    if (!covered() && !post().palette && post().items.size() >= 2) {
        const Theme& theme = Theme::of(this);
        counter_ = new QLabel(this);
        counter_->setTextFormat(Qt::PlainText);
        counter_->setAlignment(Qt::AlignCenter);
        QFont font = theme.text.labelMedium.withWeight(700).fontFor(this);
        font.setPixelSize(kCaptionSize);
        counter_->setFont(font);
        counter_->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: %3px; }")
                                    .arg(colours::ink.name(QColor::HexArgb), colours::counterBackdrop.name(QColor::HexArgb))
                                    .arg(theme.metrics.spacing.m));
        counter_->setContentsMargins(theme.metrics.spacing.s, theme.metrics.spacing.xs, theme.metrics.spacing.s,
                                     theme.metrics.spacing.xs);
        updateCounter();
    }
    rebuildBottom();
    // Qt doesn't show a child that is added to a parent already on screen, so the layers are shown
    // by hand. The counter is null for fewer than two media, and the bottom is null on a cover.
    for (QWidget* child : {background_, top_, static_cast<QWidget*>(counter_), bottom_})
        if (child) child->show();
    announceName();
    place();
}

// Gives a screen reader the whole page in one phrase, for example "Ann, New, 2 photos · Text".
void ScrollFeedPage::announceName() {
    QStringList name{entry().name};
    if (unseen()) name.append(QStringLiteral("New"));
    name.append(post().summary());
    setAccessibleName(name.join(QStringLiteral(", ")));
}

// Also runs alone when a copy is taken. That can come from the reactions row inside this very
// band, by way of shownCopy(), so the old band is deleted later and not while its own callback is
// still running.
void ScrollFeedPage::rebuildBottom() {
    if (bottom_) {
        bottom_->hide();
        bottom_->deleteLater();
        bottom_ = nullptr;
        reactions_ = nullptr;
    }
    // A cover shows no words, reactions or buttons.
    if (covered()) return;
    const Theme& theme = Theme::of(this);
    bottom_ = new ShadeBand(false, this);
    auto* column = new QVBoxLayout(bottom_);
    const int side = theme.metrics.spacing.m;
    column->setContentsMargins(side, theme.metrics.spacing.xxl, side, side);
    column->setSpacing(0);
    // With pictures or a palette behind it, the band carries title and text; without them
    // bigWords() already shows both, and words() leaves them out here.
    const bool visual = !post().items.isEmpty() || post().palette.has_value();
    column->addWidget(words(visual, bottom_));
    column->addSpacing(theme.metrics.spacing.s);
    reactions_ = new BroadcastReactionsRow(
        post(), entry().name, guardedCallback(this, [this](const Broadcast& changed) { shownCopy(changed); }), true,
        ReactionServices{services_.page.posts, services_.page.offline, services_.page.account}, bottom_);
    column->addWidget(reactions_);
    column->addSpacing(theme.metrics.spacing.xs);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, kActionsClear, 0);
    // The buttons get the page as the owner of their work, not bottom_, because the band is
    // replaced with each newer copy while the page stays.
    auto* actions = new ScrollFeedActions(*shown_, mine(), this, services_, bottom_);
    connect(actions, &ScrollFeedActions::openAsked, this, &ScrollFeedPage::openPost);
    row->addWidget(actions, 1);
    column->addLayout(row);
    bottom_->show();
    place();
}

void ScrollFeedPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

// Each layer is checked for null, as this also runs in the middle of a rebuild. The order of the
// raise() calls is the stacking: counter, then bottom, then the sender band above both.
void ScrollFeedPage::place() {
    if (background_) background_->setGeometry(rect());
    if (top_) top_->setGeometry(0, 0, width(), top_->sizeHint().height());
    if (counter_) {
        counter_->adjustSize();
        counter_->move(width() - Theme::of(this).metrics.spacing.m - counter_->width(), kCounterTop);
        counter_->raise();
    }
    if (bottom_) {
        // Wrapped words and tags make the band's height depend on its width. It is capped at the
        // page: a band that wants 300 of 800 starts at 500, one that wants 900 starts at 0.
        const int high = bottom_->hasHeightForWidth() ? bottom_->heightForWidth(width()) : bottom_->sizeHint().height();
        const int shown = std::min(high, height());
        bottom_->setGeometry(0, height() - shown, width(), shown);
        bottom_->raise();
    }
    if (top_) top_->raise();
}

// The cover is tested first so that nothing of an unseen post is built behind it. A palette wins
// over pictures: a post with both shows the card, has no pager, and stepMedia() then does nothing.
QWidget* ScrollFeedPage::background() {
    const Broadcast& b = post();
    if (covered()) return new Cover(colour(), !b.items.isEmpty(), b.summary(), this);
    if (!b.palette && !b.items.isEmpty()) return pictures();
    if (!b.palette) return bigWords();
    return paletteCard();
}

// Needs at least one item, which background() checks, because clamping to 0 and count - 1 has no
// meaning for an empty list.
QWidget* ScrollFeedPage::pictures() {
    auto* panel = new BlackPanel(this);
    auto* fill = new QVBoxLayout(panel);
    fill->setContentsMargins(0, 0, 0, 0);
    const int count = int(post().items.size());
    // The index is kept over rebuilds, and a refreshed post may have fewer items: index 4 with
    // three items left becomes 2.
    pictureIndex_ = std::clamp(pictureIndex_, 0, count - 1);
    media_ = new PagerArrows(count, pictureIndex_, [this](int index, QWidget* parent) { return mediaItem(index, parent); }, panel);
    fill->addWidget(media_);
    connect(media_, &PagerArrows::pageChanged, this, [this](int index) { pictureMoved(index); });
    return panel;
}

// Builds one item for the pager. The result depends on active_ and pictureIndex_ at the time of
// the call, so an item that gains or loses the player has to be built again.
QWidget* ScrollFeedPage::mediaItem(int index, QWidget* parent) {
    const QList<ViewableMedia> items = viewablesOf(post(), services_.page.posts);
    const ViewableMedia item = items.value(index);
    if (item.isVideo) {
        if (!active_ || index != pictureIndex_) return new PlayStill(parent);
        // The one player of the feed, in the space the sender row and the buttons leave.
        auto* holder = new BlackPanel(parent);
        auto* fill = new QVBoxLayout(holder);
        fill->setContentsMargins(0, kVideoTop, Theme::of(this).metrics.spacing.m, kVideoBottom);
        const int wide = std::max(1, width() - Theme::of(this).metrics.spacing.m);
        // A page 800 high leaves the player 800 - 64 - 104 = 632. A page lower than 168 would give
        // a negative height, so the least is 1.
        const int high = std::max(1, height() - kVideoTop - kVideoBottom);
        fill->addWidget(new InlineVideo({.load = item.videoFile,
                                         .label = QStringLiteral("Video"),
                                         .width = wide,
                                         .maxHeight = high,
                                         .labelColour = colours::ink,
                                         .loop = false,
                                         .autoplay = true,
                                         .fullScreenOnPlay = false},
                                        holder),
                        0, Qt::AlignCenter);
        return holder;
    }
    // The tap holds its own list of items, so the viewer opens on what was drawn here even after a
    // newer copy of the post has arrived.
    auto* tap = new TapBand(
        [this, items, index] {
            std::vector<ViewableMedia> all(items.begin(), items.end());
            startOwnedTask(this, kFeedPageArea, [this, all, index]() -> QCoro::Task<> {
                auto viewing = guarded(this, MediaViewerPage::open(this, all, {.controls = false, .start = index}));
                co_await viewing;
            });
        },
        parent);
    tap->setAccessibleName(QStringLiteral("Picture %1 of %2").arg(index + 1).arg(items.size()));
    auto* inside = new QVBoxLayout(tap);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->addWidget(viewableImage(item, {.fit = PictureFit::contain}, tap));
    return tap;
}

void ScrollFeedPage::pictureMoved(int index) {
    const int was = pictureIndex_;
    // The index has to change before any item is rebuilt, since mediaItem() compares against it;
    // in the other order the old video would get the player again.
    pictureIndex_ = index;
    updateCounter();
    // An inactive page shows only stills, so just its counter has to follow.
    if (!media_ || !active_) return;
    // The player moves with the current item: the video left goes back to its still.
    const QList<BroadcastMedia>& items = post().items;
    // Only videos are rebuilt: going from a video at 0 to a picture at 1 turns item 0 into a still
    // and leaves item 1 alone.
    if (was >= 0 && was < items.size() && viewablesOf(post(), services_.page.posts).value(was).isVideo) media_->rebuild(was);
    if (viewablesOf(post(), services_.page.posts).value(index).isVideo) media_->rebuild(index);
}

void ScrollFeedPage::stepMedia(int by) {
    if (media_) media_->animateTo(media_->index() + by);
}

void ScrollFeedPage::updateCounter() {
    if (!counter_) return;
    // The index counts from 0 and the caption from 1, so the first of three reads "1 / 3". The
    // label is placed again because a longer caption must stay at the right edge.
    counter_->setText(QString::number(pictureIndex_ + 1) + QStringLiteral(" / ") + QString::number(post().items.size()));
    place();
}

// For a post with neither palette nor media. The stretches above and below keep the words in the
// middle, and a missing title or text takes no room.
QWidget* ScrollFeedPage::bigWords() {
    const Theme& theme = Theme::of(this);
    const Broadcast& b = post();
    auto* wash = new WashPanel(colour(), this);
    auto* fill = new QVBoxLayout(wash);
    fill->setContentsMargins(theme.metrics.spacing.xl, kWordsTop, theme.metrics.spacing.m, kWordsBottom);
    auto* tap = new TapBand([this] { openPost(); }, wash);
    tap->setAccessibleName(b.title.isEmpty() ? b.text : b.title);
    QVBoxLayout* column = flushColumn(tap, theme.metrics.spacing.m);
    column->addStretch();
    if (!b.title.isEmpty()) {
        ElidedText* title = clampedText(b.title, kTitleLines, theme.text.headlineSmall.withWeight(700), tap);
        column->addWidget(title);
    }
    if (!b.text.isEmpty()) column->addWidget(clampedText(b.text, kTextLines, theme.text.titleLarge, tap));
    column->addStretch();
    fill->addWidget(tap);
    return wash;
}

// Reads the palette without a check, so it may be called only when the post has one, as
// background() sees to.
QWidget* ScrollFeedPage::paletteCard() {
    const Theme& theme = Theme::of(this);
    auto* wash = new WashPanel(colour(), this);
    auto* fill = new QVBoxLayout(wash);
    fill->setContentsMargins(theme.metrics.spacing.l, kWordsTop, theme.metrics.spacing.m, kWordsBottom);
    auto* card = new BroadcastPaletteCard(*post().palette, wash);
    card->setMaximumWidth(kPaletteWidth);
    fill->addWidget(card, 0, Qt::AlignCenter);
    return wash;
}

QWidget* ScrollFeedPage::senderRow() {
    const Theme& theme = Theme::of(this);
    const Broadcast& b = post();
    auto* band = new ShadeBand(true, this);
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(theme.metrics.spacing.m, theme.metrics.spacing.s, theme.metrics.spacing.m, theme.metrics.spacing.xl);
    row->setSpacing(theme.metrics.spacing.s);
    if (services_.page.picture) {
        QWidget* picture = services_.page.picture(b.userId, entry().name, band);
        // One's own picture opens nothing, nor does another's while there is no service to open a
        // member.
        if (!mine() && services_.page.openMember) {
            auto* tap = new TapBand(
                [this] {
                    if (services_.page.openMember) services_.page.openMember(this, post().userId, entry().name, std::nullopt);
                },
                band);
            tap->setAccessibleName(entry().name);
            auto* inside = new QVBoxLayout(tap);
            inside->setContentsMargins(0, 0, 0, 0);
            // The picture was made as a child of the band, before it was known whether it would be
            // tappable, and moves into the tap area here.
            picture->setParent(tap);
            inside->addWidget(picture);
            row->addWidget(tap, 0, Qt::AlignTop);
        } else {
            row->addWidget(picture, 0, Qt::AlignTop);
        }
    }
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    column->addWidget(new VeltoNameText(entry().name, colours::ink, theme.text.titleSmall, band));
    auto* when = new ElidedText(scrollWhenLine(b), 1, band);
    theme.text.labelSmall.applyTo(when);
    when->setColour(colours::dimmedInk);
    column->addWidget(when);
    row->addLayout(column, 1);
    if (unseen()) row->addWidget(newBadge(band), 0, Qt::AlignVCenter);
    return band;
}

// The whole block opens the post, so it is built even when it holds neither words nor tags. The
// tap captures the page and not b, a reference to a post that a newer copy can replace.
QWidget* ScrollFeedPage::words(bool visual, QWidget* parent) {
    const Theme& theme = Theme::of(this);
    const Broadcast& b = post();
    auto* tap = new TapBand([this] { openPost(); }, parent);
    tap->setAccessibleName(QStringLiteral("Open the post"));
    QVBoxLayout* column = flushColumn(tap);
    if (visual && !b.title.isEmpty())
        column->addWidget(clampedText(b.title, 2, theme.text.titleMedium.withWeight(700), tap));
    if (visual && !b.text.isEmpty()) column->addWidget(clampedText(b.text, 3, theme.text.bodyMedium, tap));
    column->addSpacing(theme.metrics.spacing.xs);
    struct Tag {
        QString icon, label;
    };
    QList<Tag> tags;
    // The audience is shown only on one's own post and the saved mark only on another's, while a
    // place shows on both. A place without a name still gets a tag.
    if (mine() && b.audience) tags.append({audienceIcon(*b.audience), broadcast_audience::label(*b.audience)});
    if (!mine() && b.saved) tags.append({QStringLiteral("bookmark"), QStringLiteral("Saved")});
    if (b.place) tags.append({QStringLiteral("place"), b.place->place.value_or(QStringLiteral("Pinned place"))});
    if (!tags.isEmpty()) {
        auto* holder = new QWidget(tap);
        auto* flow = new FlowLayout(holder, kTagGap, theme.metrics.spacing.xs);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const Tag& tag : tags) {
            auto* one = new QWidget(holder);
            QHBoxLayout* line = flushRow(one, theme.metrics.spacing.xs);
            line->addWidget(new VeltoIcon(tag.icon, kTagIcon, colours::dimmedInk, one));
            line->addWidget(whiteLabel(tag.label, theme.text.labelSmall, colours::dimmedInk, one));
            flow->addWidget(one);
        }
        column->addWidget(holder);
    }
    return tap;
}

void ScrollFeedPage::openPost() {
    startOwnedTask(this, kFeedPageArea, [this]() -> QCoro::Task<> {
        // Taken before the wait, so that the refresh afterwards needs nothing from the page. The
        // refresh is started without an owner, unlike the task around it, and brings in what
        // changed while the post was open.
        Broadcasts& posts = services_.page.posts;
        auto opening = guarded(this, BroadcastViewPage::open(this, post(), entry().name, services_.page));
        co_await opening;
        startTask(kFeedPageArea, posts.refresh());
    });
}

}  // namespace velto
