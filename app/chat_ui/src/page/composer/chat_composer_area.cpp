#include "chat_ui/src/page/composer/chat_composer_area.h"

#include "account/src/services/appear_offline.h"
#include "account/src/services/blocked_members.h"
#include "account/src/ui/member_state_bars.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/page/chat_page_state.h"
#include "chat_ui/src/page/composer/chat_composer_box.h"
#include "chat_ui/src/page/composer/chat_composer_state.h"
#include "chat_ui/src/page/composer/chat_composer_status.h"
#include "chat_ui/src/page/composer/composer_banners.h"
#include "chat_ui/src/page/composer/selfie_mode_banner.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/keyed_row_list.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/velto_colours.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

QString composerHint(const ChatPageState& state) {
    const VeltoChatPage& page = state.page;
    if (page.isCircle()) return QStringLiteral("Message everyone");
    const Conversation* conversation = state.chat.conversation(state.key);
    if (page.isGroup() && conversation && conversation->moderatedMember()) return QStringLiteral("Admins see this first");
    if (page.here) return QStringLiteral("Kept on this device only");
    if (page.yourself) return QStringLiteral("Message to your other devices");
    if (state.threadId) {
        const std::optional<ChatThread> thread = conversation ? conversation->threadById(*state.threadId) : std::nullopt;
        return QStringLiteral("Message in ") + (thread ? thread->name : QStringLiteral("the thread"));
    }
    return QStringLiteral("Message");
}

ChatComposerArea::ChatComposerArea(ChatPageState& state, ChatHandle handle, QWidget* parent)
    : QWidget(parent), state_(state), handle_(std::move(handle)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Theme::of(parent).metrics.spacing.s, 0, Theme::of(parent).metrics.spacing.s, 0);
    column->setSpacing(Theme::of(parent).metrics.spacing.xs);
    banners_ = new KeyedRowList(this);
    banners_->setRemovedLater(true);
    banners_->setSpacing(Theme::of(parent).metrics.spacing.xs);
    banners_->hide();
    column->addWidget(banners_);
    status_ = new ChatComposerStatus(handle_, state_.composer, [this] { emit sendRequested(); }, this);
    column->addWidget(status_);
    boxRow_ = new ChatComposerBox(handle_, state_.composer, composerHint(state_), state_.page.isHere(), this);
    connect(boxRow_, &ChatComposerBox::sendRequested, this, &ChatComposerArea::sendRequested);
    connect(boxRow_, &ChatComposerBox::trayRequested, this, &ChatComposerArea::trayRequested);
    connect(boxRow_, &ChatComposerBox::escapeRequested, this, &ChatComposerArea::leave);
    connect(boxRow_, &ChatComposerBox::fullScreenRequested, this, &ChatComposerArea::fullScreenRequested);
    column->addWidget(boxRow_);
    if (state_.page.isFriend() && state_.page.userId > 0) {
        connect(&BlockedMembers::instance(), &BlockedMembers::changed, this, &ChatComposerArea::rebuild);
        connect(&AppearOffline::instance(), &AppearOffline::changed, this, &ChatComposerArea::rebuild);
    }
    rebuild();
}

void ChatComposerArea::leave() {
    if (state_.editing) {
        emit stopEditRequested();
    } else if (state_.replyTo) {
        state_.replyTo.reset();
        state_.redraw();
    }
}

void ChatComposerArea::rebuild() {
    // A bar that takes the box's place takes its focus too, so the keyboard stays in the slot.
    const QWidget* focused = window()->focusWidget();
    const QWidget* notice = noticeKey_.isEmpty() ? nullptr : banners_->row(noticeKey_);
    const bool slotFocused = focused && (boxRow_->isAncestorOf(focused) || (notice && notice->isAncestorOf(focused)));

    // Each banner is known by what it shows: one that stays is kept with its focus and whatever
    // was typed into it, and only a banner that changed is made anew.
    std::vector<Banner> banners;
    const Conversation* conversation = state_.chat.conversation(state_.key);
    std::optional<Banner> closed;
    if (conversation && conversation->groupId() > 0 && !conversation->canWriteGroup())
        closed = Banner{QStringLiteral("group ") + conversation->fields().groupStatus, [this] { return groupClosed(); }};
    else if (conversation && conversation->readOnlyGroup())
        closed = Banner{QStringLiteral("admins only"), [this] {
                            return closedNotice(QStringLiteral("Only admins post here."), QStringLiteral("campaign"));
                        }};
    if (!closed) closed = friendBar();
    if (closed) {
        noticeKey_ = closed->key;
        const bool made = !banners_->row(noticeKey_);
        banners.push_back(*std::move(closed));
        place(banners);
        status_->hide();
        boxRow_->hide();
        if (slotFocused && made) {
            if (auto* button = banners_->row(noticeKey_)->findChild<QPushButton*>()) button->setFocus();
        }
        return;
    }
    noticeKey_.clear();

    if (state_.editing) {
        const ChatLine& line = *state_.editing;
        banners.push_back({QStringLiteral("edit %1 %2 ").arg(line.id).arg(int(line.status)) + line.text,
                           [this] { return new EditBanner(*state_.editing, [this] { emit stopEditRequested(); }, this); }});
    }
    if (state_.replyTo) {
        ReplyBanner::Parts parts = replyParts(*state_.replyTo);
        const QString key = QStringList{QStringLiteral("reply"), parts.line.id, parts.words.title, parts.words.note.value_or(QString()),
                                        parts.words.words,
                                        parts.selfDestructs ? QString::number(int(*parts.selfDestructs)) : QString()}
                                .join(QLatin1Char('\n'));
        banners.push_back({key, [this, parts = std::move(parts)]() mutable {
                               auto* banner = new ReplyBanner(std::move(parts), this);
                               connect(banner, &ReplyBanner::selfDestructsChanged, this, [this](bool on) {
                                   state_.replySelfDestructs = on;
                                   state_.redraw();
                               });
                               connect(banner, &ReplyBanner::cancelled, this, [this] {
                                   state_.replyTo.reset();
                                   state_.redraw();
                               });
                               return banner;
                           }});
    }
    if (state_.composerBar) {
        if (const std::optional<SelfieModeBanner> banner = SelfieModeBanner::of(*state_.composer)) {
            banners.push_back({QStringLiteral("selfie %1 %2 %3").arg(banner->icon, banner->text).arg(int(banner->dark)),
                               [this, banner = *banner] { return new SelfieModeBannerView(banner, state_.composer, this); }});
        }
        // An extension's bar is its own to keep up to date: it is made once for each bar set.
        const QString barKey = QStringLiteral("bar ") + QString::number(state_.composerBarSet);
        QWidget* bar = banners_->row(barKey) ? nullptr : state_.composerBar(this);
        if (bar || banners_->row(barKey)) banners.push_back({barKey, [bar] { return bar; }});
        QWidget* shown = bar ? bar : banners_->row(barKey);
        // A bar that goes with typing (dictation) stands above the box, which stays in use.
        if (!shown || !shown->property("keepsComposerBox").toBool()) {
            place(banners);
            status_->hide();
            boxRow_->hide();
            return;
        }
    }
    place(banners);
    status_->setVisible(status_->showsSomething());
    boxRow_->show();
}

void ChatComposerArea::place(const std::vector<Banner>& banners) {
    banners_->setItems(
        banners, [](const Banner& banner) { return banner.key; }, [](const Banner& banner) { return banner.make(); },
        [](QWidget*, const Banner&) {});
    // No gap above the status row while no banner stands.
    banners_->setVisible(!banners.empty());
}

QWidget* ChatComposerArea::closedNotice(const QString& text, const QString& icon) {
    const Theme& theme = Theme::of(this);
    auto* notice = new QWidget(this);
    auto* row = new QHBoxLayout(notice);
    row->setContentsMargins(theme.metrics.spacing.l, theme.metrics.spacing.m, theme.metrics.spacing.l,
                            theme.metrics.spacing.m);
    row->addStretch();
    const QColor ink = theme.mutedText();
    if (!icon.isEmpty()) row->addWidget(new VeltoIcon(icon, 20, ink, notice));
    auto* label = new QLabel(text, notice);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    theme.text.bodyMedium.withColour(ink).applyTo(label);
    row->addWidget(label);
    row->addStretch();
    return notice;
}

std::optional<ChatComposerArea::Banner> ChatComposerArea::friendBar() {
    const VeltoChatPage& page = state_.page;
    if (!page.isFriend() || page.userId < 1) return std::nullopt;
    const QString name = state_.chatName();
    const qint64 userId = page.userId;
    if (BlockedMembers::instance().isBlocked(userId))
        return Banner{QStringLiteral("blocked ") + name,
                      [this, userId, name] { return new BlockedBar(BlockedMembers::instance(), userId, name, true, this); }};
    if (AppearOffline::instance().hidesFrom(userId))
        return Banner{QStringLiteral("offline ") + name,
                      [this, userId, name] { return new AppearOfflineBar(AppearOffline::instance(), userId, name, this); }};
    return std::nullopt;
}

QWidget* ChatComposerArea::groupClosed() {
    const Conversation* conversation = state_.chat.conversation(state_.key);
    const QString status = conversation->fields().groupStatus;
    if (status == QLatin1String("invited")) {
        const Theme& theme = Theme::of(this);
        auto* card = new QWidget(this);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(theme.metrics.spacing.l, theme.metrics.spacing.s, theme.metrics.spacing.l,
                                theme.metrics.spacing.s);
        const qint64 groupId = conversation->groupId();
        VeltoChat* chat = &state_.chat;
        for (const bool accept : {true, false}) {
            auto* button = new VeltoButton(accept ? VeltoButton::Kind::filled : VeltoButton::Kind::outlined,
                                           accept ? QStringLiteral("Accept") : QStringLiteral("Decline"), {}, card);
            connect(button, &QPushButton::clicked, card, [chat, groupId, accept] {
                startTask(QStringLiteral("group invitation"), chat->memberGroups().answerInvite(groupId, accept));
            });
            row->addWidget(button);
        }
        return card;
    }
    QString text = QStringLiteral("You cannot write in this group.");
    if (status == QLatin1String("left")) text = QStringLiteral("You left this group.");
    if (status == QLatin1String("removed")) text = QStringLiteral("You are no longer in this group.");
    if (status == QLatin1String("declined")) text = QStringLiteral("You declined this group's invitation.");
    return closedNotice(text, {});
}

ReplyBanner::Parts ChatComposerArea::replyParts(const ChatLine& line) {
    const Theme& theme = Theme::of(this);
    const Conversation* conversation = state_.chat.conversation(state_.key);
    ReplyBannerFacts facts;
    facts.author = conversation ? state_.chat.authorOf(*conversation, line)
                                : (line.fromMe ? QStringLiteral("You") : line.fromName);
    facts.audience = state_.replyAudience;
    facts.inGroup = state_.page.isGroup();
    facts.groupAdmin = conversation && conversation->isGroupAdmin();

    const VeltoChatLook look{QStringLiteral("trusted"), std::nullopt, std::nullopt, theme.scheme.primary};
    ReplyBanner::Parts parts;
    parts.line = line;
    parts.words = replyBannerWords(line, facts);
    parts.mine = line.fromMe;
    parts.background = line.fromMe ? look.mine(theme) : VeltoChatLook::theirsPlain(theme);
    parts.edge = line.fromMe ? look.ownColour : look.theirColour.value_or(theme.scheme.outline);
    if (line.extras().expiresAt && state_.page.isFriend()) {
        parts.selfDestructs = state_.replySelfDestructs;
    }
    return parts;
}

}  // namespace velto
