/*
 * Shows a listing of chat media as a grid of pictures and videos and a column of audio players,
 * and opens or plays what is chosen. A store change runs redraw(), which rebuilds the listing and
 * fills both tabs; an engine change runs redrawChats(), which asks the listing for its differences
 * and touches just those tiles. The sounds are derived from the listing in showSounds(), so the
 * listing must be brought up to date first. Fetching runs in coroutines that hold their own copy
 * of the item, and failures end up in say().
 */
#include "chat_ui/src/chat_media/chat_media_page.h"

#include "chat_services/src/media/chat_media_store.h"
#include "chat_services/src/transcripts/video_captions.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/chat_media/chat_media_items.h"
#include "chat_ui/src/chat_media/media_tile_grid.h"
#include "media/src/ui/inline_audio.h"
#include "media/src/ui/inline_video.h"
#include "media/src/ui/media_viewer_page.h"
#include "toolkit/src/bind_to.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/keyed_row_list.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/dark_media_page.h"
#include "ui/src/friendly_error.h"
#include "words/src/velto_when.h"

#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>

namespace velto {

namespace {

QLabel* emptyText(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// A full page that plays one video at once, with its line's captions.
class MediaVideoPage : public DarkMediaPage {
public:
    MediaVideoPage(ChatMedia item, std::optional<ChatLine> line, InlineVideo::Loader load, QWidget* parent = nullptr)
        : DarkMediaPage(parent), item_(std::move(item)), line_(std::move(line)), load_(std::move(load)) {
        QVBoxLayout* column = this->column();
        column->addWidget(new VeltoAppBar(AppBarParts{.title = item_.name, .background = FixedRoles::media.background, .foreground = FixedRoles::media.ink}, this));
        holder_ = new QVBoxLayout;
        column->addLayout(holder_, 1);
        bindTo(this, &VideoCaptions::instance(), &Listenable::changed, [this] { build(); });
    }

private:
    void build() {
        // The player is made anew only to take new captions; one already playing stays.
        const std::optional<VideoCaptions::Cues> cues = line_ ? VideoCaptions::instance().of(*line_) : std::nullopt;
        // Without captions both sides are empty and equal, so it is the missing player that lets
        // the first call through.
        if (player_ && cues == shown_) return;
        shown_ = cues;
        // On the first call this deletes null, which does nothing. Later the QPointer turns null
        // by itself, and Qt takes the deleted widget out of holder_.
        delete player_;
        // The page may still be small when this runs, so the sizes have a floor: a width of 200
        // gives the player 320, and a height that leaves less than 240 under the bar gives 240.
        InlineVideo::Setup setup{.load = load_, .width = std::max(320, width()), .maxHeight = std::max(240, height() - VeltoAppBar::barHeight),
                                 .labelColour = FixedRoles::media.ink, .autoplay = true};
        if (cues) setup.captions = QList<TimedWords>(cues->begin(), cues->end());
        player_ = new InlineVideo(std::move(setup), this);
        holder_->addWidget(player_, 1);
    }

    ChatMedia item_;
    // Empty when the video's line was not found; the video then plays without captions.
    std::optional<ChatLine> line_;
    InlineVideo::Loader load_;
    QVBoxLayout* holder_;
    QPointer<InlineVideo> player_;
    // The captions player_ was made with, to tell a real change from other news of the captions.
    std::optional<VideoCaptions::Cues> shown_;
};

// The file to play for a sound or a video; none when there is nothing to play. A failure is said
// through `say` and gives none.
QCoro::Task<std::optional<QString>> playableFile(ChatMediaStore& store, ChatMedia item, std::function<void(QString)> say) {
    try {
        // The item is the coroutine's own copy, but the store is held by reference and must
        // outlive the wait.
        auto fetching = store.playableOf(std::move(item));
        const QString path = co_await fetching;
        if (path.isEmpty()) co_return std::nullopt;
        co_return path;
    } catch (const std::exception&) {
        say(QStringLiteral("Could not fetch it. ") + friendlyError(std::current_exception()));
    }
    co_return std::nullopt;
}

}  // namespace

ChatMediaPage::ChatMediaPage(std::optional<QString> key, QString title, VeltoChat& chat, ChatMediaStore& store,
                             TilePictureSource* pictures, QWidget* parent)
    : QWidget(parent),
      key_(std::move(key)),
      title_(std::move(title)),
      chat_(chat),
      store_(store),
      pictures_(pictures ? new MediaTilePictures(*pictures, this) : new MediaTilePictures(store, this)) {
    setObjectName(QStringLiteral("chatMediaPage"));
    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("chatMediaTabs"));
    tabs_->setAccessibleName(QStringLiteral("Media kinds"));
    // "&&": a single ampersand would mark a shortcut letter.
    tabs_->addTab(QStringLiteral("Photos && videos"));
    tabs_->setTabToolTip(0, QStringLiteral("Photos & videos"));
    tabs_->addTab(QStringLiteral("Audio"));
    tabs_->setExpanding(true);
    tabs_->setDrawBase(false);
    // For a chat titled "Ann" the bar reads "Media · Ann"; the page of all chats shows its title
    // as it is.
    auto* bar = new VeltoAppBar(AppBarParts{.title = key_ ? QStringLiteral("Media · ") + title_ : title_, .below = tabs_}, this);

    auto* pages = new QStackedWidget(this);
    photosStack_ = new QStackedWidget(pages);
    grid_ = new MediaTileGrid(*pictures_, photosStack_);
    // The order counts: the grid is index 0 and the empty text index 1, the numbers redraw() and
    // redrawChats() switch between.
    photosStack_->addWidget(grid_);
    photosStack_->addWidget(emptyText(QStringLiteral("No photos or videos in this chat yet."), photosStack_));
    pages->addWidget(photosStack_);
    pages->addWidget(makeAudioPage(pages));
    // The tab's index is used as the page's index, so tabs and pages must be added in the same
    // order.
    connect(tabs_, &QTabBar::currentChanged, pages, &QStackedWidget::setCurrentIndex);

    QVBoxLayout* column = flushColumn(this);
    column->addWidget(bar);
    column->addWidget(pages, 1);

    connect(grid_, &MediaTileGrid::pictureChosen, this, [this](const ChatMedia& item) {
        // The closure copies the item, because the signal's reference need not last until the task
        // is done with it.
        startOwnedTask(this, QStringLiteral("chat media picture"), [this, item] { return viewPicture(item); });
    });
    connect(grid_, &MediaTileGrid::videoChosen, this, [this](const ChatMedia& item) {
        startOwnedTask(this, QStringLiteral("chat media video"), [this, item] { return playVideo(item); });
    });
    // Bound after the widgets are made, since both redraws use the grid, the stack and the sound
    // list.
    bindTo(this, &store_, &Listenable::changed, [this] { redraw(); });
    bindTo(this, &chat_, &VeltoChat::changed, [this] { redrawChats(); });
}

QCoro::Task<> ChatMediaPage::open(const QWidget* context, QString key, QString title) {
    Navigator* navigator = Navigator::of(context);
    if (!navigator) co_return;
    // The route's builder captures copies of the key and title, and `context` is not used after
    // the wait.
    auto pushing = navigator->push(PageRoute::of([key, title] {
        return new ChatMediaPage(key, title, VeltoChat::instance(), ChatMediaStore::instance());
    }));
    co_await pushing;
}

QCoro::Task<> ChatMediaPage::openAll(const QWidget* context) {
    Navigator* navigator = Navigator::of(context);
    if (!navigator) co_return;
    auto pushing = navigator->push(PageRoute::of([] {
        return new ChatMediaPage(std::nullopt, allTitle, VeltoChat::instance(), ChatMediaStore::instance());
    }));
    co_await pushing;
}

// The pointers are meant for the call at hand: the listing takes copies of the lines and items it
// needs and keeps no pointer to a conversation.
std::vector<const Conversation*> ChatMediaPage::chats() const {
    std::vector<const Conversation*> chats;
    if (key_) {
        // A chat the engine does not hold gives an empty list, and the page then shows just the
        // kept items.
        if (const Conversation* chat = chat_.conversation(*key_)) chats.push_back(chat);
        return chats;
    }
    // The listed chats only: Yourself, On This Device and circle boxes show only what is kept.
    for (const Conversation& listed : chat_.conversations())
        if (!listed.isCircle()) chats.push_back(chat_.conversation(listed.key()));
    // The lookup by key can give null, and the listing dereferences each pointer without a test.
    std::erase(chats, nullptr);
    return chats;
}

void ChatMediaPage::redraw() {
    listing_.rebuild(store_.keptIn(key_), chats(), Clock::nowUtc());
    std::vector<ChatMedia> pictures;
    pictures.reserve(listing_.items().size());
    for (const ChatMedia& item : listing_.items())
        if (chat_media_items::inPhotos(item)) pictures.push_back(item);
    // Must come before the next line, which moves the pictures away.
    photosStack_->setCurrentIndex(pictures.empty() ? 1 : 0);
    grid_->tiles().setItems(std::move(pictures));
    showSounds();
}

// Removals come before additions because a changed item is in both lists: its old tile has to go
// before the new one is put in.
void ChatMediaPage::redrawChats() {
    const ChatMediaListing::Change change = listing_.update(chats(), Clock::nowUtc());
    // Tile by tile, so the grid keeps its place and lays out only what moved.
    for (const ChatMedia& item : change.removed)
        if (chat_media_items::inPhotos(item)) grid_->tiles().removeItem(item);
    for (const ChatMedia& item : change.added)
        if (chat_media_items::inPhotos(item)) grid_->tiles().insertItem(item);
    // Asked of the grid once the tiles are changed, so the first picture to arrive brings up the
    // grid and the last to go brings up the text.
    photosStack_->setCurrentIndex(grid_->tiles().rowCount() == 0 ? 1 : 0);
    // The sounds are listed again only when one came or went or a chat's new name shows under
    // them: reading tens of thousands of pictures for that would cost an arriving picture a frame.
    const auto isSound = [](const ChatMedia& item) { return chat_media_items::inAudio(item); };
    // The names are compared last, so their chat lookups are made only when no sound came or went.
    if (std::ranges::any_of(change.removed, isSound) || std::ranges::any_of(change.added, isSound) || soundNamesChanged())
        showSounds();
}

bool ChatMediaPage::soundNamesChanged() const {
    for (auto named = soundNames_.cbegin(); named != soundNames_.cend(); ++named) {
        // An otherwise blank item stands for all of a chat's sounds from others. This works
        // because byOf() reads just fromMe, which must be false by default, and chatKey. On a
        // one-chat page byOf() gives the fixed title, so nothing changes there.
        ChatMedia from;
        from.chatKey = named.key();
        if (byOf(from) != named.value()) return true;
    }
    return false;
}

QWidget* ChatMediaPage::makeAudioPage(QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // The text and the scroll area share one layout, and showSounds() makes exactly one of them
    // visible.
    noSounds_ = emptyText(QStringLiteral("No audio in this chat yet."), page);
    layout->addWidget(noSounds_);
    soundsScroll_ = new QScrollArea(page);
    soundsScroll_->setWidgetResizable(true);
    soundsScroll_->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget(soundsScroll_);
    auto* rows = new QVBoxLayout(inner);
    const Spacing& spacing = Theme::of(this).metrics.spacing;
    rows->setContentsMargins(spacing.m, spacing.s, spacing.m, spacing.s);
    sounds_ = new KeyedRowList(inner);
    // The rows keep the gaps of an ordinary column.
    sounds_->setSpacing(spacing.xs + spacing.xxs);
    rows->addWidget(sounds_);
    // The stretch takes up the spare height, so a few sounds stay at the top instead of spreading
    // out.
    rows->addStretch();
    // Set after the inner widget has its layout; Qt does not show a widget whose layout is added
    // later.
    soundsScroll_->setWidget(inner);
    layout->addWidget(soundsScroll_);
    return page;
}

// Three sounds A, B and C give five rows: A, line above B, B, line above C, C. Each line is keyed
// by the sound below it, so when C goes its line goes too and the players of A and B are not made
// anew.
void ChatMediaPage::showSounds() {
    // One sound is a row of its own (who sent it and when, over its player), and the line between
    // two sounds another, so that players stay as they are (one may be playing) while their
    // sounds stay listed.
    struct Row {
        QString key;
        std::optional<ChatMedia> sound;  // none for the line above the next sound
    };
    std::vector<Row> rows;
    QHash<QString, int> seen;
    soundNames_.clear();
    for (const ChatMedia& item : listing_.items()) {
        // An item that counts as both picture and sound already has a tile in the grid, so it is
        // left out here.
        if (chat_media_items::inPhotos(item) || !chat_media_items::inAudio(item)) continue;
        // One name per chat is enough, as its sounds from others share it. The member's own are
        // left out because "You" does not change.
        if (!item.fromMe && !soundNames_.contains(item.chatKey)) soundNames_.insert(item.chatKey, byOf(item));
        // The name is part of the key so that a renamed chat gets new rows: the update callback
        // below is empty and leaves the label of an existing row as it is.
        const QString key = item.key() + QLatin1Char('|') + byOf(item);
        // The count starts at 0, so a first key ends in "|0" and a repeat of it in "|1", and no
        // two rows share a key.
        const QString unique = key + QLatin1Char('|') + QString::number(seen[key]++);
        if (!rows.empty()) rows.push_back({QStringLiteral("line above ") + unique, std::nullopt});
        rows.push_back({unique, item});
    }
    noSounds_->setVisible(rows.empty());
    soundsScroll_->setVisible(!rows.empty());
    sounds_->setItems(rows, [](const Row& row) { return row.key; },
        [this](const Row& row) -> QWidget* {
            if (!row.sound) {
                auto* divider = new QFrame(sounds_);
                divider->setFrameShape(QFrame::HLine);
                return divider;
            }
            return soundRow(*row.sound, sounds_);
        }, [](QWidget*, const Row&) {});
}

QWidget* ChatMediaPage::soundRow(const ChatMedia& item, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    auto* by = new QLabel(byOf(item) + QStringLiteral(" · ") + velto_when::chatWhen(item.at), row);
    by->setTextFormat(Qt::PlainText);  // the sender's name
    column->addWidget(by);
    QString label = item.voice ? QStringLiteral("Voice note") : item.name;
    // A size of 0 or less is left out of the label.
    if (item.bytes > 0) label += QStringLiteral(" · ") + velto_when::fileSize(item.bytes);
    // The player gets a function rather than a path, so making a row fetches nothing by itself.
    auto* player = new InlineAudio({.load = loaderOf(item), .label = label, .width = 320}, row);
    player->setObjectName(QStringLiteral("media-sound-") + item.key());
    column->addWidget(player);
    return row;
}

InlineVideo::Loader ChatMediaPage::loaderOf(const ChatMedia& item) {
    // A player may ask again after the page is gone (a video page stays open over it); the store
    // serves it, and only the page's banner goes with the page.
    auto say = guardedCallback(this, [this](const QString& text) { this->say(text); });
    // Each call starts a fetch of its own with a copy of the item. The store is captured by
    // reference and not through the page, so the function holds no page pointer of its own beyond
    // what `say` guards.
    return [&store = store_, say, item]() { return playableFile(store, item, say); };
}

// The order matters: the member's own items are "You" on either kind of page, and a one-chat page
// uses its title without asking the engine, so it has a name even for a chat the engine does not
// hold. On the page of all chats such a chat's items read "Someone".
QString ChatMediaPage::byOf(const ChatMedia& item) const {
    if (item.fromMe) return QStringLiteral("You");
    if (key_) return title_;
    if (const Conversation* chat = chat_.conversation(item.chatKey)) return chat_.nameOf(*chat);
    return QStringLiteral("Someone");
}

QCoro::Task<> ChatMediaPage::viewPicture(ChatMedia item) {
    ViewableMedia media;
    try {
        // The page's members are used after this wait, so the fetch runs under guarded() with the
        // page as its owner.
        auto fetching = guarded(this, pictures_->file(item));
        media.path = co_await fetching;
    } catch (const std::exception&) {
        say(QStringLiteral("Could not fetch it. ") + friendlyError(std::current_exception()));
        // Without a file there is nothing to view, so a failed fetch ends here and no viewer
        // opens.
        co_return;
    }
    media.name = item.name;
    // An item without a type leaves the default of ViewableMedia in place rather than blanking it.
    if (!item.mime.isEmpty()) media.mime = item.mime;
    std::vector<ViewableMedia> items{std::move(media)};
    auto viewing = guarded(this, MediaViewerPage::open(this, std::move(items)));
    co_await viewing;
}

QCoro::Task<> ChatMediaPage::playVideo(ChatMedia item) {
    Navigator* navigator = Navigator::of(this);
    if (!navigator) co_return;
    // A copy, not a pointer, since the chat's lines may change while the video page is open. It
    // stays empty when the chat or the line is not held, for example when only the kept item is
    // left.
    std::optional<ChatLine> line;
    if (const Conversation* chat = chat_.conversation(item.chatKey)) {
        for (const ChatLine& candidate : chat->lines())
            if (candidate.serverId == item.serverId) line = candidate;
    }
    InlineVideo::Loader loader = loaderOf(item);
    // The builder captures copies and not `this`, so the video page gets its own item, line and
    // loader.
    auto pushing = guarded(this, navigator->push(PageRoute::of([item, line, loader] { return new MediaVideoPage(item, line, loader); })));
    co_await pushing;
    // The play may have made a poster; a tile without one asks again.
    pictures_->lookAgain(item);
}

void ChatMediaPage::say(const QString& text) {
    // A message that comes while the page is hidden is dropped, not kept for later.
    if (isVisible()) NotificationBar::show(this, text);
}

}  // namespace velto
