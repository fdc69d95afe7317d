#pragma once
// Replies to a post: the replies section under a post (with the author's decisions on public
// replies), the reply sheet, and the name shown for a replier or viewer. Which replies a member
// gets is the service's choice; the section only tells a member without a public reply of their
// own that replying publicly shows them.
#include "broadcast/src/models/broadcast.h"
#include "broadcast/src/models/broadcast_person.h"
#include "broadcast/src/models/broadcast_reply.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velto {

class AppearOffline;
class KeyedRowList;
class Broadcasts;
class VeltoAccount;
class VeltoZavevid;

// What the post screens read and what they open: the posts, who is signed in, the friends list,
// and the member's picture, page and report (left out where a test has no use for them).
struct PostPageServices {
    Broadcasts& posts;
    AppearOffline& offline;
    VeltoAccount& account;
    VeltoZavevid& friends;
    std::function<QWidget*(qint64 userId, QString name, QWidget* parent)> picture{};
    std::function<void(QWidget* context, qint64 userId, QString name, std::optional<QString> pin)> openMember{};
    std::function<void(QWidget* context, QString name, qint64 userId, QString replyId, QString statusId)> report{};

    static PostPageServices app();
    // The signed-in member's user id; 0 while nobody is signed in.
    qint64 me() const;
};

inline constexpr int kReplyLimit = 1000;
inline constexpr int kReplyCounterFrom = 100;

// The friends list's label for a friend or a person without a name, else the record's name.
QString broadcastPersonName(const BroadcastPerson& person, const VeltoZavevid& friends);
QString broadcastPersonName(const BroadcastPerson& person);
// The line under a reply by its state and whose it is; "" for no line.
QString replyStateWords(const BroadcastReply& reply);
// "<n> left" while fewer than 100 characters remain, else "".
QString replyCounterWords(const QString& text);

// The section under a post: it loads the replies itself and keeps the last loaded list when a
// later load fails.
class BroadcastRepliesSection : public QWidget {
    Q_OBJECT
public:
    BroadcastRepliesSection(Broadcast post, QString name, PostPageServices services, QWidget* parent = nullptr);

    void setPost(Broadcast post);
    void load();
    const std::optional<QList<BroadcastReply>>& replies() const { return replies_; }
    const std::optional<QString>& error() const { return error_; }

private:
    bool mine() const;
    bool mayReply() const;
    void redraw();
    QWidget* replyRow(const BroadcastReply& reply);
    QWidget* replyPicture(const BroadcastReply& reply, const QString& who, QWidget* row);
    QHBoxLayout* decisions(const BroadcastReply& reply, QWidget* row);
    void decide(const BroadcastReply& reply, bool approve);

    Broadcast post_;
    QString name_;
    PostPageServices services_;
    std::optional<QList<BroadcastReply>> replies_;
    std::optional<QString> error_;
    QVBoxLayout* column_;
    QLabel* note_ = nullptr;
    QPushButton* replyButton_ = nullptr;
    QWidget* headingGap_ = nullptr;
    QLabel* heading_ = nullptr;
    QLabel* none_ = nullptr;
    KeyedRowList* rows_ = nullptr;
};

// True when a reply was sent.
QCoro::Task<bool> showBroadcastReply(const QWidget* context, Broadcast post, QString name, PostPageServices services);
QCoro::Task<bool> showBroadcastReply(const QWidget* context, Broadcast post, QString name);

}  // namespace velto
