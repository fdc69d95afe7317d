/*
 * Turns taps and picks on a post's reaction chips into a stored set of reactions, and draws those
 * chips. A toggle and a pick both end in setBroadcastReactions, which passes the changed post to
 * the change handler at once, waits for earlier changes of the same post, and then passes on the
 * service's answer or the last confirmed post. The waiting line is kept in a process-wide table
 * keyed by post id, so rows showing the same post share it. A row does not change its own post
 * after a reaction: it redraws when its owner hands the new post back through setPost.
 */
#include "broadcast/src/ui/broadcast_reactions.h"

#include "account/src/services/appear_offline.h"
#include "account/src/services/velto_account.h"
#include "account/src/ui/appear_offline_pills.h"
#include "broadcast/src/services/broadcasts.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/chip.h"
#include "toolkit/src/ui/flow_layout.h"
#include "toolkit/src/ui/tooltip.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/friendly_error.h"
#include "ui/src/overlays/reaction_picker.h"
#include "ui/src/velto_icons.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <exception>
#include <memory>

namespace velto {

namespace broadcast_reaction {

QString kind(BroadcastReaction reaction) {
    switch (reaction) {
        case BroadcastReaction::lol: return QStringLiteral("lol");
        case BroadcastReaction::like: return QStringLiteral("like");
        case BroadcastReaction::heart: return QStringLiteral("heart");
    }
    // Reached only by a value outside the enum; the empty string then matches no built-in kind.
    return {};
}

QString emoji(BroadcastReaction reaction) {
    switch (reaction) {
        case BroadcastReaction::lol: return QStringLiteral("\U0001F602");
        case BroadcastReaction::like: return QStringLiteral("\U0001F44D");
        // The heart is two code points, the sign and the presentation selector U+FE0F, which is
        // why kindOf compares without selectors.
        case BroadcastReaction::heart: return QStringLiteral("\u2764\uFE0F");
    }
    return {};
}

QString label(BroadcastReaction reaction) {
    switch (reaction) {
        case BroadcastReaction::lol: return QStringLiteral("LOL");
        case BroadcastReaction::like: return QStringLiteral("Thumbs up");
        case BroadcastReaction::heart: return QStringLiteral("Heart");
    }
    return {};
}

// A word that is no built-in kind comes back as given, so a kind that already is an emoji passes
// straight through: "like" gives the thumbs up, a party popper gives itself.
QString emojiOf(const QString& word) {
    for (const BroadcastReaction reaction : broadcastReactions)
        if (kind(reaction) == word) return emoji(reaction);
    return word;
}

QString kindOf(const QString& given) {
    QString bare = given;
    // The selector is taken out of both sides of the comparison, so a heart typed with or without
    // U+FE0F becomes "heart".
    bare.remove(QChar(0xFE0F));
    for (const BroadcastReaction reaction : broadcastReactions) {
        QString own = emoji(reaction);
        own.remove(QChar(0xFE0F));
        if (own == bare) return kind(reaction);
    }
    // The emoji goes back with its selectors still in place, since only the copy was stripped.
    return given;
}

}  // namespace broadcast_reaction

ReactionServices reactionServices() { return {Broadcasts::instance(), AppearOffline::instance(), VeltoAccount::instance()}; }

namespace {

// The changes of one post on their way: a change waits for the one before it, and only the
// latest change may put its answer or its rollback on screen.
struct ReactionLine {
    // The number of the newest change; a change whose own turn differs from it has been overtaken.
    quint64 latest = 0;
    // Changes begun and not yet answered. The line is removed when this falls to zero.
    int open = 0;
    // Completed when the newest change in the line is finished; the next change waits on it and
    // puts its own in its place.
    std::shared_ptr<Completion<>> tail;
    Broadcast settled;  // what the service last confirmed
};

// Inserting or removing an entry can invalidate references into the hash, so a reference must not
// be kept across a co_await, where another post's change may run.
QHash<qint64, ReactionLine>& reactionLines() {
    static QHash<qint64, ReactionLine> lines;
    return lines;
}

// How often the member gave this kind: 0 when not given, and 1 when given without a stored number.
qint64 timesOf(const Broadcast& post, const QString& kind) {
    if (!post.myReactions.contains(kind)) return 0;
    return post.myTimes.value(kind, 1);
}

// The post with the member's reactions set to `kinds` (with `times` where given), the counts
// moved by the difference.
Broadcast withReactions(const Broadcast& post, const QStringList& kinds, const QMap<QString, qint64>& times) {
    // The new number for a kind, first match wins: 0 if it is not in the new set, the number
    // passed in, the number the post already had, else 1.
    const auto newTimes = [&](const QString& kind) -> qint64 {
        if (!kinds.contains(kind)) return 0;
        if (times.contains(kind)) return times.value(kind);
        if (post.myReactions.contains(kind)) return post.myTimes.value(kind, 1);
        return 1;
    };
    Broadcast changed = post;
    // Kinds from the old and the new set together, each once, so that dropped kinds have their
    // counts lowered as well as new ones raised.
    QStringList touched = post.myReactions;
    for (const QString& kind : kinds)
        if (!touched.contains(kind)) touched.append(kind);
    for (const QString& kind : touched) {
        const qint64 was = timesOf(post, kind), now = newTimes(kind);
        if (was == now) continue;
        // The total moves by the member's own difference only. With 5 likes of which 1 is the
        // member's, taking it back gives 5 + 0 - 1 = 4, and raising it to 3 times gives 5 + 3 - 1
        // = 7. A total below 1 removes the kind from the map.
        const qint64 count = changed.reactions.value(kind, 0) + now - was;
        if (count < 1) changed.reactions.remove(kind);
        else changed.reactions.insert(kind, count);
    }
    changed.myReactions = kinds;
    // newTimes reads the untouched `post`, so emptying this map first loses nothing it needs.
    changed.myTimes.clear();
    for (const QString& kind : kinds) changed.myTimes.insert(kind, newTimes(kind));
    return changed;
}

// The service refused the change because the member appears offline to the post's author.
bool refusedAsOffline(const std::exception_ptr& failure) {
    // An exception_ptr can only be looked into by throwing it again; anything not derived from
    // std::exception counts as no refusal.
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return AppearOffline::isRefusal(error);
    } catch (...) {
        return false;
    }
}

}  // namespace

// The arguments are taken by value because the coroutine outlives the call that started it.
// `context` is the exception: it is only used through a QPointer once the first wait is over.
QCoro::Task<std::optional<Broadcast>> setBroadcastReactions(const QWidget* context, Broadcast post, QStringList kinds,
                                                            QString name, BroadcastChanged onChanged,
                                                            QMap<QString, qint64> times, ReactionServices services) {
    QPointer<const QWidget> watched(context);
    auto asking = appearOnlineFirst(context, post.userId, QStringLiteral("react"), name, services.offline);
    // A no to the question, or a widget gone meanwhile, ends here before the line is touched and
    // before `onChanged` has shown anything.
    if (!co_await asking || !watched) co_return std::nullopt;

    // Nothing suspends from here until the new tail is set, so turns and tails are handed out in
    // the same order.
    ReactionLine& line = reactionLines()[post.id];
    // Only the first open change may set the fallback. A later one is usually given a post that
    // already shows an earlier, unconfirmed change, which is no state to roll back to.
    if (line.open == 0) line.settled = post;
    const quint64 turn = ++line.latest;
    ++line.open;
    // The predecessor has to be read before the tail is replaced, or this change would wait for
    // itself.
    const std::shared_ptr<Completion<>> before = line.tail;
    const auto done = std::make_shared<Completion<>>();
    line.tail = done;
    // Shown before the service is asked, so that a handler which passes it on to the row makes the
    // next tap build on this set.
    onChanged(withReactions(post, kinds, times));

    if (before) {
        auto waiting = before->wait();
        try {
            co_await waiting;
        } catch (...) {
            // The earlier change's work was dropped unfinished: this one goes all the same.
        }
    }
    std::optional<Broadcast> answer;
    std::exception_ptr failure;
    try {
        auto reacting = services.posts.react(post, kinds, times);
        answer = co_await reacting;
    } catch (...) {
        failure = std::current_exception();
    }
    // Looked up anew, as the hash may have changed during the waits. The entry is still there
    // because this change is counted in `open`.
    ReactionLine& now = reactionLines()[post.id];
    const bool latest = now.latest == turn;
    // Recorded even when a newer change exists. If change 1 is answered and change 2 is refused,
    // the row returns to answer 1 and not to the post from before both.
    if (answer) now.settled = *answer;
    // A copy, because the next line may remove the entry that `now` refers to.
    const Broadcast settled = now.settled;
    if (--now.open == 0) reactionLines().remove(post.id);
    // Reached after success and failure alike, so one refused change does not hold up those behind
    // it. The line's entry is already up to date at this point.
    done->complete();

    if (answer) {
        // An overtaken answer is still returned to the caller, but not shown: the newer change's
        // set is on screen.
        if (latest && watched) onChanged(*answer);
        co_return answer;
    }
    if (latest && watched) onChanged(settled);
    // A refusal is passed on to the appear-offline service even when the change was overtaken or
    // the widget is gone; only the banner depends on those. `watched` is tested again afterwards
    // because the wait may have outlived the widget.
    const bool refused = refusedAsOffline(failure);
    if (refused) {
        auto remembering = services.offline.refusedBy(post.userId);
        co_await remembering;
    }
    // A later change replaced this one's set: its failure is no longer the member's news.
    if (!latest || !watched) co_return std::nullopt;
    NotificationBar::show(watched, refused ? QStringLiteral("You appear offline to ") + name + QStringLiteral(".")
                                           : QStringLiteral("Not sent: ") + friendlyError(failure));
    co_return std::nullopt;
}

QCoro::Task<std::optional<Broadcast>> toggleBroadcastReaction(const QWidget* context, Broadcast post, QString kind,
                                                              QString name, BroadcastChanged onChanged,
                                                              ReactionServices services) {
    QStringList kinds = post.myReactions;
    // removeAll answers how many it took out, and 0 means the kind was absent. With lol and like
    // given, toggling like leaves lol; toggling it again appends like.
    if (!kinds.removeAll(kind)) kinds.append(kind);
    // `kinds` was copied from the post above, so the post can be moved away here. With empty
    // times, kept kinds show the number they had and a new one shows 1.
    auto setting = setBroadcastReactions(context, std::move(post), std::move(kinds), std::move(name), std::move(onChanged),
                                         {}, services);
    co_return co_await setting;
}

QCoro::Task<std::optional<Broadcast>> pickBroadcastReactions(QWidget* context, Broadcast post, QString name,
                                                             BroadcastChanged onChanged, ReactionServices services) {
    QPointer<const QWidget> watched(context);
    ReactionCounts start;
    // The picker works in emojis while a post works in kinds, so words are translated on the way
    // in and back again on the way out.
    for (const QString& kind : post.myReactions)
        start.entries.emplace_back(broadcast_reaction::emojiOf(kind), int(post.myTimes.value(kind, 1)));
    auto picking = pickVeltoReactions(context, start,
                                      QStringLiteral("Tap as many emojis as you like. Everyone who sees it sees them."));
    const std::optional<ReactionCounts> picked = co_await picking;
    // A dismissed picker stores nothing. A picker confirmed with no entries goes on with an empty
    // set, which takes back all the member's reactions.
    if (!picked || !watched) co_return std::nullopt;
    QStringList kinds;
    QMap<QString, qint64> times;
    for (const auto& [emoji, count] : picked->entries) {
        const QString kind = broadcast_reaction::kindOf(emoji);
        // Two picked emojis can be one kind, as a heart with and without its selector; the kind is
        // then listed once and the later count stands.
        if (!kinds.contains(kind)) kinds.append(kind);
        times.insert(kind, count);
    }
    auto setting = setBroadcastReactions(context, std::move(post), std::move(kinds), std::move(name), std::move(onChanged),
                                         std::move(times), services);
    co_return co_await setting;
}

namespace {

constexpr int kChipHeight = 28, kChipPadding = 10, kIconSize = 18, kIconGap = 4, kRowGap = 8;

// A reaction chip: a toggle with no check mark, in the plain look or the look over a picture.
class ReactionToggle : public Chip {
public:
    // `emoji` is drawn in the colour emoji font, the rest of the label in the chip's own.
    ReactionToggle(QString emoji, QString rest, QString tip, bool overMedia, QWidget* parent)
        : Chip(emoji + rest, false, parent), emoji_(std::move(emoji)), rest_(std::move(rest)), overMedia_(overMedia) {
        // Taken before the label turns bold, so over a picture the emoji font has to be made bold
        // separately.
        emojiFont_ = font();
        emojiFont_.setFamilies({QStringLiteral("Noto Color Emoji"), font().family()});
        Tooltip::attach(this, tip);
        setAccessibleName(tip);
        if (overMedia_) {
            QFont bold = font();
            bold.setBold(true);
            setFont(bold);
            emojiFont_.setBold(true);
        }
        // Must follow setAccessibleName above, which is what can bring the plain interface into
        // being.
        dropPlainInterface();
    }
    bool overMedia() const { return overMedia_; }
    void setIcon(QString name) {
        icon_ = std::move(name);
        // The icon widens the size hint by 18 + 4 = 22, so the layout has to ask for it again.
        updateGeometry();
    }
    // Space taps a chip as a click does; a screen reader's press and toggle come this way.
    void tapFromOutside() {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
        QApplication::sendEvent(this, &key);
    }

    // Adds up the same paddings, icon and text widths that paintEvent steps through; a change to
    // one needs the same change in the other, or the label is cut or off centre.
    QSize sizeHint() const override {
        int w = 2 * kChipPadding + QFontMetrics(emojiFont_).horizontalAdvance(emoji_) + fontMetrics().horizontalAdvance(rest_);
        if (!icon_.isEmpty()) w += kIconSize + kIconGap;
        return {w, kChipHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const Theme& theme = Theme::of(this);
        const ColorScheme& s = theme.scheme;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Inset by half a pixel so that a one-pixel border lies on whole pixels and stays sharp.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor ground = Qt::transparent, ink = s.onSurface;
        QPen side(theme.components.chipSide, 1);
        if (overMedia_) {
            ground = isSelected() ? s.primary : FixedRoles::media.background;
            ground.setAlphaF(isSelected() ? 0.75 : 0.38);
            ink = FixedRoles::media.ink;
            side = Qt::NoPen;
        } else if (isSelected()) {
            // Ground and ink fall back together: a scheme without a primary container gets primary
            // with its own onPrimary ink.
            ground = s.primaryContainer.value_or(s.primary);
            ink = s.primaryContainer ? s.onPrimaryContainer.value_or(s.onSurface) : s.onPrimary;
            side = Qt::NoPen;
        }
        // Comes after the looks above so that the focus ring also replaces the missing border of a
        // selected chip or one over a picture.
        if (hasFocus()) side = QPen(s.secondary, 2);
        p.setPen(side);
        p.setBrush(ground);
        p.drawRoundedRect(box, 8, 8);
        int x = kChipPadding;
        if (!icon_.isEmpty()) {
            // The 18-pixel icon is centred in the 28-pixel chip: (28 - 18) / 2 = 5 from the top.
            VeltoIcons::paint(p, QRectF(x, (kChipHeight - kIconSize) / 2.0, kIconSize, kIconSize), icon_, ink);
            x += kIconSize + kIconGap;
        }
        p.setPen(ink);
        p.setFont(emojiFont_);
        p.drawText(QRectF(x, 0, width() - x, kChipHeight), Qt::AlignVCenter | Qt::AlignLeft, emoji_);
        x += QFontMetrics(emojiFont_).horizontalAdvance(emoji_);
        p.setFont(font());
        p.drawText(QRectF(x, 0, width() - x - kChipPadding, kChipHeight), Qt::AlignVCenter | Qt::AlignLeft, rest_);
    }

private:
    // Naming the chip made it a plain interface before it was a reaction chip; the next query
    // comes through the factory below.
    void dropPlainInterface();

    QString emoji_;
    QString rest_;
    QFont emojiFont_;
    bool overMedia_;
    QString icon_;
};

// A screen reader meets each chip as a toggle button under its tooltip, pressed while the
// member's reaction is given.
class ReactionToggleAccessible : public QAccessibleWidget {
public:
    explicit ReactionToggleAccessible(ReactionToggle* chip) : QAccessibleWidget(chip, QAccessible::Button) {}
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = chip()->isSelected();
        return state;
    }
    QStringList actionNames() const override {
        // A chip the member may not use offers no action, and doAction refuses it as well.
        if (!chip()->isEnabled()) return {};
        return {pressAction(), toggleAction()};
    }
    void doAction(const QString& action) override {
        if (!chip()->isEnabled() || (action != pressAction() && action != toggleAction())) return;
        // Queued so that this call returns to the screen reader first: the tap can lead to a
        // redraw that retires this very chip.
        QMetaObject::invokeMethod(
            chip(), [target = QPointer<ReactionToggle>(chip())] { if (target) target->tapFromOutside(); },
            Qt::QueuedConnection);
    }

private:
    ReactionToggle* chip() const { return static_cast<ReactionToggle*>(widget()); }
};

QAccessibleInterface* reactionToggleFactory(const QString&, QObject* object) {
    // ReactionToggle declares no Q_OBJECT, so the class name passed in cannot tell it apart; the
    // cast can. A null answer leaves other widgets to other factories.
    if (auto* chip = dynamic_cast<ReactionToggle*>(object)) return new ReactionToggleAccessible(chip);
    return nullptr;
}

void ReactionToggle::dropPlainInterface() {
    // The query hands back the interface already cached for this chip, if there is one. Deleting a
    // plain one empties the cache, so the next query builds a new interface.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(this);
    if (made && !dynamic_cast<ReactionToggleAccessible*>(made)) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void installReactionAccessibility() {
    // A function's static is initialised once, so the factory is installed a single time however
    // many rows are made.
    static const bool installed = (QAccessible::installFactory(reactionToggleFactory), true);
    (void)installed;
}

}  // namespace

BroadcastReactionsRow::BroadcastReactionsRow(Broadcast post, QString name, BroadcastChanged onChanged, bool overMedia,
                                             QWidget* parent)
    : BroadcastReactionsRow(std::move(post), std::move(name), std::move(onChanged), overMedia, reactionServices(), parent) {}

BroadcastReactionsRow::BroadcastReactionsRow(Broadcast post, QString name, BroadcastChanged onChanged, bool overMedia,
                                             ReactionServices services, QWidget* parent)
    : QWidget(parent),
      post_(std::move(post)),
      name_(std::move(name)),
      onChanged_(std::move(onChanged)),
      overMedia_(overMedia),
      services_(services),
      flow_(new FlowLayout(this, kRowGap, kRowGap)) {
    // Has to come before redraw, which makes the first chips.
    installReactionAccessibility();
    flow_->setContentsMargins(0, 0, 0, 0);
    redraw();
}

void BroadcastReactionsRow::setPost(Broadcast post) {
    post_ = std::move(post);
    redraw();
}

bool BroadcastReactionsRow::mayReact() const {
    // A signed-out member counts as user id 0.
    const qint64 me = services_.account.signedIn() ? services_.account.account()->userId : 0;
    return post_.userId != me && !post_.ended;
}

// Rebuilds the chips from post_ alone: built-in kinds first in their fixed order, then the other
// kinds in use, then the "Emoji" chip.
void BroadcastReactionsRow::redraw() {
    QWidget* focused = focusWidget();
    const QString focusName = focused && isAncestorOf(focused) ? focused->accessibleName() : QString();
    while (QLayoutItem* item = flow_->takeAt(0)) {
        if (QWidget* chip = item->widget()) {
            // deleteLater keeps the old chip as a child until control returns to the event loop,
            // so a tap still running on it keeps its object. Hiding it takes it out of sight and
            // out of the focus search below.
            chip->hide();
            chip->deleteLater();
        }
        // takeAt hands over the layout item but not its widget, so the two are disposed of
        // separately.
        delete item;
    }
    const bool may = mayReact();
    for (const BroadcastReaction reaction : broadcastReactions) {
        const QString kind = broadcast_reaction::kind(reaction);
        // Someone who may react sees the built-in chips even at zero; on an own or ended post only
        // those with a count appear.
        if (may || post_.reactions.value(kind, 0) >= 1) addChip(kind);
    }
    for (auto it = post_.reactions.cbegin(); it != post_.reactions.cend(); ++it) {
        bool builtIn = false;
        for (const BroadcastReaction reaction : broadcastReactions) builtIn |= broadcast_reaction::kind(reaction) == it.key();
        if (!builtIn) addChip(it.key());
    }
    if (may) addEmojiChip();
    if (!focusName.isEmpty())
        for (Chip* chip : findChildren<Chip*>())
            if (chip->isVisibleTo(this) && chip->accessibleName() == focusName) {
                chip->setFocus();
                break;
            }
}

void BroadcastReactionsRow::addChip(const QString& kind) {
    const QString emoji = broadcast_reaction::emojiOf(kind);
    const qint64 count = post_.reactions.value(kind, 0);
    const bool selected = post_.myReactions.contains(kind);
    const QString tip = (selected ? QStringLiteral("Take back your ") : QStringLiteral("React ")) + emoji;
    // A count of 3 puts " 3" after the emoji; at zero the chip shows the emoji alone.
    auto* chip = new ReactionToggle(emoji, count > 0 ? QStringLiteral(" ") + QString::number(count) : QString(), tip, overMedia_, this);
    chip->setSelected(selected);
    if (mayReact()) {
        connect(chip, &Chip::tapped, this, [this, kind] {
            startOwnedTask(this, QStringLiteral("broadcast reactions"), [this, kind]() -> QCoro::Task<> {
                // post_ is read at the tap and not when the chip was made, so the toggle starts
                // from the newest post the row was given.
                auto toggling = toggleBroadcastReaction(this, post_, kind, name_, onChanged_, services_);
                co_await toggling;
            });
        });
    } else {
        chip->setEnabled(false);
        chip->setCursor(Qt::ArrowCursor);
    }
    flow_->addWidget(chip);
    chip->show();
}

// Does not ask mayReact itself: redraw calls it only when reacting is allowed.
void BroadcastReactionsRow::addEmojiChip() {
    auto* chip = new ReactionToggle(QString(), QStringLiteral("Emoji"), QStringLiteral("React with any emoji"), overMedia_, this);
    chip->setIcon(QStringLiteral("add_reaction"));
    connect(chip, &Chip::tapped, this, [this] {
        startOwnedTask(this, QStringLiteral("broadcast reactions"), [this]() -> QCoro::Task<> {
            auto picking = pickBroadcastReactions(this, post_, name_, onChanged_, services_);
            co_await picking;
        });
    });
    flow_->addWidget(chip);
    chip->show();
}

}  // namespace velto
