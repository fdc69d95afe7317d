#pragma once
// Reactions to posts: the three built-in kinds, the operations that store the member's set of
// reactions (shown at once, put back when the service refuses), and the row of chips under a
// post. A kind is the word of a built-in kind or, for any other emoji, the emoji itself.
//
// The changes of one post go to the service one after another, and an answer (or a rollback)
// that belongs to an older change than the last one made is dropped: the row ends on the answer
// to the member's latest change.
#include "broadcast/src/models/broadcast.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class AppearOffline;
class Broadcasts;
class FlowLayout;
class VeltoAccount;

enum class BroadcastReaction { lol, like, heart };

inline constexpr std::array<BroadcastReaction, 3> broadcastReactions = {BroadcastReaction::lol, BroadcastReaction::like,
                                                                         BroadcastReaction::heart};

namespace broadcast_reaction {

// The word used in a post's maps and sent to the service.
QString kind(BroadcastReaction reaction);
QString emoji(BroadcastReaction reaction);
QString label(BroadcastReaction reaction);
// The emoji of the built-in kind with that word, else the kind itself.
QString emojiOf(const QString& kind);
// The word of the built-in kind whose emoji this is (presentation selectors aside), else the
// emoji unchanged.
QString kindOf(const QString& emoji);

}  // namespace broadcast_reaction

// Where reactions are stored, who the member appears offline to, and who is signed in.
struct ReactionServices {
    Broadcasts& posts;
    AppearOffline& offline;
    VeltoAccount& account;
};
ReactionServices reactionServices();

using BroadcastChanged = std::function<void(const Broadcast& post)>;

// Each answers with the post as the service returned it, or none when nothing was stored.
// `onChanged` gets the post at once with the change made, then the service's answer, or the
// post as it was when the service refused it (with a banner over `context`).
QCoro::Task<std::optional<Broadcast>> setBroadcastReactions(const QWidget* context, Broadcast post, QStringList kinds,
                                                            QString name, BroadcastChanged onChanged,
                                                            QMap<QString, qint64> times, ReactionServices services);
// The member's kinds with `kind` taken out when present, else added; no times are sent.
QCoro::Task<std::optional<Broadcast>> toggleBroadcastReaction(const QWidget* context, Broadcast post, QString kind,
                                                              QString name, BroadcastChanged onChanged,
                                                              ReactionServices services);
// Opens the reaction picker on the member's reactions; sends what was picked with its times.
QCoro::Task<std::optional<Broadcast>> pickBroadcastReactions(QWidget* context, Broadcast post, QString name,
                                                             BroadcastChanged onChanged, ReactionServices services);

// The chips under a post: the built-in kinds and every other kind used, with their counts, and
// "Emoji" for any other. Drawn from the post it is given; the page keeps the row and gives it
// each post its change handler receives. `overMedia` is the look over a full-screen picture.
class BroadcastReactionsRow : public QWidget {
    Q_OBJECT
public:
    BroadcastReactionsRow(Broadcast post, QString name, BroadcastChanged onChanged, bool overMedia,
                          QWidget* parent = nullptr);
    BroadcastReactionsRow(Broadcast post, QString name, BroadcastChanged onChanged, bool overMedia,
                          ReactionServices services, QWidget* parent = nullptr);

    const Broadcast& post() const { return post_; }
    void setPost(Broadcast post);
    // Not the member's own post, and not ended.
    bool mayReact() const;

private:
    void redraw();
    void addChip(const QString& kind);
    void addEmojiChip();

    Broadcast post_;
    QString name_;
    BroadcastChanged onChanged_;
    bool overMedia_;
    ReactionServices services_;
    FlowLayout* flow_;
};

}  // namespace velto
