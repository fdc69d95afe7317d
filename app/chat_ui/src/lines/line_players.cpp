/*
 * Makes, keeps and replaces the video and voice widgets shown inside chat lines. `LinePlayers`
 * hands out one widget per line id and kind, and gives the held one back while its ink and media
 * match; otherwise it deletes that one and makes another. `LineVideo` gathers the thumbnail
 * choice, poster and captions in its members, and a change to one of them goes through
 * `buildPlayer`, which puts a new `InlineVideo` in the old one's place. A poster not at hand is
 * fetched by a coroutine that ends in the same rebuild. Server id 0 means no poster, links or
 * thumbnail switch.
 */
#include "chat_ui/src/lines/line_players.h"

#include "chat_services/src/media/chat_media_store.h"
#include "chat_services/src/transcripts/video_captions.h"
#include "chat_ui/src/line_media/video_links.h"
#include "chat_ui/src/lines/bubble_words.h"
#include "chat_ui/src/lines/chat_line_list.h"
#include "chat_ui/src/lines/small_chat_views.h"
#include "media/src/ui/inline_audio.h"
#include "platform/src/preferences.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/velto_icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// The poster still drawn covering the player's box, the label on a dark tag over its bottom.
class PosterStill : public QWidget {
public:
    PosterStill(QImage still, QString label, QWidget* parent) : QWidget(parent), still_(std::move(still)), label_(std::move(label)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 12, 12);
        painter.setClipPath(clip);
        // Scaled to cover the box and centred, so the overhang is negative and the rounded clip
        // cuts it off. A 1280 by 720 still in a 280 by 360 box is drawn 640 by 360 from x = -180,
        // losing 180 pixels at the left and at the right.
        const QSizeF size = QSizeF(still_.size()).scaled(QSizeF(this->size()), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size), still_);
        if (label_.isEmpty()) return;
        QFont font = Theme::of(this).text.bodySmall.fontFor(this);
        painter.setFont(font);
        const QFontMetricsF metrics(font);
        // The tag keeps 6 pixels from either edge and pads its text by 8 on both sides. A box 280
        // wide leaves 252 for the text, so the longest tag is 268 wide and ends at 274.
        const double room = width() - 12 - 16;
        const QString shown = metrics.elidedText(label_, Qt::ElideRight, room);
        const QRectF tag(6, height() - 6 - metrics.height() - 4, metrics.horizontalAdvance(shown) + 16, metrics.height() + 4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(FixedRoles::scrim);
        painter.drawRoundedRect(tag, 8, 8);
        painter.setPen(FixedRoles::media.ink);
        painter.drawText(tag.adjusted(8, 2, -8, -2), Qt::AlignLeft | Qt::AlignVCenter, shown);
    }

private:
    QImage still_;
    QString label_;
};

// An empty `icon` chooses the quieter look: smaller underlined text, 28 high instead of 32. The
// caller connects the click.
QToolButton* linkButton(const QString& text, const QString& icon, const QColor& ink, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setAccessibleName(text);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(icon.isEmpty() ? 28 : 32);
    QFont font = Theme::of(parent).text.labelLarge.fontFor(parent);
    if (icon.isEmpty()) {
        font = Theme::of(parent).text.bodySmall.fontFor(parent);
        font.setUnderline(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    } else {
        button->setIcon(QIcon(VeltoIcons::pixmap(icon, 18, ink)));
        button->setIconSize(QSize(18, 18));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    button->setFont(font);
    button->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; background: transparent; padding: %2px %3px; }"
                                         "QToolButton:focus { border: 1px solid %1; border-radius: 6px; }")
                              .arg(ink.name())
                              .arg(Theme::of(parent).metrics.spacing.xxs)
                              .arg(Theme::of(parent).metrics.spacing.xs));
    return button;
}

// Names just the fields that decide what a player plays and which links surround it; a change
// elsewhere in the line leaves the player, and what it is playing, alone. The server id counts
// because `LineVideo` chooses its links and poster once, in its constructor: a line going from 0
// to a real id needs a new widget.
bool sameMedia(const ChatLine& a, const ChatLine& b) {
    return a.id == b.id && a.serverId == b.serverId && a.hidden == b.hidden && a.fromMe == b.fromMe &&
           a.attachment == b.attachment && a.audio == b.audio;
}

}  // namespace

// `store` and `prefs` are held by reference and must outlive the widget. Thumbnail choice, poster
// and captions are read before `buildPlayer`, so the first player already has what is at hand.
LineVideo::LineVideo(ChatLine line, QColor ink, InlineVideo::Loader load, ChatMediaStore& store, Preferences& prefs,
                     QWidget* parent)
    : QWidget(parent), line_(std::move(line)), ink_(ink), load_(std::move(load)), store_(store), prefs_(prefs) {
    setObjectName(QStringLiteral("chat-video-") + line_.id);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    const Spacing& spacing = Theme::of(this).metrics.spacing;
    column_->setSpacing(spacing.xxs);
    if (line_.serverId != 0) {
        hidden_ = HiddenThumbnails::hidden(prefs_, line_.serverId);
        poster_ = store_.posterNow(line_.serverId);
    }
    captions_ = VideoCaptions::instance().of(line_);
    buildPlayer();

    // A hidden line gets no Save or Share, but still gets the thumbnail switch below when it has a
    // server id.
    if (line_.serverId != 0 && !line_.hidden) {
        auto* links = new QHBoxLayout;
        links->setContentsMargins(0, 0, 0, 0);
        links->setSpacing(spacing.xs);
        auto* save = linkButton(QStringLiteral("Save"), QStringLiteral("download"), ink_, this);
        auto* share = linkButton(QStringLiteral("Share"), QStringLiteral("share"), ink_, this);
        connect(save, &QToolButton::clicked, this, [this] {
            startOwnedTask(this, QStringLiteral("save video"), [this] { return video_links::save(this, line_, store_); });
        });
        connect(share, &QToolButton::clicked, this, [this] {
            startOwnedTask(this, QStringLiteral("share video"), [this] { return video_links::share(this, line_, store_); });
        });
        links->addWidget(save);
        links->addWidget(share);
        links_ = {save, share};
        links->addStretch();
        column_->addLayout(links);
    }
    if (line_.serverId != 0) {
        toggle_ = linkButton(hidden_ ? QStringLiteral("Show thumbnail") : QStringLiteral("Hide thumbnail"), QString(), ink_, this);
        connect(toggle_, &QToolButton::clicked, this, &LineVideo::toggleThumbnail);
        column_->addWidget(toggle_, 0, Qt::AlignLeft);
        links_.push_back(toggle_);
    }
    // `buildPlayer` set the order above while `links_` was still empty, so it is set again now
    // that the links exist.
    orderTabs();
    column_->addWidget(new DataSaverNote(ink_, this));

    // The signal does not say whose captions changed. Without the comparison, news about another
    // line would replace this player, even in the middle of playing.
    connect(&VideoCaptions::instance(), &Listenable::changed, this, [this] {
        auto now = VideoCaptions::instance().of(line_);
        if (now == captions_) return;
        captions_ = std::move(now);
        buildPlayer();
    });
    // Listens to the store only while a poster is missing. The first look starts at once; later
    // ones wait until the store reports having something for this line.
    if (!poster_ && line_.serverId != 0) {
        connect(&store_, &Listenable::changed, this, [this] {
            if (!poster_ && store_.has(line_.serverId)) lookForPoster();
        });
        lookForPoster();
    }
}

void LineVideo::buildPlayer() {
    InlineVideo::Setup setup;
    setup.load = load_;
    setup.label = line_.attachment ? bubble_words::mediaLabel(*line_.attachment) : QString();
    setup.width = videoWidth;
    setup.maxHeight = videoMaxHeight;
    setup.labelColour = ink_;
    setup.fullScreenOnPlay = line_.attachment && line_.attachment->name.startsWith(QLatin1String("video-message-"));
    if (captions_) setup.captions = QList<TimedWords>(captions_->begin(), captions_->end());
    // Holds its own copy of the line, so the callback does not reach back into this widget.
    setup.onFirstPlay = [line = line_] { VideoCaptions::instance().of(line, true); };
    if (poster_ && !hidden_) {
        const QImage still = QImage::fromData(*poster_);
        // Bytes that do not decode give a null image; the player is then made without a poster, as
        // if none had come.
        if (!still.isNull()) {
            const QString label = setup.label;
            setup.poster = [still, label](QWidget* parent) -> QWidget* { return new PosterStill(still, label, parent); };
        }
    }
    auto* fresh = new InlineVideo(std::move(setup), this);
    fresh->setObjectName(QStringLiteral("chat-video-%1-%2").arg(line_.id, hidden_ ? QStringLiteral("true") : QStringLiteral("false")));
    fresh->installEventFilter(this);
    if (player_) {
        column_->replaceWidget(player_, fresh);
        // Deleted from the event loop, not here, as a rebuild can be reached from code the old
        // player is still running, such as its first-play callback.
        player_->deleteLater();
    } else {
        column_->insertWidget(0, fresh, 0, Qt::AlignLeft);
    }
    // Set before the two calls below, which both read `player_`.
    player_ = fresh;
    // The old cover is a child of the old player and goes with it, so the pointer is dropped
    // without a delete.
    answer_ = nullptr;
    coverForAnswer();
    orderTabs();
}

// Lays a transparent button over the whole player, so a click opens the answer and does not reach
// the video. Whether someone answers is asked at each rebuild and again at the click.
void LineVideo::coverForAnswer() {
    const bool theirNote = !line_.fromMe && line_.attachment && line_.attachment->name.startsWith(QLatin1String("video-message-"));
    if (!theirNote || !LineVideoNoteOpener::answers(line_)) return;
    answer_ = new QToolButton(player_);
    answer_->setAccessibleName(QStringLiteral("Answer with a video note"));
    answer_->setToolTip(answer_->accessibleName());
    answer_->setFocusPolicy(Qt::StrongFocus);
    answer_->setCursor(Qt::PointingHandCursor);
    answer_->setAutoRaise(true);
    answer_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    answer_->setGeometry(player_->rect());
    answer_->raise();
    connect(answer_, &QToolButton::clicked, this, [this] {
        // The page that answered may have closed since: the video then plays as any other.
        if (!LineVideoNoteOpener::answers(line_)) {
            // This click only lifts the cover; the next one reaches the player.
            answer_->hide();
            return;
        }
        LineVideoNoteOpener::open(line_);
    });
}

// The cover is in no layout, so it follows the player's size by hand. Comparing with `player_`
// leaves out a replaced player still waiting to be deleted. The event is passed on, not consumed.
bool LineVideo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == player_ && answer_ && event->type() == QEvent::Resize) {
        answer_->setGeometry(player_->rect());
        answer_->raise();
    }
    return QWidget::eventFilter(watched, event);
}

void LineVideo::orderTabs() {
    // Tab goes from the player to its links, also after the player is made anew.
    QWidget* before = answer_ ? static_cast<QWidget*>(answer_) : player_->placeholderButton();
    for (QToolButton* link : links_) {
        QWidget::setTabOrder(before, link);
        before = link;
    }
}

// The base class handles the request first, then the size hint is read. Only a changed height is
// told, and it is stored before the signal, so a layout request caused by the listener does not
// start a loop. The starting -1 makes the first request count as a change.
bool LineVideo::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // The player grows to the video's shape once it opens: the row is measured again.
    if (event->type() == QEvent::LayoutRequest && sizeHint().height() != laidOutHeight_) {
        laidOutHeight_ = sizeHint().height();
        emit resized();
    }
    return handled;
}

// `poster_` stays in memory while the thumbnail is hidden, so showing it again needs no new fetch.
void LineVideo::toggleThumbnail() {
    if (line_.serverId == 0) return;
    hidden_ = HiddenThumbnails::toggle(prefs_, line_.serverId);
    if (toggle_) {
        toggle_->setText(hidden_ ? QStringLiteral("Show thumbnail") : QStringLiteral("Hide thumbnail"));
        toggle_->setAccessibleName(toggle_->text());
    }
    buildPlayer();
}

void LineVideo::lookForPoster() {
    // The store can signal again while a fetch is under way; one look runs at a time.
    if (looking_) return;
    startOwnedTask(this, QStringLiteral("video poster"), [this] { return look(); });
}

QCoro::Task<> LineVideo::look() {
    looking_ = true;
    // Stills of hidden lines and selfies are never fetched from the service.
    const bool share = !line_.hidden && !(line_.attachment && line_.attachment->isSelfie());
    const std::optional<QString> fileKey =
        line_.attachment && !line_.attachment->fileKey.isEmpty() ? std::optional(line_.attachment->fileKey) : std::nullopt;
    std::optional<QByteArray> still;
    try {
        auto fetching = guarded(this, store_.poster(line_.serverId, fileKey, share));
        still = co_await fetching;
    } catch (const std::exception&) {
        // The placeholder stays; a later change of the store looks again.
    }
    // Reached after a failure too, since the exception is caught above; otherwise one failed fetch
    // would block all later looks.
    looking_ = false;
    if (!still || poster_) co_return;
    poster_ = std::move(still);
    // Ends only the store's connection; the captions come from another sender and are still
    // followed.
    disconnect(&store_, &Listenable::changed, this, nullptr);
    buildPlayer();
}

LinePlayers::LinePlayers(QWidget* host, Playable playable) : QObject(host), host_(host), playable_(std::move(playable)) {}

void LinePlayers::useStore(ChatMediaStore& store, Preferences& prefs) {
    // Videos already made hold references to the earlier store and preferences, so they go before
    // the switch. Neither object is owned here.
    clear();
    store_ = &store;
    prefs_ = &prefs;
}

void LinePlayers::usePlayable(Playable playable) {
    // Players already made carry a copy of the earlier `playable_` in their loaders, so they have
    // to be made again.
    clear();
    playable_ = std::move(playable);
}

// The widgets are children of `host_`, not of this object, so they would outlive it if not deleted
// here.
LinePlayers::~LinePlayers() { clear(); }

// On a mismatch the old widget is deleted at once and its entry erased, so a null result means the
// caller can insert a new one. A widget already destroyed elsewhere reads as null through its
// `QPointer`, and deleting null does nothing.
QWidget* LinePlayers::kept(QHash<QString, Held>& held, const ChatLine& line, const QColor& ink) {
    const auto found = held.find(line.id);
    if (found == held.end()) return nullptr;
    if (found->widget && found->ink == ink && sameMedia(found->line, line)) return found->widget;
    delete found->widget.data();
    held.erase(found);
    return nullptr;
}

LineVideo* LinePlayers::video(const ChatLine& line, const QColor& ink) {
    if (auto* made = qobject_cast<LineVideo*>(kept(videos_, line, ink))) return made;
    // The loader copies the function and the line, so it does not depend on this object's later
    // state.
    InlineVideo::Loader load = [playable = playable_, line]() { return playable(line, false); };
    // The services are asked for when the first video is laid out, not when the list is made.
    ChatMediaStore& store = store_ ? *store_ : ChatMediaStore::instance();
    Preferences& prefs = prefs_ ? *prefs_ : Preferences::instance();
    auto* made = new LineVideo(line, ink, std::move(load), store, prefs, host_);
    made->hide();
    connect(made, &LineVideo::resized, this, &LinePlayers::resized);
    videos_.insert(line.id, Held{line, ink, made});
    return made;
}

InlineAudio* LinePlayers::voice(const ChatLine& line, const QColor& ink) {
    if (auto* made = qobject_cast<InlineAudio*>(kept(voices_, line, ink))) return made;
    InlineAudio::Setup setup;
    setup.load = [playable = playable_, line]() { return playable(line, true); };
    setup.label = line.audio ? bubble_words::voiceLabel(*line.audio) : QStringLiteral("Voice note");
    setup.width = 260;
    setup.colour = ink;
    setup.speeds = true;
    // A friend's notes play on one after another; mine are never next in their chain.
    if (!line.fromMe) {
        // Friends' notes made here share this object as their chain and take their place in it by
        // server id.
        setup.chain = this;
        setup.order = line.serverId;
    }
    auto* made = new InlineAudio(std::move(setup), host_);
    made->setObjectName(QStringLiteral("chat-voice-") + line.id);
    made->hide();
    voices_.insert(line.id, Held{line, ink, made});
    return made;
}

// Only looks up: it makes nothing and, unlike `kept`, does not compare ink or media. Null when no
// player is held or its widget is gone.
InlineAudio* LinePlayers::voicePlayerOf(const QString& lineId) const {
    const auto found = voices_.constFind(lineId);
    return found == voices_.constEnd() ? nullptr : qobject_cast<InlineAudio*>(found->widget.data());
}

// Deletes at once, so pointers handed out earlier by `video` and `voice` must not be used
// afterwards. Widgets the host has already destroyed read as null and are not deleted twice.
void LinePlayers::clear() {
    for (const Held& held : std::as_const(videos_)) delete held.widget.data();
    for (const Held& held : std::as_const(voices_)) delete held.widget.data();
    videos_.clear();
    voices_.clear();
}

}  // namespace velto
