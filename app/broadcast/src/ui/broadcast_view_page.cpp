/*
 * Builds a post's page around one held copy, post_, which the bar, body, reactions row and replies
 * section are drawn from. A changed post comes back through setPost, which hands it to the row and
 * the replies, makes a new bar and rebuilds the body only if its content differs. The media pager
 * writes its position to page_, which outlives a body rebuild and also decides which item is
 * shared. Slow work runs in tasks owned by the page, while stepping to another post replaces the
 * whole route with a new page instead of refilling this one.
 */
#include "broadcast/src/ui/broadcast_view_page.h"

#include "account/src/services/velto_account.h"
#include "broadcast/src/services/broadcast_helpers.h"
#include "broadcast/src/services/broadcasts.h"
#include "broadcast/src/ui/broadcast_actions.h"
#include "broadcast/src/ui/broadcast_page.h"
#include "broadcast/src/ui/broadcast_palette_card.h"
#include "broadcast/src/ui/broadcast_reactions.h"
#include "broadcast/src/ui/broadcast_viewers.h"
#include "broadcast/src/ui/composer_sheet.h"
#include "broadcast/src/ui/post_page_pieces.h"
#include "map/src/ui/place_address.h"
#include "media/src/media_saving.h"
#include "media/src/ui/media_viewer_page.h"
#include "media/src/ui/pager_arrows.h"
#include "media/src/ui/picture_view.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/fill_painter.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/wrapped_label.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/tap_band.h"
#include "ui/src/friendly_error.h"
#include "ui/src/open_in_maps.h"
#include "ui/src/page_frame.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

namespace velto {

namespace {

const QString kPostPageArea = QStringLiteral("post page");
constexpr double kPagerShare = 0.6;
constexpr int kPagerRadius = 12, kPlayCircle = 56, kDot = 7, kDotGap = 8, kCardRadius = 12;

// Used by both the place card and the shared text, so the two agree. The fallback covers a missing
// name only; a name that is present but empty is returned as it is.
QString pinnedName(const BroadcastPlace& place) { return place.place.value_or(QStringLiteral("Pinned place")); }

// The media pager's box: square on a narrow screen, at most 60 percent of the window high.
class PagerBox : public QWidget {
public:
    explicit PagerBox(QWidget* parent) : QWidget(parent) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    // The height follows the width until the cap is reached: in a window 800 high the cap is 480,
    // so a width of 360 gives 360 and a width of 700 gives 480.
    int heightForWidth(int width) const override {
        const int high = window() ? window()->height() : width;
        return std::min(width, int(high * kPagerShare));
    }
    QSize sizeHint() const override { return {360, heightForWidth(360)}; }

protected:
    // The pager is a plain child with no layout, so it gets its size here. Fixing the height
    // causes a second resize, in which the child is sized again; the wanted height depends on the
    // width and the window, not on the current height, so that second pass finds it equal and the
    // chain ends.
    void resizeEvent(QResizeEvent*) override {
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->setGeometry(rect());
        const int wanted = heightForWidth(width());
        if (height() != wanted) setFixedHeight(wanted);
    }
    void paintEvent(QPaintEvent*) override {
        FillPainter p(this, FixedRoles::media.background);
        p.drawRoundedRect(rect(), kPagerRadius, kPagerRadius);
    }
};

// A video's page: only a large white play circle on black.
class PlayPage : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), FixedRoles::media.background);
        const QRectF circle(width() / 2.0 - kPlayCircle / 2.0, height() / 2.0 - kPlayCircle / 2.0, kPlayCircle, kPlayCircle);
        VeltoIcons::paint(p, circle, QStringLiteral("play_circle"), FixedRoles::media.ink);
    }
};

// One dot per item; the page in view in the primary colour.
class PagerDots : public QWidget {
public:
    PagerDots(int count, QWidget* parent) : QWidget(parent), count_(count) { setFixedHeight(kDot); }
    // Only stores the position and asks for a repaint; the caller keeps it between 0 and count_ -
    // 1, and outside that range no dot would be highlighted.
    void setAt(int at) {
        at_ = at;
        update();
    }
    int count() const { return count_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const ColorScheme& s = Theme::of(this).scheme;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Gaps lie between dots only, hence one fewer than the dots: three dots take 3 * 7 + 2 * 8
        // = 37, so in a width of 360 the first starts at 161.5.
        const int across = count_ * kDot + (count_ - 1) * kDotGap;
        double x = (width() - across) / 2.0;
        for (int i = 0; i < count_; ++i, x += kDot + kDotGap) {
            p.setBrush(i == at_ ? s.primary : s.outlineVariant.value_or(s.outline));
            p.drawEllipse(QRectF(x, 0, kDot, kDot));
        }
    }

private:
    int count_;
    int at_ = 0;
};

// The exact video types must be tested before the "video/" prefix, or they would come out as mp4.
// A missing type, image/jpeg and anything else not matched all end as jpg.
QString extensionOf(const std::optional<QString>& mime) {
    const QString type = mime.value_or(QString());
    if (type == QLatin1String("image/png")) return QStringLiteral("png");
    if (type == QLatin1String("image/gif")) return QStringLiteral("gif");
    if (type == QLatin1String("image/webp")) return QStringLiteral("webp");
    if (type == QLatin1String("video/quicktime")) return QStringLiteral("mov");
    if (type == QLatin1String("video/webm")) return QStringLiteral("webm");
    if (type.startsWith(QLatin1String("video/"))) return QStringLiteral("mp4");
    return QStringLiteral("jpg");
}

}  // namespace

// Both branches hand over a list that the shared reverse at the end turns round, so a change to
// the order in one branch has to keep that in mind.
QList<Broadcast> broadcastStepThread(const Broadcast& post, bool mine, const Broadcasts& posts) {
    QList<Broadcast> thread;
    if (mine) {
        thread = posts.mine();
        // Sorts oldest first with undated posts in front, so that the reverse puts them last. Two
        // undated posts compare as equal, which keeps this a valid strict ordering for the sort;
        // posts that compare equal end up in the opposite of their order in mine().
        std::stable_sort(thread.begin(), thread.end(), [](const Broadcast& a, const Broadcast& b) {
            if (!a.createdAt || !b.createdAt) return !a.createdAt && b.createdAt;
            return *a.createdAt < *b.createdAt;
        });
    } else {
        thread = broadcastThreadOf(posts, post.userId);
    }
    std::reverse(thread.begin(), thread.end());
    return thread;
}

// The index goes into the name as given, even when no item has it; the type is then unknown and
// the extension jpg. Item 1 of post 42 with type video/webm gives "broadcast_42_1.webm".
QString broadcastShareName(const Broadcast& post, int index) {
    const std::optional<QString> mime =
        index >= 0 && index < post.items.size() ? std::optional<QString>(post.items.at(index).mime) : std::nullopt;
    return QStringLiteral("broadcast_%1_%2.%3").arg(post.id).arg(index).arg(extensionOf(mime));
}

// Text that is only white space adds no block, so no blank lines stand before the place. With
// neither text nor place the result is empty, which share() turns into no text at all.
QString broadcastShareText(const Broadcast& post) {
    QStringList blocks;
    if (!post.text.trimmed().isEmpty()) blocks.append(post.text.trimmed());
    if (post.place)
        blocks.append(pinnedName(*post.place) + QStringLiteral("\n") +
                      mapsUrlOf(post.place->latitude, post.place->longitude).toString());
    return blocks.join(QStringLiteral("\n\n"));
}

// The order matters: buildBody fills column_, so content_ and its layout must exist first, and the
// reactions row and replies are added below content_ once, so that rebuilding the body never moves
// them.
BroadcastViewPage::BroadcastViewPage(Broadcast post, QString name, PostPageServices services, QWidget* parent)
    : QWidget(parent), post_(std::move(post)), name_(std::move(name)), services_(std::move(services)),
      frame_(new PageFrame(QString(), this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);
    const Theme& theme = Theme::of(parent);
    frame_->setReadableWidth(true);
    frame_->bodyLayout()->setContentsMargins(theme.metrics.padding.page.left(), theme.metrics.spacing.s,
                                             theme.metrics.padding.page.right(), theme.metrics.spacing.xl);
    frame_->bodyLayout()->setSpacing(theme.metrics.spacing.m);
    content_ = new QWidget(frame_->body());
    column_ = flushColumn(content_, theme.metrics.spacing.m);
    frame_->bodyLayout()->addWidget(content_);
    // The row reports a changed post through setPost, the same path that saving and editing use,
    // so the bar and the replies get to see the change too.
    reactions_ = new BroadcastReactionsRow(
        post_, name_,
        guardedCallback(this, [this](const Broadcast& changed) { setPost(changed); }),
        false, ReactionServices{services_.posts, services_.offline, services_.account}, frame_->body());
    frame_->bodyLayout()->addWidget(reactions_);
    replies_ = new BroadcastRepliesSection(post_, name_, services_, frame_->body());
    frame_->bodyLayout()->addWidget(replies_);
    frame_->bodyLayout()->addStretch();
    // Lets the page itself take the keyboard focus by Tab or click, so that the left and right
    // keys can reach keyPressEvent without a focused child.
    setFocusPolicy(Qt::StrongFocus);
    buildBar();
    buildBody();

    // Marking the post viewed runs beside the building of the page, which does not wait for it;
    // the result is not put back into post_.
    startOwnedTask(this, kPostPageArea, [this]() -> QCoro::Task<> {
        auto marking = guarded(this, services_.posts.markViewed(post_));
        co_await marking;
    });
    replies_->load();
}

// An id of 0 is ruled out first, so a post whose userId is 0 does not count as one's own when me()
// gives 0 as well.
bool BroadcastViewPage::mine() const {
    const qint64 me = services_.me();
    return me != 0 && post_.userId == me;
}

void BroadcastViewPage::setPost(Broadcast post) {
    // Reactions and marks leave what the body shows as it was: its pager keeps its page.
    const bool body = post.title != post_.title || post.text != post_.text || post.items != post_.items ||
                      post.palette.has_value() != post_.palette.has_value() || post.place != post_.place;
    // The comparison above needs the old post, so the copy is replaced only after it. The row, the
    // replies and the bar follow, since they read the new one.
    post_ = std::move(post);
    reactions_->setPost(post_);
    replies_->setPost(post_);
    buildBar();
    if (body) buildBody();
}

// Runs on every setPost, because the saved state, the view count and the step position all show in
// the bar. The controls are made without a parent and handed over to the new app bar.
void BroadcastViewPage::buildBar() {
    std::vector<QWidget*> actions;
    for (QWidget* step : stepControls()) actions.push_back(step);
    actions.push_back(new BarAction(QStringLiteral("share"), QStringLiteral("Share"), [this] { share(); }));
    if (mine()) {
        actions.push_back(new BarAction(QStringLiteral("edit"), QStringLiteral("Edit"), [this] { edit(); }));
        actions.push_back(new BarAction(QStringLiteral("delete"), QStringLiteral("Delete"), [this] { remove(); }));
        QPushButton* views = postTextButton(QString::number(post_.viewCount), QStringLiteral("visibility"), nullptr);
        views->setAccessibleName(QStringLiteral("Seen by ") + QString::number(post_.viewCount));
        connect(views, &QPushButton::clicked, this, [this] {
            startOwnedTask(this, kPostPageArea, [this]() -> QCoro::Task<> {
                auto showing = guarded(this, showBroadcastViewers(this, post_, services_));
                co_await showing;
            });
        });
        actions.push_back(views);
    } else {
        // The label and icon come from post_.saved at the time of building; they change after a
        // tap only because toggleSaved ends in setPost, which builds the bar again.
        QPushButton* save = postTextButton(post_.saved ? QStringLiteral("Saved") : QStringLiteral("Save"),
                                           post_.saved ? QStringLiteral("bookmark") : QStringLiteral("bookmark_border"), nullptr);
        connect(save, &QPushButton::clicked, this, [this] { toggleSaved(); });
        actions.push_back(save);
        // Reporting is an optional service: with no function set, the action is still shown but a
        // tap does nothing.
        actions.push_back(new BarAction(QStringLiteral("flag"), QStringLiteral("Report"), [this] {
            if (services_.report) services_.report(this, name_, post_.userId, QString(), QString::number(post_.id));
        }));
    }
    const QString title = mine() ? QStringLiteral("Your post") : name_;
    frame_->setTitleBar(new VeltoAppBar({.title = title, .actions = std::move(actions)}, frame_));
}

// Three bar actions of their own, so that in a narrow bar the chevrons move into "More" as any
// icon action does and the position is never cut.
std::vector<QWidget*> BroadcastViewPage::stepControls() {
    // Finds the post by id, not by position, since the list is read afresh for each bar. A post
    // that is not in the list, or is alone in it, gets no step controls.
    const QList<Broadcast> thread = broadcastStepThread(post_, mine(), services_.posts);
    int index = -1;
    for (int i = 0; i < thread.size(); ++i)
        if (thread.at(i).id == post_.id) {
            index = i;
            break;
        }
    if (index < 0 || thread.size() < 2) return {};
    // The list is newest first, so newer means a lower index. For the first of three the label
    // reads "1 of 3", the newer action gets an empty function and the older one steps to index 1.
    // The handlers hold their own copy of the list, so an index stays right for it even if the
    // stored posts change later.
    auto* newer = new BarAction(QStringLiteral("chevron_left"), QStringLiteral("Newer post"),
                                index >= 1 ? std::function<void()>([this, thread, index] { step(thread, index - 1); })
                                           : std::function<void()>());
    QLabel* where = plainLabel(QString::number(index + 1) + QStringLiteral(" of ") + QString::number(thread.size()), nullptr);
    where->setObjectName(QStringLiteral("stepPosition"));
    where->setMinimumWidth(where->sizeHint().width());
    auto* older = new BarAction(QStringLiteral("chevron_right"), QStringLiteral("Older post"),
                                index < thread.size() - 1
                                    ? std::function<void()>([this, thread, index] { step(thread, index + 1); })
                                    : std::function<void()>());
    return {newer, where, older};
}

void BroadcastViewPage::step(const QList<Broadcast>& thread, int index) {
    Navigator* navigator = Navigator::of(this);
    if (!navigator || index < 0 || index >= thread.size()) return;
    // Everything the new page needs is copied before the route is replaced: thread is a reference
    // into a bar action's handler, which belongs to this page, and the route builder must not
    // reach back into a page that is being replaced. The name carries over because the steps stay
    // with one author.
    const Broadcast next = thread.at(index);
    const QString name = name_;
    const PostPageServices services = services_;
    navigator->replaceTop(PageRoute::of([next, name, services] {
        return RouteRegistry::wrap([next, name, services](QWidget* parent) { return new BroadcastViewPage(next, name, services, parent); });
    }));
}

// Empties the column and fills it from post_, in the order title, text, palette or media, place.
// Empty parts add no widget, so they leave no gap in the spacing either.
void BroadcastViewPage::buildBody() {
    while (QLayoutItem* item = column_->takeAt(0)) {
        // The layout item is ours to delete once taken, but its widget is not deleted with it. The
        // widget is hidden at once so it does not linger over the new body, and deleted later in
        // case one of its own events is still running.
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Both pointed into the widgets just discarded. They stay null when the new body has no media,
    // or no second item for the dots, and their users test for that.
    pager_ = nullptr;
    dots_ = nullptr;
    const Theme& theme = Theme::of(this);
    if (!post_.title.isEmpty()) {
        QLabel* title = new WrappedLabel(post_.title, content_);
        title->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        theme.text.headlineSmall.withWeight(700).applyTo(title);
        column_->addWidget(title);
    }
    if (!post_.text.isEmpty()) {
        QLabel* text = new WrappedLabel(post_.text, content_);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        theme.text.bodyLarge.applyTo(text);
        column_->addWidget(text);
    }
    // A palette takes the place of the media: a post with both shows only the palette card, and
    // pager_ stays null.
    if (post_.palette) column_->addWidget(new BroadcastPaletteCard(*post_.palette, content_));
    else if (!post_.items.isEmpty()) column_->addWidget(mediaPager(content_));
    if (post_.place) column_->addWidget(placeCard(*post_.place, content_));
}

// Builds the box, the pager inside it and, from two items on, the dots. Pages are made by the
// callback from its own copy of the items, so it does not depend on post_ staying the same.
QWidget* BroadcastViewPage::mediaPager(QWidget* parent) {
    const QList<ViewableMedia> items = viewablesOf(post_, services_.posts);
    auto* holder = new QWidget(parent);
    QVBoxLayout* column = flushColumn(holder, kDotGap);
    auto* box = new PagerBox(holder);
    // page_ may come from a body with more items: 3 with two items left becomes 1. The inner max
    // keeps the upper bound at 0 for an empty list, as clamp needs a range that is not reversed.
    page_ = std::clamp(page_, 0, std::max(0, int(items.size()) - 1));
    pager_ = new PagerArrows(int(items.size()), page_, [this, items](int index, QWidget* parent) -> QWidget* {
        const ViewableMedia& item = items.at(index);
        auto* tap = new TapBand(
            [this, items, index] {
                // The viewer gets the full list and starts at the tapped item, so it can be paged
                // from there. The list is copied because it has to last as long as the viewer's
                // task.
                std::vector<ViewableMedia> all(items.begin(), items.end());
                startOwnedTask(this, kPostPageArea, [this, all, index]() -> QCoro::Task<> {
                    auto viewing = guarded(this, MediaViewerPage::open(this, all, {.controls = false, .start = index}));
                    co_await viewing;
                });
            },
            parent);
        tap->setAccessibleName(item.isVideo ? QStringLiteral("Video %1 of %2").arg(index + 1).arg(items.size())
                                              : QStringLiteral("Picture %1 of %2").arg(index + 1).arg(items.size()));
        auto* inside = new QVBoxLayout(tap);
        inside->setContentsMargins(0, 0, 0, 0);
        if (item.isVideo) inside->addWidget(new PlayPage(tap));
        else inside->addWidget(viewableImage(item, {.fit = PictureFit::contain}, tap));
        return tap;
    }, box);
    column->addWidget(box);
    if (items.size() >= 2) {
        auto* dots = new PagerDots(int(items.size()), holder);
        dots->setAt(page_);
        dots_ = dots;
        column->addWidget(dots);
    }
    // Keeps page_ in step with the pager, since a rebuild and share() both read it. The cast is
    // sound because dots_ is only ever set from a PagerDots; it is null for a single item.
    connect(pager_, &PagerArrows::pageChanged, this, [this](int index) {
        page_ = index;
        if (auto* dots = static_cast<PagerDots*>(dots_)) dots->setAt(index);
    });
    return holder;
}

// Left and right are taken whenever there is a pager, even with a single item or at either end.
// Without one they go on to the base class like any other key.
void BroadcastViewPage::keyPressEvent(QKeyEvent* event) {
    if (pager_ && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        pager_->animateTo(pager_->index() + (event->key() == Qt::Key_Left ? -1 : 1));
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

QWidget* BroadcastViewPage::placeCard(const BroadcastPlace& place, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    class Card : public QWidget {
    public:
        using QWidget::QWidget;

    protected:
        void paintEvent(QPaintEvent*) override {
            const ColorScheme& s = Theme::of(this).scheme;
            FillPainter p(this, s.surfaceContainerHigh.value_or(s.surface));
            p.drawRoundedRect(rect(), kCardRadius, kCardRadius);
        }
    };
    auto* card = new Card(parent);
    auto* column = new QVBoxLayout(card);
    const int pad = theme.metrics.spacing.m;
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(theme.metrics.spacing.s);
    auto* head = new QHBoxLayout;
    head->setSpacing(theme.metrics.spacing.s);
    head->addWidget(new VeltoIcon(QStringLiteral("place"), theme.metrics.spacing.xl, theme.scheme.primary, card));
    QLabel* name = plainLabel(pinnedName(place), card);
    name->setWordWrap(true);
    theme.text.titleSmall.withWeight(700).applyTo(name);
    head->addWidget(name, 1);
    column->addLayout(head);
    QPushButton* onMap = postTextButton(QStringLiteral("See on the Map"), QStringLiteral("map"), card);
    // The place is captured by value: the parameter refers into post_, which setPost can replace
    // while the card is still there.
    connect(onMap, &QPushButton::clicked, this, [this, place] { seeOnMap(place); });
    column->addWidget(onMap, 0, Qt::AlignLeft);
    column->addWidget(new PlaceAddress(MapPoint(place.latitude, place.longitude), true, false, {}, card));
    return card;
}

void BroadcastViewPage::seeOnMap(const BroadcastPlace& place) {
    // The navigator stays when this page goes: the map or the outside link is asked for on it.
    Navigator* home = Navigator::of(this);
    if (!home) return;
    // Popping to the first page can destroy this page, and with it the button's handler that holds
    // place. So the coordinates are copied first, and nothing after the pop touches the page's
    // members.
    const double latitude = place.latitude, longitude = place.longitude;
    home->popUntilFirst();
    // The in-app map is tried first; only when that returns false is the place opened outside.
    if (!BroadcastPage::openZavevidMap(home, QPointF(latitude, longitude), true)) openInMaps(home, latitude, longitude);
}

void BroadcastViewPage::share() {
    startOwnedTask(this, kPostPageArea, [this]() -> QCoro::Task<> {
        // A copy, because post_ may change while the media is being fetched; the bytes, type, file
        // name and text then all belong to the same state of the post.
        const Broadcast post = post_;
        std::optional<QByteArray> bytes;
        std::optional<QString> mime, name;
        std::optional<QString> said;
        auto sharing = attempt([&]() -> QCoro::Task<> {
            // Only the item in view is shared, not all of them. A post without items leaves the
            // bytes, type and name unset and shares its text alone.
            if (!post.items.isEmpty()) {
                const int index = std::clamp(page_, 0, int(post.items.size()) - 1);
                auto fetching = guarded(this, services_.posts.media().mediaBytes(post, index));
                bytes = co_await fetching;
                // Missing bytes become an exception so that they end in the same failure message
                // as any other error within the attempt, and nothing is shared without its picture
                // or video.
                if (!bytes) throw std::runtime_error("it could not be fetched");
                mime = post.items.at(index).mime;
                name = broadcastShareName(post, index);
            }
            const QString text = broadcastShareText(post);
            auto handing = guarded(this, shareOutside(bytes, mime, name, text.isEmpty() ? std::nullopt : std::optional<QString>(text)));
            said = co_await handing;
        });
        // A failure always shows a message; a success shows one only when the sharing call
        // returned some words.
        if (const Attempt<> shared = co_await sharing; !shared)
            NotificationBar::show(this, QStringLiteral("Could not share it: ") + friendlyError(shared.failure()));
        else if (said) NotificationBar::show(this, *said);
    });
}

// Without a returned post nothing changes here, so the button keeps showing the state it had.
void BroadcastViewPage::toggleSaved() {
    startOwnedTask(this, kPostPageArea, [this]() -> QCoro::Task<> {
        auto saving = guarded(this, toggleBroadcastSaved(this, post_, services_.posts));
        const std::optional<Broadcast> changed = co_await saving;
        if (changed) setPost(*changed);
    });
}

// The composer returns no post, so the result is looked up by id in the member's own posts once it
// has closed. If the post is not found there, the page keeps its copy; if it is unchanged, setPost
// leaves the body alone.
void BroadcastViewPage::edit() {
    startOwnedTask(this, kPostPageArea, [this]() -> QCoro::Task<> {
        auto editing = guarded(this, showBroadcastComposer(this, {.editing = post_}, services_.posts));
        co_await editing;
        for (const Broadcast& held : services_.posts.mine())
            if (held.id == post_.id) {
                setPost(held);
                break;
            }
    });
}

// The page closes only when the call reports true; otherwise the post stays open as it was.
void BroadcastViewPage::remove() {
    startOwnedTask(this, kPostPageArea, [this]() -> QCoro::Task<> {
        auto deleting = guarded(this, deleteBroadcastAsking(this, post_, services_.posts));
        if (co_await deleting) Navigator::close(this);
    });
}

QCoro::Task<> BroadcastViewPage::open(const QWidget* context, Broadcast post, QString name) {
    auto opening = open(context, std::move(post), std::move(name), PostPageServices::app());
    co_await opening;
}

// Without a navigator above the context it completes at once and shows nothing. The context is
// used only before the first wait, and the route builders hold copies of the post, name and
// services, so the caller's own need not last.
QCoro::Task<> BroadcastViewPage::open(const QWidget* context, Broadcast post, QString name, PostPageServices services) {
    Navigator* navigator = Navigator::of(context);
    if (!navigator) co_return;
    auto opening = navigator->push(PageRoute::of([post, name, services] {
        return RouteRegistry::wrap([post, name, services](QWidget* parent) { return new BroadcastViewPage(post, name, services, parent); });
    }));
    co_await opening;
}

}  // namespace velto
