#pragma once
// One friend on the Feed tab's friends list: picture, name, state and quick actions, folding
// open into what the member shares with that friend: the main chat's last lines, the chat
// threads (with "New thread"), the friend's posts and the groups both are in (with "New group").
#include "broadcast/src/models/broadcast.h"
#include "zavevid/src/velto_friend.h"

#include <QColor>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace velto {

class Conversation;
class VeltoChat;
class VeltoFoldCard;

struct FriendCardServices {
    VeltoChat& chat;
    // The friend's posts as their post thread shows them, oldest first.
    std::function<QList<Broadcast>(qint64 userId)> postsOf{};
    std::function<bool(const Broadcast& post)> unseen{};
    // Says when the posts change.
    const QObject* postsNews = nullptr;
    std::function<QWidget*(const Broadcast& post, QString name, QWidget* parent)> bubble{};
    std::function<QWidget*(qint64 userId, QString name, QWidget* parent)> picture{};
    std::function<QWidget*(qint64 userId, QString name, int unseen, QWidget* parent)> quickActions{};
    std::function<QWidget*(qint64 userId, QWidget* parent)> blockedBadge{};
    std::function<void(QWidget* context, qint64 userId, QString name, std::optional<QString> pin)> openMember{};
    std::function<std::optional<QColor>(const QWidget* context, qint64 userId)> colourOf{};

    static FriendCardServices app();
};

// The row's second line: the friend's PIN when the label does not end with it, and the state.
QString friendCardSubtitle(const VeltoFriend& friendRow);

class FriendCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShownLines = 5;
    static constexpr int kShownPosts = 5;

    FriendCard(VeltoFriend friendRow, QWidget* menu, FriendCardServices services, QWidget* parent = nullptr);

    bool isOpen() const { return open_; }
    void setOpen(bool open);
    // The friend's conversation: the first that is no group and has them as the other member.
    const Conversation* conversation() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildRow();
    QWidget* profileTap(QWidget* inner);
    QWidget* quickAction(QWidget* inner);
    void rebuildSections();
    void tapRow();
    QString who(qint64 fromUserId) const;
    QWidget* mainChat(QWidget* parent);
    QWidget* threads(QWidget* parent, int& count);
    QWidget* posts(QWidget* parent, int& count, int& unseen);
    QWidget* groups(QWidget* parent, int& count);
    QWidget* fold(const QString& key, const QString& title, const QString& subtitle, QWidget* body);
    void newThread();
    void newGroup();

    VeltoFriend friend_;
    QWidget* menu_;
    FriendCardServices services_;
    bool open_ = false;
    QVBoxLayout* column_;
    QWidget* row_ = nullptr;
    QWidget* sections_ = nullptr;
    bool narrow_ = false;
};

}  // namespace velto
