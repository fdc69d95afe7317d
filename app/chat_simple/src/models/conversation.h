#pragma once
// One chat as the app keeps it: key, name, the member's settings, group details, own threads
// and lines. The chat engine replaces a conversation by a changed copy for every change, so
// the answers the chats list and the conversation page ask for on every redraw (threads,
// unseen counts, latest lines) are worked out once per object and kept with it. Copies share
// one object, so a list of conversations copies as cheaply as a list of pointers.
#include "chat_simple/src/models/chat_lines.h"
#include "chat_simple/src/models/chat_thread.h"
#include "platform/src/json.h"

#include <QList>
#include <QMap>
#include <memory>
#include <optional>
#include <variant>

namespace velto {

// The ends of the member's refusals of messages, calls and pings, replaced together.
struct RefusalEnds {
    std::optional<Timestamp> messages{};
    std::optional<Timestamp> calls{};
    std::optional<Timestamp> pings{};
};

struct ConversationFields {
    QString key{};
    QString name{};
    qint64 userId = 0;
    bool muted = false;
    qint64 autoDelayMinutes = 0;
    bool askCallLength = false;
    bool noMessages = false;
    bool noCalls = false;
    bool noPings = false;
    RefusalEnds refusalEnds{};
    qint64 disappearHours = 48;
    std::optional<QString> ringtone{};
    std::optional<QString> ringtoneName{};
    std::optional<QString> callRingtone{};
    std::optional<QString> callRingtoneName{};
    std::optional<QString> videoRingtone{};
    std::optional<QString> videoRingtoneName{};
    qint64 historyBefore = 0;
    bool historyDone = false;
    qint64 groupId = 0;
    QString groupStatus = QStringLiteral("member");
    QString groupRole = QStringLiteral("member");
    QString groupKind = QStringLiteral("open");
    qint64 memberCount = 0;
    std::optional<QString> pictureHash{};
    QMap<qint64, QString> memberNames{};
    QList<ChatThread> threads{};
    ChatLines lines{};
};

// The values copyWith may replace; an empty member keeps the old value. `pictureHash` and
// `refusalEnds` can also clear: a given holder with none clears the hash, given ends replace
// all three.
struct ConversationChanges {
    std::optional<qint64> autoDelayMinutes{};
    std::optional<qint64> disappearHours{};
    std::optional<QString> groupKind{};
    std::optional<QString> groupRole{};
    std::optional<QString> groupStatus{};
    std::optional<qint64> historyBefore{};
    std::optional<bool> historyDone{};
    std::optional<ChatLines> lines{};
    std::optional<qint64> memberCount{};
    std::optional<QMap<qint64, QString>> memberNames{};
    std::optional<bool> muted{};
    std::optional<QString> name{};
    std::optional<bool> noCalls{};
    std::optional<bool> noMessages{};
    std::optional<bool> noPings{};
    std::optional<std::optional<QString>> pictureHash{};
    std::optional<RefusalEnds> refusalEnds{};
    std::optional<QList<ChatThread>> threads{};
};

class Conversation {
public:
    explicit Conversation(ConversationFields fields);
    // A moved-from conversation stays whole: moving copies the shared handles.
    Conversation(const Conversation&) = default;
    Conversation& operator=(const Conversation&) = default;

    static QString keyFor(qint64 userId) { return QStringLiteral("u") + QString::number(userId); }
    static QString keyForGroup(qint64 groupId) { return QStringLiteral("g") + QString::number(groupId); }
    // The member's chat with themself.
    static QString keyForSelf() { return QStringLiteral("self"); }
    static QString circleKey(qint64 circleId) { return QStringLiteral("circle:") + QString::number(circleId); }
    static bool isUnseen(const ChatLine& line);

    Json toJson() const;
    // None unless "key" is a non-empty text.
    static std::optional<Conversation> fromJson(const Json& value);
    Conversation copyWith(const ConversationChanges& changes) const;
    Conversation withRingtone(const std::optional<QString>& ringtone, const std::optional<QString>& name) const;

    const ConversationFields& fields() const { return *f_; }
    const QString& key() const { return f_->key; }
    const QString& name() const { return f_->name; }
    qint64 userId() const { return f_->userId; }
    qint64 groupId() const { return f_->groupId; }
    const ChatLines& lines() const { return f_->lines; }

    bool isSelf() const { return f_->key == keyForSelf(); }
    bool isCircle() const { return f_->key.startsWith(QLatin1String("circle:")); }
    bool isHere() const { return f_->key == QLatin1String("here") || isCircle(); }
    qint64 circleId() const;
    // The friend's user id, or "group:<id>" for a group.
    std::variant<qint64, QString> to() const;
    const ChatLine* latest() const { return f_->lines.empty() ? nullptr : &f_->lines.back(); }
    // When the newest line came; the epoch for a conversation without lines.
    Timestamp latestAt() const;
    // keyHashOf(key()), worked out once: lists of thousands of chats match keys by it first.
    size_t keyHash() const;
    static size_t keyHashOf(const QString& key);

    bool canWriteGroup() const { return f_->groupId >= 1 && f_->groupStatus == QLatin1String("member"); }
    bool isGroupAdmin() const { return f_->groupId >= 1 && f_->groupRole == QLatin1String("admin"); }
    bool readOnlyGroup() const { return f_->groupKind == QLatin1String("announcements") && !isGroupAdmin(); }
    bool moderatedMember() const { return f_->groupKind == QLatin1String("moderated") && !isGroupAdmin(); }

    // The threads shown for the conversation: built-in ones first, then its own.
    const QList<ChatThread>& threads() const;
    // The threads whose lines are shown only inside them.
    QList<ChatThread> madeThreads() const;
    std::optional<ChatThread> threadById(const QString& id) const;
    std::vector<ChatLine> linesIn(const QString& threadId) const;
    bool inMadeThread(const ChatLine& line) const;
    // With a thread id, its lines; with none, the main line (every line not in a made thread).
    std::vector<ChatLine> linesOf(const std::optional<QString>& threadId) const;
    // Pointers stay valid while this conversation (or a copy sharing its lines) lives.
    const ChatLine* latestOf(const std::optional<QString>& threadId) const;
    int unseen() const;
    int unseenOf(const std::optional<QString>& threadId) const;
    const ChatLine* theirLiveLocation(Timestamp at) const;
    const ChatLine* myLiveLocation(Timestamp now) const;

    // Tells this conversation object apart from a changed copy; expires with the object.
    std::weak_ptr<const void> identity() const { return memo_; }
    // Whether `identity` was taken from this object or a copy of it (no copy of the handle made).
    bool isObject(const std::weak_ptr<const void>& identity) const {
        return !identity.owner_before(memo_) && !memo_.owner_before(identity);
    }

private:
    struct Memo;
    struct Held;
    bool belongsTo(const ChatLine& line, const std::optional<QString>& threadId) const;
    const ChatLine* liveLocationOf(bool mine, Timestamp at) const;

    // Copies share the fields and the answers worked out from them; a change makes a new object.
    std::shared_ptr<const ConversationFields> f_;
    std::shared_ptr<Memo> memo_;
};

}  // namespace velto

// Its two shared handles hold no pointer into the object itself, so lists of conversations move
// them as bytes, without touching the handles' counts.
Q_DECLARE_TYPEINFO(velto::Conversation, Q_RELOCATABLE_TYPE);
