#pragma once
// Control lines: chat bodies that carry a signal for the app instead of text (receipts, edits,
// pins, group events, call signals, pings). The message service posts them unsealed; the chat
// engine tells them from text with ChatSignals::isControl and decodes the ones it applies here.
#include "platform/src/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>

namespace velto {

class ChatSignals {
public:
    // The 27 known prefixes, in their fixed order.
    static const QStringList& controlPrefixes();
    // A listed prefix, or "BW", capital letters, digits and the end of the word.
    static bool isControl(const QString& text);

    struct Ids {
        qint64 by = 0;
        qint64 id = 0;
        qint64 with = 0;
    };
    // Delete requests and answers: "by" and "id" above 0, "with" any integer.
    static std::optional<Ids> decodeIds(const QString& prefix, const QString& text);
    // The raw "deleted" value of a delete answer's JSON.
    static std::optional<Json> field(const QString& text);
};

struct ReadReceipt {
    static QString encode(qint64 messageId);
    static bool isReceipt(const QString& text);
    static std::optional<qint64> decode(const QString& text);
};
struct ReadUpTo {
    static std::optional<qint64> decode(const QString& text);
};
struct ReactionSignal {
    static std::optional<qint64> decode(const QString& text);
};
struct FriendRequestSignal {
    static std::optional<qint64> decode(const QString& text);
};
struct GroupInviteSignal {
    static std::optional<qint64> decode(const QString& text);
};
struct GroupRemovedSignal {
    static std::optional<qint64> decode(const QString& text);
};

// One received message as the delivery-receipt rule looks at it.
struct DeliveryRecord {
    bool backlog = false;
    QString body{};
    qint64 fromUserId = 0;
    qint64 groupId = 0;
    qint64 id = 0;
};

struct DeliveryReceipt {
    static bool isReceipt(const QString& text);
    static std::optional<qint64> decode(const QString& text);
    // Sender → the highest plain direct message id of this batch owed a receipt.
    static std::map<qint64, qint64> due(const QList<DeliveryRecord>& records, qint64 me);
};

struct EditSignal {
    qint64 id = 0;
    std::optional<QString> text{};  // none for a deletion
    static std::optional<EditSignal> decode(const QString& line);
};

struct TranscriptSignal {
    qint64 id = 0;
    QString transcript{};
    static std::optional<TranscriptSignal> decode(const QString& line);
    // A piece of a transcript sent minute by minute rather than the whole text.
    bool isPiece() const;
};

struct PinSignal {
    qint64 id = 0;
    bool pinned = false;
    qint64 by = 0;
    static std::optional<PinSignal> decode(const QString& line);
};

struct SeenElsewhere {
    qint64 partner = 0;
    qint64 lastRead = 0;
    static std::optional<SeenElsewhere> decode(const QString& line);
};

struct ThreadSignal {
    qint64 id = 0;
    std::optional<QString> threadId{};
    QString threadName{};
    static std::optional<ThreadSignal> decode(const QString& line);
};

struct AudioTitleSignal {
    qint64 id = 0;
    QString title{};
    static std::optional<AudioTitleSignal> decode(const QString& line);
    // The text of a group notice after its prefix, when its event is "audioTitle".
    static std::optional<AudioTitleSignal> decodeNotice(const QString& json);
};

struct ScheduledSignal {
    qint64 scheduledId = 0;
    QString event{};
    static std::optional<ScheduledSignal> decode(const QString& line);
};

struct ClearSignal {
    qint64 by = 0;
    qint64 upTo = 0;
    qint64 with = 0;
    qint64 group = 0;
    bool deleteChat = false;  // "delete"
    static std::optional<ClearSignal> decode(const QString& line);
};

}  // namespace velto
